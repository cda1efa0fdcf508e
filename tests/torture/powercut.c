// A file layer put in front of libc with LD_PRELOAD, for the torture runs. It watches only the
// files under TORTURE_DIR and counts their writes, fsyncs and renames (one count for the three).
//
//   TORTURE_MODE=count   appends one line per counted call to TORTURE_LOG ("N op path")
//   TORTURE_MODE=cut     at call TORTURE_N: throws away everything not yet synced (file data
//                        past the last fsync, directory entries since the folder's last fsync)
//                        and kills the process, as a power cut would leave the disk
//   TORTURE_MODE=enospc  call TORTURE_N fails with ENOSPC, every other call works
//   TORTURE_MODE=eio     call TORTURE_N fails with EIO
//   TORTURE_MODE=full    every write from call TORTURE_N on fails with ENOSPC (a full disk)
//
// Undoing a rename or unlink needs the old file: it is hard-linked into TORTURE_KEEP (a folder
// on the same file system, outside the watched one) before the call. The *at() forms are
// watched too: a name is taken against its folder descriptor's path.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

enum { kMaxFiles = 256, kMaxEntries = 1024, kPath = 4096 };

typedef struct {
    int fd;
    int isFolder;
    char path[kPath];   // where the file is now (follows renames)
    off_t syncedSize;   // what survives a cut
    int dirty;
} Tracked;

typedef enum { Created, Renamed, Removed } EntryKind;

typedef struct {
    EntryKind kind;
    char path[kPath];     // created or removed path; the rename's target
    char from[kPath];     // the rename's source
    char keep[kPath];     // the file that was at path before the call, or ""
    char folder[kPath];   // the folder whose fsync makes the entry durable
} Entry;

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static Tracked files[kMaxFiles];
static int fileCount;
static Entry entries[kMaxEntries];
static int entryCount;
static long calls;
static int keepCount;

static const char* root;
static const char* realRoot;
static const char* keepFolder;
static const char* mode;
static long cutAt;
static int ready;

static int (*real_open)(const char*, int, ...);
static int (*real_openat)(int, const char*, int, ...);
static ssize_t (*real_write)(int, const void*, size_t);
static int (*real_fsync)(int);
static int (*real_fdatasync)(int);
static int (*real_rename)(const char*, const char*);
static int (*real_renameat)(int, const char*, int, const char*);
static int (*real_renameat2)(int, const char*, int, const char*, unsigned int);
static int (*real_unlink)(const char*);
static int (*real_unlinkat)(int, const char*, int);
static int (*real_close)(int);

static void setup(void) {
    if (ready) return;
    real_open = dlsym(RTLD_NEXT, "open");
    real_openat = dlsym(RTLD_NEXT, "openat");
    real_write = dlsym(RTLD_NEXT, "write");
    real_fsync = dlsym(RTLD_NEXT, "fsync");
    real_fdatasync = dlsym(RTLD_NEXT, "fdatasync");
    real_rename = dlsym(RTLD_NEXT, "rename");
    real_renameat = dlsym(RTLD_NEXT, "renameat");
    real_renameat2 = dlsym(RTLD_NEXT, "renameat2");
    real_unlink = dlsym(RTLD_NEXT, "unlink");
    real_unlinkat = dlsym(RTLD_NEXT, "unlinkat");
    real_close = dlsym(RTLD_NEXT, "close");
    root = getenv("TORTURE_DIR");
    // Paths found through a descriptor are the folder's real path.
    static char realRootBuffer[kPath];
    if (root && realpath(root, realRootBuffer)) realRoot = realRootBuffer;
    keepFolder = getenv("TORTURE_KEEP");
    mode = getenv("TORTURE_MODE");
    const char* n = getenv("TORTURE_N");
    cutAt = n ? atol(n) : 0;
    if (!mode) mode = "count";
    ready = 1;
}

static int under(const char* path, const char* folder) {
    if (!folder || !path || path[0] != '/') return 0;
    size_t length = strlen(folder);
    while (length > 1 && folder[length - 1] == '/') --length;
    return strncmp(path, folder, length) == 0 && (path[length] == '/' || path[length] == 0);
}

static int watched(const char* path) { return under(path, root) || under(path, realRoot); }

// The full path an *at() call means by `name` against the folder descriptor `folder` ("" when it
// cannot be told: then it is not watched).
static void pathAt(int folder, const char* name, char* out) {
    out[0] = 0;
    if (!name) return;
    if (name[0] == '/' || folder == AT_FDCWD) {
        snprintf(out, kPath, "%s", name);
        return;
    }
    char link[64], base[kPath - 512];   // room for the name after it
    snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    ssize_t length = readlink(link, base, sizeof base - 1);
    if (length <= 0) return;
    base[length] = 0;
    if (strcmp(name, ".") == 0) snprintf(out, kPath, "%s", base);
    else snprintf(out, kPath, "%s/%s", base, name);
}

static void folderOf(const char* path, char* folder) {
    snprintf(folder, kPath, "%s", path);
    char* slash = strrchr(folder, '/');
    if (slash && slash != folder) *slash = 0;
    size_t length = strlen(folder);
    while (length > 1 && folder[length - 1] == '/') folder[--length] = 0;
}

static Tracked* trackedFd(int fd) {
    for (int i = 0; i < fileCount; ++i)
        if (files[i].fd == fd) return &files[i];
    return NULL;
}

static void logCall(const char* op, const char* path) {
    const char* logPath = getenv("TORTURE_LOG");
    if (!logPath) return;
    int fd = real_open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char line[kPath + 64];
    int length = snprintf(line, sizeof line, "%ld %s %s\n", calls, op, path);
    real_write(fd, line, (size_t)length);
    real_close(fd);
}

// Puts the disk back as a power cut at this moment would leave it, then dies.
static void powerCut(void) {
    for (int i = 0; i < fileCount; ++i)
        if (files[i].dirty && !files[i].isFolder) truncate(files[i].path, files[i].syncedSize);
    for (int i = entryCount - 1; i >= 0; --i) {
        Entry* entry = &entries[i];
        if (entry->kind == Created) {
            real_unlink(entry->path);
        } else if (entry->kind == Renamed) {
            real_rename(entry->path, entry->from);
            if (entry->keep[0]) link(entry->keep, entry->path);
        } else if (entry->kind == Removed && entry->keep[0]) {
            link(entry->keep, entry->path);
        }
    }
    sync();
    kill(getpid(), SIGKILL);
    for (;;) pause();
}

// Counts one call; returns 0 to go on, or an errno for the call to fail with.
static int countCall(const char* op, const char* path) {
    ++calls;
    if (strcmp(mode, "count") == 0) logCall(op, path);
    if (cutAt <= 0) return 0;
    if (calls == cutAt && strcmp(mode, "cut") == 0) powerCut();
    if (calls == cutAt && strcmp(mode, "enospc") == 0) return ENOSPC;
    if (calls == cutAt && strcmp(mode, "eio") == 0) return EIO;
    if (calls >= cutAt && strcmp(mode, "full") == 0 && strcmp(op, "write") == 0) return ENOSPC;
    return 0;
}

static void keepCopy(const char* path, char* keep) {
    keep[0] = 0;
    if (!keepFolder || access(path, F_OK) != 0) return;
    snprintf(keep, kPath, "%s/kept.%d.%d", keepFolder, (int)getpid(), keepCount++);
    if (link(path, keep) != 0) keep[0] = 0;
}

static void addEntry(EntryKind kind, const char* path, const char* from, const char* keep) {
    if (entryCount >= kMaxEntries) return;
    Entry* entry = &entries[entryCount++];
    entry->kind = kind;
    snprintf(entry->path, kPath, "%s", path);
    snprintf(entry->from, kPath, "%s", from ? from : "");
    snprintf(entry->keep, kPath, "%s", keep ? keep : "");
    folderOf(path, entry->folder);
}

static int afterOpen(int fd, const char* path, int flags, int existed) {
    if (fd < 0 || !watched(path)) return fd;
    struct stat info;
    int isFolder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    if (!isFolder && (flags & O_ACCMODE) == O_RDONLY) return fd;
    pthread_mutex_lock(&lock);
    if (!existed) addEntry(Created, path, NULL, NULL);
    if (fileCount < kMaxFiles) {
        Tracked* file = &files[fileCount++];
        file->fd = fd;
        file->isFolder = isFolder;
        snprintf(file->path, kPath, "%s", path);
        size_t length = strlen(file->path);
        while (isFolder && length > 1 && file->path[length - 1] == '/') file->path[--length] = 0;
        file->syncedSize = existed && !(flags & O_TRUNC) ? info.st_size : 0;
        file->dirty = (flags & O_TRUNC) != 0;
    }
    pthread_mutex_unlock(&lock);
    return fd;
}

int open(const char* path, int flags, ...) {
    setup();
    mode_t permissions = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        permissions = (mode_t)va_arg(args, int);
        va_end(args);
    }
    int existed = watched(path) ? access(path, F_OK) == 0 : 1;
    return afterOpen(real_open(path, flags, permissions), path, flags, existed);
}
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int openat(int folder, const char* path, int flags, ...) {
    setup();
    mode_t permissions = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        permissions = (mode_t)va_arg(args, int);
        va_end(args);
    }
    char full[kPath];
    pathAt(folder, path, full);
    int existed = watched(full) ? access(full, F_OK) == 0 : 1;
    return afterOpen(real_openat(folder, path, flags, permissions), full, flags, existed);
}
int openat64(int folder, const char* path, int flags, ...) __attribute__((alias("openat")));

ssize_t write(int fd, const void* data, size_t size) {
    setup();
    pthread_mutex_lock(&lock);
    Tracked* file = trackedFd(fd);
    if (!file) {
        pthread_mutex_unlock(&lock);
        return real_write(fd, data, size);
    }
    int error = countCall("write", file->path);
    if (error) {
        pthread_mutex_unlock(&lock);
        errno = error;
        return -1;
    }
    file->dirty = 1;
    pthread_mutex_unlock(&lock);
    return real_write(fd, data, size);
}

static int syncCall(int fd, int (*real)(int)) {
    setup();
    pthread_mutex_lock(&lock);
    Tracked* file = trackedFd(fd);
    if (!file) {
        pthread_mutex_unlock(&lock);
        return real(fd);
    }
    int error = countCall("fsync", file->path);
    if (error) {
        pthread_mutex_unlock(&lock);
        errno = error;
        return -1;
    }
    int result = real(fd);
    if (result == 0) {
        if (file->isFolder) {
            // The folder's entries are on disk now: they no longer undo.
            int kept = 0;
            for (int i = 0; i < entryCount; ++i)
                if (strcmp(entries[i].folder, file->path) != 0) entries[kept++] = entries[i];
            entryCount = kept;
        } else {
            struct stat info;
            if (fstat(fd, &info) == 0) file->syncedSize = info.st_size;
            file->dirty = 0;
        }
    }
    pthread_mutex_unlock(&lock);
    return result;
}

int fsync(int fd) { return syncCall(fd, real_fsync ? real_fsync : (setup(), real_fsync)); }
int fdatasync(int fd) { return syncCall(fd, real_fdatasync ? real_fdatasync : (setup(), real_fdatasync)); }

int close(int fd) {
    setup();
    pthread_mutex_lock(&lock);
    Tracked* file = trackedFd(fd);
    if (file) {
        // A closed file that is not synced still loses its data at a cut: keep its record.
        file->fd = -1;
        if (!file->dirty) *file = files[--fileCount];
    }
    pthread_mutex_unlock(&lock);
    return real_close(fd);
}

// from and to are full paths; call does the rename itself.
static int renameWatched(const char* from, const char* to, int (*call)(void*), void* context) {
    pthread_mutex_lock(&lock);
    int error = countCall("rename", to);
    if (error) {
        pthread_mutex_unlock(&lock);
        errno = error;
        return -1;
    }
    char keep[kPath];
    keepCopy(to, keep);
    int result = call(context);
    int saved = errno;
    if (result == 0) {
        addEntry(Renamed, to, from, keep);
        for (int i = 0; i < fileCount; ++i)
            if (strcmp(files[i].path, from) == 0) snprintf(files[i].path, kPath, "%s", to);
    } else if (keep[0]) {
        real_unlink(keep);
    }
    pthread_mutex_unlock(&lock);
    errno = saved;
    return result;
}

typedef struct {
    int fromFolder, toFolder;
    const char *from, *to;
    unsigned int flags;
    int two;
} RenameCall;

static int callRename(void* context) {
    RenameCall* call = context;
    if (call->two) return real_renameat2(call->fromFolder, call->from, call->toFolder, call->to, call->flags);
    if (call->fromFolder == AT_FDCWD && call->toFolder == AT_FDCWD) return real_rename(call->from, call->to);
    return real_renameat(call->fromFolder, call->from, call->toFolder, call->to);
}

static int renameAny(RenameCall* call) {
    char from[kPath], to[kPath];
    pathAt(call->fromFolder, call->from, from);
    pathAt(call->toFolder, call->to, to);
    if (!watched(from) && !watched(to)) return callRename(call);
    return renameWatched(from, to, callRename, call);
}

int rename(const char* from, const char* to) {
    setup();
    RenameCall call = {AT_FDCWD, AT_FDCWD, from, to, 0, 0};
    return renameAny(&call);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    setup();
    RenameCall call = {fromFolder, toFolder, from, to, 0, 0};
    return renameAny(&call);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    setup();
    RenameCall call = {fromFolder, toFolder, from, to, flags, 1};
    return renameAny(&call);
}

int unlink(const char* path) {
    setup();
    if (!watched(path)) return real_unlink(path);
    pthread_mutex_lock(&lock);
    char keep[kPath];
    keepCopy(path, keep);
    int result = real_unlink(path);
    if (result == 0) {
        addEntry(Removed, path, NULL, keep);
        for (int i = fileCount - 1; i >= 0; --i)
            if (strcmp(files[i].path, path) == 0 && files[i].fd < 0) files[i] = files[--fileCount];
    }
    pthread_mutex_unlock(&lock);
    return result;
}

int unlinkat(int folder, const char* name, int flags) {
    setup();
    char full[kPath];
    pathAt(folder, name, full);
    if ((flags & AT_REMOVEDIR) || !watched(full)) return real_unlinkat(folder, name, flags);
    return unlink(full);
}
