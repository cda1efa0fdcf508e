/*
 * Blends a node's position from the start point to a fixed end, overwriting positions others set
 * meanwhile.
 */
#include "engine/actions/MoveTo.h"

#include "engine/scene/Node.h"

namespace engine {

RefPtr<MoveTo> MoveTo::create(float seconds, Vec2 position) {
    return RefPtr<MoveTo>(new MoveTo(seconds, position));
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) startPosition_ = target->getPosition();
}

void MoveTo::update(float progress) {
    if (!target_) return;
    if (progress >= 1) {
        // Set directly, because start + (end - start) in floats can miss the end by a rounding
        // error.
        target_->setPosition(endPosition_);
        return;
    }
    target_->setPosition(startPosition_ + (endPosition_ - startPosition_) * progress);
}

}  // namespace engine
