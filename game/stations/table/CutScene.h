// CutScene: the cutting station. The baked pizza lies on a plate as one picture; five buttons offer
// the uncut pizza and four cut patterns. A press redraws the picture from the whole pizza with
// that pattern's lines erased into it, stores the pattern in the pizza, marks its button and shows
// the way on to eating. A wheel cutter rolls along each line in turn, the cut opening behind it,
// with a crunch per stroke; the picture ends as the whole pattern. Back returns to the oven. A
// resumed station shows the pattern chosen before, already cut.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/state/SavedPizza.h"

class Button;
namespace engine {
class RenderTexture;
class Sprite;
}  // namespace engine

class CutScene final : public engine::Layer, public KeptStation {
public:
    static constexpr const char* kClickSound = "SoftClick3.mp3";
    static constexpr const char* kStrokeSound = "cutter-roll.mp3";
    static constexpr float kStrokeSeconds = 0.32f;   // the wheel along one line
    static constexpr float kStrokeGap = 0.08f;       // lifted between two lines

    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();

    ~CutScene() override;
    bool init() override;
    std::string getDescription() const override { return "CutScene"; }

    // The pattern once one is chosen: {"cut": n}.
    engine::ValueMap keptProgress() const override;
    size_t progressSignature() const override;
    void restoreProgress(const engine::ValueMap& progress) override;

    // --- What tests look at ---
    engine::RenderTexture* getPizzaPicture() const { return pizzaPicture_.get(); }
    // The plate's position: the centre of every cut.
    engine::Vec2 getCutCentre() const { return plateCentre_; }
    // Whether the wheel is still rolling along the chosen pattern's lines.
    bool isCutting() const { return cutting_; }

private:
    CutScene() = default;
    void buildLayout();
    void drawPizza(int cutPattern);
    void onPatternPressed(int cutPattern);
    void showCut(int cutPattern, bool rolled);
    void markChoice(int cutPattern);
    void rollCutter(int cutPattern);
    void beginStroke(size_t index);
    void finishCut();
    void update(float dt) override;
    void onBack();
    void onForward();

    engine::RefPtr<engine::RenderTexture> pizzaPicture_;
    engine::RefPtr<Button> forward_;
    engine::RefPtr<engine::Sprite> cutter_;
    engine::RefPtr<engine::Sprite> instruction_;
    engine::RefPtr<engine::Sprite> plate_;
    engine::RefPtr<engine::Sprite> roller_;   // the wheel that rolls along the lines
    engine::RefPtr<engine::Sprite> mark_;     // the ring round the chosen button
    engine::Vec2 buttonPositions_[5];
    bool cutting_ = false;
    size_t strokesDone_ = 0;      // lines of the rolling pattern already cut whole
    size_t strokeIndex_ = 0;      // the line the wheel is on
    engine::Vec2 plateCentre_;
    int chosenPattern_ = -1;   // -1 until a pattern is chosen
    bool leaving_ = false;
};
