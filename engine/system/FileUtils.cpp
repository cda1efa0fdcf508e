/*
 * Finds, reads and writes files with POSIX calls. Reads by name go through fullPathForFilename,
 * which walks the search paths, and then readFileCapped, which bounds how much is taken into
 * memory. The folder for saved files is settled on the first getWritablePath call and then
 * remembered; that call also clears temporaries left by processes that are gone. Saves go to a
 * temporary file that is synced and then renamed over the target, so a reader finds either the old
 * content or the new.
 */
#include "engine/system/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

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
    // Each pass makes one longer prefix. For "/a/b" they are "" (skipped), "/a" and "/a/b"; start
    // is then 5, past the size of 4, and the loop ends.
    std::string partial;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        start = slash + 1;
        if (partial.empty()) continue;   // the root
        // An existing folder is fine even where mkdir says otherwise (EROFS on a read-only mount).
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST && !isFolder(partial)) return false;
        // mkdir also reports EEXIST for a plain file of that name, so the type is checked here.
        // errno is set by hand because a stat that succeeded leaves no reason for the caller to
        // log.
        if (!isFolder(partial)) {
            errno = ENOTDIR;
            return false;
        }
    }
    return true;
}

// A rename changes the folder, not the file, so it is sure to survive a power cut only once the
// folder itself is synced.
bool syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = ::fsync(fd) == 0 || errno == EINVAL;   // some file systems cannot sync folders
    ::close(fd);
    return synced;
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

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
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
    // Without O_NONBLOCK, opening a pipe that has no writer would hang right here.
    int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
    struct stat info {};
    // Asking the open descriptor rather than the path means the type and size belong to the file
    // that will be read, even if the name is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return ReadResult::Unreadable;
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return ReadResult::NotAFile;
    }
    // Only a regular file has a size to trust in advance; pipes and devices are counted as their
    // bytes arrive.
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
        // Checked before the chunk is appended, so out never grows past maxBytes. With a limit of
        // 100000, a first chunk of 65536 fits, but a second full one would make 131072 and is
        // refused.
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
        // The reason comes from the current errno, so call this straight after the failed read,
        // before anything else can change it.
        case ReadResult::Unreadable: return std::string("cannot be read (") + std::strerror(errno) + ")";
        case ReadResult::TooLarge: {
            // The largest unit that divides the limit exactly is used, so the text never rounds:
            // 1048576 gives "1 MiB", 2048 gives "2 KiB" and 1536 stays "1536 bytes".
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

std::string FileUtils::getWritablePath() {
    if (writablePathReady_) return writablePath_;
    writablePathReady_ = true;   // decided once, so a failure is reported once
    // A path already held, such as one from setWritablePath, is taken before the environment
    // variable and the default folders are looked at.
    std::string folder = writablePath_;
    if (folder.empty()) {
        const char* fromEnv = environmentVariable_.empty() ? nullptr : std::getenv(environmentVariable_.c_str());
        // A variable that is set but empty counts as not set.
        folder = fromEnv && fromEnv[0] ? withSlash(fromEnv) : defaultDataFolder(applicationFolder_);
    }
    if (folder.empty()) {
        log::error("files: no folder to save into (HOME is not set); settings and pictures will not be kept");
        writablePath_.clear();
        return {};
    }
    // Only the closing slash is cut off. For "/" that leaves "", where makeFolders has nothing to
    // make and succeeds. R_OK and X_OK are what listing the folder and opening files in it need.
    if (!makeFolders(folder.substr(0, folder.size() - 1)) || ::access(folder.c_str(), R_OK | X_OK) != 0) {
        log::error("files: cannot use '", folder, "' to save into (", std::strerror(errno),
                   "); settings and pictures will not be kept");
        writablePath_.clear();
        return {};
    }
    writablePath_ = folder;
    // Reading what is kept there never depends on being able to write.
    if (::access(folder.c_str(), W_OK) != 0) {
        log::error("files: '", folder, "' cannot be written (", std::strerror(errno),
                   "); what is kept there can be seen, but nothing new will be kept");
        return writablePath_;
    }
    if (int removed = removeLeftoverTemporaries(folder))
        log::info("files: removed ", removed, " unfinished file(s) of interrupted saves from '", folder, "'");
    return writablePath_;
}

// Nothing is made or checked until the next getWritablePath. An empty path hands the choice back
// to the environment variable or the default folder.
void FileUtils::setWritablePath(std::string path) {
    writablePath_ = withSlash(std::move(path));
    writablePathReady_ = false;
}

// Uses no member state, and the one thing its calls share, the counter, is atomic.
bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size) {
    static std::atomic<unsigned> counter{0};   // pictures are written from a worker thread too
    // The temporary sits beside the target because rename works only within one file system.
    // Process id and counter keep names of running writers apart; removeLeftoverTemporaries parses
    // this same pattern, so change both together.
    std::string temporary = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    // O_EXCL makes the open fail rather than write into a file that already has this name.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        log::error("files: cannot write '", path, "' (", std::strerror(errno), ")");
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    bool written = writeAll(fd, data, size) && ::fsync(fd) == 0;
    // Kept because the close and unlink below can overwrite errno before it is logged.
    int savedErrno = errno;
    // close can be the first call to report a delayed write error, so its failure counts as a
    // failed write.
    if (::close(fd) != 0 && written) {
        written = false;
        savedErrno = errno;
    }
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // written is still true only if it was the rename that failed, so errno is the rename's.
        if (written) savedErrno = errno;
        ::unlink(temporary.c_str());
        log::error("files: cannot write '", path, "' (", std::strerror(savedErrno), ")");
        return false;
    }
    // The new content is already in place under its name, so this is a warning and the call still
    // succeeds.
    if (!syncFolder(folderOf(path)))
        log::warn("files: '", path, "' written, but its folder could not be synced (", std::strerror(errno), ")");
    return true;
}

// rename replaces an existing file at the new name without asking; a caller that wants to keep
// that file must pick a free name first.
bool FileUtils::renameAtomically(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        log::error("files: cannot rename '", from, "' to '", to, "' (", std::strerror(errno), ")");
        return false;
    }
    syncFolder(folderOf(to));
    return true;
}

bool FileUtils::fileExistsAtPath(const std::string& fullPath) {
    struct stat info {};
    return ::stat(fullPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> FileUtils::listDirectory(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    std::string base = withSlash(folder);
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // stat follows links, so a link to a regular file is listed, while folders and dangling
        // links are left out.
        if (fileExistsAtPath(base + name)) names.push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());   // readdir order is arbitrary; callers want a stable one
    return names;
}

int FileUtils::removeLeftoverTemporaries(const std::string& folder) {
    // The names writeFileAtomically makes: "<name>.tmp.<pid>.<counter>".
    auto writerOf = [](const std::string& name) -> long {
        // For "settings.json.tmp.4321.0" the last dot is at 22 and the one before it at 17;
        // positions 13 to 16 hold ".tmp", so the writer is 4321. 0 means the name does not fit the
        // pattern.
        size_t counterDot = name.find_last_of('.');
        if (counterDot == std::string::npos || counterDot + 1 == name.size()) return 0;
        size_t pidDot = name.find_last_of('.', counterDot - 1);
        if (pidDot == std::string::npos || pidDot < 4 || pidDot + 1 == counterDot) return 0;
        // A pidDot of 4 would mean nothing stands before ".tmp", which no save of a named file
        // produces.
        if (name.compare(pidDot - 4, 4, ".tmp") != 0 || pidDot == 4) return 0;
        auto allDigits = [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                if (name[i] < '0' || name[i] > '9') return false;
            // At most nine digits keeps the number within the range of long and of a 32-bit pid_t,
            // so std::stol cannot throw.
            return to - from <= 9;
        };
        if (!allDigits(pidDot + 1, counterDot) || !allDigits(counterDot + 1, name.size())) return 0;
        return std::stol(name.substr(pidDot + 1, counterDot - pidDot - 1));
    };
    int removed = 0;
    std::string base = withSlash(folder);
    for (const std::string& name : listDirectory(folder)) {
        long pid = writerOf(name);
        // Files with this process's own id are left alone, as another thread may be writing one
        // now.
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 sends nothing and only tests for the process. A failure such as EPERM still
        // means that it exists, so ESRCH alone counts as gone.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;   // its writer still runs
        if (::unlink((base + name).c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace engine
