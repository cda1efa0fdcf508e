/*
 * Turns a node by adding a growing share of the turn to its starting angle.
 */
#include "engine/actions/RotateBy.h"

#include "engine/scene/Node.h"

namespace engine {

RefPtr<RotateBy> RotateBy::create(float seconds, float degreesClockwise) {
    return RefPtr<RotateBy>(new RotateBy(seconds, degreesClockwise));
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) startDegrees_ = target->getRotation();
}

void RotateBy::update(float progress) {
    // The sum is not wrapped: 720 from 0 passes 360 at progress 0.5.
    if (target_) target_->setRotation(startDegrees_ + turnDegrees_ * progress);
}

}  // namespace engine
