// SpriteFrameCache: the shared table of named sprite frames (Sprite::createWithSpriteFrameName).
#pragma once

#include <string>
#include <unordered_map>

#include "engine/scene/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void addSpriteFrame(const RefPtr<SpriteFrame>& frame, const std::string& name) {
        addSpriteFrame(frame.get(), name);
    }
    // Null (and one log line) for an unknown name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeAll() { frames_.clear(); }
    // Drops the frames nothing but the cache holds (a sprite or an animation keeps its own).
    void removeUnusedSpriteFrames();

private:
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
};

}  // namespace engine
