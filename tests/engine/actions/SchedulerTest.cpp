// Scheduler: per-frame updates in the order nodes asked, none while paused, and changes made
// during a tick (schedule, unschedule, drop the last reference) take effect safely.
#include <gtest/gtest.h>

#include <string>

#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/scene/Scene.h"
#include "tests/engine/actions/ProbeNode.h"

using namespace engine;
using engine::test::ProbeNode;

namespace {
// The hooks append to `log` through `this`, so the struct has to stay in place while its nodes are
// in use.
struct Nodes {
    std::string log;
    RefPtr<ProbeNode> a = named("a"), b = named("b"), c = named("c");
    // The hook keeps the pointer and not the text, so `name` must outlive the node; string
    // literals do.
    RefPtr<ProbeNode> named(const char* name) {
        RefPtr<ProbeNode> node = ProbeNode::create();
        node->onUpdate = [this, name](float) { log += name; };
        return node;
    }
};
}  // namespace

TEST(Scheduler, UpdatesInOrderSkippingPausedAndFollowingChangesMadeDuringATick) {
    Scheduler scheduler;
    Nodes n;
    // Asked for in the order c, a, b, so an order by name or by creation would show in the log.
    // The second argument says whether the node starts paused.
    scheduler.scheduleUpdate(n.c.get(), false);
    scheduler.scheduleUpdate(n.a.get(), false);
    scheduler.scheduleUpdate(n.b.get(), true);
    scheduler.update(0.1f);
    EXPECT_EQ(n.log, "ca") << "in the order asked; b is paused";

    scheduler.resumeTarget(n.b.get());
    n.log.clear();
    scheduler.update(0.1f);
    EXPECT_EQ(n.log, "cab");

    // c (first) unschedules a (second) and schedules a fresh node d.
    RefPtr<ProbeNode> d = n.named("d");
    // The hook is changed between ticks, not from within its own call. It works on nodes that come
    // after c in the same tick, so the scheduler's list changes while it is being walked.
    n.c->onUpdate = [&](float) {
        n.log += "c";
        scheduler.unscheduleUpdate(n.a.get());
        scheduler.scheduleUpdate(d.get(), false);
    };
    n.log.clear();
    scheduler.update(0.1f);
    EXPECT_EQ(n.log, "cb") << "a is skipped at once; d waits for the next tick";
    // A plain hook again, so the next tick shows only what the last one left behind: a is gone and
    // d stands at the end.
    n.c->onUpdate = [&](float) { n.log += "c"; };
    n.log.clear();
    scheduler.update(0.1f);
    EXPECT_EQ(n.log, "cbd");
    EXPECT_FALSE(scheduler.isScheduled(n.a.get()));
    EXPECT_TRUE(scheduler.isScheduled(d.get()));
}

TEST(Scheduler, ANodeMayUnscheduleAndDropItselfInItsOwnUpdate) {
    Scheduler scheduler;
    bool destroyed = false;
    int calls = 0;
    {
        RefPtr<ProbeNode> node = ProbeNode::create(&destroyed);
        Node* raw = node.get();
        // `raw` is captured by value because it goes out of scope with the block, before the first
        // tick; the scheduler, the counter and the flag live until the test ends. Once the block
        // closes, only the scheduler keeps the node alive.
        node->onUpdate = [&, raw](float) {
            ++calls;
            scheduler.unscheduleUpdate(raw);
            raw->setPositionX(1);   // still alive: held until the tick ends
        };
        scheduler.scheduleUpdate(node.get(), false);
    }
    // The first tick makes the call and lets the node go; the second shows that nothing is called
    // again.
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(destroyed);
}

TEST(Scheduler, NodesGetUpdatesOnlyWhileRunning) {
    Director* director = Director::getInstance();
    director->reset();
    RefPtr<Scene> scene = Scene::create();
    director->runWithScene(scene);
    int calls = 0;
    RefPtr<ProbeNode> node = ProbeNode::create();
    node->onUpdate = [&](float) { ++calls; };
    // A node may ask for updates before it is in a scene: the request is kept, paused, and takes
    // effect when the node enters.
    node->scheduleUpdate();
    director->mainLoop(0.1f);
    EXPECT_EQ(calls, 0) << "not in a scene yet";
    scene->addChild(node);
    director->mainLoop(0.1f);
    EXPECT_EQ(calls, 1);
    node->removeFromParentAndCleanup(false);
    director->mainLoop(0.1f);
    EXPECT_EQ(calls, 1) << "exited: paused";
    scene->addChild(node);
    director->mainLoop(0.1f);
    EXPECT_EQ(calls, 2);
    // Unlike the removal with false above, this one cleans up and so drops the request itself.
    // Adding the node again brings nothing back until scheduleUpdate() is called anew.
    node->removeFromParent();
    scene->addChild(node);
    director->mainLoop(0.1f);
    EXPECT_EQ(calls, 2) << "cleanup ended the updates for good";
    director->reset();
}
