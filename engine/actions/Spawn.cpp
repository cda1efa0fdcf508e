/*
 * Starts its actions together and gives the same dt to each one still unfinished. It is done once
 * none is left running, and hands back the time unused by the action that ended last.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>

namespace engine {

RefPtr<Spawn> Spawn::create(std::initializer_list<RefPtr<Action>> actions) {
    return create(std::vector<RefPtr<Action>>(actions));
}

RefPtr<Spawn> Spawn::create(std::vector<RefPtr<Action>> actions) {
    return RefPtr<Spawn>(new Spawn(std::move(actions)));
}

Spawn::Spawn(std::vector<RefPtr<Action>> actions) : actions_(std::move(actions)) {
    // Nulls go here, so the loops below need no check.
    std::erase_if(actions_, [](const RefPtr<Action>& action) { return !action; });
}

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = actions_.empty();
    const uint32_t serial = runSerial_;
    for (RefPtr<Action>& action : actions_) {
        action->startWithTarget(target);
        // A changed serial means this spawn was stopped or restarted during the call, so the
        // remaining actions must not be started for the old run.
        if (serial != runSerial_) return;
    }
}

float Spawn::advance(float dt) {
    if (done_) return dt;
    const uint32_t serial = runSerial_;
    bool allDone = true;
    float leftover = dt;   // the last to finish this step leaves the least
    for (size_t i = 0; i < actions_.size(); ++i) {
        RefPtr<Action> action = actions_[i];
        // An action that ended in an earlier step was stopped then; skipping it also keeps it out
        // of leftover.
        if (action->isDone()) continue;
        const float unused = action->advance(dt);
        if (serial != runSerial_) return 0;
        if (action->isDone()) {
            // Actions of 0.3 s and 0.5 s given dt 1 leave 0.7 and 0.5, so 0.5 is returned.
            leftover = std::min(leftover, unused);
            action->stop();
        } else {
            allDone = false;
        }
    }
    if (!allDone) return 0;
    done_ = true;
    return leftover;
}

void Spawn::stop() {
    if (target_)
        for (RefPtr<Action>& action : actions_)
            if (!action->isDone()) action->stop();
    done_ = true;
    Action::stop();
}

float Spawn::getDuration() const {
    float longest = 0;
    for (const RefPtr<Action>& action : actions_) longest = std::max(longest, action->getDuration());
    return longest;
}

}  // namespace engine
