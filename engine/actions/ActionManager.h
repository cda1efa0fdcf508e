// ActionManager: keeps the running actions of every node and steps them once a frame.
// A target's actions are paused while it is not running (exit) and resume on enter; cleanup
// removes them. Actions added or removed during a step take effect safely.
//
// Lifetime: the manager holds each action and each target that has actions, so an action's
// callback may remove its own node. An action added during update() starts stepping on the next
// update() (it begins with the next frame's dt); one added outside update() steps on the next.
// Removal is immediate (the action stops, no final step); memory is reclaimed after the next
// update(), so a target whose actions were removed is released then, not inside its own call.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/base/RefPtr.h"

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    // An action already running (on any target) is not added twice. When the target already has
    // actions, its paused state stays as it is (resumeTarget changes it).
    void addAction(Action* action, Node* target, bool paused);
    void addAction(const RefPtr<Action>& action, Node* target, bool paused) { addAction(action.get(), target, paused); }
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Steps every action of every unpaused target by dt times the speed; finished actions are removed.
    void update(float dt);
    // 1 by default; 0.5 runs every action at half its pace (a calmer screen). Must be above 0.
    void setSpeed(float speed);
    float getSpeed() const { return speed_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float speed_ = 1;
};

}  // namespace engine
