/*
 * Checks how the privacy text scrolls in its window and how the scene is reached and left. Most
 * tests write a one-colour picture of a chosen height as the text, show the scene alone, drag, and
 * compare the text's box on screen with the window, which runs from 0 up to 100 below the top of
 * the screen. Pixel checks tell text from empty window by colour.
 */
#include <gtest/gtest.h>

#include "engine/scene/Sprite.h"
#include "game/title/PrivacyScene.h"
#include "support/GameTestHarness.h"

using engine::Vec2;

namespace {

const engine::Color4B kTextColor{200, 40, 40, 255};
const engine::Color4B kWhite{255, 255, 255, 255};

class PrivacySceneTest : public GameTestHarness {
protected:
    // The picture has to be written before the scene is created, which then finds it in the test's
    // folder ahead of the built one. Null when the running layer is of another type.
    PrivacyScene* showPrivacy(int textHeight) {
        writeSolidPicture("privacyText.png", 768, textHeight, kTextColor);
        showScene(PrivacyScene::createScene());
        return dynamic_cast<PrivacyScene*>(sceneLayer());
    }
    engine::Rect textBox() const { return screenBoxOf("policy-text"); }
    // A drag of dy units inside the window, one move a frame.
    void dragText(float dy) {
        // Upward drags start at 100 and downward ones at h - 200, so the finger goes down inside
        // the window. A dy of 300 moves 30 units a frame.
        float h = visibleSize().height;
        float from = dy > 0 ? 100 : h - 200;
        drag({384, from}, {384, from + dy}, 10);
    }
};

class PrivacyShapes : public PrivacySceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(PrivacyShapes, TheTextFollowsTheFingerBetweenItsLimits) {
    startHost(768, GetParam());
    float h = visibleSize().height;
    PrivacyScene* privacy = showPrivacy(1950);
    ASSERT_NE(privacy, nullptr);
    EXPECT_FLOAT_EQ(textBox().getMaxY(), h - 100) << "opens with the top of the text showing";
    // Five units either side of the window's top edge: text just below it, white just above.
    EXPECT_EQ(pixelAt({384, h - 105}), kTextColor);
    EXPECT_EQ(pixelAt({384, h - 95}), kWhite) << "cut off at the window's top";

    dragText(-200);
    EXPECT_FLOAT_EQ(textBox().getMaxY(), h - 100) << "dragging down at the start does nothing";

    dragText(300);
    EXPECT_FLOAT_EQ(textBox().getMaxY(), h - 100 + 300) << "one to one, no inertia";
    advance(0.5);
    EXPECT_FLOAT_EQ(textBox().getMaxY(), h - 100 + 300);

    // On a 1024 screen the window is 924 high, so a text of 1950 can travel 1026. Eight drags of
    // 500 go well past that, which tests the limit.
    for (int pass = 0; pass < 8; ++pass) dragText(500);
    EXPECT_FLOAT_EQ(textBox().getMinY(), 0) << "stops with the bottom of the text on the window's bottom";
    EXPECT_FLOAT_EQ(privacy->getPolicyText()->getPositionY(), privacy->getTextBottomLimit());
    // Pixels come from the last drawn frame, so one is run after the final drag.
    runFrames(1);
    EXPECT_EQ(pixelAt({384, h - 95}), kWhite);
}

INSTANTIATE_TEST_SUITE_P(BothScreenShapes, PrivacyShapes, ::testing::Values(1024, 1366),
                         ::testing::PrintToStringParamName());

TEST_F(PrivacySceneTest, AShortTextIsPinnedToTheWindowsBottomAtTheFirstDrag) {
    PrivacyScene* privacy = showPrivacy(300);
    // For a text shorter than the window the limits change places, and the bottom one wins: the
    // box goes from 624..924 to 0..300 even though the drag is only 50.
    EXPECT_LT(privacy->getTextBottomLimit(), privacy->getTextTopLimit());
    dragText(-50);
    EXPECT_FLOAT_EQ(textBox().getMinY(), 0);
}

TEST_F(PrivacySceneTest, TouchesOnTheHeadingAreNotTheTexts) {
    PrivacyScene* privacy = showPrivacy(1950);
    float h = visibleSize().height;
    // Where the finger goes down decides: h - 50 is above the window, so moving into it later
    // starts no drag.
    touchDown({200, h - 50});
    EXPECT_FALSE(privacy->isDragging());
    touchMove({200, h - 400});
    touchUp({200, h - 400});
    EXPECT_FLOAT_EQ(textBox().getMaxY(), h - 100);
}

TEST_F(PrivacySceneTest, AMissingTextPictureLeavesAnEmptyWindow) {
    useOnlyTestAssets();
    showScene(PrivacyScene::createScene());
    auto* privacy = dynamic_cast<PrivacyScene*>(sceneLayer());
    ASSERT_NE(privacy, nullptr);
    EXPECT_FALSE(privacy->getPolicyText()->hasPicture());
    // Dragging must also work when the text has no picture.
    dragText(200);
    runFrames(1);
    EXPECT_EQ(pixelAt({384, 300}), kWhite);
}

TEST_F(PrivacySceneTest, OpensFromTheTitleAndDoneFlipsBack) {
    launchGame();
    clearEvents();
    tap("privacy-button");
    ASSERT_TRUE(waitForScene("PrivacyScene"));
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"SoftClick3.mp3"});
    for (const char* name : {"text-window", "policy-text", "done-button"}) EXPECT_NE(node(name), nullptr) << name;
    float w = visibleSize().width, h = visibleSize().height;
    engine::Rect done = screenBoxOf("done-button");
    EXPECT_NEAR(done.getMaxX(), w - 20, 0.5) << "20 from the right edge";
    EXPECT_NEAR(done.getMidY(), h - 45, 0.5);

    clearEvents();
    tap("done-button");
    ASSERT_TRUE(waitForScene("HomeScene"));
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"magic-chime-06.mp3"}) << "the change itself is silent";
}

}  // namespace
