// The topping station driven as a child plays it: the layout on both screen shapes, the open
// trays (cards kept inside the weave, the pizza's top left in view), the hand pointing at the
// tabs, opening, swapping and closing the panels, placing pieces (the pop and the squash) and
// dragging them, undo and clear (also with a second finger mid-drag), cancelled touches, and what
// done and back hand on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/RecordingBackend.h"
#include "engine/render/Image.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/system/SettingsStore.h"
#include "game/services/SoundManager.h"
#include "game/state/Pizza.h"
#include "game/stations/toppings/ChonHatLayer.h"
#include "game/stations/toppings/ChonQueLayer.h"
#include "game/stations/toppings/ChonRauLayer.h"
#include "game/stations/toppings/ChonSushiLayer.h"
#include "game/stations/toppings/VeBanhScene.h"
#include "game/widgets/ClipEntity.h"
#include "game/widgets/ScrollViewY.h"
#include "support/GameTestHarness.h"

using engine::RefPtr;
using engine::Sprite;
using engine::Vec2;

namespace {

// The tests share one Pizza singleton, which lives on from test to test and from scene to scene,
// so the fixture resets it before and after each test. The station itself belongs to the scene on
// show and is looked up anew through the helpers, which also makes them unusable while another
// scene is up.
class VeBanhSceneTest : public GameTestHarness {
protected:
    // The harness comes up before the pizza is reset; TearDown goes the other way round, so the
    // pizza's picture is dropped and remade while the harness is still there.
    void SetUp() override {
        GameTestHarness::SetUp();
        Pizza::getInstance()->reset1();
    }
    void TearDown() override {
        Pizza::getInstance()->reset1();   // its GL picture must not outlive the test's screen
        GameTestHarness::TearDown();
    }

    // A fresh pizza on a screen of this height, and the station showing it.
    VeBanhScene* openStation(int screenHeight = 1024) {
        // A height of 1024 starts no new host and relies on the harness's own screen, so a test
        // that goes through both shapes must take 1024 first: after 1366 it would stay on the tall
        // screen.
        if (screenHeight != 1024) startHost(768, screenHeight);
        // SetUp's reset is not enough, because several tests open the station again inside a loop
        // and the pieces of the round before would still lie on the shared pizza.
        Pizza::getInstance()->reset1();
        showScene(VeBanhScene::createScene().get());
        return station();
    }
    // The cast gives null whenever another scene is showing, hence the ASSERT_NE after each
    // opening. A pointer taken from here is good for the current scene and must be fetched again
    // after a change of scene.
    VeBanhScene* station() const { return dynamic_cast<VeBanhScene*>(sceneLayer()); }
    // A reference to the pizza's live list, not a copy: its size follows each tap, and it can
    // still be read after the station has been left, because the list belongs to Pizza.
    static std::vector<RefPtr<Sprite>>& pieces() { return Pizza::getInstance()->getToppings(); }
    Vec2 centre() const { return station()->getPizzaCentre(); }

    // Opens a panel with its tab, waits for the tray (a swap takes 0.3 s more), picks an item and
    // waits for the tray to be gone.
    void pick(const std::string& tab, const std::string& item) {
        // The waits are cut to the panel's timing: 0.65 s leaves 0.35 s for the rise even after a
        // 0.3 s swap, and 0.25 s outlasts the 0.2 s sink, so the next tap on the pizza is not
        // refused. Each call adds two clicks, one for the tab and one for the item.
        tap(tab);
        advance(0.65);
        tap(item);
        advance(0.25);
    }

    int soundCount(const std::string& file) const {
        int count = 0;
        // The comparison yields 0 or 1, so this adds one per exact match of the file name.
        for (const std::string& played : soundsPlayed()) count += played == file;
        return count;
    }
    // Counts from the last clearEvents(), so a test either clears first or compares with a number
    // taken earlier.
    int clicks() const { return soundCount("SoftClick3.mp3"); }

    // On the pizza, in the band an open tray leaves in view above itself.
    Vec2 aboveTheOpenTray() const { return centre() + Vec2(0, 260); }
    // What the player sees of a tray's weave, on screen.
    template <typename Panel>
    static engine::Rect innerAreaOnScreen(const Panel* panel) {
        // The panel gives its inner area in the tray's own coordinates. On the short screen the
        // tray is scaled down, so the rectangle has to go through the tray's transform before it
        // can be compared with screen pixels.
        return panel->getTray()->getNodeToWorldTransform().applyToRect(panel->getInnerArea());
    }
    // Where the hand's fingertip is: the picture's finger points up, its tip 55 above the centre.
    Vec2 fingertip() const {
        // Half the content size is the picture's centre in the hand's own coordinates, whose
        // origin is bottom left. Converting to world space takes in the hand's current place and
        // scale, so the result holds while the hand is moving.
        const Sprite* hand = station()->getHint();
        return hand->convertToWorldSpace(Vec2(hand->getContentSize().width / 2, hand->getContentSize().height / 2 + 55));
    }
    // Reads the calls that reached the audio backend, which is how a test can tell a sound that
    // was really played from one that the sound setting held back. The files are matched by their
    // ending, as they may carry a path.
    std::vector<std::string> recordedPlays() const {
        std::vector<std::string> files;
        for (const engine::RecordingBackend::Call& call : recordedAudio().getCalls())
            if (call.op == "playEffect") files.push_back(call.file);
        return files;
    }
};

// The container comes first and the thing tested second; swapping them turns the question round.
// The slack takes up the float rounding of the transforms, so a box lying exactly on the edge
// counts as inside.
bool isInside(const engine::Rect& inner, const engine::Rect& box, float slack = 0.01f) {
    return box.getMinX() >= inner.getMinX() - slack && box.getMaxX() <= inner.getMaxX() + slack &&
           box.getMinY() >= inner.getMinY() - slack && box.getMaxY() <= inner.getMaxY() + slack;
}

TEST_F(VeBanhSceneTest, TheLayoutFollowsTheScreenShape) {
    struct Shape { int height; bool shortScreen; const char* why; };
    // The tablet shape goes first because openStation starts a new host for the other height
    // alone.
    for (const Shape shape : {Shape{1024, true, "3:4 tablet"}, Shape{1366, false, "9:16 phone"}}) {
        SCOPED_TRACE(shape.why);
        VeBanhScene* scene = openStation(shape.height);
        ASSERT_NE(scene, nullptr);
        const float w = 768, h = static_cast<float>(shape.height);
        const float tabY = h - 60;   // tabs 176 x 120, buttons 120 x 120

        const char* tabs[] = {"cheese-button", "meat-button", "vegetable-button", "seasoning-button"};
        // The tabs sit in the middle of four equal columns, at the odd eighths of the width: 768 *
        // 1 / 8 = 96, then 288, 480 and 672.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(node(tabs[i])->getPosition(), Vec2(w * (2 * i + 1) / 8, tabY)) << tabs[i];

        // At full scale a button 120 wide and centred at 60 begins exactly at the screen's left
        // edge. At 0.85 it is 102 wide, so centred at 65 it begins 14 in from the edge.
        const float scale = shape.shortScreen ? 1.0f : 0.85f;
        const float clearX = shape.shortScreen ? 60 : 65;
        const float bottomY = shape.shortScreen ? 60 : 50;
        struct Side { const char* name; Vec2 at; };
        for (const Side& side : {Side{"clear-button", {clearX, tabY - 120}}, Side{"undo-button", {w - 70, tabY - 120}},
                                 Side{"done-button", {w - 70, bottomY}}, Side{"back-button", {clearX, bottomY}}}) {
            SCOPED_TRACE(side.name);
            EXPECT_EQ(node(side.name)->getPosition(), side.at);
            EXPECT_FLOAT_EQ(node(side.name)->getScale(), scale);
        }
        EXPECT_FALSE(node("undo-button")->isVisible()) << "a bare pizza has nothing to undo";
        // The plate's centre is 10 below the pizza's: on the 1024 screen the plate is at 372 and
        // the pizza at 382.
        EXPECT_EQ(node("plate")->getPosition(), Vec2(w / 2, h / 2 - 140));

        engine::Node* pizza = node("pizza");
        ASSERT_NE(pizza, nullptr);
        EXPECT_EQ(pizza->getParent(), scene);
        EXPECT_EQ(pizza->getTag(), VeBanhScene::kPizzaTag);
        // With the pizza node at the origin, a position inside it is also a screen position. The
        // other tests rest on this when they compare a piece's position directly with the
        // finger's; moving the node would break them all at once.
        EXPECT_EQ(pizza->getPosition(), Vec2(0, 0));
        EXPECT_EQ(centre(), Vec2(w / 2, h / 2 - 130));
        for (const char* panel : {"cheese-panel", "meat-panel", "vegetable-panel", "seasoning-panel"})
            EXPECT_FALSE(node(panel)->isVisible()) << panel;
        EXPECT_EQ(scene->getOpenPanel(), VeBanhScene::kNoPanel);
    }
}

TEST_F(VeBanhSceneTest, APiecePlacesOnlyStrictlyInsideThePizzaAfterAPick) {
    ASSERT_NE(openStation(), nullptr);
    // The tap is well inside the pizza, so the empty list of candidates is the one thing that can
    // refuse it.
    tap(centre());
    EXPECT_TRUE(pieces().empty()) << "nothing picked yet";

    pick("cheese-button", "cheese-panel/item-2");
    EXPECT_EQ(clicks(), 2) << "the tab and the pick";
    // The item's number carries over into the picture's: item-2 gives phomai2.png. A pick fills
    // the list with three candidates, here three times the same picture.
    EXPECT_EQ(station()->getCandidateNames(), std::vector<std::string>(3, "phomai2.png"));

    // The radius is 290 and the test is strict, so 290 is refused and 289.9 is accepted. A change
    // from less-than to less-or-equal would show here.
    tap(centre() + Vec2(290, 0));
    EXPECT_TRUE(pieces().empty()) << "exactly 290 away is outside";
    const Vec2 inside = centre() + Vec2(289.9f, 0);
    tap(inside);
    ASSERT_EQ(pieces().size(), 1u);
    Sprite* piece = pieces()[0].get();
    EXPECT_EQ(piece->getParent(), Pizza::getInstance()->getPizza());
    EXPECT_EQ(piece->getPosition(), inside) << "under the finger";
    EXPECT_EQ(piece->getLocalZOrder(), 99);
    EXPECT_FLOAT_EQ(piece->getScale(), 1);
    // The rotation lies in the half-open range from 0 up to but not including 180 degrees.
    EXPECT_GE(piece->getRotation(), 0);
    EXPECT_LT(piece->getRotation(), 180);
    EXPECT_TRUE(piece->getTexture()->getPath().ends_with("phomai2.png"));
    // Pieces are named from 1 while the list counts from 0, so pieces()[0] is piece-1. The test of
    // clearing finds the leaving pieces by these names.
    EXPECT_EQ(piece->getName(), "piece-1");
    EXPECT_EQ(clicks(), 2) << "placing does not click";

    // Every tap inside places one more, each at its own rotation.
    for (int i = 0; i < 5; ++i) tap(centre() + Vec2(-100.0f + 40 * i, 50));
    // The five taps land at x offsets -100, -60, -20, 20 and 60, all inside the radius; with the
    // first piece that makes six.
    ASSERT_EQ(pieces().size(), 6u);
    EXPECT_NE(pieces()[1]->getRotation(), pieces()[2]->getRotation());
}

TEST_F(VeBanhSceneTest, WhileAPanelIsUpOrSinkingTapsOnThePizzaPlaceNothing) {
    ASSERT_NE(openStation(), nullptr);
    pick("meat-button", "meat-panel/item-5");
    tap(centre());
    ASSERT_EQ(pieces().size(), 1u);

    // Open the same panel again: it rises at once (no swap after a pick of its own).
    tap("meat-button");
    // No frame is run between the tap and this check, so a rise that was merely scheduled would
    // fail it.
    EXPECT_TRUE(station()->getMeatPanel()->getActive());
    EXPECT_TRUE(station()->isPlacementBlocked());
    advance(0.3);
    // This spot is 260 from the centre, inside the radius of 290, so it would take a piece if the
    // open panel did not block placing.
    tap(aboveTheOpenTray());
    EXPECT_EQ(pieces().size(), 1u);

    // Pick again; during the 0.2 s sink the pizza still ignores taps.
    tap("meat-panel/item-1");
    // Three frames are 0.05 s, which leaves the tray in the middle of its 0.2 s sink. The further
    // 0.2 s below brings the total to 0.25 s, past its end.
    runFrames(3);
    // The same point is tapped before and after the sink ends. The refusal and the success can
    // therefore differ by the block alone, not by the place.
    const Vec2 aboveTheTray = centre() + Vec2(0, 200);
    tap(aboveTheTray);
    EXPECT_EQ(pieces().size(), 1u) << "the panel has not finished hiding";
    advance(0.2);
    EXPECT_FALSE(station()->isPlacementBlocked());
    tap(aboveTheTray);
    ASSERT_EQ(pieces().size(), 2u);
    EXPECT_TRUE(pieces()[1]->getTexture()->getPath().ends_with("meat1.png"));
}

TEST_F(VeBanhSceneTest, APieceFollowsTheFingerInsideThePizzaAndWaitsOutsideIt) {
    ASSERT_NE(openStation(), nullptr);
    pick("vegetable-button", "vegetable-panel/item-7");
    const Vec2 start = centre() + Vec2(-50, 20);
    touchDown(start);
    ASSERT_EQ(pieces().size(), 1u);
    Sprite* piece = pieces()[0].get();
    EXPECT_TRUE(piece->getTexture()->getPath().ends_with("rau7.png"));
    // The drag index is the place in the toppings list of the piece being dragged, and -1 stands
    // for no drag.
    EXPECT_EQ(station()->getDragIndex(), 0);

    struct Step { Vec2 finger; Vec2 piece; const char* why; };
    // The steps build on each other: the third and fourth expect the place where the second left
    // the piece. The distances from the centre are about 282.8 for (200, 200), 300 for (300, 0)
    // and exactly 290 for (0, -290), which fails the strict test just as it does for placing.
    const Step steps[] = {
        {centre() + Vec2(10, 80), centre() + Vec2(10, 80), "inside: under the finger"},
        {centre() + Vec2(200, 200), centre() + Vec2(200, 200), "still inside (283 away)"},
        {centre() + Vec2(300, 0), centre() + Vec2(200, 200), "outside: the piece waits"},
        {centre() + Vec2(0, -290), centre() + Vec2(200, 200), "on the edge counts as outside"},
        {centre() + Vec2(-120, -60), centre() + Vec2(-120, -60), "back inside: it jumps to the finger"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        touchMove(step.finger);
        runFrames(1);
        EXPECT_EQ(piece->getPosition(), step.piece);
    }
    // The finger lifts where it last moved to, so the final position checked further down comes
    // from the move and not from the release.
    touchUp(centre() + Vec2(-120, -60));
    EXPECT_EQ(station()->getDragIndex(), -1);

    // A touch that starts outside the pizza drags nothing, even when it moves inside.
    touchDown(centre() + Vec2(0, 295));
    // The finger is now about 42 from the centre. If touching down outside had started a drag or
    // kept an old index, the one piece on the pizza would jump here.
    touchMove(centre() + Vec2(30, 30));
    touchUp(centre() + Vec2(30, 30));
    EXPECT_EQ(pieces().size(), 1u);
    EXPECT_EQ(piece->getPosition(), centre() + Vec2(-120, -60));
}

TEST_F(VeBanhSceneTest, ACancelledTouchEndsItsDragLikeALiftedOne) {
    ASSERT_NE(openStation(), nullptr);
    pick("seasoning-button", "seasoning-panel/item-1");
    const Vec2 at = centre() + Vec2(40, 40);
    touchDown(at);
    // The cancel comes with no move and no lift, so nothing else could have reset the drag index.
    touchCancel(at);
    EXPECT_EQ(station()->getDragIndex(), -1);
    ASSERT_EQ(pieces().size(), 1u);

    touchDown(centre() + Vec2(0, 300));   // claimed, places nothing
    // An index left over from the cancelled touch would still name piece 0, and this move to a
    // spot inside the pizza would pull that piece away from its place.
    touchMove(centre() + Vec2(-90, 10));
    touchUp(centre() + Vec2(-90, 10));
    EXPECT_EQ(pieces()[0]->getPosition(), at) << "no drag was left over";
}

// Undo or clear pressed with a second finger while the first drags: the drag ends there.
TEST_F(VeBanhSceneTest, UndoOrClearWithASecondFingerMidDragMovesNothingAndCrashesNothing) {
    // The two buttons leave the list in different states, with one piece and with none. In both,
    // the index 1 of the held piece would point past the end of the list if the drag lived on.
    for (const char* button : {"undo-button", "clear-button"}) {
        SCOPED_TRACE(button);
        ASSERT_NE(openStation(), nullptr);
        pick("cheese-button", "cheese-panel/item-0");
        const Vec2 first = centre() + Vec2(-100, 0);
        tap(first);
        const Vec2 held = centre() + Vec2(100, 0);
        // Finger 0 stays down from here to the end of the round, while finger 1 presses and lifts
        // on the button. The second argument tells the two touches apart.
        touchDown(held, 0);
        ASSERT_EQ(pieces().size(), 2u);

        const Vec2 buttonAt = pointOf(button);
        touchDown(buttonAt, 1);
        touchUp(buttonAt, 1);
        EXPECT_EQ(station()->getDragIndex(), -1);
        // The finger ends 100 above its start, about 141 from the centre. Each step stays inside
        // the pizza, where a live drag would move a piece.
        for (int step = 1; step <= 10; ++step) {
            touchMove(held + Vec2(0, 10.0f * step), 0);
            runFrames(1);
        }
        touchUp(held + Vec2(0, 100), 0);
        if (std::string(button) == "undo-button") {
            ASSERT_EQ(pieces().size(), 1u);
            EXPECT_EQ(pieces()[0]->getPosition(), first) << "the piece left over stays put";
        } else {
            EXPECT_TRUE(pieces().empty());
        }
        // The container has two children of its own, so a piece taken off the list but left in the
        // scene, or the other way round, upsets this sum.
        EXPECT_EQ(Pizza::getInstance()->getPizza()->getChildrenCount(), 2u + pieces().size())
            << "base picture, baked overlay and the pieces left";
    }
}

TEST_F(VeBanhSceneTest, UndoTakesTheLastPieceAndWithNoPiecesOnlyClicks) {
    ASSERT_NE(openStation(), nullptr);
    // A panel opened and closed without a pick: the undo button shows, nothing can be placed.
    tap("cheese-button");
    advance(0.3);
    tap("cheese-button");
    EXPECT_EQ(clicks(), 1) << "closing with the same tab is silent";
    // The open panel is forgotten at the press, while the tray is still sinking. The undo button
    // waits for the sink to end, which is why it is still hidden on the next line.
    EXPECT_EQ(station()->getOpenPanel(), VeBanhScene::kNoPanel);
    EXPECT_FALSE(node("undo-button")->isVisible());
    advance(0.25);
    EXPECT_TRUE(node("undo-button")->isVisible()) << "a panel finished hiding";
    EXPECT_FALSE(station()->getCheesePanel()->isVisible());
    // Opening a panel empties the candidates even if it is closed again without a pick, so the
    // earlier choice does not come back.
    tap(centre());
    EXPECT_TRUE(pieces().empty()) << "the candidates were emptied when it opened";

    tap("undo-button");
    EXPECT_EQ(clicks(), 2);
    EXPECT_TRUE(pieces().empty());
    EXPECT_TRUE(node("undo-button")->isVisible());

    pick("cheese-button", "cheese-panel/item-4");
    tap(centre() + Vec2(-60, 0));
    tap(centre() + Vec2(60, 0));
    ASSERT_EQ(pieces().size(), 2u);
    // The RefPtr keeps the sprite alive after the pizza has let go of it; a bare pointer could not
    // be asked for its parent after the undo.
    RefPtr<Sprite> second = pieces()[1];
    tap("undo-button");
    ASSERT_EQ(pieces().size(), 1u);
    EXPECT_EQ(second->getParent(), nullptr) << "off the pizza";
    tap("undo-button");
    EXPECT_TRUE(pieces().empty());
    EXPECT_TRUE(node("undo-button")->isVisible()) << "stays shown on an empty pizza";
}

TEST_F(VeBanhSceneTest, AfterClearTheLastPickPlacesAgainAndUndoWaitsForAPanelToHide) {
    ASSERT_NE(openStation(), nullptr);
    pick("meat-button", "meat-panel/item-9");
    for (int i = 0; i < 4; ++i) tap(centre() + Vec2(-150.0f + 100 * i, -30));
    ASSERT_EQ(pieces().size(), 4u);
    // The pick has already clicked for the tab and for the item, so the clear button's click is
    // counted as a difference.
    const int clicksBefore = clicks();

    tap("clear-button");
    EXPECT_EQ(clicks(), clicksBefore + 1);
    EXPECT_TRUE(pieces().empty());
    EXPECT_EQ(Pizza::getInstance()->getPizza()->getChildrenCount(), 2u) << "only the base and the overlay";
    EXPECT_FALSE(node("undo-button")->isVisible());

    // Clearing takes the pieces but keeps the candidates, unlike opening a tab, so the next tap
    // places meat9.png without a new pick.
    tap(centre());
    ASSERT_EQ(pieces().size(), 1u);
    EXPECT_TRUE(pieces()[0]->getTexture()->getPath().ends_with("meat9.png"));
    EXPECT_FALSE(node("undo-button")->isVisible()) << "placing does not bring it back";

    tap("meat-button");   // the panel opened last: no swap, so nothing else hides meanwhile
    advance(0.6);
    EXPECT_FALSE(node("undo-button")->isVisible()) << "risen, not yet hidden";
    tap("meat-button");
    // 0.1 s is half of the 0.2 s sink. With the next 0.15 s it comes to 0.25 s, so the two checks
    // stand on either side of the moment the panel is hidden.
    advance(0.1);
    EXPECT_FALSE(node("undo-button")->isVisible()) << "still sinking";
    advance(0.15);
    EXPECT_TRUE(node("undo-button")->isVisible());
}

TEST_F(VeBanhSceneTest, ClearedPiecesAreSeenLeavingLastFirstWithAPuffAndASound) {
    ASSERT_NE(openStation(), nullptr);
    pick("meat-button", "meat-panel/item-1");   // ham: solid pink in the middle, however turned
    std::vector<Vec2> spots;
    std::vector<engine::Color4B> bare;
    // The colours of the bare pizza are read before a single piece is placed, since they are what
    // later tells a covered spot from an empty one. The spots are 120 apart, at x offsets -180,
    // -60, 60 and 180.
    for (int i = 0; i < 4; ++i) {
        spots.push_back(centre() + Vec2(-180.0f + 120 * i, -40));
        bare.push_back(pixelAt(spots.back()));
    }
    for (const Vec2& spot : spots) tap(spot);
    // A piece changes shape as it lands, so the pixels are read after it has settled.
    advance(VeBanhScene::kSettleSeconds);
    for (size_t i = 0; i < spots.size(); ++i) ASSERT_NE(pixelAt(spots[i]), bare[i]) << "piece " << i + 1 << " shows";
    // Drops the clicks of the pick and the sounds of the four landings, so that the counts below
    // belong to the clearing alone.
    clearEvents();

    tap("clear-button");
    EXPECT_TRUE(pieces().empty()) << "off the pizza at once";
    EXPECT_EQ(Pizza::getInstance()->getPizza()->getChildrenCount(), 2u);
    // The tap changes the nodes, but a pixel changes when a frame is drawn, so one frame has to
    // run before looking. It also makes the count in the loop below start at 1.
    runFrames(1);
    for (size_t i = 0; i < spots.size(); ++i) EXPECT_NE(pixelAt(spots[i]), bare[i]) << "piece " << i + 1 << " is still seen";

    engine::Node* leaving = node("leaving-pieces");
    ASSERT_NE(leaving, nullptr);
    // -1 means the piece has not been seen to go. The loop ends when no -1 is left, or after 119
    // frames, just under 2 s, so a piece that stays for good fails the assert instead of hanging
    // the test.
    std::vector<int> goneAt(spots.size(), -1);
    bool puffSeen = false;
    for (int frame = 1; frame < 120 && std::count(goneAt.begin(), goneAt.end(), -1) > 0; ++frame) {
        // The look comes before the frame is run, so goneAt holds the number of frames run since
        // the clear. A piece already missing on the first look gets 1.
        for (size_t i = 0; i < spots.size(); ++i)
            if (goneAt[i] < 0 && !leaving->getChildByName("piece-" + std::to_string(i + 1))) goneAt[i] = frame;
        puffSeen = puffSeen || leaving->getChildByName("puff");
        runFrames(1);
    }
    for (size_t i = 0; i < spots.size(); ++i) ASSERT_GT(goneAt[i], 0) << "piece " << i + 1 << " leaves";
    // Piece 4, the last placed, is the first to go, so it sets the lower bound for the others: if
    // it outlives three frames, the order checked below makes them outlive it.
    EXPECT_GT(goneAt[3], 3) << "not gone within three frames";
    EXPECT_GT(goneAt[0], goneAt[1]) << "last first";
    EXPECT_GT(goneAt[1], goneAt[2]);
    EXPECT_GT(goneAt[2], goneAt[3]);
    EXPECT_TRUE(puffSeen);
    EXPECT_EQ(soundCount(VeBanhScene::kPuffSound), 4) << "one soft puff each";
    EXPECT_EQ(clicks(), 1) << "and the button's click";

    // A puff can outlast the piece it belongs to. After its full time the node for leaving pieces
    // must be empty, or each clear would leave something behind.
    advance(VeBanhScene::kPuffSeconds);
    EXPECT_EQ(leaving->getChildrenCount(), 0u);
    for (size_t i = 0; i < spots.size(); ++i) EXPECT_EQ(pixelAt(spots[i]), bare[i]) << "the sauce again";
}

TEST_F(VeBanhSceneTest, ASecondTabSwapsThePanelsAndItsPanelRisesAfterThreeTenths) {
    struct Case { bool pickedFirst; const char* why; };
    for (const Case c : {Case{false, "the first panel is still up"}, Case{true, "the first panel closed after a pick"}}) {
        SCOPED_TRACE(c.why);
        ASSERT_NE(openStation(), nullptr);
        // The panels are fetched in each round, because openStation builds a new scene and the
        // pointers of the round before belong to the old one.
        ChonHatLayer* cheese = station()->getCheesePanel();
        ChonQueLayer* meat = station()->getMeatPanel();
        tap("cheese-button");
        advance(0.3);
        if (c.pickedFirst) {
            tap("cheese-panel/item-1");
            advance(0.25);
            ASSERT_FALSE(cheese->isVisible());
        }
        // Both cases have clicked a different number of times by now; after this the press of the
        // second tab must count as exactly one.
        clearEvents();

        tap("meat-button");
        EXPECT_EQ(clicks(), 1);
        EXPECT_EQ(station()->getOpenPanel(), VeBanhScene::kMeat);
        // The candidates go at the press, not when the new panel rises, so there is no moment in
        // the swap when the old pick could be placed.
        EXPECT_TRUE(station()->getCandidateNames().empty());
        // One frame short of the wait: 0.3 - 1/60 is about 0.283 s. The two frames further down
        // bring it to about 0.317 s, so the rise is caught between two close marks without resting
        // on exact float sums.
        advance(VeBanhScene::kSwapSeconds - kFrameSeconds);
        EXPECT_FALSE(meat->getActive()) << "not yet";
        EXPECT_FALSE(meat->isVisible());
        EXPECT_FALSE(cheese->isVisible()) << "the first one has gone down (again)";
        EXPECT_TRUE(node("undo-button")->isVisible()) << "its hide listener ran";
        runFrames(2);
        EXPECT_TRUE(meat->getActive()) << "0.3 s after the press";
        EXPECT_TRUE(meat->isVisible());
        EXPECT_TRUE(station()->isPlacementBlocked()) << "a panel is up again";
        advance(0.3);
        // The rise must end exactly at the panel's own resting height, as its position decides
        // what of the pizza stays in view.
        EXPECT_FLOAT_EQ(meat->getTray()->getPositionY(), meat->getShownTrayY());
        tap(aboveTheOpenTray());
        EXPECT_TRUE(pieces().empty());
    }
}

TEST_F(VeBanhSceneTest, AfterAPickTheSameTabShowsItsPanelAtOnce) {
    ASSERT_NE(openStation(), nullptr);
    pick("vegetable-button", "vegetable-panel/item-0");
    tap("vegetable-button");
    // Checked without running a frame: when the tab is that of the panel opened last, there is no
    // other panel to wait for, so the 0.3 s of a swap does not apply.
    EXPECT_TRUE(station()->getVegetablePanel()->getActive());
    EXPECT_TRUE(station()->getVegetablePanel()->isVisible());
    EXPECT_TRUE(station()->getCandidateNames().empty());
}

// Quick presses on three tabs: only the last pressed panel comes up.
TEST_F(VeBanhSceneTest, OnlyTheNewestOfQuickTabPressesGetsItsPanel) {
    ASSERT_NE(openStation(), nullptr);
    tap("cheese-button");
    advance(0.3);
    tap("meat-button");
    // Six frames are 0.1 s of the 0.3 s wait, so the meat panel's rise is still pending when the
    // third tab is pressed and has to be called off.
    runFrames(6);
    tap("vegetable-button");
    advance(1.0);
    EXPECT_FALSE(station()->getCheesePanel()->isVisible());
    EXPECT_FALSE(station()->getMeatPanel()->isVisible()) << "its pending rise was dropped";
    EXPECT_FALSE(station()->getMeatPanel()->getActive());
    EXPECT_TRUE(station()->getVegetablePanel()->getActive());
    EXPECT_EQ(station()->getOpenPanel(), VeBanhScene::kVegetables);
    // A press clicks even when its panel never gets to rise.
    EXPECT_EQ(clicks(), 3);
}

// Two tabs tapped within one frame (quick fingers, or a script): the panel that was up still goes
// down, whichever tab came second.
TEST_F(VeBanhSceneTest, TwoTabsInOneFrameStillSendTheOpenPanelDown) {
    struct Case { const char* second; const char* why; };
    // In the second case the cheese tab is pressed while its tray is still up, but meat is by then
    // the chosen panel. The press must therefore count as a new choice, not as the closing press
    // of an open panel's own tab, and the cheese tray must be up at the end.
    for (const Case c : {Case{"vegetable-button", "a third tab"}, Case{"cheese-button", "back to the open panel's tab"}}) {
        SCOPED_TRACE(c.why);
        ASSERT_NE(openStation(), nullptr);
        tap("cheese-button");
        advance(0.3);
        tap("meat-button");
        tap(c.second);
        advance(1.0);
        const bool backToCheese = std::string(c.second) == "cheese-button";
        EXPECT_EQ(station()->getCheesePanel()->isVisible(), backToCheese);
        EXPECT_EQ(station()->getCheesePanel()->getActive(), backToCheese);
        EXPECT_FALSE(station()->getMeatPanel()->isVisible());
        EXPECT_EQ(station()->getVegetablePanel()->getActive(), !backToCheese);
        // The four panels are different classes, so they are cast to their common base to go in
        // one list. Adding up the visible ones also catches a tray that the checks above do not
        // name.
        int up = 0;
        for (engine::Node* panel : {static_cast<engine::Node*>(station()->getCheesePanel()),
                                    static_cast<engine::Node*>(station()->getMeatPanel()),
                                    static_cast<engine::Node*>(station()->getVegetablePanel()),
                                    static_cast<engine::Node*>(station()->getSeasoningPanel())})
            up += panel->isVisible();
        EXPECT_EQ(up, 1) << "one tray on screen";
    }
}

TEST_F(VeBanhSceneTest, DoneHandsOnEveryPieceLeftWhereItWasLastPut) {
    ASSERT_NE(openStation(), nullptr);
    pick("cheese-button", "cheese-panel/item-3");
    tap(centre() + Vec2(-100, 100));
    tap(centre() + Vec2(100, 100));
    pick("seasoning-button", "seasoning-panel/item-4");
    // The touch puts down a third piece at its start and drags it to (30, -140), about 143 from
    // the centre. The tap after it adds a fourth, which the undo takes away again, leaving three.
    drag(centre() + Vec2(0, -50), centre() + Vec2(30, -140), 10);
    tap(centre() + Vec2(150, -150));
    tap("undo-button");
    ASSERT_EQ(pieces().size(), 3u);
    std::vector<float> rotations;
    for (const RefPtr<Sprite>& piece : pieces()) rotations.push_back(piece->getRotation());
    // centre() asks the station, which is gone once the oven scene is up, so the value and the
    // rotations are kept before done is pressed.
    const Vec2 pizzaCentre = centre();
    clearEvents();

    tap("done-button");
    EXPECT_TRUE(soundsPlayed().empty()) << "done is silent";
    ASSERT_TRUE(waitForScene("NuongBanhScene"));

    engine::Node* container = Pizza::getInstance()->getPizza();
    ASSERT_NE(container, nullptr);
    const Vec2 expected[] = {pizzaCentre + Vec2(-100, 100), pizzaCentre + Vec2(100, 100), pizzaCentre + Vec2(30, -140)};
    const char* pictures[] = {"phomai3.png", "phomai3.png", "seasoning4.png"};
    ASSERT_EQ(pieces().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        Sprite* piece = pieces()[i].get();
        EXPECT_EQ(piece->getParent(), container);
        EXPECT_EQ(piece->getPosition(), expected[i]);
        EXPECT_EQ(piece->getRotation(), rotations[i]);
        // The oven has to find the pieces as they were left: still children of the same container,
        // in the same order and at the same height in the drawing order, which the station gave
        // them when they were placed.
        EXPECT_EQ(piece->getLocalZOrder(), 99);
        EXPECT_FLOAT_EQ(piece->getScale(), 1);
        EXPECT_TRUE(piece->isVisible());
        EXPECT_TRUE(piece->getTexture()->getPath().ends_with(pictures[i]));
    }
}

TEST_F(VeBanhSceneTest, DoneRightAfterClearSendsAPizzaWithoutPieces) {
    ASSERT_NE(openStation(), nullptr);
    pick("meat-button", "meat-panel/item-6");
    tap(centre());
    // No time passes between clear and done, so the scene is left while the cleared pieces are
    // still on their way out. They must already be off the pizza, or the oven would receive them.
    tap("clear-button");
    tap("done-button");
    ASSERT_TRUE(waitForScene("NuongBanhScene"));
    EXPECT_TRUE(pieces().empty());
    EXPECT_EQ(Pizza::getInstance()->getPizza()->getChildrenCount(), 2u) << "only the base and the overlay";
}

TEST_F(VeBanhSceneTest, BackLeavesThePiecesAndTheSauceStationStartsAFreshPizzaForward) {
    ASSERT_NE(openStation(), nullptr);
    pick("meat-button", "meat-panel/item-2");
    tap(centre());
    ASSERT_EQ(pieces().size(), 1u);
    // Kept for an identity check: going back must leave the same object in place, not swap it for
    // a fresh one.
    Pizza* before = Pizza::getInstance();
    clearEvents();

    tap("back-button");
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Screen_Slide.mp3"});
    ASSERT_TRUE(waitForScene("SotCaChua"));
    EXPECT_EQ(Pizza::getInstance(), before);
    EXPECT_EQ(pieces().size(), 1u) << "back does not touch the pizza";

    tap("spoon");   // one touch of the spoon shows the forward control
    ASSERT_TRUE(node("forward-button")->isVisible());
    tap("forward-button");
    ASSERT_TRUE(waitForScene("VeBanhScene"));
    // The fresh start comes with going forward from the sauce station, not with going back; the
    // piece was still there a moment ago.
    EXPECT_TRUE(pieces().empty()) << "a fresh pizza";
    EXPECT_FALSE(node("undo-button")->isVisible());
    EXPECT_EQ(node("pizza")->getParent(), station());
}

// Back from the oven: the station is built again around the same pizza.
TEST_F(VeBanhSceneTest, ReturningFromTheOvenShowsThePiecesAndTheUndoButton) {
    ASSERT_NE(openStation(), nullptr);
    pick("cheese-button", "cheese-panel/item-5");
    tap(centre() + Vec2(20, 20));
    tap(centre() + Vec2(-20, -20));
    tap("done-button");
    ASSERT_TRUE(waitForScene("NuongBanhScene"));
    tap("back-button");
    ASSERT_TRUE(waitForScene("VeBanhScene"));
    VeBanhScene* again = station();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(node("pizza")->getParent(), again);
    ASSERT_EQ(pieces().size(), 2u);
    EXPECT_EQ(pieces()[0]->getPosition(), centre() + Vec2(20, 20));
    // A newly built station decides the undo button by the pieces it finds. No panel has been
    // hidden on this visit, so the hide listener cannot have shown it.
    EXPECT_TRUE(node("undo-button")->isVisible());
    EXPECT_TRUE(again->getCandidateNames().empty()) << "a new visit starts without a pick";
    tap(centre());
    EXPECT_EQ(pieces().size(), 2u);
    tap("undo-button");
    EXPECT_EQ(pieces().size(), 1u);
}

// A missing topping picture places nothing; the station goes on working.
TEST_F(VeBanhSceneTest, AMissingPiecePicturePlacesNothing) {
    // From here the pictures come from the test's own folder. The tray, the tab and the six cards
    // are written so that the panel can be used as normal, while the piece's picture, phomai0.png,
    // is left out on purpose.
    useOnlyTestAssets();
    writeSolidPicture("khay_2.png", 718, 680, {200, 150, 90, 255});
    writeSolidPicture("cheese.png", 176, 120, {250, 200, 60, 255});
    for (int index = 0; index < 6; ++index)
        writeSolidPicture(numberedPicture("D_Phomai%d.png", index), 190, 130, {250, 245, 230, 255});
    ASSERT_NE(openStation(), nullptr);
    pick("cheese-button", "cheese-panel/item-0");
    // The pick stores names without needing the pictures, so the lack comes to light when a piece
    // is placed, not when it is chosen.
    EXPECT_EQ(station()->getCandidateNames().size(), 3u);
    tap(centre());
    EXPECT_TRUE(pieces().empty());
    EXPECT_TRUE(logContains("phomai0.png"));
    // The second tap shows that the failed one left no half-made piece and no stuck state behind.
    tap(centre() + Vec2(10, 10));
    EXPECT_TRUE(pieces().empty());
}

// Every tray on both shapes, the vegetable grid at rest, at both ends of its travel and pulled past
// them as far as a finger can: the list's window is the tray's weave, no card pixel shows outside
// it (on the lip, below the tray, over the buttons), and a tray that does not scroll shows every
// card whole. Cards are one solid colour that nothing else has, so any pixel of it is a card's.
TEST_F(VeBanhSceneTest, NoCardIsDrawnOutsideItsTraysInnerAreaAtAnyScrollPosition) {
    const engine::Color4B cardColour{255, 0, 255, 255};
    // The limits are wider than the exact colour so that edge pixels blended with their
    // surroundings still count. The tray (200, 150, 90) and the tabs (60, 160, 60) fail on the
    // green and red parts.
    const auto isCardPixel = [](const uint8_t* rgba) { return rgba[0] > 200 && rgba[1] < 80 && rgba[2] > 200; };
    writeSolidPicture("khay_2.png", 718, 680, {200, 150, 90, 255});
    for (const char* tab : {"cheese.png", "meats.png", "veggies.png", "seasoning.png"})
        writeSolidPicture(tab, 176, 120, {60, 160, 60, 255});
    struct Cards { const char* pattern; int count; };
    for (const Cards cards : {Cards{"D_Phomai%d.png", 6}, Cards{"D_Meat%d.png", 10}, Cards{"D_Rau%d.png", 18},
                              Cards{"D_Seasoning%d.png", 5}})
        for (int index = 0; index < cards.count; ++index)
            writeSolidPicture(numberedPicture(cards.pattern, index), 190, 130, cardColour);

    // One open tray at one scroll position (content y; 0 is the first row at the top).
    auto checkTray = [&](auto* panel, float scrollY) {
        SCOPED_TRACE("scrolled to " + std::to_string(scrollY));
        ScrollViewY* list = panel->getList();
        // The content is put in place directly and not by a drag, so each position is hit exactly,
        // whatever limits the touch handling sets.
        list->getContent()->setPositionY(scrollY);
        runFrames(1);
        const engine::Rect inner = innerAreaOnScreen(panel);
        ClipEntity* clip = list->getClip();
        const engine::Rect window = clip->getNodeToWorldTransform().applyToRect(clip->getWindowRect());
        EXPECT_TRUE(isInside(inner, window)) << "the clip window stays in the weave";
        // A list that scrolls is expected to cut cards at its window, so whole cards are demanded
        // of the other trays alone.
        if (!list->getEnableScroll())
            for (const RefPtr<Button>& card : panel->getItems()) {
                // A node's bounding box is given in its parent's coordinates, so it is the
                // parent's transform that carries it to the screen. Using the card's own would
                // apply its position twice.
                const engine::Rect box = card->getParent()->getNodeToWorldTransform().applyToRect(card->getBoundingBox());
                EXPECT_TRUE(isInside(inner, box)) << card->getName() << " is shown whole";
            }

        const engine::Image frame = lastFrame();
        ASSERT_FALSE(frame.isEmpty());
        int inside = 0, outside = 0;
        for (int row = 0; row < frame.getHeight(); ++row)
            for (int column = 0; column < frame.getWidth(); ++column) {
                const uint8_t* rgba = &frame.getData()[(static_cast<size_t>(row) * frame.getWidth() + column) * 4];
                if (!isCardPixel(rgba)) continue;
                // The image's rows run from the top and the screen's y from the bottom, hence the
                // flip; the 0.5 picks the middle of the pixel. On a frame 1024 high, row 0 becomes
                // y = 1023.5 and row 1023 becomes 0.5.
                const Vec2 centreOfPixel(column + 0.5f, static_cast<float>(frame.getHeight() - 1 - row) + 0.5f);
                // One pixel of grace on each side, as the weave's edge can fall inside a pixel on
                // a scaled tray.
                const engine::Rect withinOnePixel(inner.getMinX() - 1, inner.getMinY() - 1, inner.size.width + 2,
                                                  inner.size.height + 2);
                if (withinOnePixel.containsPoint(centreOfPixel)) ++inside;
                else ++outside;
            }
        // Without this a tray that never opened, or cards that were not drawn, would pass the next
        // check with nothing outside.
        EXPECT_GT(inside, 0) << "the cards show";
        EXPECT_EQ(outside, 0) << "card pixels outside the weave";
    };

    struct Shape { int height; const char* why; };
    for (const Shape shape : {Shape{1024, "3:4 tablet, where the tray is shrunk to fit"}, Shape{1366, "9:16 phone"}}) {
        SCOPED_TRACE(shape.why);
        startHost(768, shape.height);
        useOnlyTestAssets();
        Pizza::getInstance()->reset1();
        showScene(VeBanhScene::createScene());
        ASSERT_NE(station(), nullptr);

        // The trays are opened one after the other without closing, so from the second on each
        // wait of 0.7 s holds the 0.3 s of a swap and leaves 0.4 s for the rise.
        tap("cheese-button");
        advance(0.7);
        checkTray(station()->getCheesePanel(), 0);
        tap("meat-button");
        advance(0.7);
        checkTray(station()->getMeatPanel(), 0);
        tap("seasoning-button");
        advance(0.7);
        checkTray(station()->getSeasoningPanel(), 0);
        tap("vegetable-button");
        advance(0.7);
        ChonRauLayer* vegetables = station()->getVegetablePanel();
        ScrollViewY* list = vegetables->getList();
        // Half a card's height: with the cards written above, 130 / 2 = 65 beyond either bound.
        const float pull = vegetables->getItems().front()->getContentSize().height / 2;   // a finger's reach past an end
        for (const float scrollY : {list->getLowerBound() - pull, 0.0f, list->getUpperBound() / 2,
                                    list->getUpperBound(), list->getUpperBound() + pull})
            checkTray(vegetables, scrollY);
    }
}

// On both shapes each tray rises to leave a band of the pizza above it, inside the screen; a tap on
// the tray where it covers a button is the tray's, not the button's.
TEST_F(VeBanhSceneTest, AnOpenTrayLeavesTheTopOfThePizzaInViewAndKeepsItsTouches) {
    struct Shape { int height; const char* why; };
    for (const Shape shape : {Shape{1024, "3:4 tablet"}, Shape{1366, "9:16 phone"}}) {
        SCOPED_TRACE(shape.why);
        ASSERT_NE(openStation(shape.height), nullptr);
        // The top edge of the area where pieces can be placed: 290 above the centre, so y = 672 on
        // the 1024 screen, where the centre is at 382.
        const float pizzaTop = centre().y + VeBanhScene::kPlacementRadius;
        for (const char* tab : {"cheese", "meat", "vegetable", "seasoning"}) {
            SCOPED_TRACE(tab);
            tap(std::string(tab) + "-button");
            advance(0.7);
            const engine::Rect tray = screenBoxOf(std::string(tab) + "-panel/tray");
            EXPECT_LE(tray.getMaxY(), pizzaTop - VeBanhScene::kPizzaBandAboveTray + 0.01f);
            EXPECT_GE(tray.getMinY(), 0);
            EXPECT_FLOAT_EQ(tray.getMidX(), 384);
        }
        // Seasoning was the last tab of the loop, so its panel is the open one and its own tab
        // closes it.
        tap("seasoning-button");   // closes it
        advance(0.3);

        // Where the cheese tray covers the done button (the tablet's corner), a tap stays on the tray.
        tap("cheese-button");
        advance(0.4);
        const engine::Rect tray = screenBoxOf("cheese-panel/tray");
        const engine::Rect done = screenBoxOf("done-button");
        // The overlap of the two boxes runs from the larger of the left edges to the smaller of
        // the right edges, and likewise in height. Where they do not meet the difference is
        // negative, which the test for 20 below also turns away.
        const float left = std::max(tray.getMinX(), done.getMinX()), right = std::min(tray.getMaxX(), done.getMaxX());
        const float bottom = std::max(tray.getMinY(), done.getMinY()), top = std::min(tray.getMaxY(), done.getMaxY());
        if (right - left < 20 || top - bottom < 20) continue;   // the phone's tray clears the button
        const Vec2 covered((left + right) / 2, (bottom + top) / 2);
        // A card under the chosen point would take the tap as a pick and close the tray, and the
        // checks below would then fail for a reason that has nothing to do with the button.
        for (const RefPtr<Button>& card : station()->getCheesePanel()->getItems())
            ASSERT_FALSE(card->getParent()->getNodeToWorldTransform().applyToRect(card->getBoundingBox()).containsPoint(covered));
        clearEvents();
        tap(covered);
        // Time for a change of scene to show itself. Pressing done makes no sound, so the silence
        // checked below could not reveal it; the scene's name does.
        advance(0.5);
        EXPECT_EQ(sceneName(), "VeBanhScene") << "done was not pressed through the tray";
        EXPECT_TRUE(soundsPlayed().empty());
        EXPECT_TRUE(station()->getCheesePanel()->getActive());
    }
}

// The tablet's tray is shrunk to fit, the grid with it; a card still moves as far as the finger.
TEST_F(VeBanhSceneTest, TheShrunkVegetableGridStaysUnderTheFinger) {
    ASSERT_NE(openStation(1024), nullptr);
    tap("vegetable-button");
    advance(0.4);
    // Guards the premise: at a scale of 1 the finger's distance and the list's would be the same
    // and the test would prove nothing.
    ASSERT_LT(station()->getVegetablePanel()->getTray()->getScale(), 1.0f) << "the short screen shrinks the tray";
    const Vec2 start = pointOf("vegetable-panel/item-10");
    touchDown(start);
    for (int step = 1; step <= 10; ++step) {
        touchMove(start + Vec2(0, 12.0f * step));
        runFrames(1);
    }
    // The finger has moved 10 * 12 = 120 on the screen. If the list took that as a distance in its
    // own units, a tray scaled to 0.8, say, would move the card by 96. It is measured before the
    // finger lifts, so nothing the list does after the release can blur it.
    EXPECT_NEAR(pointOf("vegetable-panel/item-10").y, start.y + 120, 0.5f);
    touchUp(start + Vec2(0, 120));
}

TEST_F(VeBanhSceneTest, ALandingPiecePopsSoftlyAndSquashesThenSettlesAtItsOwnSize) {
    struct Case { bool soundOn; const char* why; };
    for (const Case c : {Case{true, "sound on: the pop is heard"}, Case{false, "sound switched off: nothing plays"}}) {
        SCOPED_TRACE(c.why);
        // The setting is written first and the sound manager reset after it, so that the manager
        // starts the round with the new value.
        engine::SettingsStore::getInstance().setBoolForKey("ninja_sound_opt", c.soundOn);
        SoundManager::sharedSoundManager()->resetForNewRun();
        ASSERT_NE(openStation(), nullptr);
        pick("meat-button", "meat-panel/item-4");
        // Drops the clicks of the pick, which went through the same backend, so the landing is the
        // one sound left to find.
        recordedAudio().clearCalls();

        tap(centre() + Vec2(30, -40));
        ASSERT_EQ(pieces().size(), 1u);
        const std::vector<std::string> heard = recordedPlays();
        if (c.soundOn) {
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_TRUE(heard[0].ends_with(VeBanhScene::kLandingSound)) << heard[0];
        } else {
            EXPECT_TRUE(heard.empty());
        }
        Sprite* piece = pieces()[0].get();
        // Checked before a frame has run: the squash starts from the piece's own size, it does not
        // jump to the flattened shape.
        EXPECT_FLOAT_EQ(piece->getScaleX(), 1) << "it lands at its own size";
        EXPECT_FLOAT_EQ(piece->getScaleY(), 1);
        // Three frames are 0.05 s, early in the squash, when the piece is wider than it is high.
        runFrames(3);
        EXPECT_GT(piece->getScaleX(), 1.05f) << "flattened as it lands";
        EXPECT_LT(piece->getScaleY(), 0.95f);
        advance(VeBanhScene::kSettleSeconds);
        EXPECT_FLOAT_EQ(piece->getScaleX(), 1) << "at rest";
        EXPECT_FLOAT_EQ(piece->getScaleY(), 1);
        // A drag places nothing new, so it pops no more.
        recordedAudio().clearCalls();
        // The drag's first touch places a piece, which accounts for the one pop; the ten moves
        // after it must add none.
        drag(centre() + Vec2(-80, 0), centre() + Vec2(-20, 60), 10);
        EXPECT_EQ(recordedPlays().size(), c.soundOn ? 1u : 0u) << "one more piece, one more pop";
    }

    // Done straight after a landing: the oven gets the piece at rest.
    tap(centre() + Vec2(-100, 100));
    // Two frames in, the squash is still running. Leaving now must not freeze the piece in its
    // flattened shape, because the same sprite goes on to the oven.
    runFrames(2);
    tap("done-button");
    ASSERT_TRUE(waitForScene("NuongBanhScene"));
    EXPECT_FLOAT_EQ(pieces().back()->getScaleX(), 1);
    EXPECT_FLOAT_EQ(pieces().back()->getScaleY(), 1);
}

TEST_F(VeBanhSceneTest, TheHandPointsAtEachTabUntilOneIsChosenAndATapOnThePizzaBringsItBack) {
    ASSERT_NE(openStation(), nullptr);
    EXPECT_TRUE(station()->isHintShowing()) << "nothing is chosen on arrival";

    // One sweep: the fingertip rests on each tab in turn, left to right.
    const char* tabs[] = {"cheese-button", "meat-button", "vegetable-button", "seasoning-button"};
    // A tab is noted when the fingertip enters it from elsewhere, so a rest of many frames on one
    // tab gives one entry. A hand going back or skipping a tab would change the list.
    std::vector<int> visited;
    for (int frame = 0; frame < 210; ++frame) {   // 3.5 s, inside the first sweep
        for (int tab = 0; tab < 4; ++tab)
            if (screenBoxOf(tabs[tab]).containsPoint(fingertip()) && (visited.empty() || visited.back() != tab))
                visited.push_back(tab);
        runFrames(1);
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3}));
    // With the 3.5 s of the loop this makes 8 s since the station opened, by which time both
    // sweeps must be over.
    advance(4.5);
    EXPECT_FALSE(station()->isHintShowing()) << "it rests after two sweeps";

    tap(centre());
    EXPECT_TRUE(station()->isHintShowing()) << "a tap on the pizza with nothing chosen shows it again";
    EXPECT_TRUE(pieces().empty());

    tap("cheese-button");
    EXPECT_FALSE(station()->isHintShowing()) << "a tab is chosen";
    advance(0.3);
    tap(aboveTheOpenTray());
    EXPECT_FALSE(station()->isHintShowing()) << "the pizza waits while a tray is up";
    tap("cheese-button");   // closed without a pick
    advance(0.25);
    EXPECT_FALSE(station()->isHintShowing()) << "only a tap on the pizza brings it back";
    // 295 from the centre is just outside the radius of 290, so the hand comes back on the same
    // condition under which a piece could be placed.
    tap(centre() + Vec2(0, 295));
    EXPECT_FALSE(station()->isHintShowing()) << "beside the pizza";
    tap(centre());
    EXPECT_TRUE(station()->isHintShowing());

    pick("cheese-button", "cheese-panel/item-2");
    EXPECT_FALSE(station()->isHintShowing());
    // The same tap that showed the hand before the pick now puts down a piece: what it does
    // depends on whether there are candidates.
    tap(centre());
    EXPECT_EQ(pieces().size(), 1u);
    EXPECT_FALSE(station()->isHintShowing()) << "something is chosen: the tap places it";
}

}  // namespace
