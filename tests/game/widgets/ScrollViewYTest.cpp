/*
 * Drives a vertical list with simulated fingers and checks its layout, its taps and how it
 * scrolls. The fixture fills the list with square items that add their index to tapped_ when
 * activated, and reads the scroll as the content's y: 0 shows the first row, and larger values
 * lift the later rows into the window. A touch inside the window starts as a possible tap and
 * turns into a drag once it moves too far; on release the content glides on, or goes back to the
 * nearer bound if it was pulled past it.
 */
#include <gtest/gtest.h>

#include "engine/scene/LayerColor.h"
#include "engine/scene/MenuItem.h"
#include "game/widgets/ScrollViewY.h"
#include "support/GameTestHarness.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

constexpr float kItemSize = 150;
const Vec2 kListOrigin{0, 300};   // the window covers y 300..700 of the screen

class ScrollViewYTest : public GameTestHarness {
protected:
    std::vector<RefPtr<engine::MenuItem>> makeItems(int count) {
        std::vector<RefPtr<engine::MenuItem>> items;
        for (int index = 0; index < count; ++index) {
            RefPtr<engine::MenuItem> item = engine::MenuItem::create([this, index](engine::Ref*) { tapped_.push_back(index); });
            // The size must be set before the items are added, because the list lays them out by
            // it.
            item->setContentSize(engine::Size(kItemSize, kItemSize));
            item->setName("item-" + std::to_string(index));
            items.push_back(item);
        }
        return items;
    }
    // A 768 x 400 list of `count` items in 3 columns, shown at kListOrigin.
    ScrollViewY* showList(int count, float height = 400) {
        // The 20 is the gap between rows. In addItem below, 3 is the number of columns, -25 the x
        // offset of the grid's middle and 15 the gap between columns.
        RefPtr<ScrollViewY> list = ScrollViewY::create(768, height, 0, 0, 20);
        list->setPosition(kListOrigin);
        list->addItem(makeItems(count), 3, -25, 15);
        RefPtr<engine::Scene> scene = engine::Scene::create();
        scene->addChild(list);
        showScene(scene);
        // The scene owns the list, so list_ is valid until the next scene is shown. contentY() and
        // item() depend on it and need showList() first.
        list_ = list.get();
        return list_;
    }
    float contentY() const { return list_->getContent()->getPositionY(); }
    engine::MenuItem* item(int index) const {
        return static_cast<engine::MenuItem*>(list_->getItemByIndex(static_cast<size_t>(index)));
    }
    Vec2 itemPoint(int index) const { return pointOf("item-" + std::to_string(index)); }

    ScrollViewY* list_ = nullptr;
    std::vector<int> tapped_;
};

TEST_F(ScrollViewYTest, AGridAdvancesByTheFirstItemAndBoundsTheScroll) {
    RefPtr<ScrollViewY> list = ScrollViewY::create(768, 800, 0, 0, 20);
    list->addItem(makeItems(18), 3, -25, 15);
    EXPECT_FLOAT_EQ(list->getCursor(), -740);
    EXPECT_FLOAT_EQ(list->getUpperBound(), 470);
    EXPECT_FLOAT_EQ(list->getLowerBound(), 0);
    // Positions are measured from the window's centre. The top is at 400, so the first row is at
    // 400 - 75 = 325 and the second at 325 - 170 = 155. Columns are 150 + 15 = 165 apart around
    // -25: -190, -25 and 140.
    EXPECT_EQ(list->getItemByIndex(0)->getPosition(), Vec2(-190, 325)) << "first row at the window's top";
    EXPECT_EQ(list->getItemByIndex(1)->getPosition(), Vec2(-25, 325)) << "centred on the x offset";
    EXPECT_EQ(list->getItemByIndex(5)->getPosition(), Vec2(140, 155)) << "rows 150 + 20 apart";
    EXPECT_EQ(list->getItemByIndex(18), nullptr);

    RefPtr<ScrollViewY> column = ScrollViewY::create(768, 800, 0, 0, 20);
    RefPtr<engine::Node> header = engine::Node::create();
    header->setContentSize(engine::Size(600, 100));
    column->addItem(header.get());
    // A single item is centred across: 400 - 50 = 350. The cursor then moves below it and one gap:
    // 400 - 100 - 20 = 280.
    EXPECT_EQ(header->getPosition(), Vec2(0, 350));
    EXPECT_FLOAT_EQ(column->getCursor(), 280);
}

TEST_F(ScrollViewYTest, ATapMayWanderTenUnitsAnyMoreIsADrag) {
    // The limit applies to each axis by itself: 10 both ways is about 14 units in a straight line
    // and still a tap.
    struct Case { Vec2 move; bool cancel; bool activates; const char* why; };
    const Case cases[] = {
        {{10, 0}, false, true, "10 across"},
        {{0, 10}, false, true, "10 up"},
        {{-10, -10}, false, true, "10 both ways"},
        {{0, 0}, true, true, "cancelled without moving: activated like an ended touch"},
        {{11, 0}, false, false, "11 across is a drag"},
        {{0, -11}, false, false, "11 down is a drag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        showList(18);
        tapped_.clear();
        Vec2 at = itemPoint(4);
        touchDown(at);
        EXPECT_TRUE(item(4)->isSelected()) << "pressed look on touch down";
        touchMove(at + c.move);
        // The pressed look goes as soon as the move becomes a drag, not at the release.
        EXPECT_EQ(item(4)->isSelected(), c.activates);
        if (c.cancel) touchCancel(at + c.move);
        else touchUp(at + c.move);
        EXPECT_FALSE(item(4)->isSelected());
        EXPECT_EQ(tapped_, c.activates ? std::vector<int>{4} : std::vector<int>{});
    }
}

TEST_F(ScrollViewYTest, TouchesOutsideTheWindowAreNotClaimed) {
    ScrollViewY* list = showList(18);
    // Item 7 (third row) hangs out below the window; touch the part that is cut off.
    Vec2 below{itemPoint(7).x, kListOrigin.y - 10};
    // The rows are centred at y 625, 455 and 285 on the screen, so item 7 spans 210 to 360 and y
    // 290 is on it. Confirming this first shows that it is the window's edge at 300 that refuses
    // the touch.
    ASSERT_TRUE(item(7)->isTouchInside(below));
    touchDown(below);
    EXPECT_FALSE(list->isTouching());
    EXPECT_FALSE(item(7)->isSelected());
    touchUp(below);
    EXPECT_TRUE(tapped_.empty());
}

TEST_F(ScrollViewYTest, WithScrollingOffTapsStillWorkAndDragsMoveNothing) {
    ScrollViewY* list = showList(18);
    list->setEnableScroll(false);
    touchDown(itemPoint(1));
    EXPECT_TRUE(item(1)->isSelected());
    touchUp(itemPoint(1));
    EXPECT_EQ(tapped_, std::vector<int>{1});
    // This drag starts on item 4, so it also shows that a long move does not count as a tap when
    // scrolling is off.
    drag({384, 400}, {384, 650}, 10);
    advance(1.0);
    EXPECT_FLOAT_EQ(contentY(), 0);
    EXPECT_EQ(tapped_, std::vector<int>{1});
}

TEST_F(ScrollViewYTest, AReleasedDragGlidesOnSlowingDownAndStaysInBounds) {
    ScrollViewY* list = showList(18);
    drag({384, 400}, {384, 500}, 10);   // 10 units a frame
    float released = contentY();
    EXPECT_FLOAT_EQ(released, 100) << "the content follows the finger";
    EXPECT_TRUE(list->isGliding());
    float previousStep = 1e9f, y = released;
    int frames = 0;
    // The limit of 600 frames keeps a glide that never ends from hanging the test; the check after
    // the loop then fails.
    while (list->isGliding() && frames < 600) {
        runFrames(1);
        ++frames;
        float step = contentY() - y;
        // The first step is compared with a huge number and so passes; later ones may exceed the
        // step before by at most 1 unit.
        EXPECT_LE(step, previousStep + 1) << "slowing down, frame " << frames;
        previousStep = step;
        y = contentY();
    }
    EXPECT_FALSE(list->isGliding());
    EXPECT_GT(contentY(), released + 100) << "it glided on after the release";
    advance(0.5);
    EXPECT_LE(contentY(), list->getUpperBound());
    EXPECT_GE(contentY(), list->getLowerBound());

    // A fast fling stops at the far end.
    drag({384, 320}, {384, 690}, 5);
    // The fling moved 74 units a step and stayed between y 300 and 700, as leaving the window
    // would have ended the drag. Three seconds let it run to the bound and rest there.
    advance(3.0);
    EXPECT_FLOAT_EQ(contentY(), list->getUpperBound());
}

TEST_F(ScrollViewYTest, PullingPastAnEndGivesHalfAnItemAndComesBack) {
    ScrollViewY* list = showList(18);
    touchDown({384, 600});
    for (int move = 1; move <= 10; ++move) {
        touchMove({384, 600.0f - 20 * move});
        runFrames(1);
    }
    // The finger went down 200 units, but the content stops at 75, reached during the fourth move.
    // It stands still for the rest, so the release finds no speed.
    EXPECT_FLOAT_EQ(contentY(), -kItemSize / 2) << "pulled down past the first row by half an item";
    touchUp({384, 400});
    advance(0.25);   // it was not moving any more: a 0.2 s settle
    EXPECT_FLOAT_EQ(contentY(), list->getLowerBound());

    // Released while still moving past the end: back at the end on the first glide frame.
    touchDown({384, 600});
    for (int move = 1; move <= 5; ++move) {
        touchMove({384, 600.0f - 10 * move});
        runFrames(1);
    }
    // 50 is less than the 75 allowed, so the content is still following at 10 units a frame when
    // it is let go.
    EXPECT_FLOAT_EQ(contentY(), -50);
    touchUp({384, 550});
    runFrames(1);
    EXPECT_FLOAT_EQ(contentY(), list->getLowerBound());
}

TEST_F(ScrollViewYTest, ListsThatFitStayAtTheirFirstRow) {
    ScrollViewY* list = showList(2, 600);
    // One row in a 600 high window puts the upper bound below the lower one. The lower bound has
    // to win, or the row would not return to 0.
    EXPECT_LT(list->getUpperBound(), list->getLowerBound());
    drag({384, 400}, {384, 650}, 10);
    advance(1.0);
    EXPECT_FLOAT_EQ(contentY(), 0);
}

TEST_F(ScrollViewYTest, LeavingTheWindowEndsTheDragWithoutATap) {
    ScrollViewY* list = showList(18);
    Vec2 at = itemPoint(4);
    touchDown(at);
    // The window ends at 700, so this move takes the finger out while it is still down.
    touchMove({at.x, 720});   // above the window, pressing item 4 all the way
    EXPECT_FALSE(list->isTouching());
    EXPECT_FALSE(item(4)->isSelected()) << "let go of its pressed look";
    touchUp({at.x, 720});
    advance(0.5);
    EXPECT_TRUE(tapped_.empty());
    // Only the bounds are checked, since the content may have followed the finger and glided
    // before the half second was over.
    EXPECT_LE(contentY(), list->getUpperBound());
    EXPECT_GE(contentY(), list->getLowerBound());
}

TEST_F(ScrollViewYTest, ASecondFingerNeitherMovesTheListNorPressesAnItem) {
    ScrollViewY* list = showList(18);
    touchDown({384, 400}, 0);
    touchMove({384, 450}, 0);
    ASSERT_FLOAT_EQ(contentY(), 50);
    // Read after the list has moved by 50, because the items move with it.
    Vec2 second = itemPoint(1);
    touchDown(second, 1);
    EXPECT_FALSE(item(1)->isSelected());
    touchMove({384, 460}, 0);
    EXPECT_FLOAT_EQ(contentY(), 60) << "the list follows the first finger only";
    // A move of 40 would show in the scroll if it counted, and the release after it must not end
    // the first finger's drag.
    touchMove(second + Vec2(0, -40), 1);
    touchUp(second + Vec2(0, -40), 1);
    EXPECT_FLOAT_EQ(contentY(), 60);
    EXPECT_TRUE(list->isTouching()) << "still the first finger's drag";
    touchUp({384, 460}, 0);
    EXPECT_TRUE(list->isGliding());
    EXPECT_TRUE(tapped_.empty());
}

TEST_F(ScrollViewYTest, AListTakenAwayWhileHeldComesBackFree) {
    ScrollViewY* list = showList(18);
    touchDown(itemPoint(4));
    ASSERT_TRUE(item(4)->isSelected());
    // Holds the list while it has no parent; without this reference its removal could free it
    // before it is added again.
    RefPtr<ScrollViewY> kept(list);
    engine::Node* parent = list->getParent();
    list->removeFromParentAndCleanup(false);
    parent->addChild(list);
    EXPECT_FALSE(item(4)->isSelected()) << "not left pressed";
    EXPECT_FALSE(list->isTouching());
    // The finger was never lifted in between, so this late release reaches a list that no longer
    // follows it.
    touchUp(itemPoint(4));
    EXPECT_TRUE(tapped_.empty()) << "the finger let go of the list when it went away";
    tap(itemPoint(1));
    EXPECT_EQ(tapped_, std::vector<int>{1}) << "new fingers are taken again";
}

TEST_F(ScrollViewYTest, TouchingAScrolledListLeavesItWhereItIs) {
    ScrollViewY* list = showList(18);
    // The content is moved by hand and not by a finger, so a speed worked out from an older
    // position would appear as a jump of 300 units.
    list->getContent()->setPositionY(300);
    touchDown({384, 500});
    runFrames(1);
    touchUp({384, 500});
    advance(1.0);
    EXPECT_FLOAT_EQ(contentY(), 300) << "a touch that does not move does not fling the list";
}

TEST_F(ScrollViewYTest, StartShowsTheFarEndThenGlidesBack) {
    ScrollViewY* list = showList(18);
    list->start();
    // The jump to half an item past the far end is immediate, with no frame run since start().
    EXPECT_FLOAT_EQ(contentY(), list->getUpperBound() + kItemSize / 2);
    advance(0.6);
    EXPECT_FLOAT_EQ(contentY(), list->getUpperBound() + kItemSize / 2) << "0.7 s pause";
    // 2.3 s have passed in all, enough for the pause and the whole way back to the first row.
    advance(1.7);
    EXPECT_FLOAT_EQ(contentY(), 0);
    list->getContent()->setPositionY(200);
    list->reset();
    // reset() returns at once, where start() glides: no time passes between the call and this
    // check.
    EXPECT_FLOAT_EQ(contentY(), 0);
}

}  // namespace
