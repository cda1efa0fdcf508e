/*
 * Builds a layer holding a ball, a move counter and a back button, which touch callbacks then
 * drive. A touch that begins on the ball is claimed by its listener, and each later move passes
 * its delta to onBallMoved, which shifts the ball and rewrites the counter. The callbacks reach
 * both nodes through raw pointers set in init, so the two must stay children of the layer while
 * touches can arrive.
 */
#include "hosts/demo/DemoPlayScene.h"

#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
#include "engine/director/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "hosts/demo/DemoHomeScene.h"
#include "hosts/demo/DemoPictures.h"

namespace hosts::demo {

using engine::RefPtr;
using engine::Vec2;

RefPtr<engine::Scene> DemoPlayScene::createScene() {
    RefPtr<engine::Scene> scene = engine::Scene::create("DemoPlayScene");
    scene->addChild(create());
    return scene;
}

RefPtr<DemoPlayScene> DemoPlayScene::create() {
    RefPtr<DemoPlayScene> layer(new DemoPlayScene());
    if (!layer->init()) return nullptr;
    return layer;
}

bool DemoPlayScene::init() {
    if (!Layer::init()) return false;
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    addChild(engine::LayerColor::create({60, 30, 40, 255}), -1, "background");

    RefPtr<engine::DrawNode> ball = engine::DrawNode::create();
    // Centred at (50, 50) in a 100x100 content size, the circle exactly fills the box used for the
    // touch test.
    ball->drawDot({kBallRadius, kBallRadius}, kBallRadius, {1.0f, 0.85f, 0.3f, 1});
    ball->setContentSize({2 * kBallRadius, 2 * kBallRadius});
    ball->setAnchorPoint({0.5f, 0.5f});
    ball->setPosition(visible.width / 2, visible.height / 2);
    addChild(ball, 0, "ball");
    ball_ = ball.get();

    RefPtr<engine::TouchListener> listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch) {
        // The test is on the square box, not the circle: a touch 45 right and 45 up of the centre
        // still grabs the ball.
        return ball_->getBoundingBox().containsPoint(touch->getLocation());
    };
    listener->onTouchMoved = [this](engine::Touch* touch) { onBallMoved(touch->getDelta()); };
    ball_->addTouchListener(listener);

    RefPtr<engine::Label> counter = engine::Label::createWithSystemFont("moves: 0", "Helvetica", 40);
    counter->setPosition(visible.width / 2, visible.height * 0.9f);
    addChild(counter, 1, "counter");
    counter_ = counter.get();

    // The callback captures nothing, so it does not depend on this layer.
    RefPtr<engine::MenuItemSprite> back = engine::MenuItemSprite::create(
        pictureOrShape("back-btn.png", {120, 120}, {0.8f, 0.8f, 0.8f, 1}), nullptr, [](engine::Ref*) {
            engine::Director::getInstance()->replaceScene(DemoHomeScene::createScene());
        });
    back->setName("back-button");
    back->setPosition(90, 90);
    RefPtr<engine::Menu> menu = engine::Menu::create({back.get()});
    menu->setPosition(0, 0);
    addChild(menu, 2, "menu");
    return true;
}

void DemoPlayScene::onBallMoved(Vec2 delta) {
    // Adding the delta keeps the ball's offset from the finger, so it does not jump to centre
    // itself under the touch.
    ball_->setPosition(ball_->getPosition() + delta);
    ++movesSeen_;
    counter_->setString("moves: " + std::to_string(movesSeen_));
}

}  // namespace hosts::demo
