// Action timing: sequences and repeats hand their leftover time on, so long chains and loops end
// on the frame that contains their exact end time, with a 60 Hz frame loop, for minutes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "tests/engine/actions/ProbeNode.h"

using namespace engine;
using engine::test::firstFrameReaching;

namespace {
// A 60th of a second has no exact binary value, so the expected frames come from adding this same
// float up in firstFrameReaching() and not from a division.
constexpr float kFrame = 1.0f / 60;

// Runs `action` on a fresh node for `frames` frames; `fired` records the frame of each call.
struct Timeline {
    ActionManager manager;
    RefPtr<Node> node = Node::create();
    int frame = 0;
    std::vector<int> fired;

    // The callback writes through `this`, so a Timeline must stay where it is while its actions
    // run; a copy's actions would still report to the first one.
    RefPtr<CallFunc> mark() { return CallFunc::create([this] { fired.push_back(frame); }); }
    // Goes to the manager directly and unpaused, so the node needs no scene.
    void start(const RefPtr<Action>& action) { manager.addAction(action, node.get(), false); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            // Counted before the update, so a call made in the first step records frame 1, which
            // is how firstFrameReaching() counts.
            ++frame;
            manager.update(kFrame);
        }
    }
};
}  // namespace

TEST(ActionTiming, SequencesEndOnTheFrameContainingTheirTotal) {
    struct Case { std::vector<float> steps; int chains; const char* why; };
    // In the third case a chain lasts 0.023 s, so its calls are due at 0.023, 0.046 and 0.069 s
    // and land on frames 2, 3 and 5. Dropping the time left over after each step would push them
    // later and later.
    const Case cases[] = {
        {{0.5f, 0.4f}, 1, "0.5 s then 0.4 s ends at 0.9 s"},
        {{0.37f}, 300, "300 delays of 0.37 s: each call lands on its own frame, none drifts"},
        {{0.01f, 0.0f, 0.013f}, 200, "steps shorter than a frame and zero steps in between"},
        {{1.0f / 60, 1.0f / 60}, 500, "steps exactly one frame long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Timeline run;
        std::vector<RefPtr<Action>> chain;
        std::vector<int> expected;
        // The total is kept in double but adds the float steps as they are stored, so the expected
        // time carries the same rounded lengths as the delays.
        double end = 0;
        for (int n = 0; n < c.chains; ++n) {
            for (float step : c.steps) {
                chain.push_back(DelayTime::create(step));
                end += step;
            }
            chain.push_back(run.mark());
            // For 0.5 s + 0.4 s, 53 frames give about 0.883 s and 54 give just over 0.9 s, so the
            // call is due on frame 54.
            expected.push_back(firstFrameReaching(end, kFrame));
        }
        run.start(Sequence::create(chain));
        // The five frames beyond the last due time would show a call that comes late or comes
        // twice, and they let the finished sequence be removed.
        run.frames(expected.back() + 5);
        EXPECT_EQ(run.fired, expected);
        EXPECT_EQ(run.manager.getNumberOfRunningActionsInTarget(run.node.get()), 0u) << "finished: removed";
    }
}

TEST(ActionTiming, RepeatForeverFiresOnTimeWithoutDrift) {
    struct Case { std::vector<float> delays; bool callFirst; const char* why; };
    // The 1.03 s loop is 61.8 frames long. Its fifth call is due at 5.15 s, on frame 309; a loop
    // that started afresh on a frame edge each time would take 62 frames a round and get there on
    // frame 310.
    const Case cases[] = {
        {{1.0f}, false, "a 1 s delay, then the call: 1, 2, 3 ... 100 s"},
        {{0.3f, 0.7f}, false, "0.3 s + 0.7 s makes the same second"},
        {{1.0f}, true, "call first: 0, 1, 2 ... 100 s"},
        {{0.33f, 0.7f}, false, "a 1.03 s loop, not a whole number of frames: each leftover counts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Timeline run;
        std::vector<RefPtr<Action>> body;
        double period = 0;
        if (c.callFirst) body.push_back(run.mark());
        for (float delay : c.delays) {
            body.push_back(DelayTime::create(delay));
            period += delay;
        }
        if (!c.callFirst) body.push_back(run.mark());
        run.start(RepeatForever::create(Sequence::create(body)));
        std::vector<int> expected;
        // With the call first, round 0 is due at 0 s, for which firstFrameReaching() returns 0. No
        // step has that number, so max() moves it to frame 1, the first one that runs. That case
        // therefore expects 101 calls, the others 100.
        for (int loop = c.callFirst ? 0 : 1; loop <= 100; ++loop)
            expected.push_back(std::max(1, firstFrameReaching(loop * period, kFrame)));
        run.frames(expected.back());
        EXPECT_EQ(run.fired, expected);
        EXPECT_EQ(run.manager.getNumberOfRunningActionsInTarget(run.node.get()), 1u) << "never finishes";
    }
}

// A body that takes no time never uses up the frame's time, so an endless repeat that looped until
// the time was spent would not return from its step. A counted repeat ends by its count and may do
// all its rounds at once.
TEST(ActionTiming, ZeroLengthBodiesRunOncePerStepNotForEver) {
    struct Case { const char* why; int callsPerBody; bool forever; unsigned times; int expectedAfterThreeFrames; };
    const Case cases[] = {
        {"repeat-forever of a call: one call a frame", 1, true, 0, 3},
        {"repeat-forever of two calls: two a frame", 2, true, 0, 6},
        {"repeat 4 times of a call: all four in the first frame", 1, false, 4, 4},
        {"repeat 0 times: nothing", 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Timeline run;
        std::vector<RefPtr<Action>> body;
        for (int i = 0; i < c.callsPerBody; ++i) body.push_back(run.mark());
        RefPtr<Action> sequence = Sequence::create(body);
        // Both arms are turned into RefPtr<Action> so that the conditional has one type. `times`
        // is not read when the case runs for ever.
        run.start(c.forever ? RefPtr<Action>(RepeatForever::create(sequence)) : RefPtr<Action>(Repeat::create(sequence, c.times)));
        run.frames(3);
        EXPECT_EQ(static_cast<int>(run.fired.size()), c.expectedAfterThreeFrames);
    }
}

TEST(ActionTiming, RepeatAndSpawnHandOnTheirLeftover) {
    Timeline run;
    // Repeat 3 x 0.25 s, then a spawn whose longest part is 0.5 s, then a call: 1.25 s in all.
    run.start(Sequence::create(Repeat::create(DelayTime::create(0.25f), 3),
                               Spawn::create(DelayTime::create(0.2f), DelayTime::create(0.5f)), run.mark()));
    // The spawn lasts as long as its 0.5 s part, so the call is due at 1.25 s, on frame 75.
    // Running on to 120 frames shows that it comes only once.
    run.frames(120);
    EXPECT_EQ(run.fired, std::vector<int>{firstFrameReaching(0.75 + 0.5, kFrame)});
}
