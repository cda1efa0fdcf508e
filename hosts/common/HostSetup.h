// HostSetup: what both hosts do with the options before the application starts: the asset
// search paths, the writable folder, the random seed. Shared so both hosts behave the same.
#pragma once

#include <string>
#include <vector>

#include "hosts/common/HostOptions.h"

namespace hosts {

// The game's data folder under the user's data home, and the variable that names another one.
constexpr const char* kApplicationFolder = "crustaroo";
constexpr const char* kDataDirVariable = "CRUSTAROO_DATA_DIR";

// --assets first, then the installed assets (share/crustaroo/assets beside the program's bin/),
// then the build's asset folder, then an "assets" folder beside the program.
// Folders that do not exist are left out; each path ends with '/'.
std::vector<std::string> assetSearchPaths(const HostOptions& options);

// Search paths, writable folder (when --data-dir was given), random seed; stores the options
// for getHostOptions(), with the seed in use filled in when it came from the clock.
void applyHostOptions(const HostOptions& options);

// The folder holding the running program, ending with '/'; "" when unknown.
std::string programFolder();

}  // namespace hosts
