/*
 * Blends a node's opacity linearly from the value read at start to a fixed end value.
 */
#include "engine/actions/FadeTo.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

RefPtr<FadeTo> FadeTo::create(float seconds, uint8_t opacity) {
    return RefPtr<FadeTo>(new FadeTo(seconds, opacity));
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) startOpacity_ = target->getOpacity();
}

void FadeTo::update(float progress) {
    if (!target_) return;
    if (progress >= 1) {
        target_->setOpacity(endOpacity_);
        return;
    }
    const float value = startOpacity_ + (float(endOpacity_) - float(startOpacity_)) * progress;
    // Rounds to nearest where a bare cast would truncate: 255 to 0 at progress 0.5 gives 127.5,
    // set as 128.
    target_->setOpacity(static_cast<uint8_t>(std::lround(value)));
}

}  // namespace engine
