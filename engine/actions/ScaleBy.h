// ScaleBy: multiplies a node's scale (when started) by a factor over a duration;
// ScaleBy(t, 2) twice makes it four times as big.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

class ScaleBy final : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<ScaleBy> create(float seconds, float factor);
    [[nodiscard]] static RefPtr<ScaleBy> create(float seconds, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    ScaleBy(float seconds, float factorX, float factorY)
        : ActionInterval(seconds), factorX_(factorX), factorY_(factorY) {}
    float factorX_, factorY_;
    float startScaleX_ = 1, startScaleY_ = 1;
};

}  // namespace engine
