// ActionInterval: an action that lasts a fixed time and whose effect is a function of its
// progress 0..1 (moves, fades, delays). Time accumulates in double so long runs stay exact;
// a negative duration is a mistake, logged and treated as zero.
#pragma once

#include "engine/actions/Action.h"

namespace engine {

class ActionInterval : public Action {
public:
    void startWithTarget(Node* target) override;
    // Adds dt, applies update(progress); once the duration is reached it applies update(1) and
    // returns the part of dt beyond the end.
    float advance(float dt) override;
    bool isDone() const override { return done_; }
    float getDuration() const override { return duration_; }
    double getElapsed() const { return elapsed_; }

    // Sets the target's state for progress 0..1 (1 = the end state).
    virtual void update(float progress) = 0;

protected:
    explicit ActionInterval(float seconds);

    float duration_ = 0;
    double elapsed_ = 0;
    bool done_ = false;
};

}  // namespace engine
