// SceneHost: what the nodes of the scene graph need of the engine that runs them: the visible
// size, their actions and their per-frame updates. The scene graph knows the engine above it only through this
// interface; the Director implements it and installs itself when it is made, which every host
// and test fixture does before it builds a node. Without a host, requests are dropped (one log
// line).
#pragma once

#include <cstddef>

#include "engine/base/Size.h"

namespace engine {

class Action;
class Node;

class SceneHost {
public:
    static SceneHost* get() { return installed_; }
    static void install(SceneHost* host) { installed_ = host; }

    // The design area's size (scenes, layers and menus are made that size).
    virtual Size getVisibleSize() const = 0;
    // The visible size of the installed host; 768x1024 (the design default) without one.
    static Size visibleSize() { return installed_ ? installed_->getVisibleSize() : Size(768, 1024); }

    // Actions: paused ones wait (a node that is not running yet).
    virtual void addAction(Action* action, Node* target, bool paused) = 0;
    virtual void removeAction(Action* action) = 0;
    virtual void removeActionByTag(int tag, Node* target) = 0;
    virtual void removeAllActionsFromTarget(Node* target) = 0;
    virtual Action* getActionByTag(int tag, const Node* target) const = 0;
    virtual size_t getNumberOfRunningActionsInTarget(const Node* target) const = 0;
    // Per-frame updates.
    virtual void scheduleUpdate(Node* target, bool paused) = 0;
    virtual void unscheduleUpdate(Node* target) = 0;
    // Pauses or resumes both, as the node exits or enters.
    virtual void pauseTarget(Node* target) = 0;
    virtual void resumeTarget(Node* target) = 0;

protected:
    ~SceneHost() = default;

private:
    static inline SceneHost* installed_ = nullptr;
};

}  // namespace engine
