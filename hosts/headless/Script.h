// Script: a whole input script, parsed before anything runs. A bad line stops the parse with
// its line number and what was wrong ("script:LINE: what was wrong"), and nothing runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/ScriptCommand.h"

namespace hosts {

struct ScriptError {
    int line = 0;
    std::string message;
    std::string toString() const {
        return line > 0 ? "script:" + std::to_string(line) + ": " + message : "script: " + message;
    }
};

class Script {
public:
    static constexpr double kFrameSeconds = 1.0 / 60;

    // canScreenshot: false when the run has no --out folder, so a screenshot line is an error.
    // Returns false and fills error on the first bad line.
    static bool parse(std::string_view text, bool canScreenshot, Script* script, ScriptError* error);
    // Reads the file first; an unreadable file is reported as line 0.
    static bool load(const std::string& path, bool canScreenshot, Script* script, ScriptError* error);

    const std::vector<ScriptCommand>& getCommands() const { return commands_; }

private:
    std::vector<ScriptCommand> commands_;
};

}  // namespace hosts
