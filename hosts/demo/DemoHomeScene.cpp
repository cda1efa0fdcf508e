/*
 * Builds the demo's first screen and keeps one picture turning. createScene wraps the layer in a
 * scene, and init adds the children at fractions of the visible size, stacked by the order number
 * given to addChild: background -1, pictures 0, label and particles 1, menu 2. The names given to
 * the children let other code find them. Pressing the button replaces this scene with the play
 * scene.
 */
#include "hosts/demo/DemoHomeScene.h"

#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/ParticleSystem.h"
#include "hosts/demo/DemoPictures.h"
#include "hosts/demo/DemoPlayScene.h"

namespace hosts::demo {

using engine::RefPtr;
using engine::Vec2;

namespace {

// A steady fountain built in code: the game's particle files are short bursts or faint drifts,
// and tests want particles that are always on screen.
RefPtr<engine::ParticleSystem> makeFountain() {
    engine::ParticleConfig config;
    config.maxParticles = 150;
    config.duration = -1;
    config.angle = 90;
    config.angleVariance = 25;
    config.lifespan = 1.2f;
    config.lifespanVariance = 0.3f;
    config.speed = 260;
    config.speedVariance = 60;
    config.gravityY = -300;
    config.hasStartSize = true;
    config.startSize = 24;
    config.finishSize = 8;
    const float start[4] = {1.0f, 0.7f, 0.2f, 1.0f};
    const float finish[4] = {1.0f, 0.2f, 0.1f, 0.2f};
    for (int i = 0; i < 4; ++i) {
        config.startColor[i] = start[i];
        config.finishColor[i] = finish[i];
    }
    return engine::ParticleSystem::createWithConfig(config, nullptr);
}

}  // namespace

RefPtr<engine::Scene> DemoHomeScene::createScene() {
    RefPtr<engine::Scene> scene = engine::Scene::create("DemoHomeScene");
    scene->addChild(create());
    return scene;
}

RefPtr<DemoHomeScene> DemoHomeScene::create() {
    // The RefPtr owns the layer before init runs, so a failed init releases it on the way out and
    // the caller gets null.
    RefPtr<DemoHomeScene> layer(new DemoHomeScene());
    if (!layer->init()) return nullptr;
    return layer;
}

bool DemoHomeScene::init() {
    if (!Layer::init()) return false;
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Turns a fraction into a position: in a visible area of 768x1024, kLabelAt becomes (384,
    // 921.6).
    auto at = [visible](Vec2 fraction) { return Vec2(visible.width * fraction.x, visible.height * fraction.y); };

    addChild(engine::LayerColor::create(kBackground), -1, "background");

    const char* pictures[] = {"flour.png", "sugar.png", "salt.png"};
    const engine::Color4F standIns[] = {{0.9f, 0.3f, 0.3f, 1}, {0.3f, 0.8f, 0.4f, 1}, {0.9f, 0.8f, 0.2f, 1}};
    for (int i = 0; i < 3; ++i) {
        RefPtr<engine::Node> picture = pictureOrShape(pictures[i], {120, 120}, standIns[i]);
        // The three pictures stand at 0.25, 0.5 and 0.75 of the width.
        picture->setPosition(at({0.25f + 0.25f * i, kPictureRowY}));
        addChild(picture, 0, "picture-" + std::to_string(i));
    }
    RefPtr<engine::Node> spinner = pictureOrShape("btnPP.png", {100, 100}, {0.6f, 0.4f, 0.9f, 1});
    spinner->setPosition(at(kSpinnerAt));
    addChild(spinner, 0, "spinner");
    // A plain pointer that does not keep the node alive; it stays valid because the node is a
    // child of this layer. Code that removes the spinner must also stop update() from using it.
    spinner_ = spinner.get();

    RefPtr<engine::Label> label = engine::Label::createWithSystemFont("Crustaroo demo", "Helvetica", 56);
    label->setPosition(at(kLabelAt));
    addChild(label, 1, "label");

    RefPtr<engine::ParticleSystem> particles = makeFountain();
    particles->setPosition(at(kParticlesAt));
    addChild(particles, 1, "particles");

    // The two states use the same picture but need separate nodes, so that the darker tint below
    // touches only the pressed one.
    RefPtr<engine::Node> normal = pictureOrShape("btnPlay.png", {280, 140}, {0.2f, 0.6f, 0.9f, 1});
    RefPtr<engine::Node> pressed = pictureOrShape("btnPlay.png", {280, 140}, {0.1f, 0.4f, 0.7f, 1});
    pressed->setColor({180, 180, 180});
    // Captures nothing, so it does not depend on this layer, and the play scene is built only when
    // the button is pressed.
    RefPtr<engine::MenuItemSprite> play = engine::MenuItemSprite::create(normal, pressed, [](engine::Ref*) {
        engine::Director::getInstance()->replaceScene(DemoPlayScene::createScene());
    });
    play->setName("play-button");
    play->setPosition(at(kPlayButtonAt));
    RefPtr<engine::Menu> menu = engine::Menu::create({play.get()});
    // The button's position is already worked out for the whole visible area, and a menu placed
    // elsewhere would shift it.
    menu->setPosition(0, 0);
    addChild(menu, 2, "menu");

    // Comes after spinner_ is set, since update() uses it without a null check.
    scheduleUpdate();
    return true;
}

void DemoHomeScene::update(float dt) {
    // Scaling by dt keeps the speed the same at any frame rate: a frame of 1/60 s turns it 1.5
    // degrees.
    spinner_->setRotation(spinner_->getRotation() + kSpinDegreesPerSecond * dt);
}

}  // namespace hosts::demo
