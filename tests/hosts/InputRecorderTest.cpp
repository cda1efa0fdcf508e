// Recording input: what a host delivers is written as a script, with the frames it came in, that
// plays the same touches again at the same frames; the file is readable while the run goes on,
// and a recording that cannot go on is cut at a whole line and reported, never the game.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "TestHost.h"
#include "engine/system/Log.h"
#include "hosts/common/HostOptions.h"
#include "hosts/common/InputRecorder.h"
#include "hosts/headless/Script.h"

using hosts::InputRecorder;
using hosts::Script;
using hosts::ScriptError;
using hosts::testing::launchDemo;
using hosts::testing::runScript;
using hosts::testing::scratchFolder;

namespace {

// Plays scripts on the demo inside the test process with a recorder attached, then reads the
// recorded file back and compares it with what was played. A recorder is opened first, which is
// where a bad target is refused, then started, fed by the running script and finished. The round
// trip tests feed recorded text and numbers back through the script parser. The failure tests
// break the target under a running recorder and collect the log to see that the loss is reported
// once while the game plays on.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Plays a script on a fresh demo while recording it; returns what was recorded.
std::string recordWhilePlaying(const std::string& script, const std::string& name, std::string* midway = nullptr) {
    // A fresh demo each time, so a recording does not depend on what an earlier script did.
    launchDemo();
    std::string path = scratchFolder() + name;
    InputRecorder recorder;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(recorder.open(path, &error)) << error;
    recorder.start(hosts::getHostOptions());
    EXPECT_EQ(runScript(script), 0);
    // Read before finish(), so it shows only what had reached the file while the recording was
    // still open.
    if (midway) *midway = readFile(path);
    // Has to come before the last reading: the wait that is still running at the end is written
    // here.
    recorder.finish();
    return readFile(path);
}

// The commands of a script without its comment and header lines.
std::string commandsOf(const std::string& recording) {
    std::istringstream lines(recording);
    std::string commands;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("#", 0) != 0 && line.rfind("seed ", 0) != 0 && line.rfind("screen ", 0) != 0)
            commands += line + "\n";
    return commands;
}

}  // namespace

TEST(InputRecorder, WritesTheTouchesAndTheirFramesAsAScript) {
    std::string midway;
    std::string recording = recordWhilePlaying(
        "wait 0.5\ndown 0 100.25 200.125\nmove 0 101 201\nwait 0.1\nup 0 101 201\n"
        "down 1 5 5 / cancel 1 6 7\ntap 300 400\ndrag 10 20 13 26 3\nwait 1\n",
        "touches.script", &midway);

    EXPECT_EQ(recording.rfind("# Input recorded by crustaroo", 0), 0u) << recording;
    EXPECT_NE(recording.find("\nseed 7\nscreen 768x1024\n"), std::string::npos) << "the run's seed and screen";
    // The drag from 10,20 to 13,26 over 3 frames moves by 1,2 a frame: 11,22, then 12,24, then
    // 13,26. Its first move shares a frame with the down, so no wait stands between them. One
    // frame at 60 a second is written as 0.0167.
    EXPECT_EQ(commandsOf(recording),
              "wait 0.5\ndown 0 100.25 200.125\nmove 0 101 201\nwait 0.1\nup 0 101 201\n"
              "down 1 5 5\ncancel 1 6 7\n"
              "down 0 300 400\nup 0 300 400\n"                      // a tap is a down and an up
              "down 0 10 20\nmove 0 11 22\nwait 0.0167\nmove 0 12 24\nwait 0.0167\nmove 0 13 26\n"
              "wait 0.0167\nup 0 13 26\n"                           // a drag moves once a frame
              "wait 1\n")                                           // the frames after the last touch
        << recording;
    EXPECT_NE(midway.find("up 0 13 26\n"), std::string::npos) << "each line is on disk as soon as it happens";
    EXPECT_EQ(midway.find("wait 1\n"), std::string::npos) << "a wait is written when it ends";
}

TEST(InputRecorder, ARecordingPlayedAgainRecordsTheSameScript) {
    // The values are awkward on purpose: the drag goes 233.3 across in 7 frames, about 33.33 a
    // frame, so its positions are not round numbers, and other touches use negative and very small
    // ones.
    std::string first = recordWhilePlaying(
        "wait 0.3\ndrag 100 100 333.3 517.77 7\ntap 1.1 2.2\nwait 0.05\ndown 2 0.1 767.9\nmove 2 -3 1e-3\n"
        "wait 2.5\nup 2 -3 1e-3\n",
        "first.script");
    Script script;
    ScriptError error;
    ASSERT_TRUE(Script::parse(first, false, &script, &error)) << error.toString() << "\n" << first;
    ASSERT_TRUE(script.getSeed() && script.getScreen());

    // The recording is itself the script played here, header lines included, so recording it again
    // must give the same text.
    std::string again = recordWhilePlaying(first, "again.script");
    EXPECT_EQ(again, first) << "same touches, same positions to the bit, same frames";
}

TEST(InputRecorder, NumbersAndWaitsReadBackExactly) {
    // Includes values that simple formatting loses: 1e-7 printed with six decimals would come back
    // as 0, and 767.99994 is the last float below 768, easily rounded up to it.
    const float positions[] = {0, -0.0f, 1.0f / 3, 767.99994f, 1e-7f, -250.125f, 123456.79f, 0.1f};
    for (float value : positions) {
        std::string text = InputRecorder::formatNumber(value);
        SCOPED_TRACE(text);
        Script script;
        ScriptError error;
        ASSERT_TRUE(Script::parse("tap " + text + " " + text + "\n", false, &script, &error)) << error.toString();
        float back = script.getCommands()[0].point.position.x;
        // Compares bytes, since == takes -0 and 0 as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << "read back as " << back;
    }
    // The text is rounded seconds, and the parser must find the exact frame count again: 0.0167 *
    // 60 is 1.002, which has to give 1. The largest count, 216000, is an hour at 60 frames a
    // second.
    for (uint64_t frames : {1u, 2u, 7u, 59u, 60u, 61u, 90u, 1001u, 216000u}) {
        std::string text = InputRecorder::formatFrames(frames);
        SCOPED_TRACE(text);
        Script script;
        ScriptError error;
        ASSERT_TRUE(Script::parse("wait " + text + "\n", false, &script, &error)) << error.toString();
        EXPECT_EQ(script.getCommands()[0].frames, static_cast<int>(frames));
    }
}

TEST(InputRecorder, AFileThatCannotBeWrittenIsRefusedAtOnce) {
    InputRecorder recorder;
    std::string error;
    // Nobody can create files under /proc, not even root, so the refusal does not depend on who
    // runs the test.
    EXPECT_FALSE(recorder.open("/proc/no-such-folder/r.script", &error));
    EXPECT_NE(error.find("--record /proc/no-such-folder/r.script: cannot write"), std::string::npos) << error;
    // The same recorder is tried again, so a refused open must not keep it from being used for
    // another.
    EXPECT_FALSE(recorder.open(scratchFolder(), &error)) << "a folder is not a file";
    EXPECT_FALSE(recorder.isOpen());
    recorder.finish();   // nothing to finish: harmless
}

namespace {

// The log's lines about the recording, while it lives.
struct LogLines {
    LogLines() {
        // The sink holds a pointer to this object, so the object must stay where it is until the
        // destructor takes the sink away. Other log lines are dropped so that the tests can count
        // the messages about the recording. The view is copied into a string to outlast the call.
        engine::log::setSink([this](engine::log::Level, std::string_view line) {
            if (line.find("--record") != std::string_view::npos) lines.emplace_back(line);
        });
    }
    ~LogLines() { engine::log::setSink({}); }
    std::vector<std::string> lines;
};

}  // namespace

TEST(InputRecorder, APipeWithNoReaderIsRefusedAtOnceAndAReaderThatLeavesEndsOnlyTheRecording) {
    std::string fifo = scratchFolder() + "pipe";
    ::unlink(fifo.c_str());
    // mkfifo fails if the name exists, which is why a pipe left by an earlier run is unlinked
    // first.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    InputRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.open(fifo, &error)) << "no reader: refused, not waited on";
    EXPECT_NE(error.find("--record " + fifo + ": no program is reading that pipe"), std::string::npos) << error;

    // Without O_NONBLOCK, opening the reading end would wait for a writer, and the writer is only
    // opened two lines further down in this same thread.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(recorder.open(fifo, &error)) << error;
    ::close(reader);   // the reader goes before the first line
    launchDemo();
    LogLines log;
    recorder.start(hosts::getHostOptions());   // a SIGPIPE here would end the test program
    EXPECT_EQ(runScript("tap 10 10\nwait 0.1\ntap 20 20\n"), 0) << "the game goes on";
    EXPECT_FALSE(recorder.finish()) << "the recording is not whole";
    // Two taps and a wait come after the reader has left, yet only the first failed write may be
    // reported.
    ASSERT_EQ(log.lines.size(), 1u) << "said once";
    EXPECT_NE(log.lines[0].find("--record " + fifo + ": cannot write (Broken pipe)"), std::string::npos) << log.lines[0];
    ::unlink(fifo.c_str());
}

TEST(InputRecorder, ADiskThatFillsLeavesOnlyWholeLinesAndIsReported) {
    const std::string script = "wait 0.2\ndrag 10 20 300 400 30\ntap 5 5\nwait 0.5\n";
    // Recorded before the limit is set: its length decides where the cut falls, and its text is
    // what the kept part is compared with.
    std::string whole = recordWhilePlaying(script, "whole.script");
    // The file size limit fails a write as a full disk does: what fits is written, then an error.
    const rlim_t limit = whole.size() / 2;
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default this signal ends the process when a write goes over the limit. Ignored, the write
    // fails with an error the recorder can handle.
    void (*fileSizeSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit cut = before;
    // Only the soft limit is lowered. The hard one stays, so the old value can be put back without
    // special rights.
    cut.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &cut), 0);

    launchDemo();
    std::string path = scratchFolder() + "cut.script";
    InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(path, &error)) << error;
    LogLines log;
    recorder.start(hosts::getHostOptions());
    EXPECT_EQ(runScript(script), 0) << "the game goes on";
    // The result is kept and checked later, because the limit and the signal setting hold for the
    // whole process and are put back before the ASSERTs below can end the test.
    bool recorded = recorder.finish();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, fileSizeSignal);

    EXPECT_FALSE(recorded);
    ASSERT_EQ(log.lines.size(), 1u) << "said once";
    EXPECT_NE(log.lines[0].find("--record " + path + ": cannot write"), std::string::npos) << log.lines[0];
    std::string kept = readFile(path);
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.size(), limit);
    // Half the size can fall in the middle of a line. The part of that line that did fit must not
    // stay, or the file would end in a broken command.
    EXPECT_EQ(kept.back(), '\n') << "the line that did not fit is taken back whole";
    // The same script on a fresh demo gives the same bytes, so the cut file must equal the start
    // of the whole one.
    EXPECT_EQ(whole.compare(0, kept.size(), kept), 0) << "the lines before it, as they were:\n" << kept;
}
