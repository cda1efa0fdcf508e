// What the player sees on both screen shapes, drawn: an open topping tray leaves the back and done
// buttons uncovered and its scrolling grid ends at its last row; the sauce station's hint hand
// keeps off the tip's pictures; the eating station's stars keep off "Touch to eat!". And the
// things that only decorate a station answer a tap with a wiggle and a soft tick, while a drag
// over them, or a tap on the controls, does what it always did.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/scene/Sprite.h"
#include "game/stations/oven/NuongBanhScene.h"
#include "game/stations/sauce/SotCaChua.h"
#include "game/stations/table/AnBanh.h"
#include "game/stations/table/CutScene.h"
#include "game/stations/toppings/ChonRauLayer.h"
#include "game/stations/toppings/VeBanhScene.h"
#include "game/state/Pizza.h"
#include "game/title/HomeScene.h"
#include "game/widgets/ScrollViewY.h"
#include "game/widgets/WiggleOnTouch.h"
#include "support/DrawnApart.h"
#include "support/GameTestHarness.h"

namespace {

constexpr float kLimit = 40;   // gaps are measured up to this far

class LookShapes : public GameTestHarness, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        GameTestHarness::SetUp();
        startHost(768, GetParam());
        Pizza::getInstance()->reset1();
    }
    void TearDown() override {
        Pizza::getInstance()->reset1();   // its GL pictures must not outlive the test's screen
        GameTestHarness::TearDown();
    }
    drawn_apart::Shape drawn(const std::string& name) {
        return drawn_apart::drawnAlone(scene(), node(name), [this] {
            runFrames(1);
            return lastFrame();
        });
    }
    int heard(const std::string& file) const {
        const std::vector<std::string> sounds = soundsPlayed();
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), file));
    }
};

TEST_P(LookShapes, AnOpenTrayLeavesTheBackAndDoneButtonsUncovered) {
    showScene(VeBanhScene::createScene());
    for (const char* tab : {"cheese-button", "meat-button", "vegetable-button", "seasoning-button"}) {
        SCOPED_TRACE(tab);
        tap(tab);
        advance(0.65);   // risen, also after a swap
        const std::string panel = std::string(tab).substr(0, std::string(tab).find('-')) + "-panel";
        const drawn_apart::Shape tray = drawn(panel + "/tray");
        ASSERT_FALSE(tray.isEmpty());
        for (const char* button : {"back-button", "done-button"})
            EXPECT_GT(drawn_apart::gapBetween(tray, drawn(button), kLimit), 0) << button;
    }
}

TEST_P(LookShapes, TheVegetableGridScrollsToItsLastRowAndNoFurther) {
    showScene(VeBanhScene::createScene());
    tap("vegetable-button");
    advance(0.65);
    auto* panel = dynamic_cast<ChonRauLayer*>(node("vegetable-panel"));
    ASSERT_NE(panel, nullptr);
    ScrollViewY* list = panel->getList();
    list->getContent()->setPositionY(list->getUpperBound());   // the far end, as a long drag leaves it
    runFrames(1);
    const engine::Rect weave = panel->getTray()->getNodeToWorldTransform().applyToRect(panel->getInnerArea());
    const engine::Rect first = screenBoxOf("vegetable-panel/item-0");
    float lowest = first.getMinY();
    for (int index = 0; index < 18; ++index)
        lowest = std::min(lowest, screenBoxOf("vegetable-panel/item-" + std::to_string(index)).getMinY());
    EXPECT_GE(lowest, weave.getMinY() - 0.5f) << "the last row is whole at the far end";
    EXPECT_LT(lowest - weave.getMinY(), 0.1f * weave.size.height) << "no empty weave under the last row";
}

TEST_P(LookShapes, TheSauceHintHandKeepsOffTheTipsPictures) {
    showScene(SotCaChua::createScene());
    // The tip's pictures are where its sauce red is: the bowl, the loaded spoon, the pizza.
    engine::Node* hand = node("hand");
    ASSERT_NE(hand, nullptr);
    hand->setVisible(false);
    runFrames(1);
    const engine::Image frame = lastFrame();
    const engine::Rect tip = screenBoxOf("tip");
    drawn_apart::Shape sauce;
    sauce.width = frame.getWidth();
    sauce.height = frame.getHeight();
    sauce.drawn.assign(static_cast<size_t>(sauce.width) * sauce.height, 0);
    sauce.minX = sauce.width;
    sauce.minY = sauce.height;
    for (int y = 0; y < sauce.height; ++y)
        for (int x = 0; x < sauce.width; ++x) {
            const float designY = static_cast<float>(sauce.height - 1 - y);
            if (!tip.containsPoint({static_cast<float>(x), designY})) continue;
            const uint8_t* p = &frame.getData()[(static_cast<size_t>(y) * sauce.width + x) * 4];
            if (!(p[0] > 180 && p[1] < 90 && p[2] < 80)) continue;
            sauce.drawn[static_cast<size_t>(y) * sauce.width + x] = 1;
            sauce.minX = std::min(sauce.minX, x), sauce.maxX = std::max(sauce.maxX, x);
            sauce.minY = std::min(sauce.minY, y), sauce.maxY = std::max(sauce.maxY, y);
        }
    ASSERT_FALSE(sauce.isEmpty()) << "the tip shows its steps";
    hand->setVisible(true);
    hand->stopAllActions();
    for (float scale : {0.9f, 1.2f}) {   // the pulse beside the spoon, smallest and largest
        SCOPED_TRACE(scale);
        hand->setScale(scale);
        EXPECT_GT(drawn_apart::gapBetween(drawn("hand"), sauce, kLimit), 0);
    }
}

TEST_P(LookShapes, TheEatingStarsKeepOffTouchToEat) {
    showScene(AnBanh::createScene());
    const drawn_apart::Shape hint = drawn("hint");
    ASSERT_FALSE(hint.isEmpty());
    // The fountain's whole life, looked at every tenth of a second.
    for (int step = 0; step < 40; ++step) {
        advance(0.1);
        const drawn_apart::Shape stars = drawn("ending-particles");
        ASSERT_EQ(drawn_apart::gapBetween(stars, hint, kLimit) > 0, true) << "at " << (step + 1) * 0.1 << " s";
    }
}

TEST_P(LookShapes, DecorationsWiggleAndTickAtATapAndOnlyThen) {
    struct Case {
        std::function<engine::RefPtr<engine::Scene>()> make;
        const char* node;
        engine::Vec2 at;   // in the node's own units; (0, 0): its box's centre
        const char* why;
    };
    const Case cases[] = {
        {[] { return HomeScene::createScene(); }, "title", {}, "the title's logo"},
        {[] { return NuongBanhScene::createScene(); }, "oven", {150, 510}, "the oven's knobs"},
        {[] { return CutScene::createScene(); }, "cutter", {}, "the big cutter wheel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        showScene(c.make());
        engine::Node* decoration = node(c.node);
        ASSERT_NE(decoration, nullptr);
        const std::string sceneShown = sceneName();
        const engine::Vec2 point = c.at == engine::Vec2() ? pointOf(c.node) : decoration->convertToWorldSpace(c.at);
        const float rest = decoration->getRotation();

        clearEvents();
        drag(point, point + engine::Vec2(0, 60), 6);
        EXPECT_FALSE(wiggle::isWiggling(decoration)) << "a drag is no tap";
        EXPECT_EQ(heard(wiggle::kSound), 0);

        tap(point);
        EXPECT_TRUE(wiggle::isWiggling(decoration));
        EXPECT_EQ(heard(wiggle::kSound), 1);
        runFrames(3);
        EXPECT_NE(decoration->getRotation(), rest) << "it visibly swings";
        tap(point);   // again mid-swing
        advance(wiggle::kSeconds + 0.1);
        EXPECT_FALSE(wiggle::isWiggling(decoration));
        EXPECT_FLOAT_EQ(decoration->getRotation(), rest) << "and comes back to rest";
        EXPECT_EQ(heard(wiggle::kSound), 2);
        EXPECT_EQ(sceneName(), sceneShown) << "nothing else happens";
    }
}

// The title's painted jars, plant and tomatoes (and, on the tall screen, the clock and the
// bunting) twinkle where they are at a tap, with the tick, unless the logo's box lies over them
// (the tall screen's shelf and clock): then the logo swings, and only it. A drag, or a tap on the
// bare wall, does nothing.
TEST_P(LookShapes, ThingsPaintedOnTheTitleTwinkleAtATap) {
    showScene(HomeScene::createScene());
    engine::Node* background = node("background");
    ASSERT_NE(background, nullptr);
    struct Case {
        engine::Vec2 at;   // in the background's units
        const char* what;
        bool tallOnly;
    };
    const Case cases[] = {{{100, 950}, "the jars", false},   {{520, 950}, "the pot", false},
                          {{100, 420}, "the plant", false},  {{665, 360}, "the tomatoes", false},
                          {{95, 1136}, "the clock", true},   {{300, 1286}, "the bunting", true}};
    auto twinkles = [background] {
        int count = 0;
        for (const auto& child : background->getChildren()) count += child->getName() == wiggle::kTwinkleName;
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.tallOnly && GetParam() < 1366) continue;   // above a 3:4 screen's top
        const engine::Vec2 point = background->convertToWorldSpace(c.at);
        clearEvents();
        drag(point, point + engine::Vec2(60, 0), 6);
        EXPECT_EQ(twinkles(), 0) << "a drag is no tap";
        tap(point);
        runFrames(2);
        const bool logo = wiggle::isWiggling(node("title"));
        EXPECT_EQ(twinkles() + (logo ? 1 : 0), 1) << "the thing twinkles, or the logo over it swings";
        EXPECT_EQ(heard(wiggle::kSound), 1);
        EXPECT_EQ(sceneName(), "HomeScene");
        advance(2 * wiggle::kTwinkleSeconds);
        EXPECT_EQ(twinkles(), 0) << "it goes again";
    }
    clearEvents();
    tap(background->convertToWorldSpace({382, 474}));   // the bare wall between two cupboards
    runFrames(2);
    EXPECT_EQ(twinkles(), 0);
    EXPECT_EQ(heard(wiggle::kSound), 0);
}

TEST_P(LookShapes, TheOvensKnobsAreStillOnceTheTrayIsIn) {
    showScene(NuongBanhScene::createScene());
    engine::Node* oven = node("oven");
    drag(pointOf("tray"), oven->getPosition(), 10);   // the drop
    advance(0.5);
    clearEvents();
    tap(oven->convertToWorldSpace({150, 510}));
    EXPECT_FALSE(wiggle::isWiggling(oven)) << "the door and the tray sit in it now";
    EXPECT_EQ(heard(wiggle::kSound), 0);
}

TEST_P(LookShapes, ATapOnAControlOverADecorationIsTheControlsAlone) {
    // The privacy button sits in the title's corner; its tap leaves the title still.
    showScene(HomeScene::createScene());
    clearEvents();
    tap("menu/privacy-button");
    EXPECT_FALSE(wiggle::isWiggling(node("title")));
    EXPECT_EQ(heard(wiggle::kSound), 0);
}

INSTANTIATE_TEST_SUITE_P(BothShapes, LookShapes, ::testing::Values(1024, 1366),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 1024 ? "Tablet" : "Phone"; });

}  // namespace
