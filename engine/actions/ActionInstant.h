// ActionInstant: an action that happens at once (show, hide, call a function, remove the node).
// It takes no time: its step runs it once and hands the whole dt back as leftover.
#pragma once

#include "engine/actions/Action.h"

namespace engine {

class ActionInstant : public Action {
public:
    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return done_; }

protected:
    ActionInstant() = default;
    // What the action does to its target; runs once per start.
    virtual void execute() = 0;

private:
    bool done_ = false;
};

}  // namespace engine
