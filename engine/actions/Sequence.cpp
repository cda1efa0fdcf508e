/*
 * Runs steps in order, with current_ marking the one that is started. When a step ends, advance()
 * stops it, starts the next and gives it the time left, so several steps can end in one call.
 */
#include "engine/actions/Sequence.h"

#include <algorithm>

namespace engine {

namespace {
// Dropping nulls at construction lets the other methods use each entry unchecked.
std::vector<RefPtr<Action>> withoutNulls(std::vector<RefPtr<Action>> actions) {
    std::erase_if(actions, [](const RefPtr<Action>& action) { return !action; });
    return actions;
}
}  // namespace

RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<Action>> actions) {
    return create(std::vector<RefPtr<Action>>(actions));
}

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<Action>> actions) {
    return RefPtr<Sequence>(new Sequence(std::move(actions)));
}

Sequence::Sequence(std::vector<RefPtr<Action>> actions) : actions_(withoutNulls(std::move(actions))) {}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    current_ = 0;
    done_ = actions_.empty();
    // Later steps start only when reached, so a MoveBy reads the position the earlier steps left.
    if (!done_) actions_[0]->startWithTarget(target);
}

float Sequence::advance(float dt) {
    if (done_) return dt;
    const uint32_t serial = runSerial_;
    float remaining = dt;
    while (current_ < actions_.size()) {
        RefPtr<Action> step = actions_[current_];
        remaining = step->advance(remaining);
        if (serial != runSerial_) return 0;   // a callback stopped or restarted us
        // Steps of 0.5 s and 0.4 s given dt 1 leave 0.5, then 0.1, which is returned at the end.
        if (!step->isDone()) return 0;
        step->stop();
        if (++current_ < actions_.size()) actions_[current_]->startWithTarget(target_);
        if (serial != runSerial_) return 0;
    }
    done_ = true;
    return remaining;
}

void Sequence::stop() {
    // Only the current step can need stopping: earlier ones were stopped in advance(), later ones
    // not yet started.
    if (!done_ && current_ < actions_.size() && target_) actions_[current_]->stop();
    done_ = true;
    Action::stop();
}

float Sequence::getDuration() const {
    float total = 0;
    for (const RefPtr<Action>& action : actions_) total += action->getDuration();
    return total;
}

}  // namespace engine
