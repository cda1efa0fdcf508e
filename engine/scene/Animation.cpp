/*
 * Builds an Animation that shares the given frames, in their order, rather than copying them.
 */
#include "engine/scene/Animation.h"

namespace engine {

RefPtr<Animation> Animation::createWithSpriteFrames(const std::vector<RefPtr<SpriteFrame>>& frames,
                                                    float delayPerUnit, unsigned loops) {
    RefPtr<Animation> animation(new Animation());
    // Skipped frames also shorten getDuration: three entries, one null, at 0.5 seconds and one
    // loop last 1 second.
    for (const RefPtr<SpriteFrame>& frame : frames)
        if (frame) animation->frames_.push_back(frame);   // a frame that failed to load is skipped
    animation->delayPerUnit_ = delayPerUnit;
    animation->loops_ = loops;
    return animation;
}

}  // namespace engine
