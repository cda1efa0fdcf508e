// FileUtils: finds asset files through the search paths (the asset folder first), reads them,
// and knows the writable directory where settings and saved pictures live.
// A name that is not found gives an empty path / empty result; callers log what they lack.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& getInstance();

    // Folders searched in order; each ends with '/'. An absolute name is used as it is.
    void setSearchPaths(std::vector<std::string> paths);
    void addSearchPathFirst(std::string path);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    // The full path of an existing file, or "" when no search path has it.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;

    // The whole file as text or bytes; "" / empty when missing or unreadable.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;

    // The application's own data folder name and the environment variable that overrides the
    // whole path, both given by the host before the writable directory is first asked for
    // (the defaults "app" and none).
    void setApplicationFolder(std::string folderName, std::string environmentVariable);
    // Ends with '/'. $XDG_DATA_HOME/<folder>/, else ~/.local/share/<folder>/, unless set (by the
    // host, or through the environment variable). Created when missing; "" (and one log line) if
    // impossible.
    std::string getWritablePath();
    void setWritablePath(std::string path);

    // Writes bytes to path atomically: a temporary file beside it, fsync, rename, fsync of the
    // folder. false (and one log line naming the path) on failure; the old file is then untouched.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size);
    static bool renameAtomically(const std::string& from, const std::string& to);
    static bool fileExistsAtPath(const std::string& fullPath);
    static std::vector<std::string> listDirectory(const std::string& folder);   // file names only

private:
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    bool writablePathReady_ = false;
    std::string applicationFolder_ = "app";
    std::string environmentVariable_;
};

}  // namespace engine
