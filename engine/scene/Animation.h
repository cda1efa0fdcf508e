// Animation: a list of sprite frames shown one after another, each for delayPerUnit seconds,
// repeated `loops` times. The Animate action plays one on a sprite.
#pragma once

#include <vector>

#include "engine/scene/SpriteFrame.h"

namespace engine {

class Animation : public Ref {
public:
    [[nodiscard]] static RefPtr<Animation> createWithSpriteFrames(const std::vector<RefPtr<SpriteFrame>>& frames,
                                                                  float delayPerUnit = 0, unsigned loops = 1);
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    void addSpriteFrame(SpriteFrame* frame) { frames_.emplace_back(frame); }
    void addSpriteFrame(const RefPtr<SpriteFrame>& frame) { frames_.push_back(frame); }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    // Whether the sprite goes back to the picture it had before when the animation ends.
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    float getDuration() const { return delayPerUnit_ * static_cast<float>(frames_.size() * loops_); }

private:
    Animation() = default;
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

}  // namespace engine
