// NuongBanhScene: see NuongBanhScene.h. Sections: numbers, building, arriving and leaving,
// dragging the tray, the baking sequence, controls.
#include "game/stations/oven/NuongBanhScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
#include "engine/director/Director.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Menu.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "game/services/SceneExit.h"
#include "game/services/SceneHolding.h"
#include "game/services/ScreenShape.h"
#include "game/services/SoundManager.h"
#include "game/state/Pizza.h"
#include "game/widgets/Button.h"
#include "game/widgets/WiggleOnTouch.h"

using namespace engine;

namespace {

// --- Numbers of the station, as its design gives them ---
constexpr float kReferenceHeight = 1152;        // the oven grows with screens taller than this
constexpr float kOvenBottom = 355, kOvenBottomShort = 290;
// The tray stands on the counter below the oven, wholly on screen: its picture's tray reaches
// 8 from its bottom edge, the oven's feet stand 14 above the oven's.
constexpr float kTrayY = 185, kTrayYShort = 165;
constexpr Vec2 kPizzaOnTray{250, 230};          // in the tray's own space
constexpr float kPizzaOnTrayScale = 0.5f;
constexpr float kDoorBeyondEdge = 100;          // the door waits this far past the right edge
constexpr float kDoorBelowOven = 30;            // times the oven's scale
constexpr float kDoorWidthScale = 1.25f;
constexpr float kDimMargin = 10;
constexpr float kDimAlpha = 0.2f;
constexpr float kClockScaleShort = 0.75f;
constexpr float kClockY = 180;
constexpr float kButtonMargin = 10;
constexpr float kBackButtonRaise = 70;
constexpr int kMenuZ = 1;
const Rect kOvenKnobs(70, 470, 160, 80);        // the two knobs of the oven's picture, in its own units
constexpr float kOvenWiggleDegrees = 2;
constexpr float kHintBelowTop = 12;             // the instruction banner, above the oven

// The oven's heat: a warm glow over its window that grows while it bakes, steam rising from the
// door's top edge, the timer's wedge of time left, and the bell's ring.
constexpr uint8_t kGlowShut = 70;               // as the door shuts
constexpr uint8_t kGlowWound = 120;             // once the timer is wound
constexpr float kGlowScaleX = 1.05f, kGlowScaleY = 1.0f, kGlowGrowth = 1.12f;
constexpr float kGlowShutSeconds = 0.3f;
constexpr int kSteamPuffs = 4;
constexpr float kSteamSeconds = 1.8f;
constexpr float kSteamRise = 150;
constexpr uint8_t kSteamOpacity = 230;
constexpr float kWedgeRadius = 76;
constexpr int kWedgeSteps = 48;                 // triangles of a whole turn
const Color4F kWedgeColour{1.0f, 0.55f, 0.15f, 0.55f};
constexpr float kRingSeconds = 0.09f;           // each swing of the ringing timer
constexpr float kRingDegrees[] = {16, -16, 13, -13, 9, -9, 5, 0};
constexpr float kRingWaveSeconds = 0.45f;

// The slide outlasts the shrink, so the slide's 0.3 s decides when the door starts to move.
constexpr float kTraySlideSeconds = 0.3f;
constexpr float kTrayShrinkSeconds = 0.25f;
constexpr float kTrayInOvenScale = 0.6f;
constexpr float kDoorSlideSeconds = 0.5f;
constexpr float kClockRiseSeconds = 0.3f;
constexpr float kWindSeconds = 0.95f;
// A full wind stands for kRunDownSeconds. keptProgress and restoreProgress convert between angle
// and seconds by this ratio, so 175 degrees is 3 s; change either number and both conversions
// follow.
constexpr float kWindDegrees = 350;
constexpr float kRunDownSeconds = 6;
constexpr float kAfterBellSeconds = 1;
constexpr float kHumRepeatSeconds = 1;

constexpr const char* kSceneName = "NuongBanhScene";

}  // namespace

// --- Building ---

RefPtr<Scene> NuongBanhScene::createScene() {
    return sceneHolding(new NuongBanhScene());
}

NuongBanhScene::~NuongBanhScene() = default;

bool NuongBanhScene::init() {
    if (!Layer::init()) return false;
    // The layout comes before the touch wiring because the handlers use tray_, oven_ and door_
    // without checking them.
    buildLayout();

    listenToTouches(this, this);
    return true;
}

void NuongBanhScene::buildLayout() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;
    const bool shortScreen = isShortScreen();
    const float s = std::max(1.0f, h / kReferenceHeight);

    background_ = Sprite::create("bg4.png");
    background_->setName("background");
    background_->setAnchorPoint({0.5f, 0});
    background_->setPosition(w / 2, 0);
    if (float height = background_->getContentSize().height; height > 0)
        background_->setScale(std::max(1.0f, h / height));
    addChild(background_.get());

    oven_ = Sprite::create("lo-nuong.png");
    oven_->setName("oven");
    oven_->setScale(s);
    float ovenY = (shortScreen ? kOvenBottomShort : kOvenBottom) + oven_->getBoundingBox().size.height / 2;
    oven_->setPosition(w / 2, ovenY);
    addChild(oven_.get());
    // Its knobs answer a tap until the tray goes in (then the door and the tray sit in it).
    wiggle::wiggleOnTouch(oven_.get(), kOvenKnobs, [this] { return bake_ == Bake::TrayOut && !dragging_; },
                          kOvenWiggleDegrees);

    tray_ = Sprite::create("khay_1.png");
    tray_->setName("tray");
    tray_->setPosition(w / 2, shortScreen ? kTrayYShort : kTrayY);
    addChild(tray_.get());
    capturePizza();

    door_ = Sprite::create("kinh.png");
    door_->setName("door");
    door_->setPosition(w + door_->getContentSize().width / 2 + kDoorBeyondEdge, ovenY - kDoorBelowOven * s);
    door_->setScaleX(kDoorWidthScale);
    addChild(door_.get());
    const Vec2 window(w / 2, door_->getPositionY());   // where the door shuts

    dim_ = DrawNode::create();
    dim_->setName("dim");
    const Vec2 corners[4] = {{-kDimMargin, -kDimMargin}, {w + kDimMargin, -kDimMargin},
                             {w + kDimMargin, h + kDimMargin}, {-kDimMargin, h + kDimMargin}};
    dim_->drawPolygon(corners, 4, Color4F{0, 0, 0, kDimAlpha}, 1, Color4F{1, 1, 1, 1});
    dim_->setVisible(false);
    addChild(dim_.get());

    // Over the dimmed kitchen, so the oven is the one bright thing in it.
    glow_ = Sprite::create("oven-glow.png");
    glow_->setName("oven-glow");
    glow_->setBlendFunc(BlendFunc::ADDITIVE);
    glow_->setPosition(window);
    glow_->setScale(kGlowScaleX * s, kGlowScaleY * s);
    glow_->setOpacity(0);
    addChild(glow_.get());

    const float doorTop = window.y + door_->getContentSize().height / 2;
    const float doorWidth = door_->getContentSize().width * kDoorWidthScale;
    for (int index = 0; index < kSteamPuffs; ++index) {
        RefPtr<Sprite> puff = Sprite::create("steam-puff.png");
        puff->setName("steam-" + std::to_string(index));
        puff->setPosition(w / 2 + doorWidth * (static_cast<float>(index) / (kSteamPuffs - 1) - 0.5f) * 0.7f, doorTop);
        puff->setOpacity(0);
        puff->setVisible(false);
        addChild(puff.get());
        steam_.push_back(puff);
    }

    clock_ = Sprite::create("dong-ho.png");
    clock_->setName("clock");
    clock_->setPosition(w / 2, -clock_->getContentSize().height);
    clock_->setScale(shortScreen ? kClockScaleShort : 1);
    addChild(clock_.get());

    // The time left, under the needle: the wedge from twelve round to it.
    wedge_ = DrawNode::create();
    wedge_->setName("timer-wedge");
    wedge_->setPosition(clock_->getContentSize().width / 2, clock_->getContentSize().height / 2);
    clock_->addChild(wedge_.get());

    ring_ = Sprite::create("bell-ring.png");
    ring_->setName("bell-ring");
    ring_->setPosition(clock_->getContentSize().width / 2, clock_->getContentSize().height * 0.8f);
    ring_->setVisible(false);
    clock_->addChild(ring_.get());

    needle_ = Sprite::create("kim.png");
    needle_->setName("needle");
    needle_->setAnchorPoint({0.5f, 0});   // turns about its foot
    needle_->setPosition(clock_->getContentSize().width / 2, clock_->getContentSize().height / 2);
    clock_->addChild(needle_.get());

    RefPtr<Button> back = Button::create("back-btn.png", [this](Ref*) { onBack(); });
    back->setName("back-button");
    back->setPosition(back->getContentSize().width / 2 + kButtonMargin,
                      back->getBoundingBox().size.height / 2 + kBackButtonRaise);
    RefPtr<Menu> menu = Menu::create({back.get()});
    menu->setName("menu");
    menu->setPosition(0, 0);
    addChild(menu.get(), kMenuZ);

    hint_ = Sprite::create("Slide tray into oven.png");
    hint_->setName("hint");
    // Above the oven, clear of the tray, the pizza and the back button.
    hint_->setPosition(w / 2, h - hint_->getContentSize().height / 2 - kHintBelowTop);
    addChild(hint_.get());
    scheduleUpdate();
}

// Draws the shared pizza's node into a texture, so the tray carries a copy that later changes to
// the pizza do not touch. Without a node the texture is still made, with nothing drawn into it.
void NuongBanhScene::capturePizza() {
    // Taken once, raw: the tray shows the unbaked pizza for the whole scene.
    Pizza* pizza = Pizza::getInstance();
    // Must come before the visit below, or the baked look would be drawn into the picture.
    if (Sprite* overlay = pizza->getBakedOverlay()) overlay->setVisible(false);
    const Size visible = Director::getInstance()->getVisibleSize();
    pizzaPicture_ = RenderTexture::create(static_cast<int>(visible.width), static_cast<int>(visible.height));
    pizzaPicture_->begin();
    if (Node* container = pizza->getPizza()) container->visit();
    pizzaPicture_->end();
    pizzaPicture_->setName("pizza-picture");
    pizzaPicture_->setPosition(kPizzaOnTray);
    // Multiplies with the tray's scale: inside the oven the picture shows at 0.5 x 0.6 = 0.3 of
    // its size.
    pizzaPicture_->setScale(kPizzaOnTrayScale);
    pizzaPicture_->setTag(kPizzaPictureTag);
    tray_->addChild(pizzaPicture_.get());
}

// --- Arriving and leaving ---

void NuongBanhScene::onEnter() {
    Layer::onEnter();
    if (bake_ == Bake::Rung) return;   // a resumed oven whose bell has rung is quiet
    humRepeat_ = SoundManager::sharedSoundManager()->startRepeat(this, kHumSound, kHumRepeatSeconds);
    // Set by restoreProgress when the timer still has time left. Cleared afterwards so that
    // entering again does not start a second ticking.
    if (resumedTicking_) SoundManager::sharedSoundManager()->playSound(kTickSound);
    resumedTicking_ = false;
}

void NuongBanhScene::onExit() {
    // Reaches the layer's own actions, such as the delayed hand-off of a resumed oven that has
    // rung; the baking steps run on the tray, door, clock and needle.
    stopAllActions();
    stopHum();
    Layer::onExit();
}

int NuongBanhScene::getOvenSoundHandle() const { return SoundManager::sharedSoundManager()->getRepeatHandle(humRepeat_); }

// A finished bake comes through here twice, from ringBell and again from onExit, the second time
// with -1.
void NuongBanhScene::stopHum() {
    SoundManager::sharedSoundManager()->stopRepeat(humRepeat_);
    humRepeat_ = -1;
}

// --- Dragging the tray ---

bool NuongBanhScene::onTouchBegan(Touch* touch) {
    // Refusing while dragging_ is set keeps a second finger from moving the tray or ending the
    // first finger's drag.
    if (!inputEnabled_ || dragging_ || leaving_) return false;
    if (!tray_->getBoundingBox().containsPoint(touch->getLocation())) return false;
    dragging_ = true;
    // hint_ still holds the sprite after its removal, so the parent check is what tells a later
    // grab that it is already gone.
    if (hint_ && hint_->getParent()) hint_->removeFromParentAndCleanup(true);
    return true;
}

void NuongBanhScene::onTouchMoved(Touch* touch) {
    if (!dragging_) return;
    // Up and down only, and nothing stops it.
    tray_->setPositionY(tray_->getPositionY() + (touch->getLocation().y - touch->getPreviousLocation().y));
}

void NuongBanhScene::onTouchEnded(Touch*) {
    // The test is one point, the oven's centre, against the tray's box; overlapping edges are not
    // enough. Both share the same x, so a tray 300 high must be within 150 of that centre in
    // height.
    if (dragging_ && tray_->getBoundingBox().containsPoint(oven_->getPosition())) {
        // Switched off before the slide starts, so the moving tray cannot be grabbed. Nothing here
        // switches it on again.
        inputEnabled_ = false;
        // Set at the drop, not when the door moves, so progress kept during the slide already
        // counts the tray as in.
        bake_ = Bake::Baking;
        Vec2 inOven(Director::getInstance()->getVisibleSize().width / 2, door_->getPositionY());
        tray_->runAction(Sequence::create(
                             Spawn::create(MoveTo::create(kTraySlideSeconds, inOven),
                                           ScaleTo::create(kTrayShrinkSeconds, kTrayInOvenScale)),
                             CallFunc::create([this] { startNuong(); }))
                             .get());
    }
    dragging_ = false;   // a tray let go elsewhere stays where it is and can be grabbed again
}

void NuongBanhScene::onTouchCancelled(Touch*) {
    // A touch the system took away is no drop; without this the tray could never be grabbed again.
    dragging_ = false;
}

// --- The baking sequence (times from the drop: 0.3 door, 0.8 timer, 1.1 wind, 2.05 run down,
// 8.05 bell, 9.05 hand-off) ---

void NuongBanhScene::startNuong() {
    if (leaving_) return;
    SoundManager::sharedSoundManager()->playSound(kSlideInSound);
    Vec2 shut(Director::getInstance()->getVisibleSize().width / 2, door_->getPositionY());
    // Each step starts the next from a callback at the end of its own action, on another node. A
    // new step on a further node must also be added to the list in onBack.
    door_->runAction(
        Sequence::create(MoveTo::create(kDoorSlideSeconds, shut), CallFunc::create([this] { raiseTimer(); })).get());
}

// The door is shut: the oven lights up and starts to steam.
void NuongBanhScene::heatUp() {
    glow_->stopAllActions();
    glow_->runAction(FadeTo::create(kGlowShutSeconds, kGlowShut).get());
    startSteam();
}

void NuongBanhScene::startSteam() {
    for (size_t index = 0; index < steam_.size(); ++index) {
        Sprite* puff = steam_[index].get();
        if (puff->getNumberOfRunningActions() > 0) continue;
        const Vec2 from = puff->getPosition();
        const float drift = (index % 2 == 0 ? -1.0f : 1.0f) * 18;
        auto rise = Sequence::create(
            CallFunc::create([puff, from] {
                puff->setPosition(from);
                puff->setScale(0.45f);
                puff->setOpacity(0);
                puff->setVisible(true);
            }),
            Spawn::create(MoveBy::create(kSteamSeconds, Vec2(drift, kSteamRise)), ScaleTo::create(kSteamSeconds, 1.3f),
                          Sequence::create(FadeTo::create(kSteamSeconds * 0.3f, kSteamOpacity),
                                           FadeTo::create(kSteamSeconds * 0.7f, 0))));
        puff->runAction(Sequence::create(DelayTime::create(kSteamSeconds * static_cast<float>(index) / steam_.size()),
                                         RepeatForever::create(rise))
                            .get());
    }
}

// How far the bake has come, 0 as the timer is wound to 1 as it rings: the glow follows it.
void NuongBanhScene::glowTowards(float seconds) {
    glow_->stopAllActions();
    const float s = std::max(1.0f, Director::getInstance()->getVisibleSize().height / kReferenceHeight);
    glow_->runAction(Spawn::create(FadeTo::create(seconds, 255),
                                   ScaleTo::create(seconds, kGlowScaleX * s * kGlowGrowth, kGlowScaleY * s * kGlowGrowth))
                         .get());
}

void NuongBanhScene::update(float) {
    // The wedge shows the time left: from twelve o'clock clockwise to the needle.
    wedge_->clear();
    const float degrees = std::clamp(needle_->getRotation(), 0.0f, 360.0f);
    const int steps = static_cast<int>(std::ceil(degrees / 360 * kWedgeSteps));
    for (int step = 0; step < steps; ++step) {
        const float a = degrees * step / steps * 3.14159265f / 180;
        const float b = degrees * (step + 1) / steps * 3.14159265f / 180;
        const Vec2 fan[3] = {{0, 0}, {std::sin(b) * kWedgeRadius, std::cos(b) * kWedgeRadius},
                             {std::sin(a) * kWedgeRadius, std::cos(a) * kWedgeRadius}};
        wedge_->drawPolygon(fan, 3, kWedgeColour, 0, kWedgeColour);
    }
}

void NuongBanhScene::raiseTimer() {
    heatUp();
    dim_->setVisible(true);
    Vec2 up(Director::getInstance()->getVisibleSize().width / 2, kClockY);
    clock_->runAction(
        Sequence::create(MoveTo::create(kClockRiseSeconds, up), CallFunc::create([this] { runTimer(); })).get());
}

void NuongBanhScene::runTimer() {
    SoundManager::sharedSoundManager()->playSound(kWindSound);
    glow_->runAction(FadeTo::create(kWindSeconds, kGlowWound).get());
    needle_->runAction(Sequence::create(RotateBy::create(kWindSeconds, kWindDegrees), CallFunc::create([this] {
                                            SoundManager::sharedSoundManager()->playSound(kTickSound);
                                            runDown(kRunDownSeconds);
                                        }))
                           .get());
}

// From the needle's angle now, back to nothing in `seconds`.
void NuongBanhScene::runDown(float seconds) {
    bake_ = Bake::RunningDown;
    glowTowards(seconds);
    needle_->runAction(Sequence::create(RotateBy::create(seconds, -needle_->getRotation()),
                                        CallFunc::create([this] { ringBell(); }),
                                        DelayTime::create(kAfterBellSeconds),
                                        CallFunc::create([this] { handOff(); }))
                           .get());
}

void NuongBanhScene::ringBell() {
    bake_ = Bake::Rung;
    SoundManager::sharedSoundManager()->playSound(kBellSound);
    stopHum();
    ringTimer();
}

// The timer rocks on its feet and rings out, twice.
void NuongBanhScene::ringTimer() {
    std::vector<RefPtr<Action>> swings;
    for (float degrees : kRingDegrees) swings.push_back(RotateTo::create(kRingSeconds, degrees));
    clock_->runAction(Sequence::create(std::move(swings)).get());
    ring_->stopAllActions();
    auto wave = [this] {
        return Sequence::create(CallFunc::create([this] {
                                    ring_->setScale(0.7f);
                                    ring_->setOpacity(255);
                                    ring_->setVisible(true);
                                }),
                                Spawn::create(ScaleTo::create(kRingWaveSeconds, 1.25f), FadeTo::create(kRingWaveSeconds, 0)));
    };
    ring_->runAction(Sequence::create(wave(), wave(), Hide::create()).get());
}

void NuongBanhScene::handOff() {
    if (leaving_) return;
    // Set before the exit is asked for, so touches and the back button are ignored from here on.
    leaving_ = true;
    SceneExit::go(kSceneName, "automatic");   // plays the slide, shows the baked look, then cutting
}

// --- Kept progress ---

size_t NuongBanhScene::progressSignature() const {
    ProgressSignature signature;
    signature.add(static_cast<int64_t>(bake_));
    if (bake_ == Bake::RunningDown) signature.add(secondsLeft());
    return signature.value();
}

float NuongBanhScene::secondsLeft() const {
    return std::ceil(needle_->getRotation() / kWindDegrees * kRunDownSeconds);
}

ValueMap NuongBanhScene::keptProgress() const {
    float left = 0;
    switch (bake_) {
        case Bake::TrayOut: return {};
        case Bake::Baking: left = kRunDownSeconds; break;
        case Bake::RunningDown: left = secondsLeft(); break;
        case Bake::Rung: left = 0; break;
    }
    return {{"tray", Value("in")}, {"left", Value(std::clamp(left, 0.0f, kRunDownSeconds))}};
}

void NuongBanhScene::restoreProgress(const ValueMap& progress) {
    auto tray = progress.find("tray");
    auto left = progress.find("left");
    if (tray == progress.end() || tray->second.asString() != "in" || left == progress.end()) return;
    // Where the drop, the door and the timer's rise leave everything.
    const Size visible = Director::getInstance()->getVisibleSize();
    inputEnabled_ = false;
    if (hint_ && hint_->getParent()) hint_->removeFromParentAndCleanup(true);
    tray_->setPosition(visible.width / 2, door_->getPositionY());
    tray_->setScale(kTrayInOvenScale);
    door_->setPositionX(visible.width / 2);
    dim_->setVisible(true);
    glow_->setOpacity(kGlowWound);
    startSteam();
    clock_->setPosition(visible.width / 2, kClockY);
    const float seconds = std::clamp(static_cast<float>(SavedPizza::keptNumber(left->second, 0)), 0.0f, kRunDownSeconds);
    if (seconds > 0) {
        needle_->setRotation(kWindDegrees * seconds / kRunDownSeconds);
        resumedTicking_ = true;
        runDown(seconds);
        return;
    }
    bake_ = Bake::Rung;
    runAction(Sequence::create(DelayTime::create(kAfterBellSeconds), CallFunc::create([this] { handOff(); })).get());
}

// --- Controls ---

void NuongBanhScene::onBack() {
    if (leaving_) return;
    // A refused exit returns before anything is stopped, so baking goes on and the button can be
    // pressed again.
    if (!SceneExit::go(kSceneName, "back-btn.png")) return;   // hides the baked look first
    leaving_ = true;
    // Baking stops here: a bell or a hand-off during the slide back would take the child on to
    // cutting after all.
    for (Node* busy : {static_cast<Node*>(tray_.get()), static_cast<Node*>(door_.get()),
                       static_cast<Node*>(clock_.get()), static_cast<Node*>(needle_.get())})
        busy->stopAllActions();
}
