// The rolling station, driven as a child would: holding the rocking pin, rolling over the dough
// and beside it, letting go, and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/scene/Sprite.h"
#include "game/stations/dough/RollScene.h"
#include "support/DrawnApart.h"
#include "support/GameTestHarness.h"

using engine::Sprite;
using engine::Vec2;

namespace {

// A roll is counted per touch move that has the pin over the dough, not per distance, so the
// helpers send exactly one move per call and the tests can add them up: one grab and
// rollOnDough(249) make 250.
class RollSceneTest : public GameTestHarness {
protected:
    // The host restarts only for a height other than 1024, so in a loop over both shapes 1024 has
    // to come first. Events are cleared last, which leaves each test counting only what happens
    // after the scene is up.
    void show(int screenHeight = 1024) {
        if (screenHeight != 1024) startHost(768, screenHeight);
        showScene(RollScene::createScene().get());
        ASSERT_NE(roll(), nullptr);
        clearEvents();
    }
    // Looked up afresh on each call, because showing or leaving a scene replaces the layer; null
    // once the current layer is not a RollScene.
    RollScene* roll() const { return dynamic_cast<RollScene*>(sceneLayer()); }
    engine::Node* pin() const { return node("rolling-pin"); }
    engine::Node* stage(int n) const { return node("dough-stage-" + std::to_string(n)); }

    // Takes the pin and brings its centre onto the middle of the dough (that move counts).
    void grabPinOntoDough() {
        finger_ = pointOf("rolling-pin");
        touchDown(finger_);
        // The distance is taken from the pin's centre rather than from the finger, so it does not
        // matter which point of the pin was touched.
        moveFingerBy(roll()->getDoughBox().center() - pin()->getPosition());
    }
    // Runs one frame after the move, so n calls also take n frames, which the timings below depend
    // on.
    void moveFingerBy(Vec2 delta) {
        finger_ = finger_ + delta;
        touchMove(finger_);
        runFrames(1);
    }
    // n moves back and forth that keep the pin over the middle of the dough.
    void rollOnDough(int n) {
        // Every call starts to the right, so an even n ends where it began and an odd n ends 30 to
        // the right.
        for (int k = 0; k < n; ++k) moveFingerBy(Vec2(k % 2 == 0 ? 30.0f : -30.0f, 0));
    }
    // No frame is run here, so a check straight after it sees what the release itself did.
    void letGo() { touchUp(finger_); }
    int countSounds(const std::string& file) const {
        int count = 0;
        for (const std::string& played : soundsPlayed()) count += played == file;
        return count;
    }

    // Where finger 0 last was. Moves are relative to it and the finger is lifted or cancelled
    // there, so a test that touches down by itself must set it first.
    Vec2 finger_;
};

TEST_F(RollSceneTest, LayoutOnBothShapes) {
    // The drop lowers the board and the dough on the short screen: at height 1024 the board is at
    // y 512 - 60 = 452 and the dough at 512 - 90 - 60 = 362; at 1366 they are at 683 and 593.
    struct Shape { int height; float drop; };
    for (Shape shape : {Shape{1024, 60}, Shape{1366, 0}}) {
        SCOPED_TRACE(shape.height);
        show(shape.height);
        const float w = 768, h = static_cast<float>(shape.height);
        EXPECT_EQ(node("board")->getPosition(), Vec2(w / 2 + 15, h / 2 - shape.drop));
        EXPECT_EQ(stage(1)->getPosition(), Vec2(w / 2, h / 2 - 90 - shape.drop));
        EXPECT_EQ(stage(1)->getLocalZOrder(), 9);
        EXPECT_EQ(stage(1)->getOpacity(), 255);
        // The five stages lie on the same spot, and opacity alone decides which one is seen.
        for (int n = 2; n <= 5; ++n) {
            EXPECT_EQ(stage(n)->getPosition(), stage(1)->getPosition());
            EXPECT_EQ(stage(n)->getOpacity(), 0);
        }
        EXPECT_EQ(roll()->getDoughBox(), stage(1)->getBoundingBox());
        // The pin's lower edge starts 25 below the board's top, which is above the dough.
        EXPECT_FLOAT_EQ(pin()->getPositionY(),
                        node("board")->getBoundingBox().getMaxY() + pin()->getContentSize().height / 2 - 25);
        EXPECT_EQ(pin()->getPositionX(), w / 2);
        EXPECT_EQ(pin()->getLocalZOrder(), 10);
        // Off the edges; on the short screen the button takes the corner and the banner goes beside it.
        const engine::Size back = node("back-button")->getContentSize();
        const bool shortScreen = shape.drop > 0;
        EXPECT_EQ(node("back-button")->getPosition(), Vec2(back.width / 2 + 10, back.height / 2 + (shortScreen ? 10 : 80)));
        // The banner is placed by its lower left corner. On the short screen its x is a margin of
        // 10, the button's width and a gap of 10; on the tall one the button sits 80 up and leaves
        // the corner free.
        EXPECT_EQ(node("banner")->getPosition(), Vec2(shortScreen ? back.width + 20 : 10, 10));
        EXPECT_EQ(node("banner")->getAnchorPoint(), Vec2(0, 0));
    }
}

// As drawn: the back button and the banner keep clear of the board and of each other, and off the
// screen's edges, on both shapes.
TEST_F(RollSceneTest, TheBackButtonAndTheBannerKeepClearOfTheBoardAndOffTheEdges) {
    constexpr float kClearance = 6, kLimit = 40;
    constexpr int kEdgeMargin = 10;
    // A frame has to run before the picture is read, or it would still show the scene as it was
    // before the latest change.
    auto frame = [this] {
        runFrames(1);
        return lastFrame();
    };
    for (int height : {1024, 1366}) {
        SCOPED_TRACE(height);
        show(height);
        const drawn_apart::Shape board = drawn_apart::drawnAlone(scene(), node("board"), frame);
        const drawn_apart::Shape back = drawn_apart::drawnAlone(scene(), node("back-button"), frame);
        const drawn_apart::Shape banner = drawn_apart::drawnAlone(scene(), node("banner"), frame);
        // A shape with nothing drawn has no edges to measure, so the gaps below would prove
        // nothing.
        ASSERT_FALSE(board.isEmpty() || back.isEmpty() || banner.isEmpty());
        EXPECT_GE(drawn_apart::gapBetween(back, board, kLimit), kClearance) << "the back button and the board";
        EXPECT_GE(drawn_apart::gapBetween(banner, board, kLimit), kClearance) << "the banner and the board";
        EXPECT_GE(drawn_apart::gapBetween(back, banner, kLimit), kClearance) << "the back button and the banner";
        EXPECT_GE(drawn_apart::edgeMargin(back), kEdgeMargin) << "the back button";
        EXPECT_GE(drawn_apart::edgeMargin(banner), kEdgeMargin) << "the banner";
    }
}

TEST_F(RollSceneTest, ThePinRocksUntilItIsHeld) {
    show();
    float lowest = 0, highest = 0;
    // 40 frames, about two thirds of a second, are enough for the pin to reach both ends of its
    // swing.
    for (int frame = 0; frame < 40; ++frame) {
        runFrames(1);
        lowest = std::min(lowest, pin()->getRotation());
        highest = std::max(highest, pin()->getRotation());
    }
    EXPECT_NEAR(lowest, -10, 0.5);
    EXPECT_NEAR(highest, 10, 0.5);
    touchDown(pointOf("rolling-pin"));
    EXPECT_TRUE(roll()->isRolling());
    EXPECT_EQ(pin()->getRotation(), 0);
    runFrames(10);
    EXPECT_EQ(pin()->getRotation(), 0) << "still while held";
}

TEST_F(RollSceneTest, RollingBesideTheDoughCountsNothing) {
    show();
    finger_ = pointOf("rolling-pin");
    touchDown(finger_);
    // Along the top of the board, above the dough box, then down the left, outside it.
    for (int k = 0; k < 80; ++k) moveFingerBy(Vec2(k % 2 == 0 ? 40.0f : -40.0f, 0));
    moveFingerBy(Vec2(-300, 0));
    for (int k = 0; k < 80; ++k) moveFingerBy(Vec2(0, k % 2 == 0 ? -200.0f : 200.0f));
    ASSERT_FALSE(roll()->getDoughBox().containsPoint(pin()->getPosition()));
    EXPECT_EQ(roll()->getRollCount(), 0);
    EXPECT_EQ(stage(1)->getOpacity(), 255);
}

TEST_F(RollSceneTest, CountsSurviveReleasingAndTheDoughChangesExactlyAtItsThresholds) {
    show();
    // Reaching thresholds[i] swaps stage i + 1 for stage i + 2.
    const int thresholds[] = {60, 120, 200, 250};
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(thresholds[i]);
        grabPinOntoDough();
        // The grab is itself a counted move, hence the 2: in the first pass 1 + 58 gives 59, and
        // the single move below makes 60. In the second, 60 + 1 + 58 gives 119.
        rollOnDough(thresholds[i] - count - 2);
        EXPECT_EQ(roll()->getRollCount(), thresholds[i] - 1);
        advance(0.25);
        EXPECT_EQ(stage(i + 2)->getOpacity(), 0) << "one move before: unchanged";
        rollOnDough(1);
        count = thresholds[i];
        EXPECT_EQ(roll()->getRollCount(), count);
        // In the last pass the finger stays down, so that the moves after the loop can try to roll
        // the hidden pin.
        if (i < 3) {
            advance(0.25);
            EXPECT_EQ(stage(i + 1)->getOpacity(), 0);
            EXPECT_EQ(stage(i + 2)->getOpacity(), 255);
            letGo();
        }
    }
    EXPECT_FALSE(pin()->isVisible()) << "gone at 250";
    rollOnDough(5);
    EXPECT_EQ(roll()->getRollCount(), 250) << "a hidden pin rolls nothing";
    letGo();
    clearEvents();
    // The 250th move and the five after it ran six frames, 0.1 s, which this wait brings to 0.95
    // s. The scene must still be here then and be on its way out by 1.1 s.
    advance(0.85);   // 0.95 s since the last stage
    ASSERT_EQ(sceneName(), "RollScene");
    EXPECT_EQ(stage(5)->getOpacity(), 255);
    touchDown(pin()->getPosition());
    EXPECT_FALSE(roll()->isRolling()) << "where the pin was, nothing";
    touchUp(pin()->getPosition());
    advance(0.15);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Screen_Slide.mp3"});
    EXPECT_TRUE(waitForScene("TronBanhScene2"));
}

TEST_F(RollSceneTest, ReleasingStopsTheRollingSoundAtOnceAndThePinRocksWhereItWasLeft) {
    show();
    grabPinOntoDough();
    ASSERT_EQ(countSounds(RollScene::kRollingSound), 1);
    // Just past one repeat and well short of the second at 10 s.
    advance(5.05);
    EXPECT_EQ(countSounds(RollScene::kRollingSound), 2) << "a new copy every 5 s while held";
    const int newest = roll()->getSoundHandle();
    const Vec2 leftAt = pin()->getPosition();
    letGo();
    std::vector<engine::trace::Event> stops = eventsNamed("sound-stop");
    // Only the newest copy is stopped, and without a frame in between.
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].find("handle")->asInt(), newest);
    advance(0.2);
    EXPECT_EQ(pin()->getPosition(), leftAt);
    EXPECT_GT(pin()->getRotation(), 0) << "rocking again, from its rotation 0";
    // Long enough for two more repeats, had the release left the repeating on.
    advance(10);
    EXPECT_EQ(countSounds(RollScene::kRollingSound), 2);
}

TEST_F(RollSceneTest, OnlyAFirstTouchOnThePinIsTaken) {
    show();
    touchDown(Vec2(100, 300));
    EXPECT_FALSE(roll()->isRolling()) << "not on the pin";
    touchUp(Vec2(100, 300));
    grabPinOntoDough();
    const int counted = roll()->getRollCount();
    const Vec2 at = pin()->getPosition();
    // Finger 0 stays down throughout, so the pin has to keep to it while finger 1 wanders up to 45
    // to the right.
    touchDown(pointOf("rolling-pin"), 1);   // a second finger on the held pin
    for (int k = 0; k < 10; ++k) {
        touchMove(pin()->getPosition() + Vec2(static_cast<float>(5 * k), 0), 1);
        runFrames(1);
    }
    touchUp(pin()->getPosition(), 1);
    EXPECT_EQ(pin()->getPosition(), at);
    EXPECT_EQ(roll()->getRollCount(), counted);
    EXPECT_TRUE(roll()->isRolling());
}

TEST_F(RollSceneTest, ACancelledTouchEndsRollingLikeALiftedOne) {
    show();
    grabPinOntoDough();
    rollOnDough(9);
    touchCancel(finger_);
    EXPECT_FALSE(roll()->isRolling());
    EXPECT_EQ(eventsNamed("sound-stop").size(), 1u);
    advance(0.2);
    EXPECT_NE(pin()->getRotation(), 0) << "rocking again";
    // The grab and nine moves; cancelling keeps the count.
    EXPECT_EQ(roll()->getRollCount(), 10);
}

TEST_F(RollSceneTest, BackLeadsToTheDoughMixingStationAfterRollingToo) {
    show();
    grabPinOntoDough();
    rollOnDough(249);
    letGo();
    ASSERT_FALSE(pin()->isVisible());
    tap("back-button");
    EXPECT_EQ(soundsPlayed().back(), "Screen_Slide.mp3");
    EXPECT_TRUE(waitForScene("TronBanhScene"));
}

// Back pressed just before the rolled dough's own change is due: the child stays where back led.
TEST_F(RollSceneTest, BackJustBeforeTheAutomaticChangeWins) {
    show();
    grabPinOntoDough();
    rollOnDough(249);
    letGo();
    // Still short of the 0.95 s at which the station is known not to have left by itself.
    advance(0.85);
    clearEvents();
    tap("back-button");
    ASSERT_TRUE(waitForScene("TronBanhScene"));
    // Runs well past the moment the automatic change was due; a second slide sound or scene event
    // would mean it had still fired.
    advance(1.5);
    EXPECT_EQ(sceneName(), "TronBanhScene");
    EXPECT_EQ(countSounds("Screen_Slide.mp3"), 1);
    EXPECT_EQ(eventsNamed("scene").size(), 1u);
}

}  // namespace
