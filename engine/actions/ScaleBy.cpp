/*
 * Grows or shrinks a node linearly from its scale at start to that scale times a factor, each axis
 * on its own.
 */
#include "engine/actions/ScaleBy.h"

#include "engine/scene/Node.h"

namespace engine {

RefPtr<ScaleBy> ScaleBy::create(float seconds, float factor) {
    return RefPtr<ScaleBy>(new ScaleBy(seconds, factor, factor));
}

RefPtr<ScaleBy> ScaleBy::create(float seconds, float factorX, float factorY) {
    return RefPtr<ScaleBy>(new ScaleBy(seconds, factorX, factorY));
}

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    startScaleX_ = target->getScaleX();
    startScaleY_ = target->getScaleY();
}

void ScaleBy::update(float progress) {
    if (!target_) return;
    // The end follows from the scale read at start: 1.5 with factor 2 ends at 3 and is 2.25 at
    // progress 0.5. A start scale of 0 stays 0.
    const float endX = startScaleX_ * factorX_;
    const float endY = startScaleY_ * factorY_;
    if (progress >= 1) {
        target_->setScale(endX, endY);
        return;
    }
    target_->setScale(startScaleX_ + (endX - startScaleX_) * progress,
                      startScaleY_ + (endY - startScaleY_) * progress);
}

}  // namespace engine
