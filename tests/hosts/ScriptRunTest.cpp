// Running scripts on the demo: waits and drags advance whole frames, touches act between frames
// in the order written, screenshots hold the last frame, and failed expectations end with 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "TestHost.h"
#include "engine/director/Director.h"
#include "engine/system/HostBridge.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"
#include "hosts/demo/DemoHomeScene.h"
#include "hosts/demo/DemoPlayScene.h"
#include "hosts/headless/Script.h"
#include "hosts/headless/ScriptRunner.h"

using engine::Director;
using hosts::testing::launchDemo;
using hosts::testing::runScript;

namespace {

// Gives null when no scene runs, when the scene has no children or when its first child is another
// type, so callers must check it. The pointer is not owned and is good only as long as the scene
// keeps that child.
hosts::demo::DemoPlayScene* playLayer() {
    engine::Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<hosts::demo::DemoPlayScene*>(scene->getChildren()[0].get());
}

}  // namespace

TEST(ScriptRun, WaitAdvancesWholeFixedFrames) {
    launchDemo();
    // Totals are read after the launch and compared as differences, so frames counted earlier do
    // not matter.
    uint64_t frames = Director::getInstance()->getTotalFrames();
    double time = Director::getInstance()->getTotalTime();
    ASSERT_EQ(runScript("wait 1.5\nwait 0.01\n"), 0);
    // Each wait is rounded by itself: 0.01 * 60 is 0.6, which becomes 1, and 90 + 1 makes 91.
    EXPECT_EQ(Director::getInstance()->getTotalFrames() - frames, 91u) << "1.5 s is 90 frames; 0.01 s rounds to 1";
    EXPECT_NEAR(Director::getInstance()->getTotalTime() - time, 91.0 / 60, 1e-4);
}

TEST(ScriptRun, TouchesActAtOnceAndTheSceneChangesOnTheNextFrame) {
    launchDemo();
    uint64_t frames = Director::getInstance()->getTotalFrames();
    std::string failure;
    // The wait of 0.0167 seconds is 1.002 frames, rounded to 1: just the one frame in which the
    // scene change asked for by "up" takes place.
    EXPECT_EQ(runScript("down 0 @play-button\n"
                        "up 0 @play-button\n"
                        "expect scene DemoHomeScene   # asked for, applied in the next frame\n"
                        "wait 0.0167\n"
                        "expect scene DemoPlayScene\n",
                        &failure),
              0)
        << failure;
    EXPECT_EQ(Director::getInstance()->getTotalFrames() - frames, 1u) << "only the wait advanced time";
}

TEST(ScriptRun, DragDeliversOneMovePerFrame) {
    launchDemo();
    std::string failure;
    // The wait gives the scene change its frame; without it playLayer() would still find the title
    // scene and return null.
    ASSERT_EQ(runScript("tap @play-button\nwait 0.1\n", &failure), 0) << failure;
    hosts::demo::DemoPlayScene* layer = playLayer();
    ASSERT_NE(layer, nullptr);
    // With a single move the finger has to reach the end point in one step; with 30 it gets there
    // gradually. Both must end at the same place.
    for (int moves : {1, 30}) {
        SCOPED_TRACE(moves);
        uint64_t frames = Director::getInstance()->getTotalFrames();
        // Read anew in each round, because the drag back to the middle adds 5 moves of its own to
        // the count.
        int movesBefore = layer->getMovesSeen();
        ASSERT_EQ(runScript("drag @ball 600 300 " + std::to_string(moves) + "\n", &failure), 0) << failure;
        EXPECT_EQ(Director::getInstance()->getTotalFrames() - frames, static_cast<uint64_t>(moves));
        EXPECT_EQ(layer->getMovesSeen() - movesBefore, moves);
        EXPECT_NEAR(layer->getBall()->getPositionX(), 600, 1e-3) << "the ball followed the finger to the end";
        EXPECT_NEAR(layer->getBall()->getPositionY(), 300, 1e-3);
        ASSERT_EQ(runScript("drag 600 300 384 512 5\n", &failure), 0) << failure;   // back to the middle
    }
}

TEST(ScriptRun, FailedExpectationsEndTheRunWithOne) {
    struct Case { const char* script; int code; const char* mentions; const char* why; };
    const Case cases[] = {
        {"expect scene DemoHomeScene\nexpect node label\nexpect node menu/play-button\n", 0, "", "all true"},
        {"wait 0.1\nexpect scene RollScene\n", 1, "script:2: expect scene RollScene: expected scene RollScene, but the running scene is DemoHomeScene", "wrong scene"},
        {"expect node ghost\n", 1, "no node named 'ghost' in DemoHomeScene", "no such node"},
        {"expect node spinner\n", 1, "not visible", "hidden node"},
        {"tap @ghost\n", 1, "script:1: tap @ghost: no node named 'ghost'", "a name to touch that is not there"},
        {"screenshot early.png\n", 1, "no frame has been drawn yet", "nothing drawn to capture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh launch for each case keeps one script's effects out of the next. The screenshot
        // case depends on it: it must start with no frame drawn.
        launchDemo();
        engine::Scene* scene = Director::getInstance()->getRunningScene();
        scene->findDescendantByName("spinner")->setVisible(false);
        std::string failure;
        EXPECT_EQ(runScript(c.script, &failure), c.code) << failure;
        // An empty text is found in any string, so the case that succeeds passes this check
        // whatever the failure says.
        EXPECT_NE(failure.find(c.mentions), std::string::npos) << failure;
    }
}

TEST(ScriptRun, ScreenshotIsTheLastFrameAtTheVisibleSize) {
    launchDemo();
    std::string path = hosts::testing::scratchFolder() + "out/run-shot.png";
    // Removes the picture of an earlier run, which could otherwise be loaded below and hide a
    // screenshot that was never written.
    std::filesystem::remove(path);
    ASSERT_EQ(runScript("wait 0.2\nscreenshot run-shot.png\n"), 0);
    engine::Image shot;
    ASSERT_TRUE(shot.loadFile(path));
    EXPECT_EQ(shot.getWidth(), 768);
    EXPECT_EQ(shot.getHeight(), 1024);
    // Rows run from the top and each pixel takes 4 bytes, so the last row of 1024 starts at 1023 *
    // 768 * 4 = 3142656.
    const uint8_t* corner = shot.getData().data() + (static_cast<size_t>(1023) * 768) * 4;   // bottom left
    engine::Color4B background = hosts::demo::DemoHomeScene::kBackground;
    EXPECT_EQ(corner[0], background.r);
    EXPECT_EQ(corner[1], background.g);
    EXPECT_EQ(corner[2], background.b);
    EXPECT_EQ(corner[3], 255);
}

TEST(ScriptRun, ScriptedRatingAnswerArrivesOnTheNextFrame) {
    struct Case { hosts::RateAnswer answer; const char* expected; };
    for (const Case& c : {Case{hosts::RateAnswer::Yes, "yes"}, Case{hosts::RateAnswer::No, "no"},
                          Case{hosts::RateAnswer::None, ""}}) {
        SCOPED_TRACE(c.expected);
        hosts::HostOptions options;
        options.headless = true;
        options.dataDir = hosts::testing::scratchFolder() + "data";
        options.outDir = hosts::testing::scratchFolder() + "out";
        options.rateAnswer = c.answer;
        std::string error;
        // The rating answer is a host option, so the host is started again with it before each
        // launch.
        ASSERT_TRUE(hosts::testing::testHost().start(options, &error)) << error;
        launchDemo();
        std::string answered;
        // The handler holds a reference to the local string, so it must be taken off before this
        // round of the loop ends; a later answer would otherwise write to a string that is gone.
        engine::HostBridge::getInstance().setAnswerHandler(
            [&answered](const std::string& method, const std::string& answer) { answered = method + ":" + answer; });
        engine::HostBridge::getInstance().call("showRateme", {"m", "t", "Sure!", "No Thanks", "url"});
        EXPECT_EQ(answered, "") << "answers come on the main loop, not inside the call";
        hosts::testing::testHost().runFrame();
        // An empty expected text means that no answer may arrive at all, so the handler must not
        // have run; otherwise the text is, for example, "showRateme:yes".
        EXPECT_EQ(answered, *c.expected ? std::string("showRateme:") + c.expected : "");
        engine::HostBridge::getInstance().setAnswerHandler({});
    }
}

TEST(ScriptRun, OnlyTheLastFrameOfAWaitOrADragIsDrawn) {
    struct Case { const char* script; std::vector<bool> drawn; const char* why; };
    // One entry for each frame run, in order: 0.05 seconds are 3 frames and 0.034 seconds are 2
    // (2.04 rounded). Taps and expectations add no entry.
    const Case cases[] = {
        {"wait 0.05\n", {false, false, true}, "three frames: the last is the one a screenshot shows"},
        {"drag 100 100 200 200 3\n", {false, false, true}, "one frame a move, the last drawn"},
        {"wait 0.034\ntap 10 10\nexpect scene DemoHomeScene\n", {false, true}, "a tap runs no frame"},
        {"wait 0\n", {}, "no frame at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        launchDemo();
        hosts::Script script;
        hosts::ScriptError error;
        ASSERT_TRUE(hosts::Script::parse(c.script, false, &script, &error)) << error.toString();
        std::vector<bool> drawn;
        // The callback stands between runner and host: it notes the runner's choice for each
        // frame, then runs a real frame with that same choice, so the demo still advances and
        // "expect scene" has something to check.
        hosts::ScriptRunner runner(
            [&](bool draw) {
                drawn.push_back(draw);
                hosts::testing::testHost().runFrame(draw ? Director::FrameDrawing::Draw
                                                         : Director::FrameDrawing::SkipScreen);
                return true;
            },
            "");
        EXPECT_EQ(runner.run(script), 0) << runner.getFailure();
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST(ScriptRun, DrawEveryFrameDrawsEachFrameOfWaitsAndDrags) {
    for (bool everyFrame : {true, false}) {
        SCOPED_TRACE(everyFrame ? "--draw-every-frame" : "the shown frames only");
        hosts::HostOptions options;
        options.headless = true;
        options.seed = 7;
        options.dataDir = hosts::testing::scratchFolder() + "data";
        options.outDir = hosts::testing::scratchFolder() + "out";
        options.drawEveryFrame = everyFrame;
        std::string error;
        ASSERT_TRUE(hosts::testing::testHost().start(options, &error)) << error;
        launchDemo();
        Director& director = *Director::getInstance();
        const uint64_t frames = director.getTotalFrames(), drawn = director.getDrawnFrames();
        std::string failure;
        ASSERT_EQ(runScript("wait 0.05\ntap @play-button\ndrag 100 100 200 200 3\nwait 0.034\n", &failure), 0)
            << failure;
        // Three frames for the first wait, none for the tap, three for the drag and two for the
        // last wait make 8. Drawing only the last frame of each wait or drag leaves 3.
        EXPECT_EQ(director.getTotalFrames() - frames, 8u);
        EXPECT_EQ(director.getDrawnFrames() - drawn, everyFrame ? 8u : 3u) << "a film needs every frame";
    }
}

TEST(ScriptRun, AScreenshotAfterUndrawnFramesShowsTheSceneOfItsFrame) {
    launchDemo();
    std::string path = hosts::testing::scratchFolder() + "out/skipped-shot.png";
    std::filesystem::remove(path);
    // The play scene comes in during the wait, in a frame that is not drawn.
    ASSERT_EQ(runScript("tap @play-button\nwait 0.5\nscreenshot skipped-shot.png\n"), 0);
    engine::Image shot;
    ASSERT_TRUE(shot.loadFile(path));
    const uint8_t* corner = shot.getData().data() + (static_cast<size_t>(1023) * 768) * 4;   // bottom left
    EXPECT_EQ(corner[0], 60) << "the play scene's background, not the title's";
    EXPECT_EQ(corner[1], 30);
    EXPECT_EQ(corner[2], 40);
}
