// Trace lines: every event the engine reports prints as one JSON line exactly in the form the
// headless trace promises (field names, order, types, time with two decimals).
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/director/Director.h"
#include "engine/system/HostBridge.h"
#include "engine/scene/Scene.h"
#include "tests/engine/files/FilesTestSupport.h"

using namespace engine;

namespace {
// Adds nothing to the base fixture except a suite name of its own; folder_, files() and events_
// come from the base.
class TraceLinesTest : public files_test::FilesTest {};
}  // namespace

TEST_F(TraceLinesTest, EveryEventPrintsAsTheTraceShowsIt) {
    Director* director = Director::getInstance();
    director->reset();
    // Empty files are enough, since the test needs them only to be found by name. No missing.mp3
    // is written, so playing it must be traced with handle -1.
    files_test::writeText(folder_ + "pop.mp3", "");
    files_test::writeText(folder_ + "music.mp3", "");
    files().setSearchPaths({folder_});
    SettingsStore::getInstance().reload();
    AudioEngine& audio = AudioEngine::getInstance();
    audio.setBackend(std::make_unique<RecordingBackend>());

    director->runWithScene(Scene::create());
    // Moves the trace clock from 0.00 to 0.50. The scene event is expected at 0.00, so it must be
    // stamped before this half second is added.
    director->mainLoop(0.5f);
    int handle = audio.playEffect("pop.mp3");
    audio.stopEffect(handle);
    audio.playEffect("missing.mp3");
    audio.playBackgroundMusic("music.mp3", true);
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    SettingsStore::getInstance().setBoolForKey("First", true);
    SettingsStore::getInstance().setIntegerForKey("image22", 3);
    SettingsStore::getInstance().flush();
    // The quotes inside the second argument check escaping: the printed line must hold a backslash
    // before each of them.
    HostBridge::getInstance().call("showRateme", {"a", "b \"c\""});

    // The handle's number is not fixed by the test, so the returned value is spliced into both the
    // sound line and its matching sound-stop line.
    const std::string h = std::to_string(handle);
    const std::vector<std::string> expected = {
        R"({"t":0.00,"event":"scene","name":"Scene"})",
        R"({"t":0.50,"event":"sound","file":"pop.mp3","handle":)" + h + "}",
        R"({"t":0.50,"event":"sound-stop","handle":)" + h + "}",
        R"({"t":0.50,"event":"sound","file":"missing.mp3","handle":-1})",
        R"({"t":0.50,"event":"music","op":"play","file":"music.mp3","loop":true})",
        R"({"t":0.50,"event":"music","op":"pause"})",
        R"({"t":0.50,"event":"music","op":"resume"})",
        R"({"t":0.50,"event":"setting","key":"First","value":true})",
        R"({"t":0.50,"event":"setting","key":"image22","value":3})",
        R"({"t":0.50,"event":"flush"})",
        R"({"t":0.50,"event":"host","call":"showRateme","args":["a","b \"c\""]})",
    };
    // Whole lists are compared, so a missing, extra or misplaced event fails the test just as a
    // wrongly printed one does.
    std::vector<std::string> lines;
    for (const trace::Event& event : events_) lines.push_back(event.toJson());
    EXPECT_EQ(lines, expected);

    // The audio engine and the director are shared by the whole process, so both are put back for
    // the tests that follow.
    audio.setBackend(nullptr);
    director->reset();
}
