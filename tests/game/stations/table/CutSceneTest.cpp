/*
 * Plays the cutting station with taps and frame steps and checks its layout, the cuts in the pizza
 * picture, the sounds and the way to the neighbouring stations. A press stores the chosen pattern
 * at once, while the wheel makes the cut over many frames, so most tests wait until cutting has
 * ended before they judge the picture. The expected lines come from cut_check and not from the
 * game, so the two are independent. The tests share the pizza singleton, whose pattern outlives a
 * scene and must be reset by each new cutting scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/director/Director.h"
#include "engine/director/TransitionScene.h"
#include "engine/scene/RenderTexture.h"
#include "game/stations/table/CutScene.h"
#include "game/state/Pizza.h"
#include "stations/table/CutLinesCheck.h"
#include "stations/table/TablePizza.h"
#include "support/DrawnApart.h"

using engine::Vec2;
using namespace table_pizza;

namespace {

// Tests store the result of showCutting in cut_ before they use the other helpers, which read the
// picture and the cutting state through it.
class CutSceneTest : public TablePizzaTest {
protected:
    // Sets the pizza up as it comes from the oven but with an old pattern on it. Without that
    // leftover, a scene that forgot to reset the pattern to 0 would go unnoticed.
    CutScene* showCutting() {
        layPizza();
        Pizza::getInstance()->getBakedOverlay()->setVisible(true);   // as the oven hands it over
        Pizza::getInstance()->setCutPattern(3);                       // left from an earlier visit
        showScene(CutScene::createScene());
        return dynamic_cast<CutScene*>(sceneLayer());
    }
    engine::Image picture() const { return cut_->getPizzaPicture()->readPixels(); }
    // Presses a pattern's button and lets the wheel finish its strokes.
    void press(int pattern) {
        // Returns once the picture shows the finished pattern. Tests that watch the wheel or
        // interrupt it use pressOnly instead.
        pressOnly(pattern);
        finishCutting();
    }
    void pressOnly(int pattern) { tap("cut-button-" + std::to_string(pattern)); }
    void finishCutting() {
        // The limit of 600 frames, 10 seconds at 60 frames a second, turns a wheel that never
        // stops into a failure instead of a hang. A pattern without lines may end the loop at
        // once.
        for (int frame = 0; frame < 600 && cut_->isCutting(); ++frame) runFrames(1);
        ASSERT_FALSE(cut_->isCutting()) << "the wheel never finished";
    }
    CutScene* cut_ = nullptr;
};

class CutShapes : public CutSceneTest, public ::testing::WithParamInterface<int> {};

TEST_P(CutShapes, TheLayoutFollowsTheScreensShape) {
    startHost(768, GetParam());
    cut_ = showCutting();
    ASSERT_NE(cut_, nullptr);
    const float w = visibleSize().width, h = visibleSize().height;
    // The cuts, the plate and the pizza must share this one point. If they drifted apart, the cuts
    // would be off centre on the pizza even though each was drawn correctly.
    Vec2 plate(w / 2, h / 2 - 130);
    EXPECT_EQ(node("plate")->getPosition(), plate);
    EXPECT_EQ(cut_->getCutCentre(), plate);
    EXPECT_EQ(cut_->getCutCentre(), pizzaCentre()) << "the cuts are centred on the pizza";
    // The picture is as large as the screen and centred on it, so a screen position is also a
    // position in the picture. The pixel checks rely on this when they pass cut centres straight
    // to pixelOf.
    EXPECT_EQ(node("pizza-picture")->getPosition(), Vec2(w / 2, h / 2));
    EXPECT_EQ(cut_->getPizzaPicture()->getPixelsWide(), static_cast<int>(w));
    EXPECT_EQ(cut_->getPizzaPicture()->getPixelsHigh(), static_cast<int>(h));
    EXPECT_EQ(node("cutter")->getPosition(), Vec2(w / 2, plate.y + 320));

    const float columns[] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
    // The row's centre lies half a button plus 30 units below the top edge, so its height follows
    // the button picture.
    float rowY = h - node("cut-button-0")->getContentSize().height / 2 - 30;
    for (int pattern = 0; pattern < 5; ++pattern)
        EXPECT_EQ(node("cut-button-" + std::to_string(pattern))->getPosition(), Vec2(columns[pattern] * w, rowY)) << pattern;
    engine::Node* back = node("back-button");
    engine::Size backSize = back->getContentSize();
    const bool shortScreen = h / w < 1.5f;
    EXPECT_EQ(back->getPosition(), Vec2(backSize.width / 2 + 10, backSize.height / 2 + (shortScreen ? 10 : 80)))
        << "on a short screen the plate leaves room only in the corner";
    engine::Node* forward = node("forward-button");
    // The forward button shows the back picture mirrored, so the back button's size gives its
    // place, at the same distance from the right edge.
    EXPECT_EQ(forward->getPosition(), Vec2(w - backSize.width / 2 - 10, back->getPositionY()));
    EXPECT_FLOAT_EQ(forward->getScaleX(), -1) << "the back picture, mirrored";
    EXPECT_FALSE(forward->isVisible()) << "nothing chosen yet";
    engine::Rect instruction = screenBoxOf("instruction");
    EXPECT_FLOAT_EQ(instruction.getMidX(), w / 2);
    if (shortScreen) {
        EXPECT_GT(instruction.getMinY(), screenBoxOf("cutter").getMaxY()) << "under the row, above the cutter";
        EXPECT_LT(instruction.getMaxY(), screenBoxOf("cut-button-0").getMinY());
    } else {
        EXPECT_FLOAT_EQ(instruction.getMinY(), 10) << "at the bottom, off the edge";
    }

    // showCutting left pattern 3 on the pizza, so 0 here means that the scene itself has reset it.
    EXPECT_EQ(Pizza::getInstance()->getCutPattern(), 0) << "a new cutting scene starts uncut";
    EXPECT_EQ(cut_check::checkCuts(picture(), plate, 0), "");
    EXPECT_TRUE(isNear(pixelAt(plate + kBakedOffset), kBakedCrust)) << "the pizza arrives baked";
    EXPECT_EQ(pixelAt(plate + kToppingOffset), kTopping);
}

// As drawn: the back and forward controls and the instruction keep clear of the plate, the cutter,
// the row of choices and each other, and off the screen's edges.
TEST_P(CutShapes, TheControlsKeepClearOfThePlateAndOffTheEdges) {
    constexpr float kClearance = 6, kLimit = 40;
    constexpr int kEdgeMargin = 10;
    startHost(768, GetParam());
    cut_ = showCutting();
    ASSERT_NE(cut_, nullptr);
    auto frame = [this] {
        runFrames(1);
        return lastFrame();
    };
    // Finds the pixels a node really draws, so clear margins in its picture do not count as
    // touching a neighbour.
    auto drawn = [&](const std::string& name) { return drawn_apart::drawnAlone(scene(), node(name), frame); };
    std::vector<std::pair<std::string, drawn_apart::Shape>> around;
    for (std::string name : {"plate", "cutter", "cut-button-0", "cut-button-1", "cut-button-2", "cut-button-3", "cut-button-4"})
        around.emplace_back(name, drawn(name));
    // Checks a control against everything gathered so far and then adds it, so later controls are
    // held clear of it too. The assertion leaves only this lambda, and a control that draws
    // nothing is then not added.
    auto expectClear = [&](const std::string& control) {
        SCOPED_TRACE(control);
        drawn_apart::Shape shape = drawn(control);
        ASSERT_FALSE(shape.isEmpty());
        EXPECT_GE(drawn_apart::edgeMargin(shape), kEdgeMargin);
        for (const auto& [name, other] : around) EXPECT_GE(drawn_apart::gapBetween(shape, other, kLimit), kClearance) << name;
        around.emplace_back(control, std::move(shape));
    };
    expectClear("back-button");
    expectClear("instruction");
    press(0);   // the way on shows; the cutter and the instruction go
    // These two are hidden once a choice is made. Their shapes were recorded earlier, so keeping
    // them would test the forward button against things no longer on the screen.
    around.erase(std::remove_if(around.begin(), around.end(),
                                [](const auto& each) { return each.first == "cutter" || each.first == "instruction"; }),
                 around.end());
    expectClear("forward-button");
}

INSTANTIATE_TEST_SUITE_P(BothScreenShapes, CutShapes, ::testing::Values(1024, 1366),
                         ::testing::PrintToStringParamName());

TEST_F(CutSceneTest, EachPatternErasesExactlyItsLinesIntoTheWholePizza) {
    cut_ = showCutting();
    const engine::Image uncut = picture();
    // The order matters: 0 after 4 shows that a full grid can be undone, and 2 after 0 that the
    // restored pizza can be cut again. Pattern 2 comes twice, after different predecessors.
    for (int pattern : {1, 2, 3, 4, 0, 2}) {
        SCOPED_TRACE("pattern " + std::to_string(pattern));
        clearEvents();
        press(pattern);
        std::vector<std::string> heard{"SoftClick3.mp3"};
        // Adds one crunch for each line: 1, 2, 4 and 6 for patterns 1 to 4, and none for pattern
        // 0, which leaves just the click.
        heard.insert(heard.end(), cut_check::expectedLines(pattern).size(), CutScene::kStrokeSound);
        EXPECT_EQ(soundsPlayed(), heard) << "the click, then a crunch for each stroke of the wheel";
        EXPECT_EQ(Pizza::getInstance()->getCutPattern(), pattern);
        engine::Image cut = picture();
        EXPECT_EQ(cut_check::checkCuts(cut, cut_->getCutCentre(), pattern), "");
        if (pattern == 0) {
            // Byte equality is stricter than checkCuts, which looks at alpha only. Here a changed
            // colour would fail as well.
            EXPECT_EQ(cut.getData(), uncut.getData()) << "no cut restores the whole pizza";
        }
        runFrames(1);
        // No pattern reaches this spot: the vertical cut is 60 units away, the diagonal of pattern
        // 3 about 28, and the upper grid line of pattern 4 is 47.5 away, all beyond the stroke's
        // half width of 8.5.
        EXPECT_EQ(pixelAt(cut_->getCutCentre() + Vec2(60, 100)), kCrust) << "between the cuts the pizza stays";
    }
}

// The cut is seen being made: the wheel rolls along each line in turn, from its far end, and the
// cut opens behind it; the choice is stored, marked and the way on shown at once.
TEST_F(CutSceneTest, TheWheelRollsAlongEachLineAndTheCutOpensBehindIt) {
    cut_ = showCutting();
    const Vec2 c = cut_->getCutCentre();
    clearEvents();
    pressOnly(2);   // the vertical line from the top, then the horizontal one from the right
    EXPECT_EQ(Pizza::getInstance()->getCutPattern(), 2);
    EXPECT_TRUE(node("forward-button")->isVisible());
    engine::Node* mark = node("cut-mark");
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->getPosition(), node("cut-button-2")->getPosition()) << "the chosen cut is marked";
    EXPECT_TRUE(cut_->isCutting());

    engine::Node* wheel = node("rolling-cutter");
    // Reads the whole picture back on each call, so it answers for the current frame and not for
    // the moment the lambda was made.
    auto cut = [&](Vec2 at) { return pixelOf(picture(), at).a == 0; };
    const Vec2 top = c + Vec2(0, 150), bottom = c + Vec2(0, -150), right = c + Vec2(150, 0), left = c + Vec2(-150, 0);
    // The initial state is captured before any frame runs. A station that drew the whole pattern
    // at the tap would already show the cut at the top here.
    bool topBeforeBottom = false, rightBeforeLeft = false, uncutAtFirst = !cut(top) && !cut(bottom);
    std::vector<Vec2> wheelAt;
    int frames = 0;
    for (; frames < 600 && cut_->isCutting(); ++frames) {
        runFrames(1);
        // The frame in which cutting ends is not sampled, because the picture is complete by then.
        // Its final state is checked after the loop.
        if (!cut_->isCutting()) break;
        if (wheel->isVisible()) wheelAt.push_back(wheel->getPosition());
        // One frame with the top open and the bottom still closed is enough to prove the
        // direction. A cut that ran upwards, or appeared whole, would never give such a frame.
        if (cut(top) && !cut(bottom)) topBeforeBottom = true;
        if (cut(right) && !cut(left)) {
            rightBeforeLeft = true;
            EXPECT_TRUE(cut(top) && cut(bottom)) << "the first line is whole before the second begins";
        }
        // This spot lies on a diagonal of pattern 3 and 100 units from both lines of pattern 2, so
        // it must stay whole in every sampled frame.
        EXPECT_FALSE(cut(c + Vec2(100, 100))) << "only the pattern's lines";
    }
    EXPECT_TRUE(uncutAtFirst) << "the lines are not whole in the frame of the tap";
    EXPECT_TRUE(topBeforeBottom) << "the vertical cut runs from the top down";
    EXPECT_TRUE(rightBeforeLeft) << "the horizontal one from the right";
    EXPECT_GT(frames, 20) << "the cut takes a while to make";
    std::vector<Vec2> distinct = wheelAt;
    // unique drops repeats that follow each other, so frames in which the wheel rests count once
    // and the size reflects real movement.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_GT(distinct.size(), 15u) << "the wheel moves along the lines";
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"SoftClick3.mp3", CutScene::kStrokeSound, CutScene::kStrokeSound}));
    EXPECT_EQ(cut_check::checkCuts(picture(), c, 2), "") << "the picture ends as the whole pattern";
    // The wheel may still be visible when cutting ends, so it gets up to 120 further frames to
    // leave.
    for (int frame = 0; frame < 120 && wheel->isVisible(); ++frame) runFrames(1);
    EXPECT_FALSE(wheel->isVisible()) << "the wheel lifts away once done";
    EXPECT_FALSE(node("cutter")->isVisible());
    EXPECT_TRUE(mark->isVisible());
}

TEST_F(CutSceneTest, APatternReplacesTheOneBeforeIt) {
    cut_ = showCutting();
    press(3);
    press(1);
    EXPECT_EQ(Pizza::getInstance()->getCutPattern(), 1);
    engine::Image cut = picture();
    EXPECT_EQ(cut_check::checkCuts(cut, cut_->getCutCentre(), 1), "") << "only the single vertical cut shows";
    // Pattern 3 has a line at 45 degrees through this point and pattern 1 has none near it, so
    // full alpha shows that the pizza was made whole before the new cut.
    Vec2 onDiagonal = cut_->getCutCentre() + Vec2(100, 100);
    EXPECT_EQ(pixelOf(cut, onDiagonal).a, 255) << "the diagonals of pattern 3 are gone";
    EXPECT_EQ(node("cut-mark")->getPosition(), node("cut-button-1")->getPosition()) << "the mark moves with the choice";

    pressOnly(4);
    // The wheel must drop the grid's remaining lines. Any grid line left in the picture would be
    // reported as erased away from every line of pattern 2.
    pressOnly(2);   // a new choice while the wheel still rolls starts over
    finishCutting();
    EXPECT_EQ(cut_check::checkCuts(picture(), cut_->getCutCentre(), 2), "");
}

TEST_F(CutSceneTest, TheFirstChoiceShowsTheWayOnAndPutsAwayTheCutterForGood) {
    cut_ = showCutting();
    EXPECT_TRUE(node("cutter")->isVisible());
    EXPECT_TRUE(node("instruction")->isVisible());
    press(0);
    EXPECT_TRUE(node("forward-button")->isVisible()) << "even the no-cut choice allows going on";
    EXPECT_FALSE(node("cutter")->isVisible());
    EXPECT_FALSE(node("instruction")->isVisible());
    // Two more choices follow because the cutter and instruction must stay away after later
    // presses too, not just after the first.
    press(4);
    press(2);
    EXPECT_TRUE(node("forward-button")->isVisible());
    EXPECT_FALSE(node("cutter")->isVisible());

    clearEvents();
    tap("forward-button");
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"Screen_Slide.mp3", "CompletedDishMusic_CF.mp3"}))
        << "the slide, then the eating station greets while it is built";
    runFrames(1);
    EXPECT_NE(dynamic_cast<engine::TransitionSlideInL*>(engine::Director::getInstance()->getRunningScene()), nullptr)
        << "on to eating, sliding in from the left";
    EXPECT_TRUE(waitForScene("AnBanh"));
    // The choice has to survive the change of scene, since the eating station cuts its pizza by
    // this number.
    EXPECT_EQ(Pizza::getInstance()->getCutPattern(), 2);
}

TEST_F(CutSceneTest, BackToTheOvenAndForwardAgainStartsUncut) {
    cut_ = showCutting();
    // The forward button is still hidden, so this tap must do nothing. Two frames give a scene
    // change, if one were wrongly started, the chance to show.
    tap("forward-button");
    runFrames(2);
    EXPECT_EQ(sceneName(), "CutScene") << "without a choice the player can only go back";
    press(3);
    clearEvents();
    tap("back-button");
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Screen_Slide.mp3"});
    runFrames(1);
    EXPECT_NE(dynamic_cast<engine::TransitionSlideInL*>(engine::Director::getInstance()->getRunningScene()), nullptr);
    ASSERT_TRUE(waitForScene("NuongBanhScene"));

    Pizza::getInstance()->getBakedOverlay()->setVisible(true);
    // No new pizza is laid here, so the one carrying pattern 3 comes back, and the reset to 0 has
    // to come from the new scene.
    showScene(CutScene::createScene());
    // The first layer went with its scene, so cut_ must point to the new one before picture() is
    // used again.
    cut_ = dynamic_cast<CutScene*>(sceneLayer());
    EXPECT_EQ(Pizza::getInstance()->getCutPattern(), 0);
    EXPECT_EQ(cut_check::checkCuts(picture(), cut_->getCutCentre(), 0), "");
    EXPECT_FALSE(node("forward-button")->isVisible());
    EXPECT_TRUE(node("cutter")->isVisible());
    EXPECT_TRUE(node("instruction")->isVisible());
    EXPECT_FALSE(node("cut-mark")->isVisible()) << "nothing marked yet";
}

}  // namespace
