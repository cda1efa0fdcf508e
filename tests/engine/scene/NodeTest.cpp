// Scene graph: bounding boxes under anchor, scale and rotation; drawing order; cascading;
// running state of nodes added to and removed from a running parent, with and without cleanup.
#include <gtest/gtest.h>

#include "engine/actions/MoveBy.h"
#include "engine/scene/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/TouchListener.h"
#include "engine/director/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/engine/actions/ProbeNode.h"

using namespace engine;

namespace {
// Compares with a small tolerance, since boxes of rotated nodes come from float sines and cosines
// and seldom match to the last bit.
void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3);
}
}  // namespace

TEST(NodeBoundingBox, FollowsAnchorScaleAndRotation) {
    struct Case { Vec2 anchor; float scaleX, scaleY, rotation; Rect expected; const char* why; };
    // The anchor is the point that sits at the position and about which the node scales and turns.
    // Centred, the 40 x 20 box starts at 100 - 20 = 80 and 200 - 10 = 190. At 45 degrees both
    // sides become (40 + 20) * 0.7071 = 42.4264, half of which is 21.2132. Turned 90 degrees
    // clockwise about its origin, the 40 wide side points down, from y = 200 to 160.
    const Case cases[] = {
        {{0, 0}, 1, 1, 0, {100, 200, 40, 20}, "plain node: origin at the position"},
        {{0.5f, 0.5f}, 1, 1, 0, {80, 190, 40, 20}, "centred anchor"},
        {{1, 1}, 1, 1, 0, {60, 180, 40, 20}, "top-right anchor"},
        {{0.5f, 0.5f}, 2, 1, 0, {60, 190, 80, 20}, "scale x doubles the width around the anchor"},
        {{0.5f, 0.5f}, -1, 1, 0, {80, 190, 40, 20}, "a mirrored node keeps its box"},
        {{0.5f, 0.5f}, 1, 1, 90, {90, 180, 20, 40}, "a quarter turn swaps width and height"},
        {{0, 0}, 1, 1, 90, {100, 160, 20, 40}, "clockwise: the box turns down from the origin"},
        {{0.5f, 0.5f}, 1, 1, 45, {100 - 21.2132f, 200 - 21.2132f, 42.4264f, 42.4264f},
         "45 degrees: the box of the turned rectangle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RefPtr<Node> node = Node::create();
        node->setContentSize({40, 20});
        node->setAnchorPoint(c.anchor);
        node->setPosition(100, 200);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        expectRect(node->getBoundingBox(), c.expected);
    }
}

// A round trip alone would also pass if both conversions made the same mistake, so the child's
// origin is checked against fixed numbers too: 50 + 2 * 10 = 70 and 60 + 2 * 5 = 70. The child's
// own rotation does not move its origin.
TEST(NodeTransform, WorldAndNodeSpaceRoundTrip) {
    RefPtr<Node> parent = Node::create();
    parent->setPosition(50, 60);
    parent->setScale(2);
    RefPtr<Node> child = Node::create();
    child->setPosition(10, 5);
    child->setRotation(30);
    parent->addChild(child);
    Vec2 world = child->convertToWorldSpace({3, 4});
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 3, 1e-3);
    EXPECT_NEAR(back.y, 4, 1e-3);
    EXPECT_NEAR(child->convertToWorldSpace({0, 0}).x, 70, 1e-3);
    EXPECT_NEAR(child->convertToWorldSpace({0, 0}).y, 70, 1e-3);
}

TEST(NodeDrawOrder, AscendingZThenInsertionOrderNegativeBeforeParent) {
    RefPtr<Node> root = Node::create();
    root->setName("root");
    auto make = [&](const char* name, int z) {
        RefPtr<Node> n = Node::create();
        n->setName(name);
        root->addChild(n, z);
        return n;
    };
    // The order of these calls is part of the test. b and e at -1 come before the root, a and d at
    // 0 follow it in the order added, and c at 2 comes last.
    make("a", 0);
    make("b", -1);
    make("c", 2);
    RefPtr<Node> d = make("d", 0);
    make("e", -1);
    std::string order;
    root->forEachInDrawOrder([&](Node* n) { order += n->getName() + " "; });
    EXPECT_EQ(order, "b e root a d c ");
    // d was added before e, yet it now follows e: changing z counts as arriving last among the
    // nodes of the new z.
    d->setLocalZOrder(-1);   // a re-ordered node goes after its new equals
    order.clear();
    root->forEachInDrawOrder([&](Node* n) { order += n->getName() + " "; });
    EXPECT_EQ(order, "b e d root a c ");
}

// The move runs 60 units in one second, so the steps can be followed in numbers: 0.5 s brings the
// child to 30, 0.25 s off the scene adds nothing, and 0.25 s under the new parent brings it to 45
// if the action survived, or leaves it at 30 if cleanup stopped it.
TEST(NodeChildren, RemovingWithoutCleanupPausesAndAMoveResumesWithCleanupStops) {
    struct Case { bool cleanup; bool survives; const char* why; };
    const Case cases[] = {
        {false, true, "without cleanup actions, updates and listeners survive the move"},
        {true, false, "with cleanup they stop for good"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Director* director = Director::getInstance();
        // The director is shared by the whole process, so each case starts from a fresh one
        // without the scene of the case before.
        director->reset();
        RefPtr<Scene> scene = Scene::create();
        RefPtr<Node> oldParent = Node::create(), newParent = Node::create();
        scene->addChild(oldParent);
        scene->addChild(newParent);
        director->runWithScene(scene);

        int updates = 0, touches = 0;
        // The test's own reference keeps the child alive between the removal from one parent and
        // the adding to the next.
        RefPtr<test::ProbeNode> child = test::ProbeNode::create();
        child->onUpdate = [&](float) { ++updates; };
        oldParent->addChild(child);
        EXPECT_TRUE(child->isRunning()) << "added to a running parent: enters at once";
        child->runAction(MoveBy::create(1, {60, 0}));
        child->scheduleUpdate();
        RefPtr<TouchListener> listener = TouchListener::create();
        // Returning true claims the touch. The counter rises only if the listener is still
        // registered and its node is back on the running scene.
        listener->onTouchBegan = [&](Touch*) { ++touches; return true; };
        child->addTouchListener(listener.get());
        director->mainLoop(0.5f);

        child->removeFromParent(c.cleanup);
        EXPECT_FALSE(child->isRunning());
        EXPECT_EQ(child->getParent(), nullptr);
        director->mainLoop(0.25f);
        EXPECT_NEAR(child->getPositionX(), 30, 1e-3) << "off the scene nothing moves";
        // One main loop ran while the child was on the scene and one while it was off, so the
        // count stays at 1.
        EXPECT_EQ(updates, 1);

        newParent->addChild(child);
        director->mainLoop(0.25f);
        director->getTouchDispatcher().touchBegan(0, {1, 1});
        // Ends touch 0 again, so that the next case can begin a touch with the same id.
        director->getTouchDispatcher().touchEnded(0, {1, 1});
        EXPECT_NEAR(child->getPositionX(), c.survives ? 45 : 30, 1e-3);
        EXPECT_EQ(updates, c.survives ? 2 : 1);
        EXPECT_EQ(touches, c.survives ? 1 : 0);
    }
    // The callbacks of the last child hold references to counters that went out of scope with the
    // loop; resetting here keeps a later main loop from reaching them through the old scene.
    Director::getInstance()->reset();
}

TEST(NodeLayout, SceneAndLayerPlaceTheirOriginAtTheirPositionWhateverTheAnchor) {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Layer> layer = Layer::create();
    RefPtr<Node> plain = Node::create();
    EXPECT_EQ(plain->getAnchorPoint(), Vec2(0, 0));
    plain->setContentSize({100, 100});
    // The casts give both pointers one type, which the braced list needs for its element type to
    // be deduced.
    for (Node* node : {static_cast<Node*>(scene.get()), static_cast<Node*>(layer.get())}) {
        Size visible = Director::getInstance()->getVisibleSize();
        EXPECT_EQ(node->getContentSize().width, visible.width);
        EXPECT_EQ(node->getContentSize().height, visible.height);
        node->setPosition(10, 20);
        // The box must start exactly at the position. If a centred anchor were applied to a width
        // of 768, the left side would be at 10 - 384 = -374 instead.
        expectRect(node->getBoundingBox(), Rect(10, 20, visible.width, visible.height));
    }
}

TEST(NodeNames, FindsDepthFirstAndByPath) {
    RefPtr<Node> root = Node::create();
    RefPtr<Node> panel = Node::create();
    panel->setName("panel");
    RefPtr<Node> item = Node::create();
    item->setName("item-1");
    RefPtr<Node> other = Node::create();
    other->setName("item-1");
    // Added before panel, so the plain name search meets this node first, although the one under
    // panel has the same name.
    root->addChild(other);
    root->addChild(panel);
    panel->addChild(item);
    EXPECT_EQ(root->findDescendantByName("item-1"), other.get()) << "first depth first";
    // A path is followed step by step from the root's children, so it reaches the second node of
    // that name. If the last step is missing the result is null, not the part already found.
    EXPECT_EQ(root->findDescendantByName("panel/item-1"), item.get());
    EXPECT_EQ(root->findDescendantByName("panel/none"), nullptr);
}
