// Repeat: runs an action a number of times in a row, each run starting with the leftover time
// of the one before. Zero times ends at once; a zero-length action repeats all its times at once.
#pragma once

#include "engine/actions/Action.h"

namespace engine {

class Repeat final : public Action {
public:
    [[nodiscard]] static RefPtr<Repeat> create(Action* action, unsigned times);
    [[nodiscard]] static RefPtr<Repeat> create(const RefPtr<Action>& action, unsigned times) {
        return create(action.get(), times);
    }

    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return done_; }
    void stop() override;
    float getDuration() const override;

    Action* getInnerAction() const { return inner_.get(); }

private:
    Repeat(Action* action, unsigned times) : inner_(action), times_(times) {}
    RefPtr<Action> inner_;
    unsigned times_;
    unsigned completed_ = 0;
    bool done_ = false;
};

}  // namespace engine
