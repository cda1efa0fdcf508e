// Action manager: stopping at once, paused targets, changes made by callbacks in the middle of
// a step (stop everything, remove the node, start new actions), and nodes that wait to enter.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "tests/engine/actions/ProbeNode.h"

using namespace engine;
using engine::test::ProbeNode;

namespace {
constexpr float kStep = 0.25f;   // exact in binary: positions below are exact

// A running scene on the Director, so that nodes added to it run and cleanup reaches the
// Director's action manager, as in the game.
class ActionManagerTest : public ::testing::Test {
protected:
    // The Director is one object shared by the whole test program, so it is reset before a test
    // builds its scene and again in TearDown; the scene of one test is not carried into the next.
    void SetUp() override {
        Director::getInstance()->reset();
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
    }
    void TearDown() override { Director::getInstance()->reset(); }
    // This is the manager that runAction() on a node of the running scene ends up in, which is why
    // stepping it by hand moves those nodes.
    ActionManager& manager() { return Director::getInstance()->getActionManager(); }
    // Steps the action manager alone, without the rest of the Director's loop. Each frame is 0.25
    // s, so frames(4) is one second of action time.
    void frames(int count) {
        for (int i = 0; i < count; ++i) manager().update(kStep);
    }
    // The node is already in the running scene when it comes back, so an action given to it steps
    // from the next frame on. Both the scene and the returned pointer hold a reference.
    RefPtr<Node> runningNode() {
        RefPtr<Node> node = Node::create();
        scene_->addChild(node);
        return node;
    }
    RefPtr<Scene> scene_;
};
}  // namespace

TEST_F(ActionManagerTest, StopAllStopsAtOnceWithNoFinalStep) {
    struct Case { const char* why; bool fromCallback; };
    const Case cases[] = {
        {"stopped between frames", false},
        {"stopped by a call in a spawn beside the move", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RefPtr<Node> node = runningNode();
        bool laterCallRan = false;
        // The callback gets a plain pointer: a RefPtr inside it would let the action keep its own
        // target alive.
        Node* raw = node.get();
        std::vector<RefPtr<Action>> parts = {MoveTo::create(1, {100, 0})};
        if (c.fromCallback)
            parts.push_back(Sequence::create({DelayTime::create(0.5f), CallFunc::create([raw] { raw->stopAllActions(); }),
                                              CallFunc::create([&] { laterCallRan = true; })}));
        // Both cases go through a spawn, with one part or with two, so the only difference between
        // them is where the stop comes from.
        node->runAction(Spawn::create(parts));
        frames(2);
        if (!c.fromCallback) node->stopAllActions();
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        // One more second is longer than the 0.5 s the move had left, so an action that survived
        // the stop would show up as position 100.
        frames(4);
        EXPECT_FLOAT_EQ(node->getPositionX(), 50) << "stays half way: no jump to the end";
        EXPECT_FALSE(laterCallRan);
    }
}

TEST_F(ActionManagerTest, ActionsOfANodeNotRunningWaitUntilItEnters) {
    RefPtr<Node> node = Node::create();
    node->runAction(MoveBy::create(1, {100, 0}));
    // Ten frames are 2.5 s, well past the 1 s move: had it been ticking, the node would already
    // stand at 100. The whole Director loop runs here, because entering and leaving the scene is
    // what is being tested.
    for (int i = 0; i < 10; ++i) Director::getInstance()->mainLoop(kStep);
    EXPECT_EQ(node->getPositionX(), 0) << "not in a scene: waiting";
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    scene_->addChild(node);
    Director::getInstance()->mainLoop(kStep);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25) << "entered: the move starts from its beginning";

    // Passing false keeps the node's actions and only pauses them. With cleanup they would be
    // gone, and the later addChild() would have nothing to go on with.
    node->removeFromParentAndCleanup(false);
    Director::getInstance()->mainLoop(kStep);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25) << "exited without cleanup: paused again";
    scene_->addChild(node);
    Director::getInstance()->mainLoop(kStep);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50) << "and goes on where it stopped";
}

// Uses a manager of its own and a node in no scene, so the pause state comes only from the last
// argument of addAction() and from the pause and resume calls.
TEST_F(ActionManagerTest, PauseAndResumeTargetDirectly) {
    ActionManager local;
    RefPtr<Node> node = Node::create();
    local.addAction(MoveBy::create(1, {100, 0}), node.get(), true);
    local.update(kStep);
    EXPECT_EQ(node->getPositionX(), 0);
    local.resumeTarget(node.get());
    local.update(kStep);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25);
    local.pauseTarget(node.get());
    // The new action is added with paused = false, yet the target was paused just before. The
    // target's state wins for old and new actions alike, so x stays 25 and y stays 0.
    local.addAction(MoveBy::create(1, {0, 100}), node.get(), false);
    local.update(kStep);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25) << "a paused target stays paused when it gets a new action";
    EXPECT_EQ(node->getPositionY(), 0);
}

TEST_F(ActionManagerTest, CallbacksMayChangeActionsAndNodesMidStep) {
    struct Case {
        const char* why;
        // Run by a call at 0.5 s on node `a`; `b` also runs a move, stepped after `a`.
        std::function<void(ActionManagerTest&, Node* a, Node* b)> callback;
        float expectedAX, expectedBX;   // after 1.5 s
        size_t expectedAActions;
    };
    // The call comes in the second frame, at 0.5 s. By then a has moved twice and is at 50, while
    // b has moved once and is at 25, because its turn in that frame is still to come. Whatever is
    // stopped there keeps that position; whatever is left alone reaches 100 by 1.5 s.
    const Case cases[] = {
        {"a stops all its own actions, the running sequence included",
         [](ActionManagerTest&, Node* a, Node*) { a->stopAllActions(); }, 50, 100, 0},
        {"a stops b's move before b is stepped this frame: b keeps its 0.25 s position",
         [](ActionManagerTest&, Node*, Node* b) { b->stopAllActions(); }, 100, 25, 0},
        {"a starts a new move: it begins next frame, so 1 s of it ran by 1.5 s",
         [](ActionManagerTest&, Node* a, Node*) { a->runAction(MoveBy::create(4, {0, 400})); }, 100, 100, 1},
        {"a removes itself from the scene, with cleanup",
         [](ActionManagerTest&, Node* a, Node*) { a->removeFromParent(); }, 50, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RefPtr<Node> a = runningNode();
        RefPtr<Node> b = runningNode();
        Node* rawA = a.get();
        Node* rawB = b.get();
        // The order of these runAction() calls matters: a's move steps first, then a's sequence
        // with the callback, then b's move. Changing it would change the expected 50 and 25.
        a->runAction(MoveBy::create(1, {100, 0}));
        a->runAction(Sequence::create(
            {DelayTime::create(0.5f), CallFunc::create([this, &c, rawA, rawB] { c.callback(*this, rawA, rawB); })}));
        b->runAction(MoveBy::create(1, {100, 0}));
        // Six frames are 1.5 s, enough for both 1 s moves to finish and be removed. The only
        // action that can be left is the 4 s move started by the callback.
        frames(6);
        EXPECT_FLOAT_EQ(a->getPositionX(), c.expectedAX);
        EXPECT_FLOAT_EQ(b->getPositionX(), c.expectedBX);
        EXPECT_EQ(a->getNumberOfRunningActions(), c.expectedAActions);
        if (c.expectedAActions == 1) {
            EXPECT_FLOAT_EQ(a->getPositionY(), 100) << "4 frames of 0.25 s: 100 of 400";
        }
        // All cases share the Director's manager and scene, so both nodes leave with cleanup;
        // otherwise the unfinished 4 s move would go on stepping during later cases.
        a->removeFromParent();
        b->removeFromParent();
    }
}

// The inner blocks drop the test's own pointer before the frame runs, so the scene and the manager
// are what keeps the node alive. The flag is set by the node's destructor, which must run by the
// end of the step but not in the middle of it.
TEST_F(ActionManagerTest, ANodeThatRemovesItselfLivesUntilItsStepEnds) {
    bool destroyed = false;
    {
        RefPtr<ProbeNode> node = ProbeNode::create(&destroyed);
        scene_->addChild(node);
        Node* raw = node.get();
        // The delay is exactly one frame long, so the call runs in the first step. The move behind
        // it leaves the sequence unfinished when its target goes away, so the manager has to drop
        // an action that still had work to do.
        node->runAction(Sequence::create({DelayTime::create(kStep), CallFunc::create([raw] {
            raw->removeFromParent();   // the scene held the only other reference
            raw->setPositionX(7);      // still alive here: the manager holds it through the step
        }), MoveBy::create(1, {10, 0})}));
    }
    frames(1);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_TRUE(destroyed) << "released once the step is over";

    bool alsoDestroyed = false;
    {
        RefPtr<ProbeNode> node = ProbeNode::create(&alsoDestroyed);
        scene_->addChild(node);
        node->runAction(Sequence::create({DelayTime::create(kStep), RemoveSelf::create()}));
    }
    frames(1);
    EXPECT_TRUE(alsoDestroyed) << "RemoveSelf: the same";
}

TEST_F(ActionManagerTest, FinishedActionsAreRemovedAndTagsFindRunningOnes) {
    RefPtr<Node> node = runningNode();
    // Two frames of 0.25 s finish this move. The test keeps its own reference, so the same object
    // can be started again after the manager has let go of it.
    RefPtr<Action> move = MoveBy::create(0.5f, {10, 0});
    move->setTag(7);
    node->runAction(move);
    node->runAction(move);   // already running: not added twice
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(7), move.get());
    frames(2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);

    node->runAction(move);   // a finished action can run again, from where the node is now
    frames(2);
    EXPECT_FLOAT_EQ(node->getPositionX(), 20);
    node->runAction(RepeatForever::create(MoveBy::create(1, {1, 0})));
    // The tagged move has finished and been removed, and the endless loop was given no tag. The
    // call must therefore find nothing, not fall back on whatever is still running.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "tag 7 is gone, the loop is not";
}
