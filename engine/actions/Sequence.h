// Sequence: runs actions one after another; each starts when the one before ends, with the
// leftover time of that step, so a chain of 0.5 s and 0.4 s ends 0.9 s after it started.
// Null entries are skipped. Sequence::create({DelayTime::create(1), CallFunc::create(f)}).
#pragma once

#include <concepts>
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class Sequence final : public Action {
public:
    [[nodiscard]] static RefPtr<Sequence> create(std::initializer_list<RefPtr<Action>> actions);
    [[nodiscard]] static RefPtr<Sequence> create(std::vector<RefPtr<Action>> actions);
    template <typename... Actions>
        requires(sizeof...(Actions) > 0 && (std::convertible_to<Actions, RefPtr<Action>> && ...))
    [[nodiscard]] static RefPtr<Sequence> create(Actions&&... actions) {
        return create(std::vector<RefPtr<Action>>{RefPtr<Action>(std::forward<Actions>(actions))...});
    }

    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return done_; }
    void stop() override;
    float getDuration() const override;   // the sum of the steps

    const std::vector<RefPtr<Action>>& getActions() const { return actions_; }

private:
    explicit Sequence(std::vector<RefPtr<Action>> actions);
    std::vector<RefPtr<Action>> actions_;
    size_t current_ = 0;
    bool done_ = false;
};

}  // namespace engine
