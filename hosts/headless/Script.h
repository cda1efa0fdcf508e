// Script: a whole input script, parsed before anything runs. A bad line stops the parse with
// its line number and what was wrong ("script:LINE: what was wrong"), and nothing runs.
// Header lines before the first command ('seed N', 'screen WxH', as a recording starts) say how
// the run must be set up to play the same game again.
// A last line with no newline after it that does not read is a recording cut off by a kill or a
// full disk: it is left out (getCutLine() says so) and the rest plays.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/HostOptions.h"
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
    // Our longest script is 3 KiB and an hour-long recording about 2 MiB: a larger file (or
    // an endless stream such as /dev/zero) is refused once this much came.
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // canScreenshot: false when the run has no --out folder, so a screenshot line is an error.
    // Returns false and fills error on the first bad line.
    static bool parse(std::string_view text, bool canScreenshot, Script* script, ScriptError* error);
    // Reads the file first; an unreadable file, a folder or one over kMaxFileBytes is reported as
    // line 0. A cut last line left out is logged as a warning.
    static bool load(const std::string& path, bool canScreenshot, Script* script, ScriptError* error);

    // The cut last line that was left out, and why it did not read.
    const std::optional<ScriptError>& getCutLine() const { return cutLine_; }

    const std::vector<ScriptCommand>& getCommands() const { return commands_; }

    struct Screen {
        int width = 0;
        int height = 0;
    };
    const std::optional<long>& getSeed() const { return seed_; }
    const std::optional<Screen>& getScreen() const { return screen_; }
    // Fills in the header's seed and screen where the command line gave none (its flags win).
    void applyHeader(HostOptions& options) const;

private:
    std::vector<ScriptCommand> commands_;
    std::optional<long> seed_;
    std::optional<Screen> screen_;
    std::optional<ScriptError> cutLine_;
};

}  // namespace hosts
