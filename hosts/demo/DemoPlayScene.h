// DemoPlayScene: the demo's second screen: a ball that follows the finger that grabbed it,
// a counter of the moves it received, and a "back-button" that returns home.
#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace engine {
class Label;
}

namespace hosts::demo {

class DemoPlayScene : public engine::Layer {
public:
    static engine::RefPtr<engine::Scene> createScene();
    static engine::RefPtr<DemoPlayScene> create();

    static constexpr float kBallRadius = 50;

    bool init() override;
    std::string getDescription() const override { return "DemoPlayScene"; }

    engine::Node* getBall() const { return ball_; }
    int getMovesSeen() const { return movesSeen_; }

protected:
    DemoPlayScene() = default;

private:
    void onBallMoved(engine::Vec2 delta);

    engine::Node* ball_ = nullptr;        // children of this layer
    engine::Label* counter_ = nullptr;
    int movesSeen_ = 0;
};

}  // namespace hosts::demo
