// The one writer: writes run on the worker in the order they were queued, a newer write of the
// same file replaces one not started yet (and takes its place at the back), a removal replaces a
// pending write, and every caller hears how the write that stood for theirs went.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/system/DiskWriter.h"
#include "engine/system/Worker.h"
#include "tests/game/support/WorkerGate.h"

namespace {

using engine::DiskWriter;

class DiskWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("crustaroo-writer-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    static std::string contents(const std::string& file) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return in ? text.str() : std::string("(none)");
    }
    // A write that records when it ran, then writes its text.
    DiskWriter::Job recorded(const std::string& file, const std::string& text) {
        return [this, file, text] {
            {
                std::lock_guard lock(mutex_);
                ran_.push_back(std::filesystem::path(file).filename().string() + "=" + text);
            }
            std::ofstream(file) << text;
            return true;
        };
    }
    // Everything queued has run and its callbacks have been heard, as at a headless frame's end.
    static void finish() {
        DiskWriter::getInstance().waitUntilWritten();
        while (engine::Worker::getInstance().runPosted(true)) {
        }
    }

    std::filesystem::path folder_;
    std::mutex mutex_;
    std::vector<std::string> ran_;
};

TEST_F(DiskWriterTest, ANewerWriteOfAFileReplacesAPendingOneAndGoesAfterTheFilesQueuedBeforeIt) {
    DiskWriter& writer = DiskWriter::getInstance();
    const uint64_t replacedBefore = writer.getWritesReplaced();
    std::vector<std::string> heard;
    auto hear = [&heard](const char* who) { return [&heard, who](bool written) { heard.push_back(std::string(who) + (written ? "+" : "-")); }; };
    {
        WorkerGate gate;   // nothing runs until all are queued
        writer.write(path("pizza.json"), recorded(path("pizza.json"), "1"), hear("json1"));
        writer.write(path("base.png"), recorded(path("base.png"), "b"), hear("base"));
        writer.write(path("pizza.json"), recorded(path("pizza.json"), "2"), hear("json2"));
        writer.write(path("pizza.json"), recorded(path("pizza.json"), "3"), hear("json3"));
        EXPECT_TRUE(writer.isPending(path("pizza.json")));
    }
    finish();
    EXPECT_EQ(ran_, (std::vector<std::string>{"base.png=b", "pizza.json=3"}))
        << "one write of the file, the newest, after the picture queued between";
    EXPECT_EQ(contents(path("pizza.json")), "3");
    EXPECT_EQ(writer.getWritesReplaced() - replacedBefore, 2u);
    EXPECT_EQ(heard, (std::vector<std::string>{"base+", "json1+", "json2+", "json3+"}))
        << "each caller hears the write that stood for theirs";
    EXPECT_FALSE(writer.isPending(path("pizza.json")));
}

TEST_F(DiskWriterTest, BytesAreWrittenWholeARemovalReplacesAPendingWriteAndAFailureIsHeard) {
    DiskWriter& writer = DiskWriter::getInstance();
    std::ofstream(path("kept.json")) << "before";
    bool removed = false, failed = true;
    {
        WorkerGate gate;
        writer.write(path("kept.json"), std::string("never"));
        writer.remove(path("kept.json"), [&removed](bool done) { removed = done; });
        writer.write(path("written.json"), std::string("{\"a\": 1}"));
        writer.write(path("no-such-folder/x.json"), std::string("x"), [&failed](bool written) { failed = !written; });
    }
    finish();
    EXPECT_FALSE(std::filesystem::exists(path("kept.json"))) << "the write it replaced never ran";
    EXPECT_TRUE(removed);
    EXPECT_EQ(contents(path("written.json")), "{\"a\": 1}");
    EXPECT_TRUE(failed);
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << "no temporary file is left";
}

}  // namespace
