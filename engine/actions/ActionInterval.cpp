/*
 * Turns frame steps into progress for update(), keeping the elapsed time so the overshoot can be
 * handed back.
 */
#include "engine/actions/ActionInterval.h"

#include <cassert>

#include "engine/system/Log.h"

namespace engine {

ActionInterval::ActionInterval(float seconds) : duration_(seconds) {
    // Negated so that NaN, which fails every comparison, is caught too.
    if (!(seconds >= 0)) {
        assert(!"negative or NaN action duration");
        log::warn("Action: duration ", seconds, " s is not allowed; using 0");
        duration_ = 0;
    }
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

float ActionInterval::advance(float dt) {
    if (done_) return dt;
    if (dt > 0) elapsed_ += dt;
    const double duration = duration_;
    // A zero duration always ends here, so the division below never meets it.
    if (elapsed_ >= duration) {
        done_ = true;
        update(1);
        return static_cast<float>(elapsed_ - duration);
    }
    update(static_cast<float>(elapsed_ / duration));
    return 0;
}

}  // namespace engine
