/*
 * Runs the settings store against a real settings.json in a fresh temporary folder. Values are set
 * in memory, flushed, reloaded and compared, or the file is written by hand first to play a
 * damaged disk or a second program. The store is one process-wide object, so a reload is what
 * separates values that reached the file from values that are merely remembered. The log lines and
 * trace events captured by the base fixture show what the store reported on the way.
 */
#include <gtest/gtest.h>
#include <jansson.h>

#include <atomic>
#include <optional>
#include <thread>

#include "engine/system/SettingsStore.h"
#include "tests/engine/files/FilesTestSupport.h"

using engine::SettingsStore;
using files_test::FilesTest;
using files_test::readText;
using files_test::writeText;

namespace {

class SettingsTest : public FilesTest {
protected:
    // The base call has to come first: it points the writable directory at the new folder, and the
    // reload then reads from there. The other way round, the store would load from the folder of
    // the test before.
    void SetUp() override {
        FilesTest::SetUp();
        store().reload();
    }
    static SettingsStore& store() { return SettingsStore::getInstance(); }
    // folder_ already ends in a slash, so the name is simply appended.
    std::string settingsFile() const { return folder_ + "settings.json"; }

    // Jansson returns null for text that is cut off, empty or followed by extra data, so a
    // half-written file gives false here. json_decref accepts null, which is why the failed parse
    // needs no branch of its own.
    static bool isJsonObject(const std::string& text) {
        json_error_t error;
        json_t* root = json_loadb(text.data(), text.size(), 0, &error);
        bool ok = root && json_is_object(root);
        json_decref(root);
        return ok;
    }
};

}  // namespace

TEST_F(SettingsTest, ValuesSurviveAFlushAndAReload) {
    EXPECT_TRUE(store().getBoolForKey("First", true)) << "no file yet: defaults";
    EXPECT_EQ(store().getIntegerForKey("image22", 5), 5);

    store().setBoolForKey("First", false);
    store().setIntegerForKey("image22", 3);
    store().setIntegerForKey("Amount", -7);
    ASSERT_TRUE(store().flush());
    // Compares the exact bytes, so indentation and the final newline count too. Sorting is by
    // character code, which puts the capitals of "Amount" and "First" before "image22".
    EXPECT_EQ(readText(settingsFile()), "{\n  \"Amount\": -7,\n  \"First\": false,\n  \"image22\": 3\n}\n")
        << "sorted keys, booleans as booleans";

    // Drops the values held in memory, so the three checks below can pass only on what the flush
    // wrote.
    store().reload();
    EXPECT_FALSE(store().getBoolForKey("First", true));
    EXPECT_EQ(store().getIntegerForKey("image22"), 3);
    EXPECT_EQ(store().getIntegerForKey("Amount"), -7);

    // Three sets and one flush make four events; the reload and the reads add none.
    ASSERT_EQ(events_.size(), 4u);
    // The text is compared from "event" onwards, which leaves out the fields in front of it.
    EXPECT_EQ(events_[0].toJson().substr(events_[0].toJson().find("\"event\"")),
              R"("event":"setting","key":"First","value":false})");
    EXPECT_EQ(events_[1].find("value")->asInt(), 3);
    EXPECT_EQ(events_[3].event, "flush");
    EXPECT_TRUE(logLines_.empty());
}

TEST_F(SettingsTest, UnreadableFileIsKeptAsideAndDefaultsUsed) {
    struct Case { std::string contents; const char* why; };
    // The binary case passes its length explicitly, because a plain C string would end at its
    // leading zero byte.
    const Case cases[] = {
        {"{\"First\": false", "cut off mid-write"},
        {"", "empty"},
        {"[true, 3]", "JSON, but not an object"},
        {std::string("\0\x89PNG", 4), "binary junk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        logLines_.clear();
        // Without this, the copy from the previous case would still hold the plain .corrupt name,
        // and the comparison below would read the wrong contents.
        std::filesystem::remove(settingsFile() + ".corrupt");
        writeText(settingsFile(), c.contents);
        store().reload();

        // The cut-off case contains "First": false, so getting the default true shows that no part
        // of a broken file is used.
        EXPECT_TRUE(store().getBoolForKey("First", true));
        EXPECT_EQ(readText(settingsFile() + ".corrupt"), c.contents) << "kept for a look later";
        EXPECT_FALSE(std::filesystem::exists(settingsFile()));
        ASSERT_EQ(logLines_.size(), 1u);
        EXPECT_NE(logLines_[0].find("settings.json.corrupt"), std::string::npos) << logLines_[0];

        store().setBoolForKey("First", false);
        ASSERT_TRUE(store().flush()) << "the game saves again afterwards";
        EXPECT_TRUE(isJsonObject(readText(settingsFile())));
    }
}

TEST_F(SettingsTest, EveryCorruptFileIsKeptAsideWithoutReplacingAnEarlierOne) {
    const std::string contents[] = {"{first", "{second", "{third"};
    for (const std::string& text : contents) {
        writeText(settingsFile(), text);
        // Each reload moves settings.json away, so the next round writes a new file and finds one
        // more name taken: .corrupt, then .corrupt.2, then .corrupt.3.
        store().reload();
    }
    EXPECT_EQ(readText(settingsFile() + ".corrupt"), "{first");
    EXPECT_EQ(readText(settingsFile() + ".corrupt.2"), "{second");
    EXPECT_EQ(readText(settingsFile() + ".corrupt.3"), "{third");
    EXPECT_EQ(linesMentioning("kept as '" + settingsFile() + ".corrupt.3'"), 1);
}

TEST_F(SettingsTest, AFileLargerThanSettingsCanBeIsKeptAsideUnread) {
    // Five million keys' worth (about 100 MB), made sparse: refused by its size alone.
    writeText(settingsFile(), "{\"sound\": true, ");
    // Extends the short text with zeros to 100 * 1048576 = 104857600 bytes, a hundred times the 1
    // MiB limit named in the log line.
    std::filesystem::resize_file(settingsFile(), uintmax_t{100} << 20);
    store().reload();
    // The file does begin with "sound": true, so a true here would mean its start had been parsed.
    EXPECT_FALSE(store().getBoolForKey("sound", false)) << "nothing of it was read";
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find("is larger than 1 MiB, too large to be the game's settings; kept as"), std::string::npos)
        << logLines_[0];
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
    EXPECT_EQ(std::filesystem::file_size(settingsFile() + ".corrupt"), uintmax_t{100} << 20);

    store().setBoolForKey("sound", true);
    ASSERT_TRUE(store().flush());
    EXPECT_LT(std::filesystem::file_size(settingsFile()), 100u) << "the game's own settings, small again";
}

TEST_F(SettingsTest, ValuesOfTheWrongTypeAreIgnoredOneByOne) {
    writeText(settingsFile(), R"({"sound": true, "level": 4, "name": "x", "ratio": 1.5,
                                  "none": null, "huge": 99999999999, "list": [1]})");
    store().reload();
    EXPECT_TRUE(store().getBoolForKey("sound"));
    EXPECT_EQ(store().getIntegerForKey("level"), 4);
    // The default -1 occurs nowhere in the file, so it can only come from the fallback. "huge" is
    // a whole number, but far above 2147483647, the largest 32-bit int.
    for (const char* key : {"name", "ratio", "none", "huge", "list"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(store().getIntegerForKey(key, -1), -1);
        EXPECT_EQ(linesMentioning(std::string("'") + key + "'"), 1);
    }
    // One line for each refused key; "sound" and "level" add none.
    EXPECT_EQ(logLines_.size(), 5u);
    EXPECT_TRUE(std::filesystem::exists(settingsFile())) << "a readable file is not set aside";
}

TEST_F(SettingsTest, AReaderNeverSeesAHalfWrittenFile) {
    // The file has to exist before the reader starts, since a missing file reads as empty text and
    // would count as a bad read.
    store().setIntegerForKey("count", 0);
    ASSERT_TRUE(store().flush());

    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, badReads{0};
    std::thread reader([&] {
        while (!done) {
            if (!isJsonObject(readText(settingsFile()))) ++badReads;
            ++reads;
        }
    });
    for (int round = 1; round <= 200; ++round) {
        // Growing and shrinking content, so a torn write could not look whole by chance.
        store().setIntegerForKey("count", round);
        // Key names repeat every 37 rounds, and as 37 is odd the value flips: key1 is false in
        // round 1 and true in round 38, one character shorter.
        store().setBoolForKey("key" + std::to_string(round % 37), round % 2 == 0);
        ASSERT_TRUE(store().flush());
    }
    done = true;
    reader.join();
    // Zero bad reads would prove nothing if the reader had never got a turn.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(badReads.load(), 0) << "of " << reads.load() << " reads";
    // No temporary file stays; the lock file of the processes' turns does.
    EXPECT_EQ(engine::FileUtils::listDirectory(folder_), (std::vector<std::string>{".settings.lock", "settings.json"}));
}

TEST_F(SettingsTest, FlushIntoAnUnusableFolderFailsClearlyAndKeepsTheValues) {
    // A regular file stands where a parent folder would be needed, so the path below it cannot be
    // created.
    writeText(folder_ + "plain-file", "x");
    const std::string blocked = folder_ + "plain-file/data/";
    files().setWritablePath(blocked);
    store().reload();
    store().setBoolForKey("First", false);
    // Leaves only what the flush itself logs to be counted.
    logLines_.clear();

    EXPECT_FALSE(store().flush());
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find("not saved"), std::string::npos) << logLines_[0];
    EXPECT_FALSE(store().getBoolForKey("First", true)) << "still in memory";
    for (const auto& event : events_) EXPECT_NE(event.event, "flush");
}

TEST_F(SettingsTest, AWriteKeepsWhatAnotherGameChangedAndPutsInOnlyTheKeysThisOneSet) {
    store().setBoolForKey("sound", true);
    store().setIntegerForKey("image22", 4);
    ASSERT_TRUE(store().flush());
    // Another game on the same folder: a parent turns the music off there and its counter moves on.
    writeText(settingsFile(), "{\"sound\": true, \"image22\": 9, \"music\": false}");

    // "calm" is the only key set since the last write, so this flush must take "music" and the 9
    // from the file, although memory still holds 4 for image22.
    store().setBoolForKey("calm", true);
    ASSERT_TRUE(store().flush());
    store().reload();
    EXPECT_FALSE(store().getBoolForKey("music", true)) << "the other game's change stays";
    EXPECT_EQ(store().getIntegerForKey("image22"), 9) << "a key this game set before its last write is not put back";
    EXPECT_TRUE(store().getBoolForKey("calm"));

    // Snapshots written out of order: the later one holds every change of the earlier.
    store().setIntegerForKey("a", 1);
    std::optional<SettingsStore::Snapshot> first = store().snapshot();
    store().setIntegerForKey("b", 2);
    // Nothing is written between the two snapshots, so this one carries both "a" and "b" while the
    // first has only "a". Writing the first one last must not remove "b" again.
    std::optional<SettingsStore::Snapshot> second = store().snapshot();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(SettingsStore::writeSnapshot(*second));
    ASSERT_TRUE(SettingsStore::writeSnapshot(*first));
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("a"), 1);
    EXPECT_EQ(store().getIntegerForKey("b"), 2);
    EXPECT_FALSE(store().getBoolForKey("music", true));

    // A file that is no settings any more is kept aside and this game's whole store written.
    store().setIntegerForKey("c", 3);
    writeText(settingsFile(), "not json");
    ASSERT_TRUE(store().flush());
    EXPECT_EQ(readText(settingsFile() + ".corrupt"), "not json");
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("a"), 1);
    EXPECT_EQ(store().getIntegerForKey("c"), 3);
}

TEST_F(SettingsTest, KeysOfAFailedWriteGoWithTheNextOne) {
    store().setIntegerForKey("kept", 1);
    files().setWritablePath(folder_ + "gone/");
    ASSERT_EQ(files().getWritablePath(), folder_ + "gone/");
    // Takes the folder away after the path was accepted, so the flush fails at the write.
    std::filesystem::remove_all(folder_ + "gone");
    store().setIntegerForKey("kept", 2);
    EXPECT_FALSE(store().flush());
    std::filesystem::create_directories(folder_ + "gone");
    files().setWritablePath(folder_ + "gone/");
    // Setting a different key matters: if the failed flush had forgotten its pending keys, only
    // "other" would reach the file. The value found must be 2, the last one set, not 1.
    store().setIntegerForKey("other", 5);
    ASSERT_TRUE(store().flush());
    EXPECT_NE(readText(folder_ + "gone/settings.json").find("\"kept\": 2"), std::string::npos)
        << readText(folder_ + "gone/settings.json");
}
