// SotCaChua: the sauce spreading station. The spoon loads at the sauce icon, then each move over
// the crust stamps a smear into the sauce mask, which reveals the sauce picture (the sauce layer
// shows it as strongly as the mask is painted, so the soft rim of a smear stays smooth); the forward control
// draws crust and sauce into a fresh Pizza for the topping station. Missing pictures draw nothing.
// A resumed station shows the sauce painted so far (its mask is kept as a picture, written when a
// stroke ends or the crust is cleared) with the spoon loaded and painting as it was; the spoon
// itself starts at its place.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/state/SavedPizza.h"

namespace engine {
class Menu;
class RenderTexture;
class Sprite;
class Touch;
}  // namespace engine

class Button;

class SotCaChua final : public engine::Layer, public KeptStation {
public:
    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();

    ~SotCaChua() override;
    bool init() override;
    void onExit() override;
    void update(float dt) override;
    std::string getDescription() const override { return "SotCaChua"; }

    // Whether the spoon's tip lies strictly inside the circle.
    bool isVaCham(engine::Vec2 centre, float radius) const;
    // The point of the spoon that takes up and spreads sauce: on its bottom edge, half its
    // height in from its left end.
    engine::Vec2 getSpoonTip() const;

    // The forward control's hand-off: discards the last pizza and draws this station's crust and
    // sauce into the fresh pizza's base picture, at their screen positions.
    void handOverPizza();

    // {"maskChanges": n, "loaded": b, "painting": b, "forward": b}; empty before the first touch.
    engine::ValueMap keptProgress() const override;
    size_t progressSignature() const override;
    void restoreProgress(const engine::ValueMap& progress) override;
    engine::RenderTexture* keptPicture() const override;
    void restorePicture(const engine::Image& picture) override;

    bool isDragging() const { return dragging_; }
    bool isSpoonLoaded() const { return spoonLoaded_; }
    bool isPaintingEnabled() const { return paintingEnabled_; }
    int getSoundHandle() const;   // the scraping copy playing last; -1 when none
    engine::RenderTexture* getSauceMask() const { return sauceMask_.get(); }
    engine::RenderTexture* getSauceLayer() const { return sauceLayer_.get(); }

    static constexpr const char* kScrapingSound = "Scooping_dough_into_liner.mp3";

    // The touch handlers, wired to the layer by engine::listenToTouches.
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onTouchCancelled(engine::Touch* touch) { onTouchEnded(touch); }   // ends like a lifted finger

private:
    SotCaChua() = default;
    void buildLayout();
    void startHint();

    void startScraping();
    void stampSmearAlong(engine::Vec2 from, engine::Vec2 to);
    void showSauce();   // redraws the sauce layer from the mask
    void stopScrapingSound();
    void onClear();
    void onForward();
    void onBack();

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> plate_;
    engine::RefPtr<engine::Sprite> crust_;
    engine::RefPtr<engine::Sprite> sauceIcon_;
    engine::RefPtr<engine::Sprite> spoon_;
    engine::RefPtr<engine::Sprite> tip_;   // null once removed at the first touch
    engine::RefPtr<engine::Sprite> hand_;
    engine::RefPtr<engine::RenderTexture> sauceMask_;
    engine::RefPtr<engine::Sprite> saucePicture_;   // drawn only into the sauce layer, under the mask
    engine::RefPtr<engine::Sprite> maskOverSauce_;   // the mask's picture, drawn to keep sauce by its alpha
    engine::RefPtr<engine::RenderTexture> sauceLayer_;
    engine::RefPtr<Button> backButton_;
    engine::RefPtr<Button> forwardButton_;
    engine::RefPtr<Button> clearButton_;
    engine::RefPtr<engine::Menu> menu_;

    engine::Vec2 handStart_;
    bool dragging_ = false;
    bool spoonLoaded_ = false;
    bool paintingEnabled_ = false;
    int scrapeRepeat_ = -1;       // the scraping sound's repeat; -1 when none runs
    bool scrapingAsked_ = false;  // the scraping was started in this drag (effects on or off)
    bool paintedInDrag_ = false;
    int maskChanges_ = 0;         // strokes ended and clears: the kept mask is written again at each
};
