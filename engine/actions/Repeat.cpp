/*
 * Runs one inner action a set number of times, restarting it within a single advance() call while
 * time is left.
 */
#include "engine/actions/Repeat.h"

#include "engine/system/Log.h"

namespace engine {

RefPtr<Repeat> Repeat::create(Action* action, unsigned times) {
    if (!action) log::warn("Repeat: no action to repeat; it ends at once");
    // Without an action the count becomes 0, so once started done_ is true and the null inner_ is
    // not touched.
    return RefPtr<Repeat>(new Repeat(action, action ? times : 0));
}

void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    completed_ = 0;
    done_ = times_ == 0;
    if (!done_) inner_->startWithTarget(target);
}

float Repeat::advance(float dt) {
    if (done_) return dt;
    const uint32_t serial = runSerial_;
    float remaining = dt;
    for (;;) {
        remaining = inner_->advance(remaining);
        if (serial != runSerial_) return 0;   // a callback stopped or restarted us
        if (!inner_->isDone()) return 0;
        inner_->stop();
        // Two runs of 0.4 s given dt 1 leave 0.6, then 0.2, which is returned.
        if (++completed_ >= times_) {
            done_ = true;
            return remaining;
        }
        inner_->startWithTarget(target_);
    }
}

void Repeat::stop() {
    // When done_ is set, advance() has already stopped the last run.
    if (!done_ && target_) inner_->stop();
    done_ = true;
    Action::stop();
}

float Repeat::getDuration() const {
    return inner_ ? inner_->getDuration() * static_cast<float>(times_) : 0;
}

}  // namespace engine
