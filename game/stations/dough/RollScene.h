// RollScene: the dough rolling station. Every drag move that leaves the pin's centre over the
// first dough picture counts; the dough cross-fades through five pictures, and 1 s after the last
// the sauce mixing station follows. Missing pictures leave empty sprites; the station still works.
// A resumed station shows the dough stage it had, with the rolling done to the last ten moves.
#pragma once

#include <array>

#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/state/SavedPizza.h"

namespace engine {
class Menu;
class Sprite;
class Touch;
}  // namespace engine

class Button;

class RollScene final : public engine::Layer, public KeptStation {
public:
    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();

    ~RollScene() override;
    bool init() override;
    void onExit() override;
    std::string getDescription() const override { return "RollScene"; }

    // {"rolls": counted moves to the last ten}; empty before the tenth.
    engine::ValueMap keptProgress() const override;
    size_t progressSignature() const override;
    void restoreProgress(const engine::ValueMap& progress) override;

    int getRollCount() const { return rollCount_; }
    bool isRolling() const { return rolling_; }
    int getSoundHandle() const;   // the rolling copy playing last; -1 when none
    // Where rolling counts: the box of the first dough picture, taken once after the layout.
    engine::Rect getDoughBox() const { return doughBox_; }

    static constexpr const char* kRollingSound = "rollersound.mp3";
    static constexpr int kStageCount = 5;

    // The touch handlers, wired to the layer by engine::listenToTouches.
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onTouchCancelled(engine::Touch* touch) { onTouchEnded(touch); }   // ends like a lifted finger

private:
    RollScene() = default;
    void buildLayout();
    void startRocking();

    void advanceDough(int toStage);   // 1-based: the stage now shown
    void stopRollingSound();
    void onBack();

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> board_;
    engine::RefPtr<engine::Sprite> flourDust_;
    std::array<engine::RefPtr<engine::Sprite>, kStageCount> doughStages_;
    engine::RefPtr<engine::Sprite> pin_;
    engine::RefPtr<Button> backButton_;
    engine::RefPtr<engine::Menu> menu_;
    engine::RefPtr<engine::Sprite> banner_;

    engine::Rect doughBox_;
    bool rolling_ = false;
    int rollCount_ = 0;
    int keptRolls() const;   // the roll count kept: to the last whole step
    int rollRepeat_ = -1;   // the rolling sound's repeat; -1 when none runs
};
