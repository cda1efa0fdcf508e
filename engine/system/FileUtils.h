// FileUtils: finds asset files through the search paths (the asset folder first), reads them,
// and knows the writable directory where settings and saved pictures live.
// A name that is not found gives an empty path / empty result; callers log what they lack.
// Every read has a size limit: a file over it is refused, with one log line, before it is read.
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

    // Larger than any file the game reads (its largest picture is a few MiB): a bigger one is a
    // mistake or an attack, and reading it would only spend memory.
    static constexpr size_t kMaxReadBytes = 64u << 20;

    // The whole file as text or bytes; "" / empty when missing, unreadable or over maxBytes (that
    // one with a log line naming the file and the limit).
    std::string getStringFromFile(const std::string& name, size_t maxBytes = kMaxReadBytes) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name, size_t maxBytes = kMaxReadBytes) const;

    enum class ReadResult { Ok, Missing, NotAFile, TooLarge, Unreadable };
    // Reads a file by its full path, at most maxBytes of it: a longer one (a regular file by its
    // size, a device or pipe once maxBytes + 1 bytes came) is TooLarge and out is left empty.
    // Logs nothing: the caller names the file and says what it does instead.
    static ReadResult readFileCapped(const std::string& fullPath, size_t maxBytes, std::vector<uint8_t>& out);
    // "is not a file", "is larger than 1 MiB"...: for the caller's log line.
    static std::string describe(ReadResult result, size_t maxBytes);

    // The application's own data folder name and the environment variable that overrides the
    // whole path, both given by the host before the writable directory is first asked for
    // (the defaults "app" and none).
    void setApplicationFolder(std::string folderName, std::string environmentVariable);
    // Ends with '/'. $XDG_DATA_HOME/<folder>/, else ~/.local/share/<folder>/, unless set (by the
    // host, or through the environment variable). Created when missing; "" (and one log line) if
    // it neither exists nor can be made. A folder that exists but cannot be written is still
    // given, with one log line, so what is kept in it can be read; writes there fail and say so.
    // When the folder is first decided, temporary files of writes cut short by an earlier run
    // ("<name>.tmp.<pid>.<n>" of a process that is gone) are removed.
    std::string getWritablePath();
    void setWritablePath(std::string path);

    // Writes bytes to path atomically: a temporary file beside it, fsync, rename, fsync of the
    // folder. false (and one log line naming the path) on failure; the old file is then untouched.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size);
    static bool renameAtomically(const std::string& from, const std::string& to);
    static bool fileExistsAtPath(const std::string& fullPath);
    static std::vector<std::string> listDirectory(const std::string& folder);   // file names only
    // Removes the temporary files of atomic writes whose process has gone; the number removed.
    static int removeLeftoverTemporaries(const std::string& folder);

private:
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    bool writablePathReady_ = false;
    std::string applicationFolder_ = "app";
    std::string environmentVariable_;
};

}  // namespace engine
