/*
 * Keeps one map of named sprite frames for the whole process. Lookups hand out plain pointers, so
 * a caller that outlives the entry must hold its own reference.
 */
#include "engine/scene/SpriteFrameCache.h"

#include "engine/system/Log.h"

namespace engine {

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache instance;
    return instance;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) {
        log::warn("SpriteFrameCache: no frame given for '", name, "'");
        return;
    }
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto found = frames_.find(name);
    if (found == frames_.end()) {
        log::warn("SpriteFrameCache: no sprite frame named '", name, "'");
        return nullptr;
    }
    return found->second.get();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    // A count of one means the map's own reference is the last one left.
    std::erase_if(frames_, [](const auto& entry) { return entry.second->referenceCount() == 1; });
}

}  // namespace engine
