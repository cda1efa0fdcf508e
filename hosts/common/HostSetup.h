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
// The file in the data folder a running game holds locked, so a second game never shares it.
constexpr const char* kLockFileName = ".crustaroo.lock";
// The exit code of a game that did not start because another one has its data folder open.
constexpr int kExitAlreadyOpen = 3;

// --assets first, then the installed assets (share/crustaroo/assets beside the program's bin/),
// then the build's asset folder, then an "assets" folder beside the program.
// Folders that do not exist are left out; each path ends with '/'.
std::vector<std::string> assetSearchPaths(const HostOptions& options);

// Search paths, writable folder (when --data-dir was given) and its lock, random seed; stores the
// options for getHostOptions(), with the seed in use filled in when it came from the clock.
void applyHostOptions(const HostOptions& options);

// After applyHostOptions: decides the data folder now (made absolute, locked for the rest of the
// process). 0 when the game may start, else the exit code and what to tell the player: 2 for a
// data folder whose path is too long to keep files in, kExitAlreadyOpen when another running
// game holds it (nothing in it was touched). A folder that cannot be written is no reason to stop:
// the game runs and keeps nothing, as it says in the log.
int checkDataFolder(std::string* message);
// What the window tells a parent who opened the game a second time.
constexpr const char* kAlreadyOpenTitle = "Crustaroo is already open";
constexpr const char* kAlreadyOpenText =
    "The game is already open on this computer.\n\nOnly one game can be open at a time, so that no "
    "picture is lost. Close this message and go on playing in the open game, or close that one first.";

// The folder holding the running program, ending with '/'; "" when unknown.
std::string programFolder();

}  // namespace hosts
