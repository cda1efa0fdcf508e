#include "engine/system/SettingsStore.h"

#include <jansson.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/system/DiskWriter.h"
#include "engine/system/Log.h"
#include "engine/system/Trace.h"
#include "engine/system/FileUtils.h"

namespace engine {
namespace {
constexpr const char* kFileName = "settings.json";
constexpr const char* kCorruptSuffix = ".corrupt";

struct JsonFree {
    void operator()(json_t* json) const { json_decref(json); }
};
using JsonPtr = std::unique_ptr<json_t, JsonFree>;

// The file's path, or "" when there is no folder to keep it in (already reported).
std::string settingsPath() {
    std::string folder = FileUtils::getInstance().getWritablePath();
    return folder.empty() ? std::string() : folder + kFileName;
}

// "settings.json.corrupt", else the first of ".corrupt.2", ".corrupt.3"... that is free, so an
// earlier kept copy is never replaced.
std::string freeAsideName(const std::string& path) {
    std::string aside = path + kCorruptSuffix;
    for (int number = 2; FileUtils::entryExistsAtPath(aside); ++number)
        aside = path + kCorruptSuffix + "." + std::to_string(number);
    return aside;
}

void keepAside(const std::string& path, const std::string& why, const char* then = "starting with defaults") {
    // Never over an earlier kept copy, also when another process keeps one at the same moment.
    std::string aside = freeAsideName(path);
    for (int tries = 0; tries < 100 && !FileUtils::renameAtomically(path, aside, FileUtils::Existing::Keep) &&
                        errno == EEXIST;
         ++tries)
        aside = freeAsideName(path);
    if (!FileUtils::entryExistsAtPath(path))
        log::warn("settings: '", path, "' ", why, "; kept as '", aside, "', ", then);
    else
        log::warn("settings: '", path, "' ", why, "; ", then);
}

std::string encode(const SettingsStore::Values& values) {
    JsonPtr root(json_object());
    for (const auto& [key, value] : values) {
        json_t* item = std::holds_alternative<bool>(value) ? json_boolean(std::get<bool>(value))
                                                           : json_integer(std::get<int>(value));
        json_object_set_new(root.get(), key.c_str(), item);
    }
    std::unique_ptr<char, decltype(&free)> text(json_dumps(root.get(), JSON_SORT_KEYS | JSON_INDENT(2)), &free);
    return text ? std::string(text.get()) + "\n" : std::string();
}

// What is on disk, as far as this process wrote it: the path and generation of the last snapshot
// written. Guarded by its mutex, which also keeps one writer at a time.
struct Written {
    std::mutex mutex;
    std::string path;
    uint64_t generation = 0;
};

Written& written() {
    static Written state;
    return state;
}
}  // namespace

SettingsStore& SettingsStore::getInstance() {
    static SettingsStore instance;
    return instance;
}

void SettingsStore::reload() {
    values_.clear();
    changed_.clear();
    loaded_ = false;
    loadIfNeeded();
}

void SettingsStore::loadIfNeeded() {
    if (loaded_) return;
    loaded_ = true;
    std::string path = settingsPath();
    if (path.empty()) return;
    if (!FileUtils::entryExistsAtPath(path)) return;   // first run
    if (!FileUtils::fileExistsAtPath(path)) {   // a folder, or a link (never followed)
        keepAside(path, "is not a file");
        return;
    }
    std::vector<uint8_t> bytes;
    FileUtils::ReadResult read = FileUtils::readFileCapped(path, kMaxFileBytes, bytes);
    if (read == FileUtils::ReadResult::TooLarge) {
        keepAside(path, FileUtils::describe(read, kMaxFileBytes) + ", too large to be the game's settings");
        return;
    }
    if (read != FileUtils::ReadResult::Ok) {
        // Not the file's fault (a permission, an I/O error): it stays where it is.
        log::warn("settings: '", path, "' ", FileUtils::describe(read, kMaxFileBytes), "; starting with defaults");
        return;
    }
    std::string whyNot;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!decode(text, path, values_, whyNot)) keepAside(path, whyNot);
}

// Returns false only when the whole text is unusable, and values is then empty. A single entry of
// the wrong kind is logged and skipped, and the others are kept.
bool SettingsStore::decode(std::string_view text, const std::string& fileLabel, Values& values, std::string& whyNot) {
    values.clear();
    json_error_t parseError;
    JsonPtr root(json_loadb(text.data(), text.size(), 0, &parseError));
    if (!root || !json_is_object(root.get())) {
        whyNot = root ? std::string("is not a JSON object")
                      : "cannot be read (line " + std::to_string(parseError.line) + ": " + parseError.text + ")";
        return false;
    }
    const char* key;
    json_t* value;
    json_object_foreach(root.get(), key, value) {
        if (json_is_boolean(value)) {
            values[key] = json_is_true(value);
        } else if (json_is_integer(value) && json_integer_value(value) >= INT_MIN &&
                   json_integer_value(value) <= INT_MAX) {
            values[key] = static_cast<int>(json_integer_value(value));
        } else {
            log::warn("settings: ignoring '", key, "' in '", fileLabel, "': not a boolean or an integer");
        }
    }
    return true;
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    loadIfNeeded();
    auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    // A key may hold the other type, from the file or from the other setter. It is converted
    // rather than refused: a stored 2 reads as true here, and getIntegerForKey reads a stored true
    // as 1.
    if (const int* number = std::get_if<int>(&found->second)) return *number != 0;
    return std::get<bool>(found->second);
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    loadIfNeeded();
    auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    if (const bool* flag = std::get_if<bool>(&found->second)) return *flag ? 1 : 0;
    return std::get<int>(found->second);
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    loadIfNeeded();
    values_[key] = value;
    changed_[key] = nextGeneration_;
    trace::emit("setting", {{"key", key}, {"value", value}});
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    loadIfNeeded();
    values_[key] = value;
    changed_[key] = nextGeneration_;
    trace::emit("setting", {{"key", key}, {"value", value}});
}

bool SettingsStore::flush() {
    std::optional<Snapshot> now = snapshot();
    if (!now || !writeSnapshot(*now)) return false;   // logged
    trace::emit("flush");
    return true;
}

void SettingsStore::flushInBackground() {
    std::optional<Snapshot> now = snapshot();   // logs a failure
    if (!now) return;
    std::string path = now->path;
    DiskWriter::getInstance().write(
        path, [now = std::move(*now)] { return writeSnapshot(now); },
        [](bool written) {
            if (written) trace::emit("flush");
        });
}

std::optional<SettingsStore::Snapshot> SettingsStore::snapshot() {
    loadIfNeeded();
    std::string path = settingsPath();
    if (path.empty()) {
        log::error("settings: not saved, there is no folder to save into");
        return std::nullopt;
    }
    // Keys a written snapshot held are on disk: they go with no later one unless set again.
    uint64_t onDisk = 0;
    {
        std::lock_guard<std::mutex> lock(written().mutex);
        if (written().path == path) onDisk = written().generation;
    }
    Snapshot now{std::move(path), {}, values_, nextGeneration_++};
    for (auto key = changed_.begin(); key != changed_.end();) {
        if (key->second <= onDisk) {
            key = changed_.erase(key);
            continue;
        }
        now.changed[key->first] = values_[key->first];
        ++key;
    }
    return now;
}

namespace {

// A read-merge-write is one turn at a time among the processes on one folder too (two games the
// folder's lock did not keep apart): a hidden lock file beside the settings (".settings.lock"),
// held with flock for the few milliseconds of the turn. A game that cannot have it within a second (a frozen process
// holding it) writes anyway, and says so.
class SettingsTurn {
public:
    explicit SettingsTurn(const std::string& settingsPath) {
        const size_t slash = settingsPath.rfind('/');
        const std::string lockPath = settingsPath.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".settings.lock";
        fd_ = FileUtils::openFile(lockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return;   // a folder that takes no files: the write itself fails and says why
        constexpr int kTries = 100;
        for (int tried = 1; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; ++tried) {
            if (errno != EWOULDBLOCK || tried == kTries) {
                log::warn("settings: writing without waiting for another game's turn (",
                          errno == EWOULDBLOCK ? "it did not end within a second" : std::strerror(errno), ")");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~SettingsTurn() {
        if (fd_ >= 0) ::close(fd_);   // lets go of the turn
    }
    SettingsTurn(const SettingsTurn&) = delete;
    SettingsTurn& operator=(const SettingsTurn&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

bool SettingsStore::writeSnapshot(const Snapshot& snapshot) {
    // One writer at a time, and the newest snapshot wins whichever thread finishes last.
    std::lock_guard<std::mutex> lock(written().mutex);
    if (snapshot.path == written().path && snapshot.generation < written().generation) return true;
    SettingsTurn turn(snapshot.path);   // and one process at a time, from the read to the rename
    // What is on disk now (another game may have changed it since this one read it), with this
    // process's changes put in.
    Values merged;
    std::vector<uint8_t> bytes;
    FileUtils::ReadResult read = FileUtils::readFileCapped(snapshot.path, kMaxFileBytes, bytes);
    std::string whyNot;
    if (read == FileUtils::ReadResult::Ok) {
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!decode(text, snapshot.path, merged, whyNot)) {
            keepAside(snapshot.path, whyNot, "writing this game's settings");
            merged = snapshot.all;
        }
    } else if (read == FileUtils::ReadResult::Unreadable) {
        log::warn("settings: '", snapshot.path, "' ", FileUtils::describe(read, kMaxFileBytes),
                  "; writing this game's settings over it");
        merged = snapshot.all;
    } else if (read != FileUtils::ReadResult::Missing) {
        keepAside(snapshot.path, FileUtils::describe(read, kMaxFileBytes), "writing this game's settings");
        merged = snapshot.all;
    }
    for (const auto& [key, value] : snapshot.changed) merged[key] = value;
    std::string text = encode(merged);
    if (text.empty()) {
        log::error("settings: not saved, cannot encode them");
        return false;
    }
    if (!FileUtils::writeFileAtomically(snapshot.path, text.data(), text.size())) return false;
    written().generation = snapshot.generation;
    written().path = snapshot.path;
    return true;
}

}  // namespace engine
