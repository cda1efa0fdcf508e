// Spawn: runs actions side by side, all started together; it ends when the longest ends.
// Null entries are skipped. Spawn::create({MoveBy::create(1, {0, 40}), FadeOut::create(1)}).
#pragma once

#include <concepts>
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class Spawn final : public Action {
public:
    [[nodiscard]] static RefPtr<Spawn> create(std::initializer_list<RefPtr<Action>> actions);
    [[nodiscard]] static RefPtr<Spawn> create(std::vector<RefPtr<Action>> actions);
    template <typename... Actions>
        requires(sizeof...(Actions) > 0 && (std::convertible_to<Actions, RefPtr<Action>> && ...))
    [[nodiscard]] static RefPtr<Spawn> create(Actions&&... actions) {
        return create(std::vector<RefPtr<Action>>{RefPtr<Action>(std::forward<Actions>(actions))...});
    }

    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return done_; }
    void stop() override;
    float getDuration() const override;   // the longest of the actions

    const std::vector<RefPtr<Action>>& getActions() const { return actions_; }

private:
    explicit Spawn(std::vector<RefPtr<Action>> actions);
    std::vector<RefPtr<Action>> actions_;
    bool done_ = false;
};

}  // namespace engine
