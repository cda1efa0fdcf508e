// Action: something a node does over time (move, fade, wait, call...). The ActionManager steps
// every running action once a frame with the frame's dt; advance() returns the time the action
// did not use because it finished part way through the step, so sequences and repeats carry that
// leftover into their next step and long chains do not drift.
#pragma once

#include <cstdint>

#include "engine/base/RefPtr.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Binds the action to its target and resets its progress; called when it starts (again).
    virtual void startWithTarget(Node* target);
    // Advances by dt seconds; returns the unused part of dt once the action is done, else 0.
    virtual float advance(float dt) = 0;
    virtual bool isDone() const = 0;
    // Ends the action without a final step.
    virtual void stop();
    // Total length in seconds (0 for instant actions; infinite for repeat-forever).
    virtual float getDuration() const { return 0; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;   // the node that runs the action; it outlives the action's run

    // Changes on every start and stop. A composite compares it around a child's step: a callback
    // inside the child may have stopped or restarted the composite itself.
    uint32_t runSerial_ = 0;

private:
    int tag_ = kInvalidTag;
};

}  // namespace engine
