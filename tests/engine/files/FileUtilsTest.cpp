/*
 * Checks the file layer against real files in a temporary folder: finding names through search
 * paths, capped reads, atomic writes, and choosing, locking and protecting the writable folder.
 * The fixture supplies the folder, the file object and the captured log, and many tests count log
 * lines to prove that a problem is reported exactly once. Setting a writable path only records the
 * wish; the first query decides it, logs any trouble and remembers the answer, so tests set, then
 * clear the log, then ask. Tests of several processes use fork, so they need a POSIX system.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <set>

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
    // No value means the variable is unset, while an empty string sets it to empty; the tests need
    // both. The old value is copied before the change, because the pointer from getenv may not
    // survive setenv.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // A variable that did not exist before is removed again, not left behind as empty.
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// mkdtemp replaces the X characters inside the buffer it is given, so pattern holds the real name
// afterwards. The result ends in a slash, is empty on failure, and is the caller's to delete.
std::string makeTempFolderForTest(const char* what) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("crustaroo-") + what + "-XXXXXX")).string();
    char* made = ::mkdtemp(pattern.data());
    return made ? pattern + "/" : std::string();
}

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
        // Both lookups must agree: a name exists exactly when a full path is found for it.
        EXPECT_EQ(files().isFileExist(c.name), !c.expected.empty());
    }

    // The folder is already listed in second place, so adding it again must move it. The lookup of
    // both.png, which gave the asset folder's copy above, now gives the fallback's.
    files().addSearchPathFirst(fallback);
    EXPECT_EQ(files().fullPathForFilename("both.png"), fallback + "both.png");
    EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{fallback, assets + "/"}))
        << "moved to the front, not listed twice";
}

TEST_F(FilesTest, ReadsWholeFilesAsTextOrBytes) {
    // The explicit length of 6 keeps the NUL and what follows it. A read that treats the content
    // as a C string would stop after PNG.
    const std::string bytes("PNG\0\x01\xff", 6);
    writeText(folder_ + "blob.bin", bytes);
    files().setSearchPaths({folder_});
    EXPECT_EQ(files().getStringFromFile("blob.bin"), bytes);
    EXPECT_EQ(files().getDataFromFile("blob.bin"), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(files().getStringFromFile("missing.txt"), "");
    EXPECT_TRUE(files().getDataFromFile("missing.txt").empty());
}

TEST_F(FilesTest, ReadsStopAtTheirLimitBeforeTheFileIsRead) {
    writeText(folder_ + "small.txt", std::string(1000, 'a'));
    std::filesystem::create_directories(folder_ + "a-folder");
    std::filesystem::resize_file(folder_ + "small.txt", 1000);
    writeText(folder_ + "huge.bin", "x");
    // The value is widened before the shift, since 5 << 30 does not fit in a 32-bit int.
    std::filesystem::resize_file(folder_ + "huge.bin", uintmax_t{5} << 30);   // sparse: costs no disk
    struct Case { std::string path; size_t limit; FileUtils::ReadResult result; const char* why; };
    // The limit is inclusive: 1000 bytes pass at 1000 and fail at 999. The huge file can be
    // refused by its reported size, but /dev/zero reports none, so there the bytes must be counted
    // while reading.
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
        // The only file that reads successfully has 1000 bytes. Every other result must leave the
        // buffer empty, with no partial content.
        EXPECT_EQ(bytes.size(), c.result == FileUtils::ReadResult::Ok ? 1000u : 0u);
    }
    files().setSearchPaths({folder_});
    logLines_.clear();
    // This call takes no limit from its caller; the 64 MiB cap is its own. It returns empty data
    // and explains itself in the log.
    EXPECT_TRUE(files().getDataFromFile("huge.bin").empty());
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find("huge.bin' is larger than 64 MiB; not read"), std::string::npos) << logLines_[0];
}

TEST_F(FilesTest, AFolderThatCannotBeWrittenIsStillReadFrom) {
    writeText(folder_ + "kept.txt", "kept");
    ReadOnlyFolder readOnly(folder_);
    // Permission bits do not stop a privileged user, so there the folder stays writable and the
    // test would prove nothing.
    if (!readOnly.isReadOnly()) GTEST_SKIP() << "no way to make a folder read-only here";
    files().setWritablePath(folder_);
    EXPECT_EQ(files().getWritablePath(), folder_) << "what is kept there can still be found";
    EXPECT_EQ(readText(files().getWritablePath() + "kept.txt"), "kept");
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find("cannot be written"), std::string::npos) << logLines_[0];
    EXPECT_FALSE(FileUtils::writeFileAtomically(folder_ + "new.txt", "x", 1)) << "writing fails, and says so";
    // One line came from deciding on the folder and the second from the failed write; reading
    // added none.
    EXPECT_EQ(logLines_.size(), 2u);
}

TEST_F(FilesTest, TemporaryFilesOfInterruptedWritesAreRemovedWhenTheFolderIsFirstUsed) {
    // A pid no process has: past the kernel's largest.
    const std::string gone = "4194305";
    const std::string mine = std::to_string(::getpid());
    // A temporary name ends in .tmp, a process number and a counter. The first two belong to a
    // dead process and must go. The next two belong to live ones, this process and pid 1, and
    // might still be in use. The last three do not have the full form, so they are ordinary files
    // even where .tmp appears in them.
    for (const std::string& name : std::vector<std::string>{"IMGE_3.png.tmp." + gone + ".0", "settings.json.tmp." + gone + ".12",
                                    "IMGE_4.png.tmp." + mine + ".1", "IMGE_5.png.tmp.1.0", "notes.tmp.txt",
                                    "IMGE_1.png", "settings.json.tmp"})
        writeText(folder_ + name, "x");
    files().setWritablePath(folder_);
    // This query is what triggers the removal, so it has to come before the listing.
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
    // The optional fields separate a variable that is not set from one that is set but empty. Both
    // must fall through to the next source.
    struct Case {
        std::string flag;
        std::optional<std::string> dataDir, xdg, home;
        std::string expected;
        const char* why;
    };
    // Each row takes away the source that won before it. The results end in exactly one slash
    // whether or not the input had one. The last row uses home2 because home already exists from
    // the row above, and would not show that the folder is created.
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
        // The variables must stay in place until the query below, which is when they are read.
        // They are restored at the end of each round, so no case sees another's values.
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
    // The second query repeats the answer without trying again, so the log still holds a single
    // line.
    EXPECT_EQ(files().getWritablePath(), "");
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find(blocked), std::string::npos) << logLines_[0];
}

TEST_F(FilesTest, AtomicWriteReplacesTheFileOrLeavesItUntouched) {
    const std::string path = folder_ + "picture.png";
    // The second content is far longer than the first, so a file that was only partly replaced
    // would not compare equal.
    const std::string first = "first", second(100000, 'b');
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, first.data(), first.size()));
    ASSERT_TRUE(FileUtils::writeFileAtomically(path, second.data(), second.size()));
    EXPECT_EQ(readText(path), second);

    struct Case { std::string path; const char* why; };
    // The inner folder makes the obstacle non-empty. The check after the loop shows that the
    // failed write did not clear it away.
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
    // Folders are not listed, so picture.png must be the only name; a temporary file left by
    // either failure would appear beside it.
    EXPECT_EQ(FileUtils::listDirectory(folder_), std::vector<std::string>{"picture.png"})
        << "no temporary file is left behind";
}

TEST_F(FilesTest, ListDirectoryGivesSortedFileNamesOnly) {
    for (const char* name : {"IMGE_2.png", "IMGE_10.png", "IMGE_1.png"}) writeText(folder_ + name, "x");
    std::filesystem::create_directories(folder_ + "subfolder");
    // The order is by characters, not by number: IMGE_10 comes before IMGE_2 because 1 sorts
    // before 2. Code that needs the highest number has to parse the names.
    EXPECT_EQ(FileUtils::listDirectory(folder_),
              (std::vector<std::string>{"IMGE_1.png", "IMGE_10.png", "IMGE_2.png"}));
    EXPECT_TRUE(FileUtils::listDirectory(folder_ + "missing").empty());
}

TEST_F(FilesTest, TheDataFolderIsReachedOnlyThroughItselfNeverThroughALink) {
    // Outside the data folder: what a planted link would lead to.
    const std::string outside = makeTempFolderForTest("outside");
    // The folder's name ends in a slash, which matters further down: parent_path() then strips
    // only that slash, and filename() gives the folder's own name.
    writeText(outside + "secret.png", "secret");
    const std::string data = folder_;
    writeText(data + "real.png", "real");
    writeText(data + "sub/inner.png", "inner");
    // The two links test different positions: this one is the last part of a path, the next one
    // stands in the middle, as a folder on the way to a file.
    std::filesystem::create_symlink(outside + "secret.png", data + "IMGE_2.png");
    std::filesystem::create_symlink(outside, data + "removed");
    files().setWritablePath(data);
    // The rule about links holds only inside the writable folder, so this folder must be in force
    // before the static calls below.
    ASSERT_EQ(files().getWritablePath(), data);
    logLines_.clear();

    std::vector<uint8_t> bytes;
    EXPECT_EQ(FileUtils::readFileCapped(data + "IMGE_2.png", 1000, bytes), FileUtils::ReadResult::Link);
    EXPECT_EQ(FileUtils::readFileCapped(data + "removed/secret.png", 1000, bytes), FileUtils::ReadResult::Link);
    EXPECT_EQ(FileUtils::readFileCapped(data + "sub/inner.png", 1000, bytes), FileUtils::ReadResult::Ok) << "a real folder";
    // The two questions differ on a link: it cannot be used as a file, yet its name is taken. Code
    // looking for a free name needs the second one.
    EXPECT_FALSE(FileUtils::fileExistsAtPath(data + "IMGE_2.png")) << "a link is no file here";
    EXPECT_TRUE(FileUtils::entryExistsAtPath(data + "IMGE_2.png"));
    EXPECT_FALSE(FileUtils::writeFileAtomically(data + "removed/new.png", "x", 1));
    EXPECT_FALSE(FileUtils::renameAtomically(data + "real.png", data + "removed/real.png"));
    EXPECT_FALSE(FileUtils::removeFile(data + "removed/secret.png"));
    EXPECT_FALSE(FileUtils::makeFolder(data + "removed"));
    // errno is read directly after the call, since a later library call could overwrite it. The
    // link leads to a folder but does not count as one, hence ENOTDIR.
    EXPECT_EQ(errno, ENOTDIR);
    // Paths with . or .. parts are refused for their form alone. Even sub/../real.png, which would
    // end at an existing file inside the folder, gives EINVAL.
    for (const char* name : {"../outside", "sub/../real.png", "./real.png"}) {
        SCOPED_TRACE(name);
        EXPECT_LT(FileUtils::openFile(data + name, O_RDONLY), 0);
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(FileUtils::listDirectory(data), std::vector<std::string>{"real.png"}) << "links are not listed";
    EXPECT_TRUE(FileUtils::listDirectory(data + "removed/").empty());
    EXPECT_EQ(linesMentioning("it is not used"), 2) << "one line for each link the listing met";
    // The total is two lines from the listing plus one each from the write and the rename. The
    // refused reads, the removal, the folder creation and the opens report only through their
    // results.
    EXPECT_EQ(logLines_.size(), 4u) << "and the write and the rename say they were refused, one line each";
    EXPECT_EQ(readText(outside + "secret.png"), "secret");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), {}), 1) << "nothing reached the outside";
    EXPECT_EQ(readText(data + "real.png"), "real");

    // Outside the data folder (the assets), links are followed as they always were.
    EXPECT_EQ(FileUtils::readFileCapped(data + "../" + std::filesystem::path(outside).parent_path().filename().string() +
                                            "/secret.png", 1000, bytes), FileUtils::ReadResult::Unreadable)
        << "a way out through the data folder is refused";
    // Here both the link and its target lie outside the data folder, so the read goes through.
    std::filesystem::create_symlink(outside + "secret.png", outside + "alias.png");
    EXPECT_EQ(FileUtils::readFileCapped(outside + "alias.png", 1000, bytes), FileUtils::ReadResult::Ok);
    std::filesystem::remove_all(outside);
}

TEST_F(FilesTest, ANewFileNeverReplacesOneEvenWithTwoProcessesRacingForTheNames) {
    // Unlike writeFileAtomically, this call never replaces a file. Taken is an expected answer and
    // stays out of the log, while Failed means a real error.
    ASSERT_EQ(FileUtils::writeNewFileAtomically(folder_ + "one.png", "first", 5), FileUtils::NewFile::Written);
    logLines_.clear();
    EXPECT_EQ(FileUtils::writeNewFileAtomically(folder_ + "one.png", "second", 6), FileUtils::NewFile::Taken);
    EXPECT_EQ(readText(folder_ + "one.png"), "first");
    EXPECT_TRUE(logLines_.empty()) << "a taken name is the caller's to handle";
    EXPECT_EQ(FileUtils::listDirectory(folder_), std::vector<std::string>{"one.png"}) << "nothing left behind";
    ASSERT_TRUE(FileUtils::writeFileAtomically(folder_ + "two.png", "b", 1));
    // With Existing::Keep the rename gives the same guarantee: it fails with EEXIST and leaves the
    // target as it was.
    EXPECT_FALSE(FileUtils::renameAtomically(folder_ + "two.png", folder_ + "one.png", FileUtils::Existing::Keep));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readText(folder_ + "one.png"), "first");

    // Two processes, each taking the next number it finds free, as two games on one folder would.
    constexpr int kWriters = 2, kFilesEach = 150;
    std::vector<pid_t> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        // Each child works on its own copy of the program's memory, so the two share nothing but
        // the folder. Only the file system can settle who gets a name.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int number = 1;
            // The number moves on after every attempt, but made only after a success. A writer
            // that loses IMGE_7 tries IMGE_8 with the same text, so each still ends up with 150
            // files.
            for (int made = 0; made < kFilesEach;) {
                // The writer and its count make every text unique, such as 1:42, which lets the
                // parent notice a lost file.
                std::string text = std::to_string(writer) + ":" + std::to_string(made);
                std::string path = folder_ + "IMGE_" + std::to_string(number) + ".png";
                FileUtils::NewFile result = FileUtils::writeNewFileAtomically(path, text.data(), text.size());
                // _exit ends the child without the test's teardown, which belongs to the parent,
                // and without flushing output buffers copied by the fork.
                if (result == FileUtils::NewFile::Failed) ::_exit(1);
                if (result == FileUtils::NewFile::Written) ++made;
                ++number;
            }
            ::_exit(0);
        }
        writers.push_back(pid);
    }
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that was killed by a signal fails here too, not only one that reported an error.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> contents;
    int pictures = 0;
    for (const std::string& name : FileUtils::listDirectory(folder_)) {
        // Skips one.png and two.png from the first half of the test.
        if (name.rfind("IMGE_", 0) != 0) continue;
        ++pictures;
        contents.insert(readText(folder_ + name));
    }
    EXPECT_EQ(pictures, kWriters * kFilesEach);
    // If one writer had overwritten the other, both would count a success but fewer than 300
    // distinct texts would remain.
    EXPECT_EQ(contents.size(), static_cast<size_t>(kWriters * kFilesEach)) << "no file was written over another";
}

TEST_F(FilesTest, OneProcessHoldsTheFolderUntilItEndsHoweverItEnds) {
    const std::string shared = folder_ + "shared/";
    // The pipe lets the child say that it has the folder. Without it the parent could ask first
    // and take the lock itself.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        files().setFolderLock("game.lock");
        files().setWritablePath(shared);
        // Asking for the status is what takes the lock; setting the path alone would not.
        char status = files().getWritablePathStatus() == FileUtils::FolderStatus::Usable ? 'y' : 'n';
        if (::write(ready[1], &status, 1) != 1) ::_exit(1);
        // pause returns whenever a signal has been handled, so it has to be repeated.
        for (;;) ::pause();   // holds the folder until it is killed
    }
    char status = 0;
    // Blocks until the child has decided, so everything below runs while the folder is held.
    ASSERT_EQ(::read(ready[0], &status, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(status, 'y');
    writeText(shared + "IMGE_1.png", "the other game's");
    const auto before = FileUtils::listDirectory(shared);

    files().setFolderLock("game.lock");
    files().setWritablePath(shared);
    // Cleared before the first query, so the single line counted below comes from this decision.
    logLines_.clear();
    EXPECT_EQ(files().getWritablePathStatus(), FileUtils::FolderStatus::InUse);
    EXPECT_EQ(files().getWritablePath(), "") << "nothing in it is for this process";
    // The requested path stays available after a refusal, so a message can still name the folder.
    EXPECT_EQ(files().getRequestedWritablePath(), shared);
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find("in use by another running game"), std::string::npos) << logLines_[0];
    EXPECT_EQ(FileUtils::listDirectory(shared), before) << "nothing changed there";

    ::kill(holder, SIGKILL);   // no chance to let go: the system does it
    // kill only sends the signal. The lock is free once the process has ended, so the wait must
    // come before the next attempt.
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    // The refusal is remembered, so the path is set again to have it decided anew.
    files().setWritablePath(shared);
    EXPECT_EQ(files().getWritablePathStatus(), FileUtils::FolderStatus::Usable);
    EXPECT_EQ(files().getWritablePath(), shared);
    files().setWritablePath(shared);   // decided again by the same process: it still holds it
    EXPECT_EQ(files().getWritablePathStatus(), FileUtils::FolderStatus::Usable);
    files().setFolderLock("");
}

TEST_F(FilesTest, ARelativeFolderIsMadeAbsoluteOnceAndATooLongOneIsRefused) {
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is saved first and put back once the
    // checks are done.
    std::filesystem::current_path(folder_);
    files().setWritablePath("rel/./data");
    // This query fixes the absolute path while folder_ is still the working folder, and also drops
    // the ./ part. Only then may the working folder change.
    EXPECT_EQ(files().getWritablePath(), folder_ + "rel/data/");
    std::filesystem::current_path("/");
    EXPECT_EQ(files().getWritablePath(), folder_ + "rel/data/") << "decided once, whatever the working folder becomes";
    std::filesystem::current_path(before);

    logLines_.clear();
    // The whole path comes to PATH_MAX - 299 characters, so it is itself below the limit: 3797
    // where PATH_MAX is 4096. It is refused because too little is left for the names of files
    // inside it.
    const std::string tooLong = folder_ + std::string(PATH_MAX - folder_.size() - 300, 'd') + "/";
    files().setWritablePath(tooLong);
    EXPECT_EQ(files().getWritablePathStatus(), FileUtils::FolderStatus::PathTooLong);
    EXPECT_EQ(files().getWritablePath(), "");
    EXPECT_FALSE(std::filesystem::exists(folder_ + std::string(200, 'd'))) << "nothing was made";
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find("leave room for the files in it"), std::string::npos) << logLines_[0];
}
