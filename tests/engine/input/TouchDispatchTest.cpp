// Touch dispatch: the reverse of drawing order asks first, claims keep the finger, swallowing
// stops the offer, menus swallow, invisible menus ignore touches, and each finger is offered alone.
#include <gtest/gtest.h>

#include "engine/scene/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/TouchListener.h"
#include "engine/director/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Listeners share one string, so it keeps the order of calls between nodes as well as within one.
// Entries end with a space, and so do the expected texts.
struct Recorder {
    std::string log;
};

// A listener node that records what it gets; claims when `claims` says so.
RefPtr<Node> listenerNode(Recorder& recorder, const std::string& name, bool claims, bool swallows) {
    RefPtr<Node> node = Node::create();
    node->setName(name);
    RefPtr<TouchListener> listener = TouchListener::create();
    listener->setSwallowTouches(swallows);
    // The recorder is held by reference and must outlive the touches sent to this node. Name and
    // claims are copied, since the parameters are gone once this function returns.
    listener->onTouchBegan = [&recorder, name, claims](Touch* t) {
        // The finger's id is written for began alone; moved, ended and cancelled record just the
        // node's name.
        recorder.log += name + ".began" + std::to_string(t->getId()) + " ";
        return claims;
    };
    listener->onTouchMoved = [&recorder, name](Touch*) { recorder.log += name + ".moved "; };
    listener->onTouchEnded = [&recorder, name](Touch*) { recorder.log += name + ".ended "; };
    listener->onTouchCancelled = [&recorder, name](Touch*) { recorder.log += name + ".cancelled "; };
    node->addTouchListener(listener.get());
    return node;
}

class TouchDispatchTest : public ::testing::Test {
protected:
    // The director is shared by the whole process, so it is reset before a new scene is run. Tests
    // may call this again midway to get an empty scene.
    void SetUp() override {
        Director::getInstance()->reset();
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
    }
    void TearDown() override { Director::getInstance()->reset(); }
    TouchDispatcher& touches() { return Director::getInstance()->getTouchDispatcher(); }
    RefPtr<Scene> scene_;
    Recorder recorder_;
};

}  // namespace

TEST_F(TouchDispatchTest, NodeDrawnLastAsksFirstAndClaimKeepsTheFinger) {
    // The low node would claim the finger if asked, so its absence from the log proves that high
    // was asked first and swallowed the touch.
    scene_->addChild(listenerNode(recorder_, "low", true, false), 0);
    scene_->addChild(listenerNode(recorder_, "high", true, true), 5);
    touches().touchBegan(0, {10, 10});
    touches().touchMoved(0, {12, 12});
    touches().touchEnded(0, {12, 12});
    EXPECT_EQ(recorder_.log, "high.began0 high.moved high.ended ");
}

TEST_F(TouchDispatchTest, SwallowingDecidesWhetherLowerListenersAreAsked) {
    struct Case { bool highClaims, highSwallows; const char* expected; const char* why; };
    // The low node claims in all three rows; only high varies. In the last row both hold the
    // finger, so both receive ended, again with high first.
    const Case cases[] = {
        {false, true, "high.began0 low.began0 low.ended ", "a listener that declines passes the finger on"},
        {true, true, "high.began0 high.ended ", "a swallowing claim stops the offer"},
        {true, false, "high.began0 low.began0 high.ended low.ended ", "a non-swallowing claim shares the finger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new scene removes the nodes of the previous row, which would otherwise answer too.
        // SetUp leaves the recorder alone, so its log is cleared separately.
        SetUp();
        recorder_.log.clear();
        scene_->addChild(listenerNode(recorder_, "low", true, false), 0);
        scene_->addChild(listenerNode(recorder_, "high", c.highClaims, c.highSwallows), 1);
        touches().touchBegan(0, {1, 1});
        touches().touchEnded(0, {1, 1});
        EXPECT_EQ(recorder_.log, c.expected);
    }
}

TEST_F(TouchDispatchTest, EachFingerIsOfferedSeparately) {
    scene_->addChild(listenerNode(recorder_, "pad", true, true));
    // The pad's swallowing claim on finger 0 does not stop finger 1 from being offered. Cancelling
    // finger 1 must also leave the claim on finger 0 in place, or the final ended would be lost.
    touches().touchBegan(0, {1, 1});
    touches().touchBegan(1, {2, 2});
    touches().touchCancelled(1, {2, 2});
    touches().touchEnded(0, {1, 1});
    EXPECT_EQ(recorder_.log, "pad.began0 pad.began1 pad.cancelled pad.ended ");
}

TEST_F(TouchDispatchTest, InvisibleNodesStillGetTouchesAndRemovedNodesDoNot) {
    // This reference keeps the node alive after it leaves the scene, so the silence afterwards
    // comes from the listener being dropped and not from the node being destroyed.
    RefPtr<Node> hidden = listenerNode(recorder_, "hidden", true, true);
    hidden->setVisible(false);
    scene_->addChild(hidden);
    touches().touchBegan(0, {1, 1});
    hidden->removeFromParent();   // cleanup drops its listener mid-touch
    touches().touchEnded(0, {1, 1});
    // Finger 0 was claimed before the removal and finger 1 arrives after it. Neither may reach the
    // node, so both the held claim and the new offer are covered.
    touches().touchBegan(1, {1, 1});
    EXPECT_EQ(recorder_.log, "hidden.began0 ");
}

TEST_F(TouchDispatchTest, MenusSwallowAndInvisibleMenusDoNot) {
    int taps = 0;
    RefPtr<MenuItem> item = MenuItem::create([&](Ref*) { ++taps; });
    item->setContentSize({100, 50});
    item->setPosition(200, 200);   // anchor centre: covers 150..250, 175..225
    RefPtr<Menu> menu = Menu::create({item.get()});
    // With the menu at the origin, the item's position is also its place on screen, and a touch at
    // (200, 200) hits its centre.
    menu->setPosition(0, 0);
    scene_->addChild(listenerNode(recorder_, "below", true, false), 0);
    scene_->addChild(menu, 1);

    touches().touchBegan(0, {200, 200});
    touches().touchEnded(0, {200, 200});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(recorder_.log, "") << "the menu swallowed the touch on its item";

    touches().touchBegan(0, {10, 10});   // beside the item: the menu declines
    touches().touchEnded(0, {10, 10});
    EXPECT_EQ(recorder_.log, "below.began0 below.ended ");

    recorder_.log.clear();
    RefPtr<Node> holder = Node::create();
    // The menu is moved without cleanup, which would drop its touch handling. That way the hidden
    // holder is what keeps it from answering below.
    menu->removeFromParentAndCleanup(false);
    holder->addChild(menu);
    holder->setVisible(false);   // an invisible ancestor hides the menu
    scene_->addChild(holder, 1);
    touches().touchBegan(0, {200, 200});
    touches().touchEnded(0, {200, 200});
    // The count stays at 1 from the first tap, and the touch at the same point now reaches the
    // node below.
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(recorder_.log, "below.began0 below.ended ");
}

TEST_F(TouchDispatchTest, MenuItemSelectionFollowsTheFinger) {
    std::string events;
    // Records selection changes and activation in one string, so their order can be compared. The
    // overrides call the base class first to keep the item's own state in step with what is
    // logged.
    struct Item : MenuItem {
        std::string* events;
        explicit Item(std::string* e) : MenuItem([e](Ref*) { *e += "activate "; }), events(e) {}
        void selected() override { MenuItem::selected(); *events += "selected "; }
        void unselected() override { MenuItem::unselected(); *events += "unselected "; }
    };
    RefPtr<Item> item(new Item(&events));
    item->setContentSize({100, 100});
    // Around its centre the item covers 50 to 150 on both axes of the menu's space, so (110, 110)
    // is back inside and (300, 300) is well outside.
    item->setPosition(100, 100);
    scene_->addChild(Menu::create({item.get()}));

    // The step letters are b for began, m for moved, e for ended and c for cancelled. On a tap the
    // item is unselected before it activates.
    struct Case { std::vector<std::pair<char, Vec2>> steps; const char* expected; const char* why; };
    const Case cases[] = {
        {{{'b', {100, 100}}, {'e', {100, 100}}}, "selected unselected activate ", "tap"},
        {{{'b', {100, 100}}, {'m', {300, 300}}, {'e', {300, 300}}}, "selected unselected ",
         "slide off, lift outside: no activation"},
        {{{'b', {100, 100}}, {'m', {300, 300}}, {'m', {110, 110}}, {'e', {110, 110}}},
         "selected unselected selected unselected activate ", "slide off and back on"},
        {{{'b', {100, 100}}, {'e', {300, 300}}}, "selected unselected ", "lift away with no move first"},
        {{{'b', {100, 100}}, {'c', {100, 100}}}, "selected unselected ", "cancel only unselects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // One item serves all rows, so a row must end with it unselected. A selection left over
        // would change the next row's events.
        events.clear();
        for (auto [kind, at] : c.steps) {
            if (kind == 'b') touches().touchBegan(0, at);
            if (kind == 'm') touches().touchMoved(0, at);
            if (kind == 'e') touches().touchEnded(0, at);
            if (kind == 'c') touches().touchCancelled(0, at);
        }
        EXPECT_EQ(events, c.expected);
    }
    item->setEnabled(false);
    events.clear();
    touches().touchBegan(0, {100, 100});
    touches().touchEnded(0, {100, 100});
    EXPECT_EQ(events, "") << "a disabled item is not touched";
}

TEST(MenuItemHit, TouchIsTestedInTheItemsOwnSpace) {
    struct Case { Vec2 touch; float scale; bool hits; const char* why; };
    const Case cases[] = {
        {{50, 20}, 1.0f, true, "centre of a 100x40 item"},
        {{-5, 20}, 1.0f, false, "left of the item"},
        {{150, 60}, 2.0f, true, "scale 2 doubles the hit area"},
        {{150, 60}, 1.0f, false, "same point, unscaled: outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RefPtr<MenuItem> item = MenuItem::create();
        item->setContentSize({100, 40});
        item->setAnchorPoint({0, 0});
        item->setScale(c.scale);
        // The item has no parent and its anchor is at the corner, so its area starts at the
        // origin. At scale 2 the touch (150, 60) becomes (75, 30) in item space, inside 100x40;
        // unscaled, 150 is past the width.
        EXPECT_EQ(item->isTouchInside(c.touch), c.hits);
    }
}
