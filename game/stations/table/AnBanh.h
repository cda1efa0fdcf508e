// AnBanh: the eating station, the end of the chain. The baked, cut pizza lies on a plate as one
// picture; every tap outside the buttons bites a piece out of it (leaving a bready edge round the
// hole), with a munch and a burst of crumbs. Eat again brings the whole pizza back, cut as before; save keeps a picture of the plate;
// home returns to the title; the star asks the host for the rating dialog. The bites since the
// whole pizza was last drawn are kept: a resumed station shows them taken.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/state/SavedPizza.h"

#include <vector>

namespace engine {
class Node;
class ParticleSystem;
class RenderTexture;
class Sprite;
class Touch;
}  // namespace engine

class AnBanh final : public engine::Layer, public KeptStation {
public:
    static constexpr const char* kArrivalSound = "CompletedDishMusic_CF.mp3";
    static constexpr const char* kBiteSound = "gb_sound_eating.mp3";
    static constexpr const char* kClickSound = "SoftClick3.mp3";
    static constexpr const char* kBitePicture = "brush_eat-hd.png";
    // A picture taken: a chime and a flash at the tap, and the plate shrinking into a frame; once
    // the picture is in place the frame flies off to a gallery badge above the home button (the
    // way to the gallery). The sounds come with the tap, so a game recorded in a window plays
    // back the same whatever its disk; only the flight waits for the disk.
    static constexpr const char* kKeptSound = "saveChime.mp3";
    static constexpr const char* kKeptFrame = "save-frame.png";
    static constexpr const char* kGalleryBadge = "btnGalery.png";
    static constexpr float kFlashSeconds = 0.25f;
    static constexpr float kShrinkSeconds = 0.35f;   // the plate becomes the framed picture
    static constexpr float kFlightSeconds = 0.45f;   // the frame flies into the badge
    static constexpr float kBadgeSeconds = 0.6f;     // the badge bounces and goes
    static constexpr float kDesignPlateHeight = 620;   // "dia.png": the pizza and its cuts share a centre
    // The bites one pizza takes: some hundred eat all of it, so past these a tap still munches
    // but takes nothing more away (and the kept progress stays small).
    static constexpr size_t kMaxBites = 1000;

    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();

    ~AnBanh() override;
    bool init() override;
    std::string getDescription() const override { return "AnBanh"; }

    // Draws the cut lines of the pattern, centred at (w/2, h/2 - 80), into whatever render texture
    // the caller has begun; 0 or an unknown pattern draws nothing.
    void cutPizza(int cutPattern);

    // The bites taken: {"bites": [x, y, rotation, x, y, rotation, ...]}.
    engine::ValueMap keptProgress() const override;
    size_t progressSignature() const override;
    void restoreProgress(const engine::ValueMap& progress) override;

    // --- What tests look at ---
    engine::RenderTexture* getPizzaPicture() const { return pizzaPicture_.get(); }
    engine::Vec2 getCutCentre() const;
    engine::ParticleSystem* getBiteParticles() const { return biteParticles_.get(); }

private:
    AnBanh() = default;
    void buildLayout();
    float buildButtons(float w, float h);   // returns the y of the top row
    void startOpening(float w);
    void drawWholePizza();
    void bite(engine::Vec2 at, float rotation);
    void drawBite(engine::Vec2 at, float rotation);   // into the begun pizza picture

    bool onTouchBegan(engine::Touch* touch);
    void onEatAgain();
    void onSave();
    // The plate as it is now, small: what the kept picture's frame shows.
    engine::RefPtr<engine::RenderTexture> snapshotOfPlate();
    void showPictureTaken(const engine::RefPtr<engine::RenderTexture>& snapshot);
    void flyPictureAway();   // once it is in place and has shrunk into its frame
    void showPictureNotKept();
    void onHome();
    void onRate();

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> plate_;
    engine::RefPtr<engine::RenderTexture> pizzaPicture_;
    engine::RefPtr<engine::Ref> savedPictureCanvas_;   // made on arrival: a save does not wait for it
    engine::RefPtr<engine::Node> container_;
    engine::RefPtr<engine::Node> firstGroup_;
    engine::RefPtr<engine::Node> secondGroup_;
    engine::RefPtr<engine::Sprite> hint_;
    engine::RefPtr<engine::ParticleSystem> biteParticles_;
    engine::RefPtr<engine::ParticleSystem> endingParticles_;
    engine::ValueVector bites_;   // x, y and rotation of each bite since the whole pizza was drawn
    size_t biteChanges_ = 0;      // a bite taken or the pizza drawn whole again: what the keeper compares
    bool leaving_ = false;
    engine::RefPtr<engine::Node> keptPicture_;   // the framed plate of the last picture taken, until it has flown
    bool keptShrunk_ = false;                    // it is in its frame
    bool keptInPlace_ = false;                   // its file is in place
};
