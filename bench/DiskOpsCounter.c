// A file layer put in front of libc with LD_PRELOAD, for scripts/bench: counts the writes, fsyncs
// and renames made on files under COUNT_DIR (the game's data folder), split by thread: the main
// thread (whose id is the process's) and every other. At exit it writes "main N\nother M\n" to
// COUNT_LOG. A write's file is found through /proc/self/fd, so calls on the terminal, pipes and
// the trace are not counted.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static atomic_long mainCalls;
static atomic_long otherCalls;

static ssize_t (*real_write)(int, const void*, size_t);
static ssize_t (*real_pwrite)(int, const void*, size_t, off_t);
static int (*real_fsync)(int);
static int (*real_fdatasync)(int);
static int (*real_rename)(const char*, const char*);
static int (*real_renameat)(int, const char*, int, const char*);

static const char* watched(void) {
    static const char* folder;
    if (!folder) folder = getenv("COUNT_DIR");
    return folder;
}

static int isWatchedPath(const char* path) {
    const char* folder = watched();
    if (!folder || !*folder || !path) return 0;
    char full[PATH_MAX];
    if (path[0] != '/') {
        if (!getcwd(full, sizeof full)) return 0;
        strncat(full, "/", sizeof full - strlen(full) - 1);
        strncat(full, path, sizeof full - strlen(full) - 1);
        path = full;
    }
    return strncmp(path, folder, strlen(folder)) == 0;
}

static int isWatchedFd(int fd) {
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) return 0;
    target[length] = 0;
    return isWatchedPath(target);
}

static void count(void) {
    if ((pid_t)syscall(SYS_gettid) == getpid()) atomic_fetch_add(&mainCalls, 1);
    else atomic_fetch_add(&otherCalls, 1);
}

// libc's own function, looked up at the first call.
#define REAL(name) (real_##name ? real_##name : (lookUp((void**)&real_##name, #name), real_##name))

static void lookUp(void** slot, const char* name) { *slot = dlsym(RTLD_NEXT, name); }

ssize_t write(int fd, const void* data, size_t size) {
    if (isWatchedFd(fd)) count();
    return REAL(write)(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
    if (isWatchedFd(fd)) count();
    return REAL(pwrite)(fd, data, size, at);
}

int fsync(int fd) {
    if (isWatchedFd(fd)) count();
    return REAL(fsync)(fd);
}

int fdatasync(int fd) {
    if (isWatchedFd(fd)) count();
    return REAL(fdatasync)(fd);
}

int rename(const char* from, const char* to) {
    if (isWatchedPath(to)) count();
    return REAL(rename)(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    if (toFolder == AT_FDCWD ? isWatchedPath(to) : isWatchedFd(toFolder)) count();
    return REAL(renameat)(fromFolder, from, toFolder, to);
}

__attribute__((destructor)) static void report(void) {
    const char* log = getenv("COUNT_LOG");
    if (!log) return;
    FILE* out = fopen(log, "w");
    if (!out) return;
    fprintf(out, "main %ld\nother %ld\n", atomic_load(&mainCalls), atomic_load(&otherCalls));
    fclose(out);
}
