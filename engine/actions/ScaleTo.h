// ScaleTo: scales a node from its scale when started to a fixed scale (x and y apart if asked).
// It ends exactly on the scale asked for.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

class ScaleTo final : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<ScaleTo> create(float seconds, float scale);
    [[nodiscard]] static RefPtr<ScaleTo> create(float seconds, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    ScaleTo(float seconds, float scaleX, float scaleY)
        : ActionInterval(seconds), endScaleX_(scaleX), endScaleY_(scaleY) {}
    float endScaleX_, endScaleY_;
    float startScaleX_ = 1, startScaleY_ = 1;
};

}  // namespace engine
