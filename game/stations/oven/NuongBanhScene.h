// NuongBanhScene: the baking station. The child drags the tray, which carries a picture of the raw
// pizza, up into the oven; dropped with the oven's centre inside the tray, it slides in, the door
// shuts, the kitchen dims around an oven that glows warmer and warmer and steams, the kitchen
// timer rises, winds up and runs down (its wedge shrinking with the time left), the bell rings and
// the timer rocks, and a second later the cutting station follows with the pizza baked. The oven hums from arrival until
// the bell or until the child leaves; back returns to the toppings at any time. A resumed oven
// has its tray in and its timer running from where it stood (kept in whole seconds).
#pragma once

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/state/SavedPizza.h"

namespace engine {
class DrawNode;
class RenderTexture;
class Sprite;
class Touch;
}  // namespace engine

class NuongBanhScene final : public engine::Layer, public KeptStation {
public:
    static constexpr const char* kHumSound = "cup_oven.wav";
    static constexpr const char* kSlideInSound = "Sliding_Cookie_Sheet_into_Oven.mp3";
    static constexpr const char* kWindSound = "cup_windback.mp3";
    static constexpr const char* kTickSound = "cup_ticktock.mp3";
    static constexpr const char* kBellSound = "cf_sound_microwaveding.mp3";
    static constexpr int kPizzaPictureTag = 99;

    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();

    ~NuongBanhScene() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override { return "NuongBanhScene"; }

    // The door and timer sequence, from the tray's arrival in the oven to the hand-off.
    void startNuong();

    // The tray in or out and the seconds the timer has left: {"tray": "in", "left": s}.
    engine::ValueMap keptProgress() const override;
    size_t progressSignature() const override;
    void restoreProgress(const engine::ValueMap& progress) override;

    // --- What tests look at ---
    bool isDragging() const { return dragging_; }
    bool isInputEnabled() const { return inputEnabled_; }
    int getOvenSoundHandle() const;   // the latest hum; -1 when effects are off or it has stopped
    engine::Sprite* getTray() const { return tray_.get(); }
    engine::Sprite* getOven() const { return oven_.get(); }
    engine::Sprite* getDoor() const { return door_.get(); }

    // The touch handlers, wired to the layer by engine::listenToTouches.
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onTouchCancelled(engine::Touch* touch);

private:
    NuongBanhScene() = default;
    void buildLayout();
    void capturePizza();

    void update(float dt) override;
    void heatUp();
    void startSteam();
    void glowTowards(float seconds);
    void ringTimer();
    void stopHum();
    void raiseTimer();
    void runTimer();
    void runDown(float seconds);
    void ringBell();
    void handOff();
    void onBack();

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> oven_;
    engine::RefPtr<engine::Sprite> tray_;
    engine::RefPtr<engine::RenderTexture> pizzaPicture_;
    engine::RefPtr<engine::Sprite> door_;
    engine::RefPtr<engine::DrawNode> dim_;
    engine::RefPtr<engine::Sprite> clock_;
    engine::RefPtr<engine::Sprite> needle_;
    engine::RefPtr<engine::Sprite> hint_;
    engine::RefPtr<engine::Sprite> glow_;
    std::vector<engine::RefPtr<engine::Sprite>> steam_;
    engine::RefPtr<engine::DrawNode> wedge_;
    engine::RefPtr<engine::Sprite> ring_;

    enum class Bake { TrayOut, Baking, RunningDown, Rung };
    Bake bake_ = Bake::TrayOut;
    float secondsLeft() const;   // while running down: whole seconds, rounded up
    bool resumedTicking_ = false;   // a resumed timer's ticking starts when the scene does
    bool dragging_ = false;
    bool inputEnabled_ = true;
    bool leaving_ = false;      // back or the hand-off has asked for the next scene
    int humRepeat_ = -1;        // the hum's repeat in the sound manager; -1 when none runs
};
