// MoveTo: moves a node in a straight line from where it is when started to a fixed position.
// It ends exactly on the position asked for.
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Vec2.h"

namespace engine {

class MoveTo final : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<MoveTo> create(float seconds, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    MoveTo(float seconds, Vec2 position) : ActionInterval(seconds), endPosition_(position) {}
    Vec2 endPosition_;
    Vec2 startPosition_{};
};

}  // namespace engine
