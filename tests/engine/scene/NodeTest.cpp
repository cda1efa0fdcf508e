// Scene graph: bounding boxes under anchor, scale and rotation; drawing order; cascading;
// running state of nodes added to and removed from a running parent.
#include <gtest/gtest.h>

#include "engine/platform/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {
void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3);
}
}  // namespace

TEST(NodeBoundingBox, FollowsAnchorScaleAndRotation) {
    struct Case { Vec2 anchor; float scaleX, scaleY, rotation; Rect expected; const char* why; };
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
    make("a", 0);
    make("b", -1);
    make("c", 2);
    RefPtr<Node> d = make("d", 0);
    make("e", -1);
    std::string order;
    root->forEachInDrawOrder([&](Node* n) { order += n->getName() + " "; });
    EXPECT_EQ(order, "b e root a d c ");
    d->setLocalZOrder(-1);   // a re-ordered node goes after its new equals
    order.clear();
    root->forEachInDrawOrder([&](Node* n) { order += n->getName() + " "; });
    EXPECT_EQ(order, "b e d root a c ");
}

TEST(NodeChildren, RunningFollowsTheParentAndCleanupStopsActions) {
    Director::getInstance()->reset();
    RefPtr<Scene> scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    ASSERT_TRUE(scene->isRunning());

    RefPtr<Node> child = Node::create();
    EXPECT_FALSE(child->isRunning());
    scene->addChild(child);
    EXPECT_TRUE(child->isRunning()) << "added to a running parent: enters at once";
    child->removeFromParentAndCleanup(false);
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->getParent(), nullptr);
    Director::getInstance()->reset();
}

TEST(NodeNames, FindsDepthFirstAndByPath) {
    RefPtr<Node> root = Node::create();
    RefPtr<Node> panel = Node::create();
    panel->setName("panel");
    RefPtr<Node> item = Node::create();
    item->setName("item-1");
    RefPtr<Node> other = Node::create();
    other->setName("item-1");
    root->addChild(other);
    root->addChild(panel);
    panel->addChild(item);
    EXPECT_EQ(root->findDescendantByName("item-1"), other.get()) << "first depth first";
    EXPECT_EQ(root->findDescendantByName("panel/item-1"), item.get());
    EXPECT_EQ(root->findDescendantByName("panel/none"), nullptr);
}
