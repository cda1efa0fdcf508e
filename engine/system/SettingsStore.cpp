#include "engine/system/SettingsStore.h"

#include <jansson.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <system_error>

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

void keepAside(const std::string& path, const std::string& why) {
    std::string aside = path + kCorruptSuffix;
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
    json_error_t parseError;
    JsonPtr root(json_load_file(path.c_str(), 0, &parseError));
    if (!root || !json_is_object(root.get())) {
        keepAside(path, root ? std::string("is not a JSON object")
                             : "cannot be read (line " + std::to_string(parseError.line) + ": " +
                                   parseError.text + ")");
        return;
    }
    const char* key;
    json_t* value;
    json_object_foreach(root.get(), key, value) {
        if (json_is_boolean(value)) {
            values_[key] = json_is_true(value);
        } else if (json_is_integer(value) && json_integer_value(value) >= INT_MIN &&
                   json_integer_value(value) <= INT_MAX) {
            values_[key] = static_cast<int>(json_integer_value(value));
        } else {
            log::warn("settings: ignoring '", key, "' in '", path, "': not a boolean or an integer");
        }
    }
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
    loadIfNeeded();
    std::string path = settingsPath();
    if (path.empty()) {
        log::error("settings: not saved, there is no folder to save into");
        return false;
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
        return false;
    }
    std::string bytes = std::string(text.get()) + "\n";
    if (!FileUtils::writeFileAtomically(path, bytes.data(), bytes.size())) return false;   // logged there
    trace::emit("flush");
    return true;
}

}  // namespace engine
