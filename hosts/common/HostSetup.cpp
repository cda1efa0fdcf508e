#include "hosts/common/HostSetup.h"

#ifndef __EMSCRIPTEN__
#include <SDL.h>
#endif

#include <chrono>
#include <filesystem>
#include <system_error>

#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "engine/system/FileUtils.h"
#include "engine/system/SettingsStore.h"

namespace hosts {
namespace {

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

bool isFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

std::string programFolder() {
#ifdef __EMSCRIPTEN__
    return "";   // a page has no program folder: its files are where the page put them (--assets)
#else
    // SDL knows the program's folder on every platform it runs on; it needs no SDL_Init.
    char* base = SDL_GetBasePath();
    if (!base) return "";
    std::string folder = withSlash(base);
    SDL_free(base);
    return folder;
#endif
}

std::vector<std::string> assetSearchPaths(const HostOptions& options) {
    std::vector<std::string> paths;
    auto add = [&paths](const std::string& folder) {
        if (folder.empty() || !isFolder(folder)) return;
        std::string path = withSlash(folder);
        for (const std::string& known : paths)
            if (known == path) return;
        paths.push_back(path);
    };
    add(options.assetsDir);
    std::string program = programFolder();
#ifdef CRUSTAROO_INSTALLED_ASSETS
    // Installed (bin/ beside share/crustaroo/assets): those, not the folder it was built in.
    if (!program.empty()) add(std::filesystem::path(program + CRUSTAROO_INSTALLED_ASSETS).lexically_normal().string());
#endif
#ifdef CRUSTAROO_ASSET_DIR
    add(CRUSTAROO_ASSET_DIR);
#endif
    if (!program.empty()) add(program + "assets");
    return paths;
}

void applyHostOptions(const HostOptions& requested) {
    // The seed in use is kept with the options, also when it came from the clock, so that a
    // recording of this run can name it.
    HostOptions options = requested;
    if (!options.seed)
        options.seed = static_cast<long>(std::chrono::system_clock::now().time_since_epoch().count());
    setHostOptions(options);
    std::vector<std::string> paths = assetSearchPaths(options);
    if (paths.empty()) engine::log::warn("host: no asset folder found; pictures and sounds will be missing");
    engine::FileUtils::getInstance().setSearchPaths(std::move(paths));
    engine::FileUtils::getInstance().setApplicationFolder(kApplicationFolder, kDataDirVariable);
    engine::FileUtils::getInstance().setFolderLock(options.lockDataFolder ? kLockFileName : "");
    if (!options.dataDir.empty()) {
        engine::FileUtils::getInstance().setWritablePath(withSlash(options.dataDir));
        engine::SettingsStore::getInstance().reload();   // the store may have read another folder
    }

    engine::random::seed(*options.seed);
}

int checkDataFolder(std::string* message) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    switch (files.getWritablePathStatus()) {
        case engine::FileUtils::FolderStatus::InUse:
            *message = "the game is already open: another running game is using its data folder '" +
                       files.getRequestedWritablePath() + "'. Close that game first, or give this one another "
                       "folder with --data-dir.";
            return kExitAlreadyOpen;
        case engine::FileUtils::FolderStatus::PathTooLong:
            *message = "the data folder's path is too long (" + std::to_string(files.getRequestedWritablePath().size()) +
                       " bytes): nothing could be saved in it. Choose a shorter one with --data-dir or " +
                       kDataDirVariable + ".";
            return 2;
        default: return 0;
    }
}

}  // namespace hosts
