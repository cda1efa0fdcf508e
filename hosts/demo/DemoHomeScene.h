// DemoHomeScene: the demo's first screen: a coloured background, three pictures (game assets
// when built, else drawn shapes), a spinning picture, a label, a particle fountain and a menu
// whose "play-button" opens DemoPlayScene. Positions are public so tests can look at pixels.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace hosts::demo {

class DemoHomeScene : public engine::Layer {
public:
    static engine::RefPtr<engine::Scene> createScene();
    static engine::RefPtr<DemoHomeScene> create();

    static constexpr engine::Color4B kBackground{30, 50, 90, 255};
    // Fractions of the visible size, so any screen shape keeps everything on screen.
    static constexpr engine::Vec2 kLabelAt{0.5f, 0.9f};
    static constexpr engine::Vec2 kParticlesAt{0.5f, 0.35f};
    static constexpr engine::Vec2 kPlayButtonAt{0.5f, 0.12f};
    static constexpr float kPictureRowY = 0.65f;
    static constexpr engine::Vec2 kSpinnerAt{0.5f, 0.78f};
    static constexpr float kSpinDegreesPerSecond = 90;

    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "DemoHomeScene"; }

protected:
    DemoHomeScene() = default;

private:
    engine::Node* spinner_ = nullptr;   // a child of this layer
};

}  // namespace hosts::demo
