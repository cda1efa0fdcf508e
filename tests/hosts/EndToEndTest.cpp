// The program end to end: `crustaroo --headless` on the demo, as a test or a tool runs it:
// exit codes, messages, the screenshots it writes and the trace on standard output.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/render/Image.h"
#include "engine/system/FileUtils.h"
#include "hosts/common/HostSetup.h"
#include "hosts/demo/DemoHomeScene.h"

namespace {

namespace fs = std::filesystem;

// Runs the demo program as a child process through the shell and judges it by what it leaves
// behind: exit code, the two output streams, screenshots, recordings and the data folder. The
// fixture gives each test an empty scratch folder. There run() collects the child's stdout and
// stderr in files and reads them back into a ProgramRun, so a test sees the results only after the
// child has ended. Paths go through quoted() before they join a command line. One test also plays
// the part of a running game itself, holding the data folder while the child tries to use it.
struct ProgramRun {
    int code = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, the same as an empty file. Binary mode keeps
// the bytes as they are, which matters where two readings are compared.
std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Wraps text in single quotes so the shell takes it as one word, with nothing in it expanded. A
// quote inside has to close the string, add an escaped quote and open it again: a'b becomes
// 'a'\''b'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char ch : text) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name keeps the tests of this fixture out of each other's folders.
        folder_ = fs::temp_directory_path() / (std::string("crustaroo-e2e-") + info->name() + "-" +
                                               std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        // A failed earlier run leaves its folder behind, so old files are cleared first; otherwise
        // a stale screenshot could pass for a new one.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // After a failure the folder stays, with the child's output, script and pictures in it for
        // a look.
        if (!HasFailure()) fs::remove_all(folder_);
    }

    // The arguments reach the shell as they are, so one string can hold several flags, and the
    // caller must quote any path in it. The call waits for the child to end. Each run overwrites
    // the stdout and stderr files of the one before, so results have to be taken from the returned
    // value.
    ProgramRun run(const std::string& arguments) {
        std::string command = quoted(CRUSTAROO_DEMO_PROGRAM) + " " + arguments + " >" +
                              quoted((folder_ / "stdout").string()) + " 2>" + quoted((folder_ / "stderr").string());
        int status = std::system(command.c_str());
        ProgramRun result;
        // std::system returns a wait status, not an exit code: on Linux a child that exits with 2
        // gives 512, which WEXITSTATUS turns back into 2. Any other ending becomes -1, which no
        // real exit code (0 to 255) can equal.
        result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readFile(folder_ / "stdout");
        result.err = readFile(folder_ / "stderr");
        return result;
    }

    fs::path writeScript(const std::string& text) {
        fs::path path = folder_ / "test.script";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a child can read the script. A second call in the same test replaces the first
        // script.
        std::ofstream(path) << text;
        return path;
    }

    // The seed is fixed, and the data folder lies inside the test's own folder. Runs of one test
    // that use these flags therefore share their saved data.
    std::string common() const {
        return "--headless --seed 7 --data-dir " + quoted((folder_ / "data").string());
    }

    fs::path folder_;
};

// Adds to the sanitizer options of the programs this test runs, until it goes out of scope.
class SanitizerOptionAdded {
public:
    // The option is appended without a separator, so it must bring its own leading colon: "a=1"
    // and ":b=0" give "a=1:b=0". The change is made to this process's environment, which the
    // children started by run() inherit.
    explicit SanitizerOptionAdded(const std::string& option) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* set = std::getenv("ASAN_OPTIONS")) saved_ = set;
        ::setenv("ASAN_OPTIONS", (saved_.value_or("") + option).c_str(), 1);
    }
    ~SanitizerOptionAdded() {
        // A variable that was not set is removed again, not left behind as an empty one.
        if (saved_) ::setenv("ASAN_OPTIONS", saved_->c_str(), 1);
        else ::unsetenv("ASAN_OPTIONS");
    }

private:
    // Empty when the variable was not set at all, which is a different case from set to an empty
    // text.
    std::optional<std::string> saved_;
};

// How many pixels of a region differ from the background colour.
int pixelsUnlike(const engine::Image& image, engine::Color4B colour, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Four bytes a pixel, rows from the top, no padding between rows. The region's far
            // edges x1 and y1 are not included, and the caller must keep it inside the image.
            const uint8_t* p = image.getData().data() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
            // The differences of red, green and blue are added up and alpha is ignored. Being off
            // by 8 in each channel gives 24 and still counts as background; 9, 8 and 8 give 25 and
            // count as different.
            if (std::abs(p[0] - colour.r) + std::abs(p[1] - colour.g) + std::abs(p[2] - colour.b) > 24) ++count;
        }
    return count;
}

}  // namespace

TEST_F(EndToEndTest, DemoScriptWritesScreenshotsAndTrace) {
    fs::path out = folder_ / "shots";
    ProgramRun result = run(common() + " --script " + quoted(CRUSTAROO_E2E_DIR "/demo.script") + " --out " +
                     quoted(out.string()) + " --trace");
    ASSERT_EQ(result.code, 0) << result.err;

    engine::Image home, later;
    ASSERT_TRUE(home.loadFile((out / "home.png").string()));
    ASSERT_TRUE(later.loadFile((out / "home-later.png").string()));
    EXPECT_TRUE(fs::exists(out / "play.png"));
    EXPECT_EQ(home.getWidth(), 768);
    EXPECT_EQ(home.getHeight(), 1024) << "768x1024 shows a 768x1024 visible area";

    // Rows run top first; the layout is in fractions of the visible size, y up.
    using Home = hosts::demo::DemoHomeScene;
    const engine::Color4B background = Home::kBackground;
    // Turns a height measured from the bottom into a row counted from the top: 0.75 of the way up
    // a 1024 high picture is row 256.
    auto row = [&](float fractionUp) { return static_cast<int>(home.getHeight() * (1 - fractionUp)); };
    int labelY = row(Home::kLabelAt.y);
    EXPECT_GT(pixelsUnlike(home, background, 200, labelY - 20, 568, labelY + 20), 200) << "the label's text";
    int pictureY = row(Home::kPictureRowY);
    for (float x : {0.25f, 0.5f, 0.75f}) {
        // The three centres are 192, 384 and 576. Each box around them is 60 by 60, so more than
        // 1000 of its 3600 pixels must differ from the background.
        int px = static_cast<int>(768 * x);
        EXPECT_GT(pixelsUnlike(home, background, px - 30, pictureY - 30, px + 30, pictureY + 30), 1000)
            << "the picture at x=" << x;
    }
    int buttonY = row(Home::kPlayButtonAt.y);
    EXPECT_GT(pixelsUnlike(home, background, 334, buttonY - 30, 434, buttonY + 30), 1000) << "the play button";
    // Particles move: the region above the emitter changes between two frames half a second apart.
    int particlesY = row(Home::kParticlesAt.y);
    int changed = 0;
    // The region is 200 wide and 150 high, ending at the emitter's row. A pixel counts once if its
    // red or green changed; the same offset is used in both pictures, so it relies on both being
    // 768 wide.
    for (int y = particlesY - 150; y < particlesY; ++y)
        for (int x = 284; x < 484; ++x) {
            size_t at = (static_cast<size_t>(y) * 768 + x) * 4;
            changed += home.getData()[at] != later.getData()[at] || home.getData()[at + 1] != later.getData()[at + 1];
        }
    EXPECT_GT(changed, 100) << "the particles are alive";
    EXPECT_GT(pixelsUnlike(home, background, 284, particlesY - 150, 484, particlesY), 500) << "particles are drawn";

    std::istringstream lines(result.out);
    int jsonLines = 0;
    std::string sceneEvents;
    for (std::string line; std::getline(lines, line);) {
        // With --trace, standard output must hold nothing but JSON objects, one to a line; the
        // first line that is something else ends the test.
        ASSERT_TRUE(line.size() > 2 && line.front() == '{' && line.back() == '}') << "not a JSON line: " << line;
        // rfind with position 0 can match only at the start, so this asks whether the line begins
        // with the time field.
        EXPECT_EQ(line.rfind("{\"t\":", 0), 0u) << line;
        ++jsonLines;
        if (line.find("\"event\":\"scene\"") != std::string::npos) sceneEvents += line + "\n";
    }
    EXPECT_GE(jsonLines, 3);
    EXPECT_NE(sceneEvents.find("\"name\":\"DemoHomeScene\""), std::string::npos) << sceneEvents;
    EXPECT_NE(sceneEvents.find("\"name\":\"DemoPlayScene\""), std::string::npos) << sceneEvents;
    EXPECT_NE(result.out.find("\"event\":\"flush\""), std::string::npos) << "settings flushed at the end";
    EXPECT_TRUE(fs::exists(folder_ / "data" / "settings.json"));
}

TEST_F(EndToEndTest, ExitCodesAndMessages) {
    // Nothing ever opens this pipe for reading. A plain blocking open for writing would hang on
    // it, and the test with it.
    const fs::path fifo = folder_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case { std::string script; std::string flags; int code; const char* mentions; const char* why; };
    const Case cases[] = {
        {"wait 1\n", "", 0, "", "a run that ends normally"},
        {"wait 0.1\n\nfly 1 2\n", "", 2, "script:3: unknown command 'fly'", "a bad line, numbered"},
        {"wait 0.1\ntap 1 x\n", "", 2, "script:2: bad number 'x'", "a bad number"},
        {"expect scene Elsewhere\n", "", 1, "expected scene Elsewhere, but the running scene is DemoHomeScene",
         "a failed expectation"},
        {"wait 0.1\nscreenshot a.png\n", "", 2, "script:2: screenshot needs --out DIR", "no --out"},
        {"", "--frobnicate", 2, "unknown flag '--frobnicate'", "an unknown flag"},
        {"", "--screen 5", 2, "WIDTHxHEIGHT", "a bad screen"},
        {"wait 0.1\n", "--out /proc/no-such/place", 2, "--out /proc/no-such/place: cannot create", "an --out that cannot be"},
        {"wait 0.1\n", "--record /proc/no-such/r.script", 2, "--record /proc/no-such/r.script: cannot write",
         "a recording that cannot be written"},
        {"wait 0.1\n", "--record " + quoted(fifo.string()), 2, "no program is reading that pipe",
         "a pipe with no reader: refused at the start, not waited on"},
        {"wait 0.1\ntap 100 100\n", "--record /dev/full", 2, "--record /dev/full: cannot write (No space left",
         "a recording whose writes fail: the game plays on and the code says it at the end"},
        {"wait 0.1\ntap 100 100\ndown 0 1", "", 0, "script:3: down needs a point",
         "a cut last line is left out with a warning"},
        {"wait 0.1\ndown 0 1\ntap 100 100", "", 2, "script:2: down needs a point", "a bad line before the last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::path script = writeScript(c.script);
        ProgramRun result = run(common() + " --script " + quoted(script.string()) + " " + c.flags);
        EXPECT_EQ(result.code, c.code) << result.err;
        size_t said = result.err.find(c.mentions);
        EXPECT_NE(said, std::string::npos) << result.err;
        // First and last match at the same place mean the message appears once. An empty text is
        // left out because find puts it at 0 and rfind at the end of the output.
        if (*c.mentions) EXPECT_EQ(said, result.err.rfind(c.mentions)) << "said once: " << result.err;
        EXPECT_EQ(result.out, "") << "nothing on standard output without --trace";
    }
}

TEST_F(EndToEndTest, BadScriptRunsNothing) {
    fs::path out = folder_ / "shots";
    // The bad line comes after a valid screenshot and ends with a newline, so it is not excused as
    // a cut last line.
    fs::path script = writeScript("wait 0.5\nscreenshot first.png\nwait x\n");
    ProgramRun result = run(common() + " --script " + quoted(script.string()) + " --out " + quoted(out.string()) + " --trace");
    EXPECT_EQ(result.code, 2);
    EXPECT_FALSE(fs::exists(out / "first.png")) << "the whole script is checked before it runs";
    EXPECT_EQ(result.out, "") << "no events: nothing started";
}

TEST_F(EndToEndTest, WithoutAScriptRunsBrieflyAndWritesNothing) {
    fs::path out = folder_ / "shots";
    ProgramRun result = run(common() + " --screen 1080x1920 --out " + quoted(out.string()));
    EXPECT_EQ(result.code, 0) << result.err;
    // The folder may or may not have been made. exists is asked first because is_empty throws on a
    // missing path.
    EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));
}

TEST_F(EndToEndTest, ScreenshotHasTheVisibleSizeOfAnyShape) {
    struct Case { const char* screen; int height; };
    // The width stays 768 and the height follows the screen's shape, rounded up: 1080x1920 gives
    // 768 * 1920 / 1080 = 1365.3, so 1366, and 1000x700 gives 537.6, so 538.
    for (const Case& c : {Case{"768x1366", 1366}, Case{"1080x1920", 1366}, Case{"1536x2048", 1024}, Case{"1000x700", 538}}) {
        SCOPED_TRACE(c.screen);
        fs::path out = folder_ / "shots";
        fs::path script = writeScript("wait 0.1\nscreenshot s.png\n");
        ProgramRun result = run(common() + " --screen " + c.screen + " --script " + quoted(script.string()) + " --out " +
                         quoted(out.string()));
        // Must stop the test on failure: the s.png of the previous case is still in the folder and
        // would be measured instead.
        ASSERT_EQ(result.code, 0) << result.err;
        int width = 0, height = 0;
        ASSERT_TRUE(engine::Image::readPngSize((out / "s.png").string(), &width, &height));
        EXPECT_EQ(width, 768);
        EXPECT_EQ(height, c.height);
    }
}

TEST_F(EndToEndTest, VersionIsPrintedAndNothingRuns) {
    ProgramRun result = run("--headless --version --trace");
    EXPECT_EQ(result.code, 0) << result.err;
    // Comparing the whole output also shows that --trace added no event lines.
    EXPECT_EQ(result.out, "crustaroo 1.0.0\n");
}

TEST_F(EndToEndTest, ARecordedRunPlaysTheSameGameAgain) {
    // The clock's seed, as a player's run has, is written down too.
    fs::path script = writeScript("wait 0.5\ntap 384 123\nwait 1\ndrag 100 500 600 700 12\nwait 0.5\n");
    // The first run and the replay get separate data folders, so settings saved by the first
    // cannot influence the second.
    std::string data = " --data-dir " + quoted((folder_ / "played").string());
    // These runs' memory layout trips a fault in the leak checker's tracking of dynamic TLS (a
    // bogus block in Mesa's driver; "Tracer caught signal 11" at exit), which has nothing to do
    // with recording: that tracking is off for them.
    SanitizerOptionAdded noTlsTracking(":intercept_tls_get_addr=0");
    // No --seed is passed here or to the replay, so common() is not used: the replay has to take
    // the seed from the recording.
    ProgramRun first = run("--headless --trace --script " + quoted(script.string()) + " --record " +
                           quoted((folder_ / "rec.script").string()) + data);
    ASSERT_EQ(first.code, 0) << first.err;
    std::string recording = readFile(folder_ / "rec.script");
    // The newline in front makes the text match only at the start of a line.
    EXPECT_NE(recording.find("\nseed "), std::string::npos) << recording;
    EXPECT_NE(recording.find("\nscreen 768x1024\n"), std::string::npos) << recording;

    data = " --data-dir " + quoted((folder_ / "replayed").string());
    ProgramRun again = run("--headless --trace --script " + quoted((folder_ / "rec.script").string()) + data);
    ASSERT_EQ(again.code, 0) << again.err;
    // Each trace line carries its time, so equal output means equal timing as well as equal
    // events.
    EXPECT_EQ(again.out, first.out) << "the same events at the same times";
    // Two idle runs would match too; the play scene shows that the recorded run got beyond the
    // home scene.
    EXPECT_NE(first.out.find("DemoPlayScene"), std::string::npos) << first.out;
}

TEST_F(EndToEndTest, HelpListsTheFlags) {
    ProgramRun result = run("--help");
    EXPECT_EQ(result.code, 0);
    for (const char* flag : {"--headless", "--screen", "--script", "--out", "--trace", "--assets", "--rate-answer",
                             "--record", "--version"})
        EXPECT_NE(result.out.find(flag), std::string::npos) << flag;
}

TEST_F(EndToEndTest, ASecondGameOnTheSameDataFolderSaysItIsAlreadyOpenAndTouchesNothing) {
    // This process is the first game: it holds the data folder as a running game does.
    const fs::path data = folder_ / "data";
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // The lock's name is set before the path, so it is already known when the data folder is
    // chosen.
    files.setFolderLock(hosts::kLockFileName);
    files.setWritablePath(data.string());
    ASSERT_EQ(files.getWritablePathStatus(), engine::FileUtils::FolderStatus::Usable);
    // A second game that went on starting could rewrite the settings or clear away the unfinished
    // write, so both kinds of file are put there to be compared.
    std::ofstream(data / "settings.json") << "{\"sound\": false}";
    std::ofstream(data / "IMGE_1.png.tmp.4194305.0") << "a dead game's unfinished write";
    auto listing = [&] {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& entry : fs::directory_iterator(data))
            entries.emplace_back(entry.path().filename().string(), readFile(entry.path()));
        // directory_iterator gives no fixed order, so the entries are sorted to make two listings
        // comparable.
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    // Taken while the folder is already held, so anything that holding it puts there is in both
    // listings.
    const auto before = listing();

    ProgramRun second = run(common() + " --trace");
    EXPECT_EQ(second.code, hosts::kExitAlreadyOpen) << second.err;
    EXPECT_NE(second.err.find("crustaroo: the game is already open"), std::string::npos) << second.err;
    EXPECT_EQ(second.out, "") << "it did not start";
    EXPECT_EQ(listing(), before) << "nothing in the folder changed";

    // Moving this process to another folder gives up the first one. The same command that was
    // refused above must now run, which shows the refusal came from the lock and not from the
    // folder's contents.
    files.setFolderLock("");
    files.setWritablePath((folder_ / "elsewhere").string());
    ASSERT_EQ(files.getWritablePathStatus(), engine::FileUtils::FolderStatus::Usable);   // the first game is gone
    ProgramRun again = run(common());
    EXPECT_EQ(again.code, 0) << again.err;
}

TEST_F(EndToEndTest, ADataFolderPathTooLongToKeepFilesInIsRefusedAtStart) {
    // The 200 letter name fits Linux's limit of 255 for one name, but the 3500 letter one does
    // not. A program that made the folders one by one would create the first before failing at the
    // second, and the last check looks for exactly that.
    const std::string tooLong = (folder_ / std::string(200, 'd')).string() + "/" + std::string(3500, 'e');
    ProgramRun result = run("--headless --data-dir " + quoted(tooLong));
    EXPECT_EQ(result.code, 2);
    EXPECT_NE(result.err.find("crustaroo: the data folder's path is too long"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(folder_ / std::string(200, 'd'))) << "nothing was made";
}
