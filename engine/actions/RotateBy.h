// RotateBy: turns a node by an angle (degrees, clockwise positive) from its rotation when started.
// Angles beyond 360 make full turns.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

class RotateBy final : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<RotateBy> create(float seconds, float degreesClockwise);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    RotateBy(float seconds, float degrees) : ActionInterval(seconds), turnDegrees_(degrees) {}
    float turnDegrees_;
    float startDegrees_ = 0;
};

}  // namespace engine
