#include "engine/system/SettingsStore.h"

#include <jansson.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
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
    std::error_code error;
    for (int number = 2; std::filesystem::symlink_status(aside, error).type() != std::filesystem::file_type::not_found;
         ++number)
        aside = path + kCorruptSuffix + "." + std::to_string(number);
    return aside;
}

void keepAside(const std::string& path, const std::string& why) {
    std::string aside = freeAsideName(path);
    if (FileUtils::renameAtomically(path, aside))
        log::warn("settings: '", path, "' ", why, "; kept as '", aside, "', starting with defaults");
    else
        log::warn("settings: '", path, "' ", why, "; starting with defaults");
}
}  // namespace

SettingsStore& SettingsStore::getInstance() {
    static SettingsStore instance;
    return instance;
}

void SettingsStore::reload() {
    values_.clear();
    loaded_ = false;
    loadIfNeeded();
}

void SettingsStore::loadIfNeeded() {
    if (loaded_) return;
    loaded_ = true;
    std::string path = settingsPath();
    if (path.empty()) return;
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return;   // first run
    if (!std::filesystem::is_regular_file(std::filesystem::status(path, error))) {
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
    trace::emit("setting", {{"key", key}, {"value", value}});
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    loadIfNeeded();
    values_[key] = value;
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
    JsonPtr root(json_object());
    for (const auto& [key, value] : values_) {
        json_t* item = std::holds_alternative<bool>(value) ? json_boolean(std::get<bool>(value))
                                                           : json_integer(std::get<int>(value));
        json_object_set_new(root.get(), key.c_str(), item);
    }
    std::unique_ptr<char, decltype(&free)> text(json_dumps(root.get(), JSON_SORT_KEYS | JSON_INDENT(2)), &free);
    if (!text) {
        log::error("settings: not saved, cannot encode them");
        return std::nullopt;
    }
    return Snapshot{std::move(path), std::string(text.get()) + "\n", nextGeneration_++};
}

bool SettingsStore::writeSnapshot(const Snapshot& snapshot) {
    // One writer at a time, and the newest snapshot wins whichever thread finishes last.
    static std::mutex writing;
    static uint64_t onDisk = 0;
    static std::string onDiskPath;
    std::lock_guard<std::mutex> lock(writing);
    if (snapshot.path == onDiskPath && snapshot.generation < onDisk) return true;
    if (!FileUtils::writeFileAtomically(snapshot.path, snapshot.bytes.data(), snapshot.bytes.size())) return false;
    onDisk = snapshot.generation;
    onDiskPath = snapshot.path;
    return true;
}

}  // namespace engine
