/*
 * Sets a node's position from a start point that shifts with outside moves.
 */
#include "engine/actions/MoveBy.h"

#include "engine/scene/Node.h"

namespace engine {

RefPtr<MoveBy> MoveBy::create(float seconds, Vec2 offset) {
    return RefPtr<MoveBy>(new MoveBy(seconds, offset));
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    startPosition_ = target->getPosition();
    lastSetPosition_ = startPosition_;
}

void MoveBy::update(float progress) {
    if (!target_) return;
    // With start 0 and offset 10, progress 0.5 sets 5; if a drag makes it 8, start becomes 3 and
    // the end 13.
    startPosition_ += target_->getPosition() - lastSetPosition_;
    lastSetPosition_ = startPosition_ + offset_ * progress;
    target_->setPosition(lastSetPosition_);
}

}  // namespace engine
