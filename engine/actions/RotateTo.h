// RotateTo: turns a node to an angle (degrees, clockwise positive) the short way round:
// from 350 to 10 it turns +20. It ends with the rotation exactly at the angle asked for.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

class RotateTo final : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<RotateTo> create(float seconds, float degreesClockwise);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    RotateTo(float seconds, float degrees) : ActionInterval(seconds), endDegrees_(degrees) {}
    float endDegrees_;
    float startDegrees_ = 0;
    float turnDegrees_ = 0;   // signed, within (-180, 180]
};

}  // namespace engine
