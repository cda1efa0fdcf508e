// RollScene: see RollScene.h. Sections: numbers, building, touches, leaving.
#include "game/stations/dough/RollScene.h"

#include <algorithm>
#include <string>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
#include "engine/director/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/services/SceneExit.h"
#include "game/services/SceneHolding.h"
#include "game/services/ScreenShape.h"
#include "game/services/SoundManager.h"
#include "game/widgets/Button.h"
#include "game/widgets/TableBackground.h"

using namespace engine;

namespace {

// --- Numbers of the station, as its design gives them ---
constexpr int kStageCounts[] = {60, 120, 200, 250};   // counted moves at which the dough changes
constexpr float kStageFadeSeconds = 0.2f;
constexpr int kKeptRollStep = 10;                     // the rolling is kept every this many moves
constexpr float kLeaveDelaySeconds = 1;               // after the last stage, before the sauce station
constexpr float kRockDegrees = 10;
constexpr float kRockSeconds = 0.3f;
constexpr float kRollSoundRepeatSeconds = 5;

constexpr float kBoardRightShift = 15;
constexpr float kShortScreenDrop = 60;                // board and dough sit lower on short screens
constexpr float kFlourBelowMiddle = 100;
constexpr float kDoughBelowMiddle = 90;
constexpr float kPinOverlap = 25;                     // the pin rests this far into the board's top edge
constexpr int kFirstStageZ = 9;
constexpr int kPinZ = 10;
constexpr int kMenuZ = 1;
constexpr float kBackButtonMargin = 10;
constexpr float kBackButtonRaise = 70;                // above the banner
// The banner and the back button keep this far off the screen's edges. On a short screen the
// board comes down to about 110 above the bottom, too low for the button over the banner without
// touching the board's corner: the button takes the corner and the banner goes beside it.
constexpr float kEdgeMargin = 10;

constexpr const char* kSceneName = "RollScene";

}  // namespace

RefPtr<Scene> RollScene::createScene() {
    return sceneHolding(new RollScene());
}

RollScene::~RollScene() = default;

// --- Building ---

bool RollScene::init() {
    if (!Layer::init()) return false;
    buildLayout();

    listenToTouches(this, this);
    return true;
}

void RollScene::buildLayout() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;
    const bool shortScreen = isShortScreen();
    const float drop = shortScreen ? kShortScreenDrop : 0;

    background_ = createTableBackground();
    addChild(background_.get(), 0);

    board_ = Sprite::create("thot.png");
    board_->setName("board");
    board_->setPosition(w / 2 + kBoardRightShift, h / 2 - drop);
    addChild(board_.get(), 0);

    flourDust_ = Sprite::create("bot.png");
    flourDust_->setName("flour-dust");
    flourDust_->setPosition(w / 2, h / 2 - kFlourBelowMiddle);
    addChild(flourDust_.get(), 0);

    static constexpr const char* kStagePictures[kStageCount] = {"l_1.png", "l_2.png", "l_3.png", "l_4.png", "l_5.png"};
    const Vec2 doughCentre(w / 2, h / 2 - kDoughBelowMiddle - drop);
    for (int i = 0; i < kStageCount; ++i) {
        RefPtr<Sprite> stage = Sprite::create(kStagePictures[i]);
        stage->setName("dough-stage-" + std::to_string(i + 1));
        stage->setPosition(doughCentre);
        if (i > 0) stage->setOpacity(0);
        addChild(stage.get(), i == 0 ? kFirstStageZ : 0);
        doughStages_[i] = stage;
    }

    pin_ = Sprite::create("chay.png");
    pin_->setName("rolling-pin");
    pin_->setPosition(w / 2, board_->getBoundingBox().getMaxY() + pin_->getContentSize().height / 2 - kPinOverlap);
    pin_->setRotation(kRockDegrees);
    addChild(pin_.get(), kPinZ);
    startRocking();

    backButton_ = Button::create("back-btn.png", [this](Ref*) { onBack(); });
    backButton_->setName("back-button");
    const Size backSize = backButton_->getContentSize();
    backButton_->setPosition(backSize.width / 2 + kBackButtonMargin,
                             backSize.height / 2 + kEdgeMargin + (shortScreen ? 0 : kBackButtonRaise));
    menu_ = Menu::create({backButton_.get()});
    menu_->setName("menu");
    menu_->setPosition(0, 0);
    addChild(menu_.get(), kMenuZ);

    banner_ = Sprite::create("Roll out dough.png");
    banner_->setName("banner");
    banner_->setPosition(shortScreen ? backButton_->getBoundingBox().getMaxX() + kEdgeMargin : kEdgeMargin, kEdgeMargin);
    banner_->setAnchorPoint(Vec2(0, 0));
    addChild(banner_.get(), 0);

    doughBox_ = doughStages_[0]->getBoundingBox();
}

void RollScene::startRocking() {
    pin_->runAction(RepeatForever::create(
        Sequence::create(RotateTo::create(kRockSeconds, kRockDegrees), RotateTo::create(kRockSeconds, -kRockDegrees)).get()));
}

// --- Touches ---

bool RollScene::onTouchBegan(Touch* touch) {
    if (!pin_->isVisible() || rolling_ || !pin_->getBoundingBox().containsPoint(touch->getLocation())) return false;
    rolling_ = true;
    pin_->stopAllActions();
    pin_->setRotation(0);
    stopAllActions();
    stopRollingSound();
    // A new copy every 5 s, the sound's own length, while the pin is held.
    rollRepeat_ = SoundManager::sharedSoundManager()->startRepeat(this, kRollingSound, kRollSoundRepeatSeconds);
    return true;
}

void RollScene::onTouchMoved(Touch* touch) {
    if (!rolling_ || !pin_->isVisible()) return;
    pin_->setPosition(pin_->getPosition() + (touch->getLocation() - touch->getPreviousLocation()));
    if (!doughBox_.containsPoint(pin_->getPosition())) return;   // rolling beside the dough
    ++rollCount_;
    for (size_t stage = 0; stage < std::size(kStageCounts); ++stage)
        if (rollCount_ == kStageCounts[stage]) advanceDough(static_cast<int>(stage) + 2);
}

void RollScene::advanceDough(int toStage) {
    Sprite* previous = doughStages_[toStage - 2].get();
    Sprite* next = doughStages_[toStage - 1].get();
    if (toStage > 2) previous->stopAllActions();
    previous->runAction(FadeOut::create(kStageFadeSeconds));
    next->runAction(FadeIn::create(kStageFadeSeconds));
    if (toStage < kStageCount) return;

    pin_->setVisible(false);
    // On the banner, not the scene: releasing the pin stops the scene's actions, not this.
    banner_->runAction(Sequence::create(DelayTime::create(kLeaveDelaySeconds),
                                        CallFunc::create([]() { SceneExit::go(kSceneName, "automatic"); })));
}

void RollScene::onTouchEnded(Touch* touch) {
    (void)touch;
    if (rolling_) {
        stopAllActions();
        stopRollingSound();
        startRocking();     // from wherever the pin was left
    }
    rolling_ = false;
}

int RollScene::getSoundHandle() const { return SoundManager::sharedSoundManager()->getRepeatHandle(rollRepeat_); }

void RollScene::stopRollingSound() {
    SoundManager::sharedSoundManager()->stopRepeat(rollRepeat_);
    rollRepeat_ = -1;
}

// --- Kept progress ---

ValueMap RollScene::keptProgress() const {
    const int rolls = keptRolls();
    if (rolls <= 0) return {};
    return {{"rolls", Value(rolls)}};
}

int RollScene::keptRolls() const { return rollCount_ / kKeptRollStep * kKeptRollStep; }

size_t RollScene::progressSignature() const { return ProgressSignature().add(int64_t{keptRolls()}).value(); }

void RollScene::restoreProgress(const ValueMap& progress) {
    auto rolls = progress.find("rolls");
    if (rolls == progress.end()) return;
    // Short of the last stage, which would leave at once.
    rollCount_ = std::clamp(rolls->second.asInt(), 0, kStageCounts[std::size(kStageCounts) - 1] - 1);
    int stage = 1;
    for (int count : kStageCounts)
        if (rollCount_ >= count) ++stage;
    for (int i = 0; i < kStageCount; ++i) doughStages_[i]->setOpacity(i + 1 == stage ? 255 : 0);
}

// --- Leaving ---

void RollScene::onBack() {
    // This scene's actions keep running through the 0.3 s slide out; a change to the sauce
    // station falling due then would undo the child's choice.
    banner_->stopAllActions();
    SceneExit::go(kSceneName, "back-btn.png");
}

void RollScene::onExit() {
    stopAllActions();
    stopRollingSound();
    Layer::onExit();
}
