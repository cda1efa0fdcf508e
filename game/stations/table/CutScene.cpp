// CutScene: see CutScene.h. Sections: numbers, building, cutting, controls.
#include "game/stations/table/CutScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/director/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "game/services/SceneExit.h"
#include "game/services/SceneHolding.h"
#include "game/services/ScreenShape.h"
#include "game/services/SoundManager.h"
#include "game/state/Pizza.h"
#include "game/stations/table/CutLines.h"
#include "game/widgets/TableBackground.h"
#include "game/widgets/Button.h"
#include "game/widgets/WiggleOnTouch.h"

using namespace engine;

namespace {

// --- Numbers of the station, as its design gives them ---
constexpr float kPlateBelowMiddle = 130;      // the plate, and so every cut, sits on the pizza's centre
constexpr float kCutterAbovePlate = 320;
constexpr float kRowBelowTop = 30;
constexpr float kButtonMargin = 10;
constexpr float kBackButtonRaise = 80;
// On a short screen the plate comes down to 40 above the bottom edge: the back and forward
// controls go into the corners beside its rim and the instruction under the row of choices.
constexpr float kEdgeMargin = 10;
constexpr float kInstructionGap = 4;          // between the instruction and the row, and the cutter
// The pattern buttons' x, as fractions of the width, for patterns 0 to 4.
constexpr float kPatternColumns[CutLines::kPatternCount] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
constexpr const char* kPatternPictures[CutLines::kPatternCount] = {"btn1.png", "btn2.png", "btn3.png", "btn4.png",
                                                                   "btn5.png"};

// The buttons keep their own scale when pressed (the forward one is mirrored); an enlarged copy shows.
constexpr Button::PressedLook kPressedLook = Button::PressedLook::EnlargedCopy;

constexpr const char* kSceneName = "CutScene";

// The wheel of the cutter's picture, where it meets the pizza, and the way its handle points
// (degrees clockwise from straight up): the handle trails behind the wheel as it rolls.
constexpr Vec2 kWheelAnchor{70.0f / 220, 1 - 110.0f / 180};
constexpr float kHandleDegrees = 57.6f;
constexpr float kLiftSeconds = 0.25f;         // the wheel lifting off once the cut is done
constexpr float kMarkPopSeconds = 0.12f;
constexpr float kMarkPopScale = 1.15f;

}  // namespace

// --- Building ---

RefPtr<Scene> CutScene::createScene() {
    return sceneHolding(new CutScene());
}

CutScene::~CutScene() = default;

bool CutScene::init() {
    if (!Layer::init()) return false;
    buildLayout();
    drawPizza(0);
    Pizza::getInstance()->setCutPattern(0);
    forward_->setVisible(false);
    return true;
}

void CutScene::buildLayout() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;

    addChild(createTableBackground().get());

    plateCentre_ = Vec2(w / 2, h / 2 - kPlateBelowMiddle);
    plate_ = Sprite::create("dia33.png");
    plate_->setName("plate");
    plate_->setPosition(plateCentre_);
    addChild(plate_.get());

    // The size of the screen at the screen's centre: what is drawn at a point lands at that point.
    pizzaPicture_ = RenderTexture::create(static_cast<int>(w), static_cast<int>(h));
    pizzaPicture_->setName("pizza-picture");
    pizzaPicture_->setPosition(w / 2, h / 2);
    addChild(pizzaPicture_.get());

    cutter_ = Sprite::create("cut_it__0001.png");
    cutter_->setName("cutter");
    cutter_->setPosition(w / 2, plateCentre_.y + kCutterAbovePlate);
    addChild(cutter_.get());
    wiggle::wiggleOnTouch(cutter_.get());

    roller_ = Sprite::create("cut_it__0001.png");
    roller_->setName("rolling-cutter");
    roller_->setAnchorPoint(kWheelAnchor);
    roller_->setVisible(false);
    addChild(roller_.get());

    RefPtr<Menu> menu = Menu::create();
    menu->setName("menu");
    menu->setPosition(0, 0);
    float rowY = 0, rowBottom = 0;
    for (int pattern = 0; pattern < CutLines::kPatternCount; ++pattern) {
        RefPtr<Button> button = Button::create(
            kPatternPictures[pattern], [this, pattern](Ref*) { onPatternPressed(pattern); }, kPressedLook);
        button->setName("cut-button-" + std::to_string(pattern));
        if (pattern == 0) {
            rowY = h - button->getContentSize().height / 2 - kRowBelowTop;
            rowBottom = rowY - button->getContentSize().height / 2;
        }
        button->setPosition(kPatternColumns[pattern] * w, rowY);
        buttonPositions_[pattern] = button->getPosition();
        menu->addItem(button.get());
    }

    RefPtr<Button> back = Button::create("back-btn.png", [this](Ref*) { onBack(); }, kPressedLook);
    back->setName("back-button");
    Size backSize = back->getContentSize();
    const bool shortScreen = isShortScreen();
    back->setPosition(backSize.width / 2 + kButtonMargin, backSize.height / 2 + (shortScreen ? kEdgeMargin : kBackButtonRaise));
    menu->addItem(back.get());

    forward_ = Button::create("back-btn.png", [this](Ref*) { onForward(); }, kPressedLook);
    forward_->setName("forward-button");
    forward_->setScaleX(-1);   // the back picture, mirrored
    forward_->setPosition(w - backSize.width / 2 - kButtonMargin, back->getPositionY());
    menu->addItem(forward_.get());
    addChild(menu.get());

    instruction_ = Sprite::create("pick_cut.png");
    instruction_->setName("instruction");
    const float instructionHeight = instruction_->getContentSize().height;
    if (shortScreen) {
        // Between the row and the cutter, made smaller when it does not fit there.
        const float cutterTop = cutter_->getBoundingBox().getMaxY();
        const float room = std::max(0.0f, rowBottom - cutterTop - 2 * kInstructionGap);
        if (instructionHeight > room) instruction_->setScale(room / instructionHeight);
        instruction_->setPosition(w / 2, (rowBottom + cutterTop) / 2);
    } else {
        instruction_->setPosition(w / 2, instructionHeight / 2 + kEdgeMargin);
    }
    addChild(instruction_.get());   // over the buttons

    mark_ = Sprite::create("cut-mark.png");
    mark_->setName("cut-mark");
    mark_->setVisible(false);
    addChild(mark_.get());
    scheduleUpdate();
}

// --- Cutting ---

void CutScene::drawPizza(int cutPattern) {
    // From scratch every time, so the lines of an earlier choice never stay.
    pizzaPicture_->beginWithClear(0, 0, 0, 0);
    if (Node* container = Pizza::getInstance()->getPizza()) container->visit();
    CutLines::draw(cutPattern, plateCentre_);
    pizzaPicture_->end();
}

void CutScene::onPatternPressed(int cutPattern) {
    SoundManager::sharedSoundManager()->playSound(kClickSound);
    showCut(cutPattern, true);
}

// The choice is made at once (stored, marked, the way on shown); the picture follows the wheel
// when `rolled`, else it shows the whole cut straight away.
void CutScene::showCut(int cutPattern, bool rolled) {
    cutter_->setVisible(false);
    instruction_->setVisible(false);
    roller_->stopAllActions();
    roller_->setVisible(false);
    cutting_ = false;
    Pizza::getInstance()->setCutPattern(cutPattern);
    chosenPattern_ = cutPattern;
    forward_->setVisible(true);
    markChoice(cutPattern);
    if (rolled && !CutLines::linesOf(cutPattern).empty()) {
        rollCutter(cutPattern);
    } else {
        drawPizza(cutPattern);
    }
}

void CutScene::markChoice(int cutPattern) {
    mark_->stopAllActions();
    mark_->setPosition(buttonPositions_[cutPattern]);
    mark_->setScale(1);
    mark_->setVisible(true);
    mark_->runAction(Sequence::create(ScaleTo::create(kMarkPopSeconds, kMarkPopScale),
                                      ScaleTo::create(kMarkPopSeconds, 1)).get());
}

// One stroke per line in the pattern's order, each from the line's far end to its near end.
void CutScene::rollCutter(int cutPattern) {
    cutting_ = true;
    strokesDone_ = 0;
    strokeIndex_ = 0;
    drawPizza(0);
    std::vector<RefPtr<Action>> steps;
    const auto lines = CutLines::linesOf(cutPattern);
    for (size_t index = 0; index < lines.size(); ++index) {
        steps.push_back(CallFunc::create([this, index] { beginStroke(index); }));
        steps.push_back(MoveTo::create(kStrokeSeconds, CutLines::strokeOf(lines[index], plateCentre_).to));
        steps.push_back(CallFunc::create([this, index] { strokesDone_ = index + 1; }));
        steps.push_back(DelayTime::create(kStrokeGap));
    }
    steps.push_back(CallFunc::create([this] { finishCut(); }));
    steps.push_back(Spawn::create(FadeOut::create(kLiftSeconds), ScaleTo::create(kLiftSeconds, kMarkPopScale)));
    steps.push_back(Hide::create());
    roller_->runAction(Sequence::create(std::move(steps)).get());
}

void CutScene::beginStroke(size_t index) {
    const auto lines = CutLines::linesOf(chosenPattern_);
    if (index >= lines.size()) return;
    const CutLines::Stroke stroke = CutLines::strokeOf(lines[index], plateCentre_);
    strokeIndex_ = index;
    roller_->setPosition(stroke.from);
    roller_->setRotation(stroke.rotationDegrees - kHandleDegrees);
    roller_->setScale(1);
    roller_->setOpacity(255);
    roller_->setVisible(true);
    SoundManager::sharedSoundManager()->playSound(kStrokeSound);
}

void CutScene::finishCut() {
    cutting_ = false;
    drawPizza(chosenPattern_);   // the whole pattern, exactly as a press without the wheel draws it
}

// While the wheel rolls, the cut reaches as far as the wheel has come along its line.
void CutScene::update(float) {
    if (!cutting_ || chosenPattern_ < 0) return;
    const auto lines = CutLines::linesOf(chosenPattern_);
    float fraction = 0;
    if (strokeIndex_ < lines.size() && strokesDone_ <= strokeIndex_ && roller_->isVisible()) {
        const CutLines::Stroke stroke = CutLines::strokeOf(lines[strokeIndex_], plateCentre_);
        const Vec2 run = stroke.to - stroke.from, gone = roller_->getPosition() - stroke.from;
        const float length2 = run.x * run.x + run.y * run.y;
        if (length2 > 0) fraction = (gone.x * run.x + gone.y * run.y) / length2;
    }
    pizzaPicture_->beginWithClear(0, 0, 0, 0);
    if (Node* container = Pizza::getInstance()->getPizza()) container->visit();
    CutLines::drawPartly(chosenPattern_, plateCentre_, strokesDone_, fraction);
    pizzaPicture_->end();
}

// --- Kept progress ---

ValueMap CutScene::keptProgress() const {
    if (chosenPattern_ < 0) return {};
    return {{"cut", Value(chosenPattern_)}};
}

size_t CutScene::progressSignature() const { return ProgressSignature().add(int64_t{chosenPattern_}).value(); }

void CutScene::restoreProgress(const ValueMap& progress) {
    auto cut = progress.find("cut");
    if (cut == progress.end()) return;
    const int pattern = cut->second.asInt();
    if (pattern >= 0 && pattern < CutLines::kPatternCount) showCut(pattern, false);
}

// --- Controls ---

void CutScene::onBack() {
    if (leaving_) return;
    leaving_ = SceneExit::go(kSceneName, "back-btn.png");
}

void CutScene::onForward() {
    if (leaving_) return;
    leaving_ = SceneExit::go(kSceneName, "forward");
}
