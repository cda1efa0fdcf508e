// SettingsStore: the persistent key-value store of booleans and integers ("sound-on", "level"...).
// Reads take a default; writes go to memory and flush() writes the whole store to
// "settings.json" in the writable directory atomically, so a reader never sees half a file.
// A missing file means defaults; an unreadable one is kept aside as "settings.json.corrupt".
#pragma once

#include <map>
#include <string>
#include <variant>

namespace engine {

class SettingsStore {
public:
    static SettingsStore& getInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    void setBoolForKey(const std::string& key, bool value);      // emits a "setting" event
    void setIntegerForKey(const std::string& key, int value);    // emits a "setting" event
    // Writes the store to disk; emits "flush". false (and one log line) if it could not be written.
    bool flush();

    // Forgets what is in memory and reads the file again (the writable directory may have moved).
    void reload();

private:
    void loadIfNeeded();
    std::map<std::string, std::variant<bool, int>> values_;
    bool loaded_ = false;
};

}  // namespace engine
