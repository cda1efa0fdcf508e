/*
 * Picks the shorter signed turn at start, then blends along it.
 */
#include "engine/actions/RotateTo.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

RefPtr<RotateTo> RotateTo::create(float seconds, float degreesClockwise) {
    return RefPtr<RotateTo>(new RotateTo(seconds, degreesClockwise));
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    startDegrees_ = target->getRotation();
    double turn = std::fmod(static_cast<double>(endDegrees_) - startDegrees_, 360.0);
    // fmod keeps the dividend's sign, so one correction is enough: 350 to 10 gives -340, then 20.
    // A half turn becomes +180.
    if (turn > 180) turn -= 360;
    if (turn <= -180) turn += 360;
    turnDegrees_ = static_cast<float>(turn);
}

void RotateTo::update(float progress) {
    if (!target_) return;
    if (progress >= 1) {
        // Start plus turn could be a full turn off, 370 instead of 10.
        target_->setRotation(endDegrees_);
        return;
    }
    target_->setRotation(startDegrees_ + turnDegrees_ * progress);
}

}  // namespace engine
