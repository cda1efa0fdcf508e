/*
 * Keeps one table of animations by name, created on first use.
 */
#include "engine/scene/AnimationCache.h"

#include "engine/system/Log.h"

namespace engine {

AnimationCache& AnimationCache::getInstance() {
    static AnimationCache instance;
    return instance;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) {
        log::warn("AnimationCache: no animation given for '", name, "'");
        return;
    }
    // A repeated name replaces the earlier entry and releases its reference.
    animations_[name] = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto found = animations_.find(name);
    if (found == animations_.end()) {
        log::warn("AnimationCache: no animation named '", name, "'");
        return nullptr;
    }
    // The pointer is borrowed: replacing the entry or calling removeAll may free the animation
    // unless the caller holds a RefPtr.
    return found->second.get();
}

}  // namespace engine
