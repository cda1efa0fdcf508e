// VeBanhScene: see VeBanhScene.h. Sections: numbers, building, the panels, the hint, the pieces,
// the controls.
#include "game/stations/toppings/VeBanhScene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/system/Random.h"
#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
#include "engine/director/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/services/SceneExit.h"
#include "game/services/SceneHolding.h"
#include "game/services/ScreenShape.h"
#include "game/services/SoundManager.h"
#include "game/state/Pizza.h"
#include "game/state/ToppingPictures.h"
#include "game/stations/toppings/ChonHatLayer.h"
#include "game/stations/toppings/ChonQueLayer.h"
#include "game/stations/toppings/ChonRauLayer.h"
#include "game/stations/toppings/ChonSushiLayer.h"
#include "game/stations/toppings/NumberedPicture.h"
#include "game/widgets/Button.h"
#include "game/widgets/TableBackground.h"

using namespace engine;

namespace {

// --- Numbers of the station, as its design gives them ---
constexpr float kPlateBelowMiddle = 140;
constexpr float kTallButtonScale = 0.85f;      // the side buttons on tall screens
constexpr float kClearTallInset = 5;
constexpr float kCornerMargin = 10;
constexpr float kDoneTallDrop = 10;
constexpr float kClearPressedDrop = 10;        // the clear button looks pushed in
constexpr float kTrayAboveButtons = 8;         // an open tray's lowest edge over the bottom buttons
constexpr int kSwapTag = 0x5a4b;               // the pending rise of a swapped-in panel
constexpr int kHintTag = 0x4841;               // the hand's sweep along the tabs
constexpr int kSettleTag = 0x5354;             // a new piece's squash and settle

// The hand, as the sauce station shows it: finger up and to the left, pulsing between 0.9 and 1.2.
constexpr const char* kHandPicture = "hand.png";
constexpr float kHandDegrees = -45;
constexpr Vec2 kHandPointOffset{40, -30};      // puts the fingertip on the point
constexpr float kHandTabRise = 15;             // the fingertip touches a tab this far above its lower edge
constexpr float kHandSmallScale = 0.9f;
constexpr float kHandLargeScale = 1.2f;
constexpr float kHandGrowSeconds = 0.25f;
constexpr float kHandShrinkSeconds = 0.3f;
constexpr float kHandGlideSeconds = 0.35f;     // from one tab to the next
constexpr float kHandFadeSeconds = 0.5f;

// A new piece lands: flattened, then a little tall, then at rest (kSettleSeconds in all).
constexpr float kSquashSeconds = 0.07f, kSquashX = 1.22f, kSquashY = 0.8f;
constexpr float kReboundSeconds = 0.08f, kReboundX = 0.92f, kReboundY = 1.08f;
constexpr float kRestSeconds = VeBanhScene::kSettleSeconds - kSquashSeconds - kReboundSeconds;

constexpr const char* kClickSound = "SoftClick3.mp3";
constexpr const char* kSceneName = "VeBanhScene";

// Topping pictures: a pick of index i from a panel becomes the piece "<pattern>" with i.
constexpr const char* kCheesePieces = ToppingPictures::kCheese.piecePattern;
constexpr const char* kMeatPieces = ToppingPictures::kMeat.piecePattern;
constexpr const char* kVegetablePieces = ToppingPictures::kVegetables.piecePattern;
constexpr const char* kSeasoningPieces = ToppingPictures::kSeasonings.piecePattern;
static_assert(ChonHatLayer::kRow.itemCount == ToppingPictures::kCheese.count &&
                  ChonQueLayer::kRow.itemCount == ToppingPictures::kMeat.count &&
                  ChonRauLayer::kRow.itemCount == ToppingPictures::kVegetables.count &&
                  ChonSushiLayer::kRow.itemCount == ToppingPictures::kSeasonings.count,
              "every item a panel offers is a topping of the catalogue, and only those");

// Normal picture as it is, pressed copy tinted grey.
RefPtr<Button> makeButton(const char* picture, const char* name, std::function<void()> onPress) {
    RefPtr<Button> button = Button::create(picture, [onPress = std::move(onPress)](Ref*) { onPress(); },
                                           Button::PressedLook::GreyCopy);
    button->setName(name);
    return button;
}

}  // namespace

RefPtr<Scene> VeBanhScene::createScene() {
    return sceneHolding(new VeBanhScene());
}

VeBanhScene::VeBanhScene() = default;
VeBanhScene::~VeBanhScene() = default;

// --- Building ---

bool VeBanhScene::init() {
    SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
    if (!Layer::init()) return false;
    buildLayout();
    buildButtons();
    buildHint();

    listenToTouches(this, this)->setSwallowTouches(false);

    if (!buildPanels()) return false;
    startHint();   // nothing is chosen on arrival, from the sauce or back from the oven
    return true;
}

void VeBanhScene::buildLayout() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;

    background_ = createTableBackground();
    addChild(background_.get(), 0);

    plate_ = Sprite::create("dia33.png");
    plate_->setName("plate");
    plate_->setPosition(w / 2, h / 2 - kPlateBelowMiddle);
    addChild(plate_.get(), 0);

    Pizza* pizza = Pizza::getInstance();
    Node* container = pizza->getPizza();
    pizzaCentre_ = pizza->getCentre();
    if (!container) return;
    // Only this station shows the pizza's tree itself; take it from wherever it was last shown.
    if (container->getParent()) container->removeFromParentAndCleanup(false);
    container->setName("pizza");
    addChild(container, 0, kPizzaTag);
    leavingPieces_ = Node::create();
    leavingPieces_->setName("leaving-pieces");
    addChild(leavingPieces_.get(), 0);   // just over the pizza, under the buttons and trays
    if (RenderTexture* base = pizza->getBasePicture()) pizzaCentre_ = base->getPosition();
}

void VeBanhScene::buildButtons() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;
    const bool shortScreen = isShortScreen();

    cheeseButton_ = makeButton("cheese.png", "cheese-button", [this]() { onCategoryPressed(*cheesePanel_, kCheese); });
    meatButton_ = makeButton("meats.png", "meat-button", [this]() { onCategoryPressed(*meatPanel_, kMeat); });
    vegetableButton_ =
        makeButton("veggies.png", "vegetable-button", [this]() { onCategoryPressed(*vegetablePanel_, kVegetables); });
    seasoningButton_ =
        makeButton("seasoning.png", "seasoning-button", [this]() { onCategoryPressed(*seasoningPanel_, kSeasonings); });
    const float tabHeight = cheeseButton_->getContentSize().height;
    const float tabY = h - tabHeight / 2;
    cheeseButton_->setPosition(w / 8, tabY);
    meatButton_->setPosition(3 * w / 8, tabY);
    vegetableButton_->setPosition(5 * w / 8, tabY);
    seasoningButton_->setPosition(7 * w / 8, tabY);

    // Sizes before scaling place the side buttons; tall screens then shrink them.
    clearButton_ = makeButton("clear-btn.png", "clear-button", [this]() { onClear(); });
    if (Node* pressed = clearButton_->getSelectedImage()) pressed->setPosition(0, -kClearPressedDrop);
    const Size clearSize = clearButton_->getContentSize();
    const float clearY = tabY - tabHeight / 2 - clearSize.height / 2;
    clearButton_->setPosition(shortScreen ? clearSize.width / 2 : clearSize.width / 2 + kClearTallInset, clearY);

    doneButton_ = makeButton("done-btn.png", "done-button", [this]() { onDone(); });
    const Size doneSize = doneButton_->getContentSize();
    doneButton_->setPosition(w - doneSize.width / 2 - kCornerMargin,
                             shortScreen ? doneSize.height / 2 : doneSize.height / 2 - kDoneTallDrop);

    undoButton_ = makeButton("Redo-btn.png", "undo-button", [this]() { onUndo(); });
    undoButton_->setPosition(doneButton_->getPositionX(), clearButton_->getPositionY());
    // Hidden on a bare pizza; shown at once on a return from the oven with pieces on it.
    undoButton_->setVisible(!Pizza::getInstance()->getToppings().empty());

    backButton_ = makeButton("back-btn.png", "back-button", [this]() { onBack(); });
    backButton_->setPosition(clearButton_->getPositionX(), doneButton_->getPositionY());

    if (!shortScreen)
        for (Button* side : {clearButton_.get(), doneButton_.get(), undoButton_.get(), backButton_.get()})
            side->setScale(kTallButtonScale);

    menu_ = Menu::create({cheeseButton_.get(), meatButton_.get(), vegetableButton_.get(), seasoningButton_.get(),
                          clearButton_.get(), backButton_.get()});
    menu_->setName("menu");
    menu_->setPosition(0, 0);
    addChild(menu_.get(), 0);

    editMenu_ = Menu::create({doneButton_.get(), undoButton_.get()});
    editMenu_->setName("edit-menu");
    editMenu_->setPosition(0, 0);
    addChild(editMenu_.get(), 0);
}

// Over the buttons, under the panels.
void VeBanhScene::buildHint() {
    hintPoints_.clear();
    for (Button* tab : {cheeseButton_.get(), meatButton_.get(), vegetableButton_.get(), seasoningButton_.get()}) {
        const Rect box = tab->getBoundingBox();
        hintPoints_.emplace_back(box.getMidX(), box.getMinY() + kHandTabRise);
    }
    hand_ = Sprite::create(kHandPicture);
    hand_->setName("hand");
    hand_->setRotation(kHandDegrees);
    hand_->setVisible(false);
    addChild(hand_.get(), 0);
}

// Above the buttons, so a risen tray covers what it overlaps.
bool VeBanhScene::buildPanels() {
    vegetablePanel_ = ChonRauLayer::create();
    cheesePanel_ = ChonHatLayer::create();
    meatPanel_ = ChonQueLayer::create();
    seasoningPanel_ = ChonSushiLayer::create();
    if (!vegetablePanel_ || !cheesePanel_ || !meatPanel_ || !seasoningPanel_) return false;
    addChild(vegetablePanel_.get(), 0, std::string("vegetable-panel"));
    addChild(cheesePanel_.get(), 0, std::string("cheese-panel"));
    addChild(meatPanel_.get(), 0, std::string("meat-panel"));
    addChild(seasoningPanel_.get(), 0, std::string("seasoning-panel"));

    // Each tray stops short of the pizza's top, so the child still sees where the pieces will go.
    // It also stays above the back and done buttons, which must stay in view and in reach.
    const float trayTop = pizzaCentre_.y + kPlacementRadius - kPizzaBandAboveTray;
    const float trayFloor =
        std::max(backButton_->getBoundingBox().getMaxY(), doneButton_->getBoundingBox().getMaxY()) + kTrayAboveButtons;
    vegetablePanel_->setShownTrayTop(trayTop, trayFloor);
    cheesePanel_->setShownTrayTop(trayTop, trayFloor);
    meatPanel_->setShownTrayTop(trayTop, trayFloor);
    seasoningPanel_->setShownTrayTop(trayTop, trayFloor);

    installListeners(*vegetablePanel_, kVegetablePieces);
    installListeners(*cheesePanel_, kCheesePieces);
    installListeners(*meatPanel_, kMeatPieces);
    installListeners(*seasoningPanel_, kSeasoningPieces);
    vegetablePanel_->setClearAllListener([this]() { removeAllToppings(); });
    return true;
}

template <typename Panel>
void VeBanhScene::installListeners(Panel& panel, const char* toppingPattern) {
    panel.setVisible(false);
    panel.setChooseListener([this, toppingPattern](int index) {
        const std::string picture = numberedPicture(toppingPattern, index);
        for (int copy = 0; copy < kCopiesPerPick; ++copy) candidateNames_.push_back(picture);
    });
    panel.setHideListener([this]() { onPanelHidden(); });
    panel.setClearAllListener([]() {});
}

// --- The panels ---

template <typename Fn>
void VeBanhScene::withPanel(int id, Fn&& fn) {
    switch (id) {
        case kCheese: fn(*cheesePanel_); break;
        case kMeat: fn(*meatPanel_); break;
        case kVegetables: fn(*vegetablePanel_); break;
        case kSeasonings: fn(*seasoningPanel_); break;
        default: break;
    }
}

bool VeBanhScene::isAnyPanelActive() {
    bool active = false;
    for (int id = kCheese; id <= kSeasonings; ++id) withPanel(id, [&active](auto& panel) { active |= panel.getActive(); });
    return active;
}

// A press while another swap waits for its panel to rise: only the newest press gets a panel.
void VeBanhScene::cancelPendingSwap() {
    for (int id = kCheese; id <= kSeasonings; ++id) withPanel(id, [](auto& panel) { panel.stopActionByTag(kSwapTag); });
}

// Its own panel open: close it, silently. Otherwise open it, at once when no other panel was opened
// last, else after sending that one down (it may be up, or already gone after a pick).
template <typename Panel>
void VeBanhScene::onCategoryPressed(Panel& panel, int id) {
    if (panel.getActive()) {
        panel.setActive(false);
        panel.hide(0);
        openPanel_ = kNoPanel;
        return;
    }
    SoundManager::sharedSoundManager()->playSound(kClickSound);
    placementBlocked_ = true;
    candidateNames_.clear();
    stopHint();
    cancelPendingSwap();
    if (openPanel_ == kNoPanel || openPanel_ == id) {
        panel.show();
    } else {
        // Sent down here rather than as the swap's first step, which would only run next frame: a
        // second tab tapped within this frame drops the swap, and the open panel would stay up.
        withPanel(openPanel_, [](auto& other) { other.hide(0); });
        RefPtr<Action> swap = Sequence::create(
            DelayTime::create(kSwapSeconds), CallFunc::create([this, &panel]() {
                // The panel sent down has told us it finished hiding by now; this one is rising.
                placementBlocked_ = true;
                panel.show();
            }));
        swap->setTag(kSwapTag);
        panel.runAction(swap.get());
    }
    openPanel_ = id;
}

// The same for all four panels. A panel sent down during a swap finishes before the next one is
// up, but placement waits for whichever panel is still up to finish too.
void VeBanhScene::onPanelHidden() {
    undoButton_->setVisible(true);
    if (!isAnyPanelActive()) placementBlocked_ = false;
    setEnableButton(true);
}

void VeBanhScene::setEnableButton(bool enabled) {
    for (Button* button : {cheeseButton_.get(), meatButton_.get(), vegetableButton_.get(),
                           seasoningButton_.get(), clearButton_.get(), undoButton_.get(), doneButton_.get()})
        button->setEnabled(enabled);
}

// --- The hint: a pulse under each tab, left to right, then it fades; twice, then it rests ---

bool VeBanhScene::isHintShowing() const { return hand_ && hand_->isVisible(); }

void VeBanhScene::startHint() {
    if (!hand_ || hintPoints_.empty()) return;
    hand_->stopActionByTag(kHintTag);
    const Vec2 start = hintPoints_.front() + kHandPointOffset;
    hand_->setPosition(start);
    hand_->setScale(kHandSmallScale);
    hand_->setOpacity(255);
    hand_->setVisible(true);
    std::vector<RefPtr<Action>> sweep;
    for (size_t tab = 0; tab < hintPoints_.size(); ++tab) {
        if (tab > 0) sweep.push_back(MoveTo::create(kHandGlideSeconds, hintPoints_[tab] + kHandPointOffset));
        sweep.push_back(ScaleTo::create(kHandGrowSeconds, kHandLargeScale));
        sweep.push_back(ScaleTo::create(kHandShrinkSeconds, kHandSmallScale));
    }
    sweep.push_back(FadeOut::create(kHandFadeSeconds));
    sweep.push_back(CallFunc::create([this, start]() {
        hand_->setPosition(start);
        hand_->setOpacity(255);
    }));
    RefPtr<Action> hint = Sequence::create(Repeat::create(Sequence::create(std::move(sweep)), kHintRounds), Hide::create());
    hint->setTag(kHintTag);
    hand_->runAction(hint.get());
}

void VeBanhScene::stopHint() {
    if (!hand_) return;
    hand_->stopActionByTag(kHintTag);
    hand_->setVisible(false);
}

// --- The pieces ---

bool VeBanhScene::isOnPizza(Vec2 location) const { return location.distance(pizzaCentre_) < kPlacementRadius; }

// A tap on the pizza with nothing chosen shows the way to the tabs again.
bool VeBanhScene::onTouchBegan(Touch* touch) {
    if (placementBlocked_) return false;
    const Vec2 location = touch->getLocation();
    if (!isOnPizza(location)) return true;
    if (candidateNames_.empty()) {
        if (!isHintShowing()) startHint();
        return true;
    }
    placePiece(location);
    return true;
}

void VeBanhScene::placePiece(Vec2 location) {
    Pizza* pizza = Pizza::getInstance();
    Node* container = pizza->getPizza();
    if (!container) return;
    // A pizza this full is covered many times over; more pieces would only slow every frame.
    if (pizza->getToppings().size() >= Pizza::kMaxToppings) return;
    const size_t count = candidateNames_.size();
    const auto pick = static_cast<size_t>(std::floor(random::uniform01() * static_cast<float>(count - 1)));
    RefPtr<Sprite> piece = Sprite::create(candidateNames_[std::min(pick, count - 1)]);
    const float degrees = random::uniform01() * kPieceMaxDegrees;
    if (!piece->hasPicture()) return;   // a missing topping picture places nothing
    piece->setRotation(degrees);
    piece->setLocalZOrder(kPieceZ);
    piece->setPosition(container->convertToNodeSpace(location));
    std::vector<RefPtr<Sprite>>& toppings = pizza->getToppings();
    piece->setName("piece-" + std::to_string(toppings.size() + 1));
    pizza->addNode(piece.get());
    toppings.push_back(piece);
    dragIndex_ = static_cast<int>(toppings.size()) - 1;
    SoundManager::sharedSoundManager()->playSound(kLandingSound);
    settle(piece.get());
}

// Starts from scale 1, so a piece is never at rest at any other scale.
void VeBanhScene::settle(Sprite* piece) {
    RefPtr<Action> squash = Sequence::create(ScaleTo::create(kSquashSeconds, kSquashX, kSquashY),
                                             ScaleTo::create(kReboundSeconds, kReboundX, kReboundY),
                                             ScaleTo::create(kRestSeconds, 1.0f, 1.0f));
    squash->setTag(kSettleTag);
    piece->runAction(squash.get());
}

void VeBanhScene::settleAllPieces() {
    for (const RefPtr<Sprite>& piece : Pizza::getInstance()->getToppings()) {
        piece->stopActionByTag(kSettleTag);
        piece->setScale(1);
    }
}

// Outside the circle nothing moves: the piece waits at its last place inside and jumps back
// under the finger when it returns.
void VeBanhScene::onTouchMoved(Touch* touch) {
    if (placementBlocked_ || dragIndex_ < 0 || candidateNames_.empty()) return;
    const Vec2 location = touch->getLocation();
    if (!isOnPizza(location)) return;
    Pizza* pizza = Pizza::getInstance();
    std::vector<RefPtr<Sprite>>& toppings = pizza->getToppings();
    Node* container = pizza->getPizza();
    if (static_cast<size_t>(dragIndex_) >= toppings.size() || !container) return;
    toppings[dragIndex_]->setPosition(container->convertToNodeSpace(location));
}

void VeBanhScene::onTouchEnded(Touch*) { dragIndex_ = -1; }

void VeBanhScene::removeAllToppings() {
    std::vector<RefPtr<Sprite>>& toppings = Pizza::getInstance()->getToppings();
    const size_t count = toppings.size();
    const float step = count > 1 ? std::min(kLeaveStepSeconds, kLeaveSpreadSeconds / static_cast<float>(count - 1)) : 0;
    float lastSound = -kPuffSoundGapSeconds;
    size_t order = 0;
    for (auto it = toppings.rbegin(); it != toppings.rend(); ++it, ++order) {
        RefPtr<Sprite> piece = *it;
        Node* parent = piece->getParent();
        const Vec2 onScreen = parent ? parent->convertToWorldSpace(piece->getPosition()) : piece->getPosition();
        piece->stopAllActions();   // a squash still running ends here
        piece->setScale(1);
        piece->removeFromParent();
        if (!leavingPieces_) continue;
        piece->setPosition(leavingPieces_->convertToNodeSpace(onScreen));
        // The first placed lies lowest, as on the pizza.
        leavingPieces_->addChild(piece.get(), static_cast<int>(count - order));
        const float startsAt = step * static_cast<float>(order);
        const bool heard = startsAt - lastSound >= kPuffSoundGapSeconds - 1e-4f;
        if (heard) lastSound = startsAt;
        Sprite* leaving = piece.get();   // runs the action, so it lives while the action does
        piece->runAction(Sequence::create(
            DelayTime::create(startsAt), CallFunc::create([leaving, heard]() {
                if (heard) SoundManager::sharedSoundManager()->playSound(kPuffSound);
                Node* layer = leaving->getParent();
                RefPtr<Sprite> puff = Sprite::create(kPuffPicture);
                if (!layer || !puff->hasPicture()) return;
                puff->setName("puff");
                puff->setPosition(leaving->getPosition());
                puff->setScale(0.5f);
                layer->addChild(puff.get(), std::numeric_limits<int>::max());
                puff->runAction(Sequence::create(Spawn::create(ScaleTo::create(kPuffSeconds, 1.4f), FadeOut::create(kPuffSeconds)),
                                                 RemoveSelf::create()));
            }),
            ScaleTo::create(kLeaveSeconds * 0.35f, 1.2f),
            Spawn::create(ScaleTo::create(kLeaveSeconds * 0.65f, 0.2f), FadeOut::create(kLeaveSeconds * 0.65f)),
            RemoveSelf::create()));
    }
    toppings.clear();
    dragIndex_ = -1;   // a finger still down drags nothing now
}

void VeBanhScene::clearAll() {
    removeAllToppings();
    undoButton_->setVisible(false);
}

// --- The controls ---

void VeBanhScene::onUndo() {
    SoundManager::sharedSoundManager()->playSound(kClickSound);
    std::vector<RefPtr<Sprite>>& toppings = Pizza::getInstance()->getToppings();
    if (toppings.empty()) return;
    toppings.back()->removeFromParent();
    toppings.pop_back();
    dragIndex_ = -1;   // the piece a finger may be dragging is the one just taken off
}

void VeBanhScene::onClear() {
    SoundManager::sharedSoundManager()->playSound(kClickSound);
    clearAll();
}

// The pieces stay in the pizza's container, which the pizza keeps alive beyond this scene.
void VeBanhScene::onDone() {
    settleAllPieces();   // the oven draws the pizza as it is now
    SceneExit::go(kSceneName, "done-btn.png");
}

void VeBanhScene::onBack() {
    settleAllPieces();
    SceneExit::go(kSceneName, "back-btn.png");
}
