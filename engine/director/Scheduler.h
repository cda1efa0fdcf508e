// Scheduler: calls update(dt) every frame on the nodes that asked for it (scheduleUpdate), in the
// order they asked, while they are running. Changes during a tick take effect safely.
//
// A node scheduled during a tick gets its first update on the next tick; one unscheduled during a
// tick gets no more calls, even later in that tick. The scheduler holds the nodes it calls.
#pragma once

#include <memory>

namespace engine {

class Node;

class Scheduler {
public:
    Scheduler();
    ~Scheduler();

    void scheduleUpdate(Node* node, bool paused);
    void unscheduleUpdate(Node* node);
    void pauseTarget(Node* node);
    void resumeTarget(Node* node);
    bool isScheduled(const Node* node) const;

    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
