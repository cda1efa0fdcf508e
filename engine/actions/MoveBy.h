// MoveBy: moves a node by an offset over a duration, relative to where it was when started.
// Moves made by others meanwhile (a drag, a second MoveBy) are kept and add up with this one.
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Vec2.h"

namespace engine {

class MoveBy final : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<MoveBy> create(float seconds, Vec2 offset);
    void startWithTarget(Node* target) override;
    void update(float progress) override;   // progress runs 0..1

private:
    MoveBy(float seconds, Vec2 offset) : ActionInterval(seconds), offset_(offset) {}
    Vec2 offset_;
    Vec2 startPosition_{};
    Vec2 lastSetPosition_{};   // what we set last; any difference came from someone else
};

}  // namespace engine
