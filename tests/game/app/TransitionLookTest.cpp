// What a player sees while one scene hands over to the next: every change of the flow, on both
// screen shapes, frame by frame. Nothing in the game is black, so neither is any frame of a
// change: a turning scene shows the kitchen wall behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/director/TransitionScene.h"
#include "game/app/SceneFlow.h"
#include "game/widgets/SceneBackdrop.h"
#include "support/GameTestHarness.h"

namespace {

// Share of the frame's pixels that are (near) black.
double blackShare(const engine::Image& frame) {
    const uint8_t* pixel = frame.getData().data();
    const size_t count = static_cast<size_t>(frame.getWidth()) * frame.getHeight();
    size_t black = 0;
    for (size_t at = 0; at < count; ++at, pixel += 4) black += pixel[0] <= 24 && pixel[1] <= 24 && pixel[2] <= 24;
    return count ? static_cast<double>(black) / static_cast<double>(count) : 1.0;
}

engine::RefPtr<engine::Scene> makeSceneNamed(const std::string& name) {
    for (const SceneChange& row : SceneFlow::table())
        if (name == row.to) return row.createScene();
    return nullptr;
}

class TransitionLookTest : public GameTestHarness, public ::testing::WithParamInterface<int> {};

TEST_P(TransitionLookTest, NoFrameOfAnySceneChangeIsBlack) {
    startHost(768, GetParam());
    engine::Director* director = engine::Director::getInstance();
    for (const SceneChange& row : SceneFlow::table()) {
        if (row.transition == SceneTransition::None) continue;
        SCOPED_TRACE(std::string(row.from) + " / " + row.control + " -> " + row.to);
        engine::RefPtr<engine::Scene> from = makeSceneNamed(row.from);
        ASSERT_NE(from, nullptr);
        showScene(from);
        ASSERT_TRUE(waitForScene(row.from));
        clearEvents();
        ASSERT_TRUE(SceneFlow::go(row.from, row.control));
        // The change's own sound first (a scene built may sound its arrival after it), or none.
        std::vector<std::string> flowSounds;
        for (const std::string& file : soundsPlayed())
            if (file == "Screen_Slide.mp3" || file == "SoftClick3.mp3") flowSounds.push_back(file);
        EXPECT_EQ(flowSounds, row.sound ? std::vector<std::string>{row.sound} : std::vector<std::string>{});
        if (row.sound) EXPECT_EQ(soundsPlayed().front(), row.sound);
        runFrames(1);
        ASSERT_TRUE(director->isInTransition());
        // The change's own kind and length.
        engine::Scene* running = director->getRunningScene();
        const bool kindAsTheFlowSays =
            row.transition == SceneTransition::FlipX ? dynamic_cast<engine::TransitionFlipX*>(running) != nullptr
            : row.transition == SceneTransition::SlideInFromRight ? dynamic_cast<engine::TransitionSlideInR*>(running) != nullptr
                                                                  : dynamic_cast<engine::TransitionSlideInL*>(running) != nullptr;
        EXPECT_TRUE(kindAsTheFlowSays);
        EXPECT_FLOAT_EQ(static_cast<engine::TransitionScene*>(running)->getDuration(), SceneFlow::kTransitionSeconds);
        int frames = 0;
        double worst = 0;
        while (director->isInTransition()) {
            ASSERT_LT(++frames, 60) << "the change ends";
            const engine::Image frame = lastFrame();
            ASSERT_FALSE(frame.isEmpty());
            worst = std::max(worst, blackShare(frame));
            runFrames(1);
        }
        EXPECT_LE(worst, 0.05) << "the blackest frame of the change";
        EXPECT_TRUE(waitForScene(row.to));
    }
}

TEST_P(TransitionLookTest, HalfWayThroughAFlipTheKitchenWallShows) {
    startHost(768, GetParam());
    showScene(makeSceneNamed("HomeScene"));
    ASSERT_TRUE(SceneFlow::go("HomeScene", "btnGalery.png"));
    // The flip takes 18 frames; at the ninth both scenes are edge-on.
    runFrames(1 + 9);
    auto* flip = dynamic_cast<engine::TransitionScene*>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(flip, nullptr);
    ASSERT_NE(flip->getBackdrop(), nullptr);
    EXPECT_FLOAT_EQ(flip->getDuration(), SceneFlow::kTransitionSeconds);
    const engine::Color4B left = pixelAt({40, visibleSize().height / 2});
    EXPECT_GT(left.r, 150) << "the wall's light tiles and cream, not the dark of an empty screen";
    EXPECT_GT(left.g, 150);
    EXPECT_LE(blackShare(lastFrame()), 0.05);
}

TEST_P(TransitionLookTest, WithoutTheWallPictureTheWallsCreamShows) {
    startHost(768, GetParam());
    useOnlyTestAssets();
    showScene(makeSceneNamed("HomeScene"));
    ASSERT_TRUE(SceneFlow::go("HomeScene", "btnPP.png"));
    runFrames(1 + 9);
    EXPECT_EQ(pixelAt({40, visibleSize().height / 2}), kSceneBackdropColour) << "both scenes are edge-on";
}

INSTANTIATE_TEST_SUITE_P(BothScreenShapes, TransitionLookTest, ::testing::Values(1024, 1366));

}  // namespace
