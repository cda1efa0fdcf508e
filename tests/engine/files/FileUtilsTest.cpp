#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/system/FileUtils.h"
#include "tests/engine/files/FilesTestSupport.h"

using engine::FileUtils;
using files_test::FilesTest;
using files_test::readText;
using files_test::writeText;

namespace {

// Sets or clears an environment variable for the length of a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
private:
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
        EXPECT_EQ(files().isFileExist(c.name), !c.expected.empty());
    }

    files().addSearchPathFirst(fallback);
    EXPECT_EQ(files().fullPathForFilename("both.png"), fallback + "both.png");
    EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{fallback, assets + "/"}))
        << "moved to the front, not listed twice";
}

TEST_F(FilesTest, ReadsWholeFilesAsTextOrBytes) {
    const std::string bytes("PNG\0\x01\xff", 6);
    writeText(folder_ + "blob.bin", bytes);
    files().setSearchPaths({folder_});
    EXPECT_EQ(files().getStringFromFile("blob.bin"), bytes);
    EXPECT_EQ(files().getDataFromFile("blob.bin"), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(files().getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(files().getDataFromFile("missing.txt").empty());
}

TEST_F(FilesTest, WritableDirectoryComesFromFlagThenEnvironmentThenXdgThenHome) {
    const std::string root = folder_;
    struct Case {
        std::string flag;
        std::optional<std::string> dataDir, xdg, home;
        std::string expected;
        const char* why;
    };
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
        ScopedEnv dataDir("SOMEAPP_DATA_DIR", c.dataDir), xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        files().setWritablePath(c.flag);
        EXPECT_EQ(files().getWritablePath(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << "created when missing";
    }
    EXPECT_TRUE(logLines_.empty());
}

TEST_F(FilesTest, UnusableWritableDirectoryIsReportedOnceAndGivesNothing) {
    writeText(folder_ + "plain-file", "x");
    const std::string blocked = folder_ + "plain-file/data/";   // a file stands where a folder must go
    files().setWritablePath(blocked);
    EXPECT_EQ(files().getWritablePath(), "");
    EXPECT_EQ(files().getWritablePath(), "");
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find(blocked), std::string::npos) << logLines_[0];
}

TEST_F(FilesTest, AtomicWriteReplacesTheFileOrLeavesItUntouched) {
    const std::string path = folder_ + "picture.png";
    const std::string first = "first", second(100000, 'b');
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, first.data(), first.size()));
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, second.data(), second.size()));
    EXPECT_EQ(readText(path), second);

    struct Case { std::string path; const char* why; };
    std::filesystem::create_directories(folder_ + "a-folder/inside");
    const Case failures[] = {
        {folder_ + "no-such-folder/x.png", "the folder is missing"},
        {folder_ + "a-folder", "a folder is in the way"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.why);
        logLines_.clear();
        EXPECT_FALSE(FileUtils::writeFileAtomically(c.path, first.data(), first.size()));
        ASSERT_EQ(logLines_.size(), 1u);
        EXPECT_NE(logLines_[0].find(c.path), std::string::npos) << logLines_[0];
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder_ + "a-folder/inside"));
    EXPECT_EQ(FileUtils::listDirectory(folder_), std::vector<std::string>{"picture.png"})
        << "no temporary file is left behind";
}

TEST_F(FilesTest, ListDirectoryGivesSortedFileNamesOnly) {
    for (const char* name : {"IMGE_2.png", "IMGE_10.png", "IMGE_1.png"}) writeText(folder_ + name, "x");
    std::filesystem::create_directories(folder_ + "subfolder");
    EXPECT_EQ(FileUtils::listDirectory(folder_),
              (std::vector<std::string>{"IMGE_1.png", "IMGE_10.png", "IMGE_2.png"}));
    EXPECT_TRUE(FileUtils::listDirectory(folder_ + "missing").empty());
}
