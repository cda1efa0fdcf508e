// CommandLine: turns the program's arguments into HostOptions. A bad flag, a missing or bad
// value gives an error text (the caller prints it and exits 2); nothing is half-applied.
#pragma once

#include <string>
#include <vector>

#include "hosts/common/HostOptions.h"

namespace hosts {

struct CommandLine {
    HostOptions options;
    std::string error;   // empty when the arguments were good
    bool ok() const { return error.empty(); }
};

// arguments exclude the program name. Both "--flag value" and "--flag=value" are accepted.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);
CommandLine parseCommandLine(int argc, char** argv);

// The --help text: every flag with its value and default.
std::string usageText(const std::string& programName);

// "crustaroo 1.0.0": what --version prints and a recording names as its maker.
std::string versionText();

// Reads a screen shape "WIDTHxHEIGHT" (whole pixels) with the limits --screen has. Returns "" when
// good, else what is wrong, worded to follow the flag's or command's name ("wants WIDTHxHEIGHT ...").
std::string parseScreenShape(const std::string& text, int* width, int* height);

}  // namespace hosts
