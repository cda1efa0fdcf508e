// RepeatForever: runs an action again and again until stopped; each run starts with the leftover
// time of the one before, so a 1 s loop fires at 1, 2, 3... s with no drift. An action that takes
// no time runs once per frame, never in an endless loop.
#pragma once

#include "engine/actions/Action.h"

namespace engine {

class RepeatForever final : public Action {
public:
    [[nodiscard]] static RefPtr<RepeatForever> create(Action* action);
    [[nodiscard]] static RefPtr<RepeatForever> create(const RefPtr<Action>& action) { return create(action.get()); }

    void startWithTarget(Node* target) override;
    float advance(float dt) override;   // never done, so it never hands time back
    bool isDone() const override { return false; }
    void stop() override;
    float getDuration() const override;   // infinite

    Action* getInnerAction() const { return inner_.get(); }

private:
    explicit RepeatForever(Action* action) : inner_(action) {}
    RefPtr<Action> inner_;
};

}  // namespace engine
