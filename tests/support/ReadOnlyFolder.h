// ReadOnlyFolder: makes a folder impossible to write for the length of a scope, as a read-only
// mount or a permission change does. A normal user gets the permission change; root, whom
// permissions do not stop, gets a read-only bind mount in a mount namespace of the calling thread
// alone (its own, so nothing outside the test sees it). isReadOnly() is false where neither can
// be had; the test then skips.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string folder) : folder_(std::move(folder)) {
        if (::geteuid() != 0) {
            struct stat info {};
            if (::stat(folder_.c_str(), &info) == 0 && ::chmod(folder_.c_str(), 0555) == 0) {
                oldMode_ = info.st_mode & 07777;
                changedMode_ = true;
            }
        } else if (::unshare(CLONE_NEWNS) == 0 &&
                   ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) == 0) {
            mounted_ = true;
            ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
        }
    }
    ~ReadOnlyFolder() {
        if (changedMode_) ::chmod(folder_.c_str(), oldMode_);
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool isReadOnly() const { return ::access(folder_.c_str(), W_OK) != 0; }

    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    std::string folder_;
    mode_t oldMode_ = 0;
    bool changedMode_ = false;
    bool mounted_ = false;
};
