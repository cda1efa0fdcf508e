// FileUtils: finds asset files through the search paths (the asset folder first), reads them,
// and knows the writable directory where settings and saved pictures live.
// A name that is not found gives an empty path / empty result; callers log what they lack.
// Every read has a size limit: a file over it is refused, with one log line, before it is read.
// Every file of the writable directory is reached through the folder itself (see openFile), so a
// link planted in it never leads a read, write, move, listing or removal out of it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <string_view>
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

    enum class ReadResult { Ok, Missing, NotAFile, TooLarge, Unreadable, Link };
    // Reads a file by its full path, at most maxBytes of it: a longer one (a regular file by its
    // size, a device or pipe once maxBytes + 1 bytes came) is TooLarge and out is left empty.
    // Logs nothing: the caller names the file and says what it does instead.
    static ReadResult readFileCapped(const std::string& fullPath, size_t maxBytes, std::vector<uint8_t>& out);
    // "is not a file", "is larger than 1 MiB"...: for the caller's log line.
    static std::string describe(ReadResult result, size_t maxBytes);

    // Opens a file (or, with O_DIRECTORY, a folder) by its full path; -1 with errno on failure.
    // A path inside the writable directory is opened through the folder's own descriptor, one
    // name at a time: no name may be "." or ".." (EINVAL) and no link is followed, neither on
    // the way nor at the end (ELOOP), so it never reaches out of the folder. Other paths (assets)
    // are opened as they are. Every function below that takes a full path goes the same way.
    static int openFile(const std::string& fullPath, int flags, mode_t mode = 0);

    // The application's own data folder name and the environment variable that overrides the
    // whole path, both given by the host before the writable directory is first asked for
    // (the defaults "app" and none).
    void setApplicationFolder(std::string folderName, std::string environmentVariable);
    // Ends with '/'. $XDG_DATA_HOME/<folder>/, else ~/.local/share/<folder>/, unless set (by the
    // host, or through the environment variable). Created when missing; "" (and one log line) if
    // it neither exists nor can be made. A folder that exists but cannot be written is still
    // given, with one log line, so what is kept in it can be read; writes there fail and say so.
    // When the folder is first decided, temporary files of writes cut short by an earlier run
    // ("<name>.tmp.<pid>.<n>" of a process that is gone) are removed. A relative folder is made
    // absolute then, against the working folder of that moment; a folder whose path leaves no room
    // for names below it within PATH_MAX is refused.
    std::string getWritablePath();
    void setWritablePath(std::string path);

    // One process per writable directory: with a lock file named (before the folder is decided),
    // deciding the folder also locks that file in it for the rest of the process's life. The
    // system lets go when the process ends, however it ends. When another process holds it, the
    // folder is not used at all (getWritablePath() gives "", nothing in it is touched) and
    // getWritablePathStatus() says InUse. "" (the default) locks nothing.
    void setFolderLock(std::string lockFileName);
    enum class FolderStatus { Usable, ReadOnly, Unusable, PathTooLong, InUse };
    // How deciding the writable directory went (decides it when it is not yet).
    FolderStatus getWritablePathStatus();
    // The folder that was asked for, absolute, also when it could not be used ("" if none).
    const std::string& getRequestedWritablePath() const { return requestedPath_; }

    // Writes bytes to path atomically: a temporary file beside it, fsync, rename, fsync of the
    // folder. false (and one log line naming the path) on failure; the old file is then untouched.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size);
    // The same for a file that must not replace anything: the rename never goes over an entry
    // already at path (another process's file of the same name, say). Taken, with nothing logged
    // and nothing left behind, when path is taken; Failed (one log line) on any other failure.
    enum class NewFile { Written, Taken, Failed };
    static NewFile writeNewFileAtomically(const std::string& path, const void* data, size_t size);
    // Renames and syncs the folder; false and one log line on failure. With Keep, nothing at `to`
    // is ever replaced: false with errno EEXIST, logged by the caller if it wants.
    enum class Existing { Replace, Keep };
    static bool renameAtomically(const std::string& from, const std::string& to, Existing existing = Existing::Replace);
    // Removes a file (a link in the writable directory: the link, never what it points at).
    // false with errno on failure; logs nothing.
    static bool removeFile(const std::string& fullPath);
    // Makes one folder (its parent must exist); true when a folder is there. false with errno
    // (ENOTDIR when a file or a link is in the way) otherwise; logs nothing.
    static bool makeFolder(const std::string& fullPath);
    // A regular file; in the writable directory a link is none, wherever it points.
    static bool fileExistsAtPath(const std::string& fullPath);
    // Anything at all, also a folder, a link or a link to nothing.
    static bool entryExistsAtPath(const std::string& fullPath);
    // The regular files' names, sorted. In the writable directory links are left out, one log
    // line each. With a filter, only the names it keeps are looked at any further (a folder of
    // thousands of files costs one pass over its entries, no look at each).
    using NameFilter = std::function<bool(std::string_view name)>;
    static std::vector<std::string> listDirectory(const std::string& folder, const NameFilter& keep = {});
    // When a folder's list of entries last changed, and which folder it is: two equal stamps of
    // the same path mean no file was added, removed or renamed in it between them (as far as the
    // file system's clock tells apart; see isRecent). nullopt when there is no folder there (or,
    // in the writable directory, a link).
    struct FolderStamp {
        dev_t device = 0;
        ino_t inode = 0;
        int64_t changedSeconds = 0;
        long changedNanoseconds = 0;
        bool operator==(const FolderStamp& other) const {
            return device == other.device && inode == other.inode && changedSeconds == other.changedSeconds &&
                   changedNanoseconds == other.changedNanoseconds;
        }
        bool operator!=(const FolderStamp& other) const { return !(*this == other); }
    };
    static std::optional<FolderStamp> folderStamp(const std::string& fullPath);
    // The file system's clock now, as it stamps changes (coarse: it moves on in ticks of a few ms).
    static FolderStamp clockNow();
    // True when a stamp is too close to `now` (within the clock's tick, and a margin): a later
    // change in that same tick would leave the stamp as it is, so what was seen of the folder then
    // cannot be vouched for by the stamp.
    static bool isRecent(const FolderStamp& stamp, const FolderStamp& now);
    // Removes the temporary files of atomic writes whose process has gone; the number removed.
    static int removeLeftoverTemporaries(const std::string& folder);

    // Where a file written and synced is not yet safe (a browser's storage is written back to its
    // database after the file system's own write), the host sets a check that answers once the
    // file is kept or could not be; with none, a synced file is kept. Main thread only: `done`
    // is called on the main thread, at once or later, exactly once.
    using Kept = std::function<void(bool kept)>;
    using KeptCheck = std::function<void(const std::string& fullPath, Kept done)>;
    void setKeptCheck(KeptCheck check) { keptCheck_ = std::move(check); }
    void whenKept(const std::string& fullPath, Kept done);

private:
    void decideWritablePath();

    std::vector<std::string> searchPaths_;
    std::string writablePath_;    // as decided; "" when none can be used
    std::string givenPath_;       // set by setWritablePath; "" for the environment or the default
    std::string requestedPath_;
    std::string lockFileName_;
    FolderStatus status_ = FolderStatus::Unusable;
    bool writablePathReady_ = false;
    std::string applicationFolder_ = "app";
    std::string environmentVariable_;
    KeptCheck keptCheck_;
};

// Tells of the entries added to a folder or taken from it, as the system reports them (inotify),
// so a cache of a large folder need not list it again to see what changed. Not every system can
// (a browser's cannot, nor a machine out of watches): start() then gives null and the caller
// looks at the folder itself. Main thread (one owner).
class FolderWatch {
public:
    // Watches the folder at fullPath (in the writable directory: reached as every file there is,
    // never through a link); null when it cannot be watched.
    static std::unique_ptr<FolderWatch> start(const std::string& fullPath);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    struct Change {
        std::string name;
        bool added = false;     // created or moved in; else removed or moved out
        bool isFolder = false;
    };
    // Appends what changed since the last call, in order, without waiting. false when some news
    // was lost (too much at once) or the folder itself was removed or moved: list it again.
    bool takeChanges(std::vector<Change>& out);

private:
    FolderWatch() = default;
    int fd_ = -1;
    bool lost_ = false;
};

}  // namespace engine
