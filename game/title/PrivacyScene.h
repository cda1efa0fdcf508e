// PrivacyScene: the privacy policy for grown-ups: a fixed heading over a tall picture of the text
// that the player drags up and down, one to one, inside a clipped window between two limits.
// "Done" flips back to the title. A missing text picture leaves the window empty.
#pragma once

#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

class ClipEntity;
namespace engine {
class Sprite;
class Touch;
}  // namespace engine

class PrivacyScene : public engine::LayerColor {
public:
    static constexpr float kHeaderHeight = 90;       // the grey band at the top
    static constexpr float kWindowTopMargin = 100;   // the text window ends this far below the top
    static constexpr float kHeadingFontSize = 42;

    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();
    bool init() override;
    std::string getDescription() const override { return "PrivacyScene"; }

    float getTextTopLimit() const { return textTopLimit_; }
    float getTextBottomLimit() const { return textBottomLimit_; }
    engine::Sprite* getPolicyText() const { return policyText_; }
    bool isDragging() const { return dragging_; }

    // The text window's touch handlers, wired to it by engine::listenToTouches.
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onTouchCancelled(engine::Touch* touch) { onTouchEnded(touch); }

protected:
    PrivacyScene() = default;

private:
    void onDonePressed();

    float windowHeight_ = 0;
    float textTopLimit_ = 0;      // the lowest y the text takes: its top edge on the window's top
    float textBottomLimit_ = 0;   // the highest: its bottom edge on the window's bottom
    bool dragging_ = false;
    engine::Sprite* policyText_ = nullptr;   // owned by the text window
    ClipEntity* textWindow_ = nullptr;       // owned by this layer
};
