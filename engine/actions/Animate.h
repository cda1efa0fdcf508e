// Animate: plays an Animation on a Sprite, showing each frame for the animation's delay per unit,
// through all its loops; at the end (or when stopped) it puts back the sprite's original picture
// if the animation asks for it. On a node that is not a Sprite it logs once and only takes time.
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/scene/Animation.h"

namespace engine {

class Sprite;

class Animate final : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<Animate> create(Animation* animation);
    [[nodiscard]] static RefPtr<Animate> create(const RefPtr<Animation>& animation) { return create(animation.get()); }

    // Shows the first frame at once.
    void startWithTarget(Node* target) override;
    // Frame changes follow the elapsed time (kept in double) rather than the rounded progress,
    // so they land on the frame that contains each change.
    void update(float progress) override;
    void stop() override;

    Animation* getAnimation() const { return animation_.get(); }

private:
    explicit Animate(Animation* animation);
    void showFrame(size_t index);

    RefPtr<Animation> animation_;
    Sprite* sprite_ = nullptr;   // the target, when it is a sprite
    RefPtr<SpriteFrame> originalFrame_;
    size_t shownUnit_ = static_cast<size_t>(-1);
};

}  // namespace engine
