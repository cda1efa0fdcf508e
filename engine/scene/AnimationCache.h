// AnimationCache: the shared table of named animations ("star").
#pragma once

#include <string>
#include <unordered_map>

#include "engine/scene/Animation.h"

namespace engine {

class AnimationCache {
public:
    static AnimationCache& getInstance();
    void addAnimation(Animation* animation, const std::string& name);
    void addAnimation(const RefPtr<Animation>& animation, const std::string& name) {
        addAnimation(animation.get(), name);
    }
    // Null (and one log line) for an unknown name.
    Animation* getAnimation(const std::string& name) const;
    void removeAll() { animations_.clear(); }

private:
    std::unordered_map<std::string, RefPtr<Animation>> animations_;
};

}  // namespace engine
