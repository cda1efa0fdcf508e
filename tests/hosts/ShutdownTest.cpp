// The end on a signal: the handlers and the watchdog in a child process of their own, and the
// game program itself sent SIGTERM, SIGINT or SIGHUP the moment its trace says a picture's save
// has started. Every wait is for an event (a trace line, the process's end), never for a time.
#include <gtest/gtest.h>
#include <jansson.h>

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "hosts/common/ShutdownSignals.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using hosts::ShutdownSignals;

// --- The handlers, in a child process (signals are the whole process's) ---

TEST(ShutdownSignalsDeathTest, TheFirstSignalIsTheOneKept) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ShutdownSignals signals;
            if (ShutdownSignals::received() != 0) std::_Exit(1);
            ::raise(SIGHUP);   // handled at once, on this thread
            ::raise(SIGINT);
            ::raise(SIGTERM);
            std::_Exit(ShutdownSignals::received() == SIGHUP ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ShutdownSignalsDeathTest, ASignalIgnoredFromTheStartStaysIgnored) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::signal(SIGHUP, SIG_IGN);   // as nohup starts a program
            ShutdownSignals signals;
            ::raise(SIGHUP);
            if (ShutdownSignals::received() != 0) std::_Exit(1);
            ::raise(SIGTERM);
            std::_Exit(ShutdownSignals::received() == SIGTERM ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ShutdownSignalsDeathTest, AStuckEndIsCutWithALineAndTheSignalsExitCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ShutdownSignals signals;
            ::raise(SIGINT);
            for (;;) ::pause();   // an end that never comes
        },
        ::testing::ExitedWithCode(128 + SIGINT), "did not finish ending within 3000 ms of SIGINT");
}

TEST(ShutdownSignalsDeathTest, AnEndReachedInTimeStandsTheWatchdogDown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            { ShutdownSignals signals; ::raise(SIGTERM); }   // the end, reached at once
            std::_Exit(ShutdownSignals::exitCode(ShutdownSignals::received()) == 143 ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

// --- The game program ---

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A JSON object file, or an empty string and the parser's reason.
std::string jsonObjectProblem(const fs::path& path) {
    json_error_t error;
    json_t* value = json_load_file(path.c_str(), 0, &error);
    std::string problem = !value ? error.text : json_is_object(value) ? "" : "not an object";
    json_decref(value);
    return problem;
}

struct SignalledRun {
    int status = 0;
    std::string err;
};

// Runs the game headless with the script, reading its trace and its log as they come. When a
// trace line contains `cue`, the first signal is sent; once the log says the game is ending, the
// others, so that they come during the end.
SignalledRun runAndSignal(const fs::path& data, const fs::path& script, const std::string& cue,
                          const std::vector<int>& sent) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {-1, "no pipe"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    for (int end : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, end);
    std::vector<std::string> args = {CRUSTAROO_GAME_PROGRAM, "--headless", "--seed", "7", "--data-dir", data.string(),
                                     "--script", script.string(), "--trace"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Whatever this test was started with (nohup, a shell's background job), the game hears them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, number);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    ::close(err[1]);
    SignalledRun run;
    std::string trace;
    size_t traceSeen = 0, errSeen = 0;
    bool first = false, rest = false;
    const std::string ending = "host: " + ShutdownSignals::nameOf(sent[0]) + ": the game ends";
    pollfd ends[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    while (spawned == 0 && (ends[0].fd >= 0 || ends[1].fd >= 0)) {
        if (::poll(ends, 2, -1) < 0) break;
        for (int index = 0; index < 2; ++index) {
            if (ends[index].fd < 0 || !ends[index].revents) continue;
            char buffer[4096];
            ssize_t count = ::read(ends[index].fd, buffer, sizeof buffer);
            if (count <= 0) {
                ::close(ends[index].fd);
                ends[index].fd = -1;   // poll passes over it from now on
                continue;
            }
            (index == 0 ? trace : run.err).append(buffer, static_cast<size_t>(count));
        }
        if (!first && trace.find(cue, traceSeen) != std::string::npos) {
            ::kill(child, sent[0]);
            first = true;
        }
        traceSeen = trace.size() > cue.size() ? trace.size() - cue.size() : 0;
        if (first && !rest && run.err.find(ending, errSeen) != std::string::npos) {
            for (size_t at = 1; at < sent.size(); ++at) ::kill(child, sent[at]);
            rest = true;
        }
        errSeen = run.err.size() > ending.size() ? run.err.size() - ending.size() : 0;
    }
    for (pollfd& end : ends)
        if (end.fd >= 0) ::close(end.fd);
    if (spawned != 0) return {-1, "cannot start the game"};
    ::waitpid(child, &run.status, 0);
    if (!first) run.err += "\n(the cue '" + cue + "' never came)";
    return run;
}

class GameShutdownTest : public ::testing::TestWithParam<std::vector<int>> {
protected:
    // A game left at the eating table with a cut pizza: every case starts from a copy of it.
    static void SetUpTestSuite() {
        seed_ = fs::temp_directory_path() / ("crustaroo-shutdown-seed-" + std::to_string(::getpid()));
        fs::remove_all(seed_);
        fs::create_directories(seed_);
        fs::path script = seed_ / "to-the-table.script";
        std::ofstream(script) << readFile(fs::path(CRUSTAROO_E2E_DIR) / "to-the-table.script")
                              << "tap @cut-button-3\nwait 0.2\ntap @forward-button\nwait 1\nexpect scene AnBanh\n";
        std::string command = std::string("'") + CRUSTAROO_GAME_PROGRAM + "' --headless --seed 7 --data-dir '" +
                              (seed_ / "data").string() + "' --script '" + script.string() + "' >/dev/null 2>'" +
                              (seed_ / "stderr").string() + "'";
        seedMade_ = std::system(command.c_str()) == 0 && fs::exists(seed_ / "data" / "pizza.json");
    }
    static void TearDownTestSuite() { fs::remove_all(seed_); }

    void SetUp() override {
        ASSERT_TRUE(seedMade_) << "the game could not be brought to the table:\n" << readFile(seed_ / "stderr");
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '-';
        folder_ = seed_ / name;
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy(seed_ / "data", folder_ / "data", fs::copy_options::recursive);
    }

    static fs::path seed_;
    static bool seedMade_;
    fs::path folder_;
};

fs::path GameShutdownTest::seed_;
bool GameShutdownTest::seedMade_ = false;

// A bite, a save, then a long wait the signal cuts short: the picture tapped is whole on disk,
// nothing temporary is left, the settings can be read, the finished game is not kept, and the
// exit code is the first signal's.
TEST_P(GameShutdownTest, ASignalAsTheSaveStartsKeepsThePicture) {
    fs::path script = folder_ / "save.script";
    std::ofstream(script) << "expect scene HomeScene\nwait 1.5\ntap @play-button\nwait 1\nexpect scene AnBanh\n"
                             "tap @pizza-picture+-150,-20\nwait 0.3\ntap @save-button\nwait 60\n";
    const std::vector<int>& sent = GetParam();
    SignalledRun run = runAndSignal(folder_ / "data", script, "\"key\":\"image22\"", sent);

    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << run.err;
    EXPECT_EQ(WEXITSTATUS(run.status), 128 + sent[0]) << run.err;
    EXPECT_NE(run.err.find("host: " + ShutdownSignals::nameOf(sent[0]) + ": the game ends"), std::string::npos) << run.err;
    engine::Image picture;
    EXPECT_TRUE(picture.loadFile((folder_ / "data" / "IMGE_1.png").string())) << run.err;
    EXPECT_EQ(picture.getWidth(), 768);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "data"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
    EXPECT_EQ(jsonObjectProblem(folder_ / "data" / "settings.json"), "");
    EXPECT_NE(readFile(folder_ / "data" / "settings.json").find("\"image22\": 1"), std::string::npos);
    // The plate kept as a picture is finished: the end does not bring it back for the next Play.
    EXPECT_FALSE(fs::exists(folder_ / "data" / "pizza.json"));
}

INSTANTIATE_TEST_SUITE_P(EachSignal, GameShutdownTest,
                         ::testing::Values(std::vector<int>{SIGTERM}, std::vector<int>{SIGINT},
                                           std::vector<int>{SIGHUP},
                                           // a second signal while the game ends changes nothing
                                           std::vector<int>{SIGTERM, SIGINT}, std::vector<int>{SIGHUP, SIGHUP}),
                         [](const ::testing::TestParamInfo<std::vector<int>>& info) {
                             std::string name;
                             for (int number : info.param) name += ShutdownSignals::nameOf(number).substr(3);
                             return name;
                         });

}  // namespace
