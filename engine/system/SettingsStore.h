// SettingsStore: the persistent key-value store of booleans and integers ("sound-on", "level"...).
// Reads take a default; writes go to memory and flush() writes the keys set since the last write
// into "settings.json" in the writable directory: the file on disk is read, those keys are put
// in, and it is written back atomically, so a reader never sees half a file and a key this process
// did not set (a parent's change made in another game) is never put back to an old value.
// A missing file means defaults; an unreadable or oversized one is kept aside, never over an
// earlier kept copy ("settings.json.corrupt", then ".corrupt.2", ".corrupt.3"...).
// A flush can also be split: snapshot() on the main thread, writeSnapshot() on another, so the
// disk is waited for off the main thread; an older snapshot never replaces a newer one on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class SettingsStore {
public:
    // The game keeps a handful of keys (under 1 KiB): a larger file is not the game's and is
    // kept aside unread, so a file of millions of keys costs no memory or time.
    static constexpr size_t kMaxFileBytes = 1u << 20;

    static SettingsStore& getInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    void setBoolForKey(const std::string& key, bool value);      // emits a "setting" event
    void setIntegerForKey(const std::string& key, int value);    // emits a "setting" event
    // Writes the store to disk; emits "flush". false (and one log line) if it could not be written.
    bool flush();
    // The same through the DiskWriter: the store as it is now is written on the worker (a later
    // flush before it runs replaces it) and "flush" is emitted at the frame's end once it is on
    // disk. What the game does in its frames; flush() is for a caller that must know at once.
    void flushInBackground();

    using Values = std::map<std::string, std::variant<bool, int>>;

    // The store as it is now, for writeSnapshot. Main thread. None (and one log line) when there
    // is no folder to save into.
    struct Snapshot {
        std::string path;
        Values changed;            // the keys set since the last write that reached the disk
        Values all;                // the whole store: what a file that cannot be read again gets
        uint64_t generation = 0;   // later snapshots have larger ones
    };
    std::optional<Snapshot> snapshot();
    // Any thread. Reads the file on disk, puts the snapshot's changed keys in and writes it back
    // atomically, unless a later snapshot is on disk already (then it is true and writes nothing;
    // a later snapshot holds every change an earlier one did). A file that is not settings is
    // kept aside first and the whole store written. false and one log line when it could not be
    // written; its keys then go with the next snapshot. Emits nothing: the caller reports "flush"
    // on the main thread.
    static bool writeSnapshot(const Snapshot& snapshot);

    // Forgets what is in memory and reads the file again (the writable directory may have moved).
    void reload();

    // The file's text to values: false with the reason ("is not a JSON object"...) when it is not a
    // settings file; a value of another type is skipped with one log line naming it.
    static bool decode(std::string_view text, const std::string& fileLabel, Values& values, std::string& whyNot);

private:
    void loadIfNeeded();
    Values values_;
    std::map<std::string, uint64_t> changed_;   // key -> the first snapshot generation that holds its value
    bool loaded_ = false;
    uint64_t nextGeneration_ = 1;
};

}  // namespace engine
