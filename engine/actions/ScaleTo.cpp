/*
 * Blends a node's x and y scale separately from the values read at start to fixed end values.
 */
#include "engine/actions/ScaleTo.h"

#include "engine/scene/Node.h"

namespace engine {

RefPtr<ScaleTo> ScaleTo::create(float seconds, float scale) {
    return RefPtr<ScaleTo>(new ScaleTo(seconds, scale, scale));
}

RefPtr<ScaleTo> ScaleTo::create(float seconds, float scaleX, float scaleY) {
    return RefPtr<ScaleTo>(new ScaleTo(seconds, scaleX, scaleY));
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    startScaleX_ = target->getScaleX();
    startScaleY_ = target->getScaleY();
}

void ScaleTo::update(float progress) {
    if (!target_) return;
    if (progress >= 1) {
        // Set directly so that float rounding in the blend below cannot leave the scale slightly
        // off.
        target_->setScale(endScaleX_, endScaleY_);
        return;
    }
    // From 1 to 3, progress 0.25 gives 1.5; from 1 to -1 the axis passes through 0 halfway.
    target_->setScale(startScaleX_ + (endScaleX_ - startScaleX_) * progress,
                      startScaleY_ + (endScaleY_ - startScaleY_) * progress);
}

}  // namespace engine
