/*
 * Starts the game on the shared harness and looks at what the start leaves behind: the recorded
 * audio calls, the "star" animation in the global cache and the scene on show. The later tests
 * drive GameApplication's own callbacks, going to the background and back and filling in the GL
 * attributes, and compare the director's frame count or the attributes before and after.
 */
#include <gtest/gtest.h>

#include "engine/audio/RecordingBackend.h"
#include "engine/director/Director.h"
#include "engine/scene/AnimationCache.h"
#include "game/app/GameApplication.h"
#include "support/GameTestHarness.h"

namespace {

class GameApplicationTest : public GameTestHarness {};

TEST_F(GameApplicationTest, LaunchPreloadsTheSoundsAndRegistersTheStar) {
    launchGame();
    std::vector<std::string> effects, music;
    for (const auto& call : recordedAudio().getCalls()) {
        if (call.op == "preloadEffect") effects.push_back(call.file);
        if (call.op == "preloadMusic") music.push_back(call.file);
    }
    // The recorder keeps the calls in order, so the size, the first and the last name together
    // show a dropped or added effect.
    ASSERT_EQ(effects.size(), 24u);
    EXPECT_EQ(effects.front(), "Screen_Slide.mp3");
    EXPECT_EQ(effects.back(), "cf_sound_stirring.mp3");
    EXPECT_EQ(music, (std::vector<std::string>{"milk_pour.mp3", "music.mp3"}));

    engine::Animation* star = engine::AnimationCache::getInstance().getAnimation("star");
    ASSERT_NE(star, nullptr);
    EXPECT_FLOAT_EQ(star->getDelayPerUnit(), 0.07f);
    EXPECT_EQ(star->getLoops(), 1u);
    // The checks above hold without pictures; the frames need the built files, so the skip comes
    // here and not at the top.
    if (!hasBuiltAsset("star_1.png")) GTEST_SKIP() << "assets not built";
    ASSERT_EQ(star->getFrames().size(), 6u);
    for (const auto& frame : star->getFrames()) EXPECT_EQ(frame->getRect(), engine::Rect(0, 0, 104, 80));
}

TEST_F(GameApplicationTest, AMissingStarPictureLeavesItsFrameOut) {
    useOnlyTestAssets();
    // With one picture of the six present, the animation is still cached, holding a single frame.
    writeSolidPicture("star_3.png", 104, 80, {255, 220, 0, 255});
    launchGame();
    engine::Animation* star = engine::AnimationCache::getInstance().getAnimation("star");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->getFrames().size(), 1u);
    EXPECT_EQ(sceneName(), "HomeScene") << "a game with no pictures still starts";
}

TEST_F(GameApplicationTest, TheBackgroundStopsTheFrameLoopAndTheForegroundRestartsIt) {
    GameApplication app;
    launchGame();
    engine::Director* director = engine::Director::getInstance();
    app.applicationDidEnterBackground();
    // Counted after the pause, so frames run by the launch do not blur the comparison.
    uint64_t frames = director->getTotalFrames();
    runFrames(30);
    EXPECT_EQ(director->getTotalFrames(), frames) << "no frames while in the background";
    app.applicationWillEnterForeground();
    runFrames(30);
    // Exactly 30: the frames missed in the background are not made up afterwards.
    EXPECT_EQ(director->getTotalFrames(), frames + 30);
    EXPECT_EQ(sceneName(), "HomeScene") << "the scene is left as it was";
}

TEST_F(GameApplicationTest, TheContextAsksForAStencilBuffer) {
    engine::GLContextAttributes attributes;
    // Cleared first, so the 8 below can only come from the call and not from a default.
    attributes.stencilBits = 0;
    GameApplication().initGLContextAttrs(attributes);
    EXPECT_EQ(attributes.stencilBits, 8);
    EXPECT_EQ(attributes.depthBits, 24);
    EXPECT_EQ(attributes.alphaBits, 8);
}

}  // namespace
