/*
 * Checks how files are found along search paths, read up to a limit, written atomically and
 * listed, and how the writable folder is chosen. The tests work in the fixture's folder_ and point
 * files() at it with setSearchPaths() or setWritablePath() before they ask for anything. Reading
 * with a limit, atomic writing and listing are static calls that take full paths and need no such
 * step. Failures are judged twice, by the value returned and by the lines collected in logLines_,
 * so a test that counts lines clears them first if earlier steps may have logged. Tables of cases
 * name the failing row through SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/system/FileUtils.h"
#include "tests/engine/files/FilesTestSupport.h"
#include "tests/support/ReadOnlyFolder.h"

using engine::FileUtils;
using files_test::FilesTest;
using files_test::readText;
using files_test::writeText;

namespace {

// Sets or clears an environment variable for the length of a scope.
class ScopedEnv {
public:
    // The old value is copied into a string before the variable changes, because setenv may
    // invalidate the pointer getenv returned. An empty old_ optional records that the variable was
    // not set at all, which differs from being set to an empty string.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // Restores the earlier state exactly: a variable that did not exist is removed again, not left
    // behind as an empty one.
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used
    // below do.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST_F(FilesTest, SearchPathsAreTriedInOrder) {
    const std::string assets = folder_ + "assets";       // no slash: one is added
    const std::string fallback = folder_ + "fallback/";
    writeText(assets + "/both.png", "assets");
    writeText(fallback + "both.png", "fallback");
    writeText(fallback + "only-fallback.png", "fallback");
    writeText(fallback + "sub/deep.png", "deep");
    // A folder that bears a picture's name, placed in the first search path, must not be taken for
    // the picture.
    std::filesystem::create_directories(assets + "/folder.png");
    files().setSearchPaths({assets, fallback});

    struct Case { std::string name; std::string expected; const char* why; };
    const Case cases[] = {
        {"both.png", assets + "/both.png", "the asset folder comes first"},
        {"only-fallback.png", fallback + "only-fallback.png", "later folders fill in"},
        {"sub/deep.png", fallback + "sub/deep.png", "names may hold folders"},
        {"folder.png", "", "a folder is not a file"},
        {"missing.png", "", "found nowhere"},
        {"", "", "no name"},
        {fallback + "both.png", fallback + "both.png", "an absolute name is used as it is"},
        {folder_ + "nope.png", "", "an absolute name that does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(files().fullPathForFilename(c.name), c.expected);
        // An empty expected path stands for not found, so the existence check has to agree with
        // the lookup in every row.
        EXPECT_EQ(files().isFileExist(c.name), !c.expected.empty());
    }

    // both.png was already looked up in the loop with the assets copy as the answer. Getting the
    // fallback copy now shows that the new order takes effect even for a name that was resolved
    // before.
    files().addSearchPathFirst(fallback);
    EXPECT_EQ(files().fullPathForFilename("both.png"), fallback + "both.png");
    EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{fallback, assets + "/"}))
        << "moved to the front, not listed twice";
}

TEST_F(FilesTest, ReadsWholeFilesAsTextOrBytes) {
    // The length is given because the text holds a zero byte: without it the string would end
    // after "PNG" with 3 bytes instead of 6.
    const std::string bytes("PNG\0\x01\xff", 6);
    writeText(folder_ + "blob.bin", bytes);
    files().setSearchPaths({folder_});
    EXPECT_EQ(files().getStringFromFile("blob.bin"), bytes);
    EXPECT_EQ(files().getDataFromFile("blob.bin"), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    // A missing file reads as empty, so these two getters alone cannot tell it from a file with
    // nothing in it.
    EXPECT_EQ(files().getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(files().getDataFromFile("missing.txt").empty());
}

TEST_F(FilesTest, ReadsStopAtTheirLimitBeforeTheFileIsRead) {
    writeText(folder_ + "small.txt", std::string(1000, 'a'));
    std::filesystem::create_directories(folder_ + "a-folder");
    std::filesystem::resize_file(folder_ + "small.txt", 1000);
    writeText(folder_ + "huge.bin", "x");
    // The cast matters: 5 << 30 is 5,368,709,120 and does not fit a 32-bit int.
    std::filesystem::resize_file(folder_ + "huge.bin", uintmax_t{5} << 30);   // sparse: costs no disk
    struct Case { std::string path; size_t limit; FileUtils::ReadResult result; const char* why; };
    // A limit is the largest size still accepted, so 1000 bytes pass with 1000 and fail with 999.
    // The device row has no end, so a check of the size beforehand is not enough and the limit
    // must hold during reading too.
    const Case cases[] = {
        {folder_ + "small.txt", 1000, FileUtils::ReadResult::Ok, "exactly at the limit"},
        {folder_ + "small.txt", 999, FileUtils::ReadResult::TooLarge, "one byte over"},
        {folder_ + "huge.bin", 64u << 20, FileUtils::ReadResult::TooLarge, "5 GiB, refused by its size"},
        {"/dev/zero", 1u << 20, FileUtils::ReadResult::TooLarge, "an endless stream stops at the limit"},
        {folder_ + "a-folder", 1000, FileUtils::ReadResult::NotAFile, "a folder"},
        {folder_ + "missing", 1000, FileUtils::ReadResult::Missing, "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(FileUtils::readFileCapped(c.path, c.limit, bytes), c.result);
        // Any result but Ok must leave the buffer empty, with no partial data. The single Ok row
        // reads small.txt, hence 1000.
        EXPECT_EQ(bytes.size(), c.result == FileUtils::ReadResult::Ok ? 1000u : 0u);
    }
    files().setSearchPaths({folder_});
    // The direct reads above are not what is being counted, so their lines, if any, are dropped.
    // The getter must then log exactly one line when it refuses the file.
    logLines_.clear();
    EXPECT_TRUE(files().getDataFromFile("huge.bin").empty());
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find("huge.bin' is larger than 64 MiB; not read"), std::string::npos) << logLines_[0];
}

TEST_F(FilesTest, AFolderThatCannotBeWrittenIsStillReadFrom) {
    writeText(folder_ + "kept.txt", "kept");
    // kept.txt has to be written before this, while the folder still accepts new files.
    ReadOnlyFolder readOnly(folder_);
    // Permission bits do not stop every user, root for one, so the test goes on only if the folder
    // really refuses writes.
    if (!readOnly.isReadOnly()) GTEST_SKIP() << "no way to make a folder read-only here";
    files().setWritablePath(folder_);
    EXPECT_EQ(files().getWritablePath(), folder_) << "what is kept there can still be found";
    EXPECT_EQ(readText(files().getWritablePath() + "kept.txt"), "kept");
    // The writable path has been asked for twice by now, yet the warning appears once. The failed
    // write below adds the second line.
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find("cannot be written"), std::string::npos) << logLines_[0];
    EXPECT_FALSE(FileUtils::writeFileAtomically(folder_ + "new.txt", "x", 1)) << "writing fails, and says so";
    EXPECT_EQ(logLines_.size(), 2u);
}

TEST_F(FilesTest, TemporaryFilesOfInterruptedWritesAreRemovedWhenTheFolderIsFirstUsed) {
    // A pid no process has: past the kernel's largest.
    const std::string gone = "4194305";
    const std::string mine = std::to_string(::getpid());
    // Names of the form file.tmp.pid.number count as leftovers, and only if no process has that
    // pid. The first two rows qualify. The next two belong to running processes, whose writes may
    // still be under way, and the last three do not have that form.
    for (const std::string& name : std::vector<std::string>{"IMGE_3.png.tmp." + gone + ".0", "settings.json.tmp." + gone + ".12",
                                    "IMGE_4.png.tmp." + mine + ".1", "IMGE_5.png.tmp.1.0", "notes.tmp.txt",
                                    "IMGE_1.png", "settings.json.tmp"})
        writeText(folder_ + name, "x");
    files().setWritablePath(folder_);
    // By the time the path is returned the clean-up must be done, as the listing right after it
    // relies on that.
    ASSERT_EQ(files().getWritablePath(), folder_);
    EXPECT_EQ(FileUtils::listDirectory(folder_),
              (std::vector<std::string>{"IMGE_1.png", "IMGE_4.png.tmp." + mine + ".1", "IMGE_5.png.tmp.1.0",
                                        "notes.tmp.txt", "settings.json.tmp"}))
        << "only what a process that is gone left; this process's own and pid 1's stay";
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find("removed 2 unfinished file(s)"), std::string::npos) << logLines_[0];
}

TEST_F(FilesTest, WritableDirectoryComesFromFlagThenEnvironmentThenXdgThenHome) {
    const std::string root = folder_;
    struct Case {
        std::string flag;
        std::optional<std::string> dataDir, xdg, home;
        std::string expected;
        const char* why;
    };
    // A flag or the application's own variable names the folder itself, while XDG_DATA_HOME and
    // HOME name a parent to which the application's folder is added. The last row uses home2,
    // which no earlier row has created, so the check that the folder gets made still means
    // something there.
    const Case cases[] = {
        {root + "flag", root + "env", root + "xdg", root + "home", root + "flag/", "--data-dir wins"},
        {"", root + "env/", root + "xdg", root + "home", root + "env/", "the host's environment variable next"},
        {"", std::nullopt, root + "xdg", root + "home", root + "xdg/someapp/", "XDG_DATA_HOME next"},
        {"", std::nullopt, std::nullopt, root + "home", root + "home/.local/share/someapp/", "else HOME"},
        {"", "", "relative/xdg", root + "home2", root + "home2/.local/share/someapp/",
         "empty and relative values are ignored"},
    };
    // The host names the application's folder and its environment variable.
    files().setApplicationFolder("someapp", "SOMEAPP_DATA_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The variables must be in place before the path is chosen, and they return to their old
        // values at the end of each pass.
        ScopedEnv dataDir("SOMEAPP_DATA_DIR", c.dataDir), xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        // An empty flag means none was given, and the choice then falls to the environment.
        // Calling this in each pass also makes the choice start afresh instead of keeping the
        // previous row's folder.
        files().setWritablePath(c.flag);
        EXPECT_EQ(files().getWritablePath(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << "created when missing";
    }
    // Passing over an empty or relative value is normal and must not be logged.
    EXPECT_TRUE(logLines_.empty());
}

TEST_F(FilesTest, UnusableWritableDirectoryIsReportedOnceAndGivesNothing) {
    writeText(folder_ + "plain-file", "x");
    const std::string blocked = folder_ + "plain-file/data/";   // a file stands where a folder must go
    files().setWritablePath(blocked);
    EXPECT_EQ(files().getWritablePath(), "");
    // Asked a second time to show that the failure is remembered: the answer is still empty and no
    // second line is logged.
    EXPECT_EQ(files().getWritablePath(), "");
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find(blocked), std::string::npos) << logLines_[0];
}

TEST_F(FilesTest, AtomicWriteReplacesTheFileOrLeavesItUntouched) {
    const std::string path = folder_ + "picture.png";
    // The second text is far longer than the first and made of another letter, so a partial write
    // or a remnant of the old file would show up in the comparison.
    const std::string first = "first", second(100000, 'b');
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, first.data(), first.size()));
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, second.data(), second.size()));
    EXPECT_EQ(readText(path), second);

    struct Case { std::string path; const char* why; };
    // The folder in the way is not empty, so a plain rename cannot replace it, and the inner
    // folder shows afterwards whether anything was touched.
    std::filesystem::create_directories(folder_ + "a-folder/inside");
    const Case failures[] = {
        {folder_ + "no-such-folder/x.png", "the folder is missing"},
        {folder_ + "a-folder", "a folder is in the way"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.why);
        // Cleared in each pass, so that every failure must log exactly one line of its own, naming
        // the path that was asked for.
        logLines_.clear();
        EXPECT_FALSE(FileUtils::writeFileAtomically(c.path, first.data(), first.size()));
        ASSERT_EQ(logLines_.size(), 1u);
        EXPECT_NE(logLines_[0].find(c.path), std::string::npos) << logLines_[0];
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder_ + "a-folder/inside"));
    // The listing leaves out folders, so a-folder is not expected here, while a temporary file
    // left by any of the four writes would appear.
    EXPECT_EQ(FileUtils::listDirectory(folder_), std::vector<std::string>{"picture.png"})
        << "no temporary file is left behind";
}

TEST_F(FilesTest, ListDirectoryGivesSortedFileNamesOnly) {
    for (const char* name : {"IMGE_2.png", "IMGE_10.png", "IMGE_1.png"}) writeText(folder_ + name, "x");
    std::filesystem::create_directories(folder_ + "subfolder");
    // The order is by character and not by number: IMGE_10 comes before IMGE_2 because '1' sorts
    // before '2'. The files are created in a different order, so the sorting is really tested.
    EXPECT_EQ(FileUtils::listDirectory(folder_),
              (std::vector<std::string>{"IMGE_1.png", "IMGE_10.png", "IMGE_2.png"}));
    // A folder that does not exist gives an empty list and no exception.
    EXPECT_TRUE(FileUtils::listDirectory(folder_ + "missing").empty());
}
