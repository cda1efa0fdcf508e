// HostOptions: what the command line asked of the host (screen shape, folders, seed, script,
// recording, trace). Set once by main() before the application starts; the game's host bridge reads
// getHostOptions().rateAnswer to answer the rating dialog on hosts that cannot show one.
#pragma once

#include <optional>
#include <string>

namespace hosts {

// The scripted player's answer to the rating dialog; None leaves the question unanswered.
enum class RateAnswer { None, Yes, No };

struct HostOptions {
    bool headless = false;
    int screenWidth = 768;    // the screen's shape in pixels, not the window's size
    int screenHeight = 1024;
    bool screenGiven = false; // --screen was given: a script's own 'screen' line gives way to it
    std::string dataDir;      // empty: CRUSTAROO_DATA_DIR, else the default writable folder
    std::optional<long> seed; // empty: seeded from the clock
    std::string scriptFile;   // headless only
    std::string outDir;       // headless only: where screenshots go
    std::string recordFile;   // where the touches of this run are written as a script; empty: none
    bool trace = false;       // events as JSON lines on standard output
    bool drawEveryFrame = false; // headless only: draw every frame of a script, not only the shown ones
    std::string assetsDir;    // searched before the built assets
    RateAnswer rateAnswer = RateAnswer::None;
    bool help = false;
    bool version = false;
    // One game per data folder (see checkDataFolder). Not a flag: only a test that makes two
    // games share a folder on purpose turns it off.
    bool lockDataFolder = true;
};

// The options of this run; the defaults until setHostOptions() is called.
const HostOptions& getHostOptions();
void setHostOptions(HostOptions options);

}  // namespace hosts
