#include "engine/system/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/inotify.h>
#define CRUSTAROO_HAS_INOTIFY 1
#endif
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/system/Log.h"

namespace engine {
namespace {

// An empty path stays empty: a slash added to it would turn "no folder" into the root.
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// "a/b.json" gives "a", "/b.json" gives "/" and "b.json" gives ".", so the result can always be
// opened as a folder.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p; false with errno set when some part cannot be made.
bool makeFolders(const std::string& path) {
    std::string partial;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        start = slash + 1;
        if (partial.empty()) continue;   // the root
        if (::mkdir(partial.c_str(), 0755) == 0) continue;
        int failed = errno;
        // An existing folder is fine even where mkdir says otherwise (EROFS on a read-only mount).
        if (isFolder(partial)) continue;
        errno = failed == EEXIST ? ENOTDIR : failed;   // the look above must not hide why (ENOSPC)
        return false;
    }
    return true;
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // write may take only part of the bytes, so the loop moves on by what was accepted and
        // tries the rest.
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            // A signal came before anything was written; the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

std::string defaultDataFolder(const std::string& application) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withSlash(xdg) + application + "/";   // relative values are ignored
    const char* home = std::getenv("HOME");
    if (home && home[0]) return withSlash(home) + ".local/share/" + application + "/";
    return {};
}

// Why a call failed, for a log line: a link refused in the data folder says so in words.
std::string reason(int error) {
    if (error == ELOOP) return "it is a link, and links in the data folder are not followed";
    if (error == EINVAL) return "not a plain name in the data folder";
    return std::strerror(error);
}

// The writable directory as this process holds it: its path, the descriptor every file in it is
// reached through, and the lock file's descriptor while the folder is locked. Shared, so a worker
// still using it keeps the descriptor open when the folder changes.
struct DataFolder {
    std::string path;   // absolute, ends with '/'
    int fd = -1;
    int lockFd = -1;
    DataFolder() = default;
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    ~DataFolder() {
        if (lockFd >= 0) ::close(lockFd);   // lets go of the lock
        if (fd >= 0) ::close(fd);
    }
};

std::mutex& dataFolderMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<DataFolder>& dataFolderSlot() {
    static std::shared_ptr<DataFolder> folder;
    return folder;
}

std::shared_ptr<DataFolder> currentDataFolder() {
    std::lock_guard<std::mutex> lock(dataFolderMutex());
    return dataFolderSlot();
}

void setDataFolder(std::shared_ptr<DataFolder> folder) {
    std::shared_ptr<DataFolder> old;
    {
        std::lock_guard<std::mutex> lock(dataFolderMutex());
        old = std::move(dataFolderSlot());
        dataFolderSlot() = std::move(folder);
    }
}   // the old one closes here, outside the lock, unless a worker still holds it

// Where a path's last name lives: a folder descriptor and the name in it. Inside the data folder
// the folder was reached from the data folder's descriptor one name at a time, following no link;
// elsewhere it is the whole path against the working folder, as open() would take it.
struct Place {
    std::shared_ptr<DataFolder> data;   // keeps the data folder's descriptor open meanwhile
    int folder = AT_FDCWD;
    std::string name;
    std::string path;       // the full path, for log lines
    bool inData = false;
    int owned = -1;         // a folder below the data folder, opened for this place
    Place() = default;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place() {
        if (owned >= 0) ::close(owned);
    }
    int nameFlags() const { return inData ? AT_SYMLINK_NOFOLLOW : 0; }
};

// false with errno: EINVAL for a name that is "." or "..", ELOOP for a link on the way,
// ENOTDIR for a file where a folder should be.
bool locate(const std::string& fullPath, Place& place) {
    place.path = fullPath;
    place.data = currentDataFolder();
    const DataFolder* data = place.data.get();
    const bool inside = data && data->fd >= 0 &&
                        (fullPath.compare(0, data->path.size(), data->path) == 0 || fullPath + "/" == data->path);
    if (!inside) {
        place.name = fullPath;
        return true;
    }
    place.inData = true;
    std::string rest = fullPath.size() > data->path.size() ? fullPath.substr(data->path.size()) : std::string();
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    place.folder = data->fd;
    if (rest.empty()) {   // the data folder itself
        place.name = ".";
        return true;
    }
    size_t start = 0;
    for (;;) {
        size_t slash = rest.find('/', start);
        std::string name = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (name.empty() && slash != std::string::npos) {   // "a//b" is "a/b"
            start = slash + 1;
            continue;
        }
        if (name.empty() || name == "." || name == "..") {
            errno = EINVAL;
            return false;
        }
        if (slash == std::string::npos) {
            place.name = std::move(name);
            return true;
        }
        int next = ::openat(place.folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            struct stat info {};
            if (errno == ENOTDIR && ::fstatat(place.folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(info.st_mode))
                errno = ELOOP;   // a link where a folder should be, refused as links are
            return false;
        }
        if (place.owned >= 0) ::close(place.owned);
        place.owned = place.folder = next;
        start = slash + 1;
    }
}

bool syncFolder(const Place& place) {
    int fd = -1;
    if (place.inData) {
        fd = place.folder;   // opened for reading: it can be synced itself
    } else {
        fd = ::open(folderOf(place.name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
    }
    bool synced = ::fsync(fd) == 0 || errno == EINVAL;   // some file systems cannot sync folders
    if (!place.inData) ::close(fd);
    return synced;
}

// rename() that never replaces what is at `to`: false with errno EEXIST when something is.
bool renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
#ifdef RENAME_NOREPLACE   // glibc; other C libraries (the browser's) have no renameat2
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    // The file system cannot: a second name made with link() fails when the name is taken; the
    // first name goes after it. (EMLINK: the browser's file system has no second names at all.)
    if (::linkat(fromFolder, from, toFolder, to, 0) == 0) {
        ::unlinkat(fromFolder, from, 0);
        return true;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS && errno != EMLINK) return false;
    // Neither (some removable disks' file systems): only a look just before the rename is left.
    struct stat info {};
    if (::fstatat(toFolder, to, &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(fromFolder, from, toFolder, to) == 0;
}

FileUtils::NewFile writeAtomically(const std::string& path, const void* data, size_t size, bool replace) {
    static std::atomic<unsigned> counter{0};   // pictures are written from a worker thread too
    Place place;
    if (!locate(path, place)) {
        log::error("files: cannot write '", path, "' (", reason(errno), ")");
        return FileUtils::NewFile::Failed;
    }
    std::string temporary = place.name + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    int fd = ::openat(place.folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        log::error("files: cannot write '", path, "' (", reason(errno), ")");
        return FileUtils::NewFile::Failed;
    }
    bool written = writeAll(fd, data, size) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        savedErrno = errno;
    }
    if (written) {
        bool renamed = replace ? ::renameat(place.folder, temporary.c_str(), place.folder, place.name.c_str()) == 0
                               : renameNoReplace(place.folder, temporary.c_str(), place.folder, place.name.c_str());
        if (!renamed) {
            written = false;
            savedErrno = errno;
        }
    }
    if (!written) {
        ::unlinkat(place.folder, temporary.c_str(), 0);
        if (!replace && savedErrno == EEXIST) return FileUtils::NewFile::Taken;
        log::error("files: cannot write '", path, "' (", reason(savedErrno), ")");
        return FileUtils::NewFile::Failed;
    }
    if (!syncFolder(place))
        log::warn("files: '", path, "' written, but its folder could not be synced (", std::strerror(errno), ")");
    return FileUtils::NewFile::Written;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

void FileUtils::whenKept(const std::string& fullPath, Kept done) {
    if (keptCheck_) keptCheck_(fullPath, std::move(done));
    else done(true);
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_.clear();
    for (std::string& path : paths)
        if (!path.empty()) searchPaths_.push_back(withSlash(std::move(path)));
}

void FileUtils::addSearchPathFirst(std::string path) {
    if (path.empty()) return;
    path = withSlash(std::move(path));
    // An earlier entry for the same folder is removed, so the path moves to the front instead of
    // being searched twice. The comparison works because stored paths all end with a slash.
    searchPaths_.erase(std::remove(searchPaths_.begin(), searchPaths_.end(), path), searchPaths_.end());
    searchPaths_.insert(searchPaths_.begin(), std::move(path));
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return fileExistsAtPath(name) ? name : std::string();
    for (const std::string& folder : searchPaths_) {
        std::string path = folder + name;
        if (fileExistsAtPath(path)) return path;
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

std::string FileUtils::getStringFromFile(const std::string& name, size_t maxBytes) const {
    std::vector<uint8_t> bytes = getDataFromFile(name, maxBytes);
    return std::string(bytes.begin(), bytes.end());
}

// Only a file over the limit is logged here. The other failures give the same empty result as an
// empty file, so a caller that must tell them apart needs readFileCapped.
std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name, size_t maxBytes) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return {};
    std::vector<uint8_t> bytes;
    ReadResult result = readFileCapped(path, maxBytes, bytes);
    if (result == ReadResult::TooLarge) log::error("files: '", path, "' ", describe(result, maxBytes), "; not read");
    return result == ReadResult::Ok ? bytes : std::vector<uint8_t>();
}

FileUtils::ReadResult FileUtils::readFileCapped(const std::string& fullPath, size_t maxBytes, std::vector<uint8_t>& out) {
    out.clear();
    int fd = openFile(fullPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ELOOP) return ReadResult::Link;
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return ReadResult::Unreadable;
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return ReadResult::NotAFile;
    }
    if (S_ISREG(info.st_mode) && static_cast<uintmax_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return ReadResult::TooLarge;
    }
    // Blocking from here on: a pipe is read to its end like a file.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (S_ISREG(info.st_mode)) out.reserve(static_cast<size_t>(info.st_size));
    uint8_t chunk[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            out.clear();
            return ReadResult::Unreadable;
        }
        if (got == 0) break;
        if (out.size() + static_cast<size_t>(got) > maxBytes) {   // a device or a file that grew
            ::close(fd);
            out.clear();
            out.shrink_to_fit();
            return ReadResult::TooLarge;
        }
        out.insert(out.end(), chunk, chunk + got);
    }
    ::close(fd);
    return ReadResult::Ok;
}

std::string FileUtils::describe(ReadResult result, size_t maxBytes) {
    switch (result) {
        case ReadResult::Ok: return "was read";
        case ReadResult::Missing: return "does not exist";
        case ReadResult::NotAFile: return "is a folder, not a file";
        case ReadResult::Unreadable: return std::string("cannot be read (") + std::strerror(errno) + ")";
        case ReadResult::Link: return "is a link, and links in the data folder are not followed";
        case ReadResult::TooLarge: {
            std::string limit = maxBytes >= (1u << 20) && maxBytes % (1u << 20) == 0
                                    ? std::to_string(maxBytes >> 20) + " MiB"
                                : maxBytes >= 1024 && maxBytes % 1024 == 0 ? std::to_string(maxBytes >> 10) + " KiB"
                                                                           : std::to_string(maxBytes) + " bytes";
            return "is larger than " + limit;
        }
    }
    return {};
}

void FileUtils::setApplicationFolder(std::string folderName, std::string environmentVariable) {
    applicationFolder_ = std::move(folderName);
    environmentVariable_ = std::move(environmentVariable);
    writablePathReady_ = false;   // decided again with the new names
}

int FileUtils::openFile(const std::string& fullPath, int flags, mode_t mode) {
    Place place;
    if (!locate(fullPath, place)) return -1;
    return ::openat(place.folder, place.name.c_str(), flags | (place.inData ? O_NOFOLLOW : 0), mode);
}

std::string FileUtils::getWritablePath() {
    if (!writablePathReady_) decideWritablePath();
    return writablePath_;
}

FileUtils::FolderStatus FileUtils::getWritablePathStatus() {
    if (!writablePathReady_) decideWritablePath();
    return status_;
}

void FileUtils::decideWritablePath() {
    writablePathReady_ = true;   // decided once, so a failure is reported once
    writablePath_.clear();
    requestedPath_.clear();
    status_ = FolderStatus::Unusable;
    std::string folder = givenPath_;
    if (folder.empty()) {
        const char* fromEnv = environmentVariable_.empty() ? nullptr : std::getenv(environmentVariable_.c_str());
        folder = fromEnv && fromEnv[0] ? withSlash(fromEnv) : defaultDataFolder(applicationFolder_);
    }
    if (folder.empty()) {
        log::error("files: no folder to save into (HOME is not set); settings and pictures will not be kept");
        setDataFolder(nullptr);
        return;
    }
    // Absolute once, now: every path made from it later means this folder, whatever the working
    // folder becomes, and is never taken for an asset's name.
    if (folder.front() != '/') {
        std::error_code error;
        std::filesystem::path here = std::filesystem::current_path(error);
        if (error) {
            log::error("files: cannot use '", folder, "' to save into (the working folder is unknown: ", error.message(),
                       "); settings and pictures will not be kept");
            setDataFolder(nullptr);
            return;
        }
        folder = (here / folder).string();
    }
    folder = withSlash(std::filesystem::path(folder).lexically_normal().string());
    requestedPath_ = folder;
    // Room below it for a folder and a file of the longest names, so no write fails for its length.
    constexpr size_t kRoomForNames = 2 * (NAME_MAX + 1);
    if (folder.size() + kRoomForNames > PATH_MAX) {
        log::error("files: cannot use '", folder.substr(0, 60), "...' to save into: its path is ", folder.size(),
                   " bytes long, and at most ", PATH_MAX - kRoomForNames, " leave room for the files in it");
        status_ = FolderStatus::PathTooLong;
        setDataFolder(nullptr);
        return;
    }
    if (!makeFolders(folder.substr(0, folder.size() - 1)) || ::access(folder.c_str(), R_OK | X_OK) != 0) {
        log::error("files: cannot use '", folder, "' to save into (", std::strerror(errno),
                   "); settings and pictures will not be kept");
        setDataFolder(nullptr);
        return;
    }
    // The descriptor already held is kept while it is still this folder (not one made anew at the
    // same path): locking the same file again through a new descriptor would meet our own lock.
    std::shared_ptr<DataFolder> held = currentDataFolder();
    auto isStillThere = [&folder](const DataFolder& known) {
        struct stat now {}, before {};
        return known.path == folder && ::stat(folder.c_str(), &now) == 0 && ::fstat(known.fd, &before) == 0 &&
               now.st_dev == before.st_dev && now.st_ino == before.st_ino;
    };
    if (!held || !isStillThere(*held) || (!lockFileName_.empty() && held->lockFd < 0)) {
        held.reset();
        setDataFolder(nullptr);   // a lock held on another folder, or on this one by an old descriptor, goes first
        auto opened = std::make_shared<DataFolder>();
        opened->path = folder;
        opened->fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (opened->fd < 0) {
            log::error("files: cannot use '", folder, "' to save into (", std::strerror(errno),
                       "); settings and pictures will not be kept");
            return;
        }
        if (!lockFileName_.empty()) {
            opened->lockFd = ::openat(opened->fd, lockFileName_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (opened->lockFd < 0 && (errno == EROFS || errno == EACCES))   // a folder that cannot be written
                opened->lockFd = ::openat(opened->fd, lockFileName_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (opened->lockFd >= 0 && ::flock(opened->lockFd, LOCK_EX | LOCK_NB) != 0) {
                if (errno == EWOULDBLOCK) {
                    log::error("files: '", folder, "' is in use by another running game; nothing in it is used");
                    status_ = FolderStatus::InUse;
                    return;
                }
                log::warn("files: cannot lock '", folder, lockFileName_, "' (", std::strerror(errno), ")");
            } else if (opened->lockFd < 0) {
                // Nothing can be written there either, so no other game's pictures can be overwritten.
                log::warn("files: cannot lock '", folder, lockFileName_, "' (", reason(errno), ")");
            }
        }
        held = std::move(opened);
        setDataFolder(held);
    }
    writablePath_ = folder;
    // Reading what is kept there never depends on being able to write.
    if (::access(folder.c_str(), W_OK) != 0) {
        log::error("files: '", folder, "' cannot be written (", std::strerror(errno),
                   "); what is kept there can be seen, but nothing new will be kept");
        status_ = FolderStatus::ReadOnly;
        return;
    }
    status_ = FolderStatus::Usable;
    if (int removed = removeLeftoverTemporaries(folder))
        log::info("files: removed ", removed, " unfinished file(s) of interrupted saves from '", folder, "'");
}

void FileUtils::setWritablePath(std::string path) {
    givenPath_ = withSlash(std::move(path));
    writablePathReady_ = false;
}

void FileUtils::setFolderLock(std::string lockFileName) {
    if (lockFileName.find('/') != std::string::npos || lockFileName == "." || lockFileName == "..") lockFileName.clear();
    lockFileName_ = std::move(lockFileName);
    writablePathReady_ = false;
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size) {
    return writeAtomically(path, data, size, true) == NewFile::Written;
}

FileUtils::NewFile FileUtils::writeNewFileAtomically(const std::string& path, const void* data, size_t size) {
    return writeAtomically(path, data, size, false);
}

bool FileUtils::renameAtomically(const std::string& from, const std::string& to, Existing existing) {
    Place source, target;
    bool renamed = locate(from, source) && locate(to, target);
    if (renamed) {
        renamed = existing == Existing::Replace
                      ? ::renameat(source.folder, source.name.c_str(), target.folder, target.name.c_str()) == 0
                      : renameNoReplace(source.folder, source.name.c_str(), target.folder, target.name.c_str());
    }
    if (!renamed) {
        if (existing == Existing::Keep && errno == EEXIST) return false;
        int error = errno;
        log::error("files: cannot rename '", from, "' to '", to, "' (", reason(error), ")");
        errno = error;
        return false;
    }
    syncFolder(target);
    if (source.inData != target.inData || source.folder != target.folder) syncFolder(source);
    return true;
}

bool FileUtils::removeFile(const std::string& fullPath) {
    Place place;
    return locate(fullPath, place) && ::unlinkat(place.folder, place.name.c_str(), 0) == 0;
}

bool FileUtils::makeFolder(const std::string& fullPath) {
    Place place;
    if (!locate(fullPath, place)) return false;
    if (::mkdirat(place.folder, place.name.c_str(), 0755) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (::fstatat(place.folder, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
}

bool FileUtils::fileExistsAtPath(const std::string& fullPath) {
    Place place;
    struct stat info {};
    return locate(fullPath, place) && ::fstatat(place.folder, place.name.c_str(), &info, place.nameFlags()) == 0 &&
           S_ISREG(info.st_mode);
}

bool FileUtils::entryExistsAtPath(const std::string& fullPath) {
    Place place;
    struct stat info {};
    return locate(fullPath, place) && ::fstatat(place.folder, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

std::vector<std::string> FileUtils::listDirectory(const std::string& folder, const NameFilter& keep) {
    std::vector<std::string> names;
    Place place;
    if (!locate(withSlash(folder), place)) return names;
    int fd = ::openat(place.folder, place.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (place.inData ? O_NOFOLLOW : 0));
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (keep && !keep(name)) continue;
        // The entry's own type where the file system gives it; a look at the entry otherwise.
        bool regular = false, link = false;
#ifdef DT_UNKNOWN
        if (entry->d_type != DT_UNKNOWN) {
            regular = entry->d_type == DT_REG;
            link = entry->d_type == DT_LNK;
            if (link && !place.inData) {   // outside the data folder a link to a file counts as the file
                struct stat info {};
                regular = ::fstatat(::dirfd(dir), name, &info, 0) == 0 && S_ISREG(info.st_mode);
                link = false;
            }
        } else
#endif
        {
            struct stat info {};
            if (::fstatat(::dirfd(dir), name, &info, place.nameFlags()) != 0) continue;
            regular = S_ISREG(info.st_mode);
            link = S_ISLNK(info.st_mode);
        }
        if (regular) names.emplace_back(name);
        else if (link)
            log::warn("files: '", withSlash(folder), name, "' is a link, and links in the data folder are not followed; it is not used");
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());   // readdir order is arbitrary; callers want a stable one
    return names;
}

std::optional<FileUtils::FolderStamp> FileUtils::folderStamp(const std::string& fullPath) {
    Place place;
    struct stat info {};
    if (!locate(fullPath, place) || ::fstatat(place.folder, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(info.st_mode))
        return std::nullopt;
    FolderStamp stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.changedSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    stamp.changedNanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}

FileUtils::FolderStamp FileUtils::clockNow() {
    timespec now {};
#ifdef CLOCK_REALTIME_COARSE
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);   // the clock the kernel stamps changes with
#else
    ::clock_gettime(CLOCK_REALTIME, &now);
#endif
    FolderStamp stamp;
    stamp.changedSeconds = static_cast<int64_t>(now.tv_sec);
    stamp.changedNanoseconds = now.tv_nsec;
    return stamp;
}

bool FileUtils::isRecent(const FolderStamp& stamp, const FolderStamp& now) {
    // A tick is a few milliseconds; a few more keep clear of clocks that round differently. A
    // stamp of whole seconds may come from a file system that keeps no finer time (FAT keeps
    // two seconds): then the whole of its last two seconds is too close.
    const int64_t kMarginNanoseconds = stamp.changedNanoseconds == 0 ? 2'000'000'000 : 20'000'000;
    const int64_t stampNs = stamp.changedSeconds * 1'000'000'000 + stamp.changedNanoseconds;
    const int64_t nowNs = now.changedSeconds * 1'000'000'000 + now.changedNanoseconds;
    return stampNs + kMarginNanoseconds >= nowNs;
}

int FileUtils::removeLeftoverTemporaries(const std::string& folder) {
    // The names writeFileAtomically makes: "<name>.tmp.<pid>.<counter>".
    auto writerOf = [](std::string_view name) -> long {
        size_t counterDot = name.find_last_of('.');
        if (counterDot == std::string::npos || counterDot + 1 == name.size()) return 0;
        size_t pidDot = name.find_last_of('.', counterDot - 1);
        if (pidDot == std::string::npos || pidDot < 4 || pidDot + 1 == counterDot) return 0;
        if (name.compare(pidDot - 4, 4, ".tmp") != 0 || pidDot == 4) return 0;
        auto allDigits = [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                if (name[i] < '0' || name[i] > '9') return false;
            return to - from <= 9;
        };
        if (!allDigits(pidDot + 1, counterDot) || !allDigits(counterDot + 1, name.size())) return 0;
        return std::stol(std::string(name.substr(pidDot + 1, counterDot - pidDot - 1)));
    };
    int removed = 0;
    std::string base = withSlash(folder);
    // Only the temporaries' names are looked at further: a folder of thousands of pictures is one
    // pass over its entries.
    for (const std::string& name : listDirectory(folder, [&](std::string_view entry) { return writerOf(entry) > 0; })) {
        long pid = writerOf(name);
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;   // its writer still runs
        if (removeFile(base + name)) ++removed;
    }
    return removed;
}

std::unique_ptr<FolderWatch> FolderWatch::start(const std::string& fullPath) {
#ifdef CRUSTAROO_HAS_INOTIFY
    // The folder is opened as any folder of the data folder is, and watched through its own
    // descriptor, so the watch is on that very folder whatever its path leads to meanwhile.
    int folder = FileUtils::openFile(withSlash(fullPath), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return nullptr;
    std::unique_ptr<FolderWatch> watch(new FolderWatch());
    watch->fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    bool watching = false;
    if (watch->fd_ >= 0) {
        const std::string byDescriptor = "/proc/self/fd/" + std::to_string(folder);
        watching = ::inotify_add_watch(watch->fd_, byDescriptor.c_str(),
                                       IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                           IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK) >= 0;
    }
    ::close(folder);
    if (!watching) return nullptr;   // the destructor closes what was opened
    return watch;
#else
    (void)fullPath;
    return nullptr;
#endif
}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool FolderWatch::takeChanges(std::vector<Change>& out) {
#ifdef CRUSTAROO_HAS_INOTIFY
    alignas(inotify_event) char buffer[16 * 1024];
    while (!lost_) {
        ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) lost_ = true;
            break;
        }
        if (got == 0) break;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                lost_ = true;
                break;
            }
            if (event->len == 0) continue;
            Change change;
            change.name = event->name;   // NUL-padded by the system
            change.added = (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0;
            change.isFolder = (event->mask & IN_ISDIR) != 0;
            out.push_back(std::move(change));
        }
    }
    return !lost_;   // once lost, always: the watch itself may be gone
#else
    (void)out;
    return false;
#endif
}

}  // namespace engine
