/*
 * Restarts one inner action each time it ends, passing the time left over into the next run.
 */
#include "engine/actions/RepeatForever.h"

#include <limits>

#include "engine/system/Log.h"

namespace engine {

RefPtr<RepeatForever> RepeatForever::create(Action* action) {
    if (!action) log::warn("RepeatForever: no action to repeat; it does nothing");
    return RefPtr<RepeatForever>(new RepeatForever(action));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

float RepeatForever::advance(float dt) {
    // Returns 0 rather than dt, since an action that is never done has no time to hand on.
    if (!inner_ || !target_) return 0;
    const uint32_t serial = runSerial_;
    float remaining = dt;
    for (;;) {
        const float before = remaining;
        remaining = inner_->advance(remaining);
        if (serial != runSerial_) return 0;
        if (!inner_->isDone()) return 0;
        inner_->stop();
        // Restarted before the check below, so leaving the loop there still has a run ready for
        // the next advance(). With a 1 s action and dt 2.5, two runs end and the third gets 0.5.
        inner_->startWithTarget(target_);
        // A run that used no time would loop for ever within this step: one run per step.
        if (!(remaining < before)) return 0;
    }
}

void RepeatForever::stop() {
    if (inner_ && target_) inner_->stop();
    Action::stop();
}

float RepeatForever::getDuration() const { return std::numeric_limits<float>::infinity(); }

}  // namespace engine
