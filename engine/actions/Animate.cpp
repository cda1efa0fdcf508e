/*
 * Plays an animation on a sprite by turning elapsed time into a count of delay units, which runs
 * through the frame list once per loop. Starting remembers the sprite's current frame; the end of
 * the run or an early stop puts it back when the animation asks for that.
 */
#include "engine/actions/Animate.h"

#include <cmath>

#include "engine/system/Log.h"
#include "engine/scene/Sprite.h"

namespace engine {

RefPtr<Animate> Animate::create(Animation* animation) {
    if (!animation) log::warn("Animate: no animation; it does nothing");
    return RefPtr<Animate>(new Animate(animation));
}

Animate::Animate(Animation* animation)
    : ActionInterval(animation ? animation->getDuration() : 0), animation_(animation) {}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    if (target && !sprite_) log::warn("Animate: '", target->getDescription(), "' is not a sprite; nothing to animate");
    originalFrame_ = sprite_ ? sprite_->getSpriteFrame() : nullptr;
    // Matches no real unit, so the showFrame(0) below is not skipped as already shown.
    shownUnit_ = static_cast<size_t>(-1);
    showFrame(0);
}

void Animate::showFrame(size_t unit) {
    if (!sprite_ || !animation_ || unit == shownUnit_) return;
    const auto& frames = animation_->getFrames();
    if (frames.empty()) return;
    shownUnit_ = unit;
    // Later loops wrap round: with 4 frames, unit 5 shows frame 1.
    if (SpriteFrame* frame = frames[unit % frames.size()].get()) sprite_->setSpriteFrame(frame);
}

void Animate::update(float progress) {
    if (!sprite_ || !animation_ || animation_->getFrames().empty()) return;
    const size_t units = animation_->getFrames().size() * animation_->getLoops();
    if (units == 0) return;
    if (progress >= 1) {
        if (animation_->getRestoreOriginalFrame() && originalFrame_) {
            sprite_->setSpriteFrame(originalFrame_.get());
            shownUnit_ = units;
        } else {
            showFrame(units - 1);
        }
        return;
    }
    const double delay = animation_->getDelayPerUnit();
    // A delay of 0.1 with 0.25 elapsed gives unit 2; without a delay the last unit shows.
    size_t unit = delay > 0 ? static_cast<size_t>(std::floor(elapsed_ / delay)) : units - 1;
    if (unit >= units) unit = units - 1;
    showFrame(unit);
}

void Animate::stop() {
    // A finished run already chose its last frame in update(1), so only an interrupted one
    // restores here.
    if (!done_ && sprite_ && animation_ && animation_->getRestoreOriginalFrame() && originalFrame_)
        sprite_->setSpriteFrame(originalFrame_.get());
    sprite_ = nullptr;
    originalFrame_.reset();
    ActionInterval::stop();
}

}  // namespace engine
