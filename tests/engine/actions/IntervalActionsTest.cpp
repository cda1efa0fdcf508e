// Interval and instant actions: what the node shows half way and at the end, starting from the
// node's state when the action starts (fades from the current opacity, the short way round).
#include <gtest/gtest.h>

#include <functional>

#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "tests/engine/actions/ProbeNode.h"

using namespace engine;

namespace {
// The defaults are those of an untouched node, and a case fills in only as many leading values as
// it needs: {{}, 0, 2} is a node at the origin, not turned, at scale 2.
struct Start { Vec2 position; float rotation = 0; float scale = 1; uint8_t opacity = 255; };
}  // namespace

TEST(IntervalActions, HalfWayAndEndFollowTheStartState) {
    struct Case {
        const char* why;
        Start start;
        // A function rather than a finished action, so the action is made only when its case runs.
        std::function<RefPtr<Action>()> make;   // 1 s long
        std::function<float(const Node&)> read;
        float halfWay, end;
    };
    auto x = [](const Node& n) { return n.getPositionX(); };
    auto y = [](const Node& n) { return n.getPositionY(); };
    auto rotation = [](const Node& n) { return n.getRotation(); };
    auto scaleY = [](const Node& n) { return n.getScaleY(); };
    auto opacity = [](const Node& n) { return float(n.getOpacity()); };
    // Rotate-to takes the short way and then lands on the angle asked for: 350 to 10 passes 360
    // half way and ends at 10, not 370. From 750, which is 30 past two full turns, the way to 60
    // is +30, so half way is 765 and the end is 60. Rotate-by keeps the full turns instead: 30 +
    // 720 ends at 750.
    const Case cases[] = {
        {"move-to from where the node is", {{20, 0}}, [] { return MoveTo::create(1, {120, 40}); }, x, 70, 120},
        {"move-by is relative to the start", {{20, 10}}, [] { return MoveBy::create(1, {0, -40}); }, y, -10, -30},
        {"rotate-to 350 -> 10 turns +20", {{}, 350}, [] { return RotateTo::create(1, 10); }, rotation, 360, 10},
        {"rotate-to 10 -> 350 turns -20", {{}, 10}, [] { return RotateTo::create(1, 350); }, rotation, 0, 350},
        {"rotate-to 0 -> 90 clockwise", {{}, 0}, [] { return RotateTo::create(1, 90); }, rotation, 45, 90},
        {"rotate-to from 720 + 30 to 60", {{}, 750}, [] { return RotateTo::create(1, 60); }, rotation, 765, 60},
        {"rotate-by past a full turn", {{}, 30}, [] { return RotateBy::create(1, 720); }, rotation, 390, 750},
        {"scale-to x and y apart", {{}, 0, 2}, [] { return ScaleTo::create(1, 1, 4); }, scaleY, 3, 4},
        {"scale-by multiplies the start", {{}, 0, 2}, [] { return ScaleBy::create(1, 3); }, scaleY, 4, 6},
        {"fade-in from the current 55, not from 0", {{}, 0, 1, 55}, [] { return FadeIn::create(1); }, opacity, 155, 255},
        {"fade-in of an opaque node keeps it opaque", {{}, 0, 1, 255}, [] { return FadeIn::create(1); }, opacity, 255, 255},
        {"fade-out from the current 200", {{}, 0, 1, 200}, [] { return FadeOut::create(1); }, opacity, 100, 0},
        {"fade-to up from 0", {{}, 0, 1, 0}, [] { return FadeTo::create(1, 128); }, opacity, 64, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ActionManager manager;
        RefPtr<Node> node = Node::create();
        // The node's state is set before the action is added, because the action takes its
        // starting values from the node when it starts.
        node->setPosition(c.start.position);
        node->setRotation(c.start.rotation);
        node->setScale(c.start.scale);
        node->setOpacity(c.start.opacity);
        manager.addAction(c.make(), node.get(), false);
        manager.update(0.5f);
        // The allowance of 0.5 covers an opacity, which the node holds as a whole number. The end
        // value gets no such room: it must be the one asked for.
        EXPECT_NEAR(c.read(*node), c.halfWay, 0.5f);
        manager.update(0.5f);
        EXPECT_FLOAT_EQ(c.read(*node), c.end);
        manager.update(0.5f);
        EXPECT_FLOAT_EQ(c.read(*node), c.end) << "done: no further change";
    }
}

// Each move adds only its own change since its last step. After 0.5 s the node is at (50, 25), the
// drag takes it to (50, 1025), and the second half adds (50, 25) to give (100, 1050). A move that
// wrote start plus progress would wipe out both the drag and the other move.
TEST(IntervalActions, MoveByKeepsOtherMovesMadeMeanwhile) {
    ActionManager manager;
    RefPtr<Node> node = Node::create();
    manager.addAction(MoveBy::create(1, {100, 0}), node.get(), false);
    manager.addAction(MoveBy::create(1, {0, 50}), node.get(), false);
    manager.update(0.5f);
    node->setPosition(node->getPosition() + Vec2(0, 1000));   // a finger drags it meanwhile
    manager.update(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 1050));
}

TEST(InstantActions, ShowHideAndRemoveSelfInASequence) {
    ActionManager manager;
    RefPtr<Node> parent = Node::create();
    RefPtr<Node> node = Node::create();
    parent->addChild(node);
    // Only the two delays take time: hide is due at once, show at 1 s and the removal at 2 s. An
    // instant action runs in the same step in which the delay before it ends.
    manager.addAction(Sequence::create({Hide::create(), DelayTime::create(1), Show::create(), DelayTime::create(1),
                                        RemoveSelf::create()}),
                      node.get(), false);
    manager.update(0.5f);
    EXPECT_FALSE(node->isVisible());
    manager.update(0.5f);
    EXPECT_TRUE(node->isVisible()) << "shown on the frame its delay ends";
    EXPECT_EQ(node->getParent(), parent.get());
    // One step of a whole second finishes the second delay and runs the removal with it. The
    // test's own pointer keeps the node alive for the checks after it has left its parent.
    manager.update(1);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}
