// AnBanh: see AnBanh.h. Sections: numbers, building, the opening, eating, controls.
#include "game/stations/table/AnBanh.h"

#include <cmath>
#include <string>

#include "engine/actions/Animate.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/system/Random.h"
#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
#include "engine/director/Director.h"
#include "engine/scene/AnimationCache.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "game/keepsakes/PictureStore.h"
#include "game/state/SavedPizza.h"
#include "game/services/JNIConnector.h"
#include "game/services/SceneExit.h"
#include "game/services/SceneHolding.h"
#include "game/services/ScreenShape.h"
#include "game/services/SoundManager.h"
#include "game/state/Pizza.h"
#include "game/stations/table/CutLines.h"
#include "game/widgets/Button.h"
#include "game/widgets/FailedSign.h"

using namespace engine;

namespace {

// --- Numbers of the station, as its design gives them ---
constexpr float kPlateBelowMiddle = 100;
constexpr float kContainerRaise = 360;       // the container sits at 360 - H/2
constexpr float kCutsBelowMiddle = 80;       // where the cut lines are centred
constexpr float kHintBelowTop = 300;
constexpr float kParticlesAboveMiddle = 100;
constexpr float kButtonMargin = 10;
constexpr float kEatAgainBelowTop = 50;
constexpr float kStarMargin = 20, kStarMarginShort = 0;
constexpr float kStarScale = 1.05f, kStarScaleShort = 1.5f;
constexpr int kMenuZ = 1;

constexpr float kOpeningDelaySeconds = 0.3f;
constexpr float kSlideInSeconds = 0.3f;
constexpr float kDropSeconds = 0.15f;
constexpr float kDropHeight = 150;

constexpr const char* kSceneName = "AnBanh";

// Drawn with these factors a picture covers the pizza where the pizza is and nowhere else: the
// result keeps the destination's alpha.
constexpr BlendFunc kOnPizzaOnly{blend::DST_ALPHA, blend::ONE_MINUS_SRC_ALPHA};
struct BiteEdge {
    float scale;   // of the bite picture
    Color3B color;
};
// Outside in: the golden crust, then the pale bread next to the hole.
constexpr BiteEdge kBiteEdges[] = {{1.19f, {217, 145, 74}}, {1.1f, {248, 221, 166}}};

RefPtr<Button> makeButton(const char* file, const char* name, MenuItem::Callback onTap) {
    RefPtr<Button> button = Button::create(file, std::move(onTap), Button::PressedLook::GreyCopy);
    button->setName(name);
    return button;
}

RefPtr<Menu> menuOf(std::initializer_list<MenuItem*> items) {
    RefPtr<Menu> menu = Menu::create(items);
    menu->setName("menu");
    menu->setPosition(0, 0);
    return menu;
}

}  // namespace

// --- Building ---

RefPtr<Scene> AnBanh::createScene() {
    return sceneHolding(new AnBanh());
}

AnBanh::~AnBanh() = default;

bool AnBanh::init() {
    if (!Layer::init()) return false;
    buildLayout();

    const Size visible = Director::getInstance()->getVisibleSize();
    SoundManager::sharedSoundManager()->playSound(kArrivalSound);
    biteParticles_->setVisible(true);
    endingParticles_->stopSystem();
    endingParticles_->resetSystem();
    endingParticles_->setVisible(true);
    startOpening(visible.width);
    drawWholePizza();
    container_->setVisible(false);
    hint_->setVisible(true);
    savedPictureCanvas_ = PictureStore::keepCanvasReady(visible);

    RefPtr<TouchListener> listener = TouchListener::create();
    listener->onTouchBegan = [this](Touch* touch) { return onTouchBegan(touch); };
    addTouchListener(listener.get());
    return true;
}

void AnBanh::buildLayout() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;

    background_ = Sprite::create("bg-xxx.png");
    background_->setName("background");
    background_->setAnchorPoint({0.5f, 0});
    background_->setPosition(w / 2, 0);
    if (float height = background_->getContentSize().height; height > 0) background_->setScale(h / height);
    addChild(background_.get());

    plate_ = Sprite::create("dia33.png");
    plate_->setName("plate");
    plate_->setPosition(w / 2, h / 2 - kPlateBelowMiddle);
    addChild(plate_.get());

    pizzaPicture_ = RenderTexture::create(static_cast<int>(w), static_cast<int>(h));
    pizzaPicture_->setName("pizza-picture");
    pizzaPicture_->setPosition(w / 2, h / 2);
    addChild(pizzaPicture_.get());

    // Only the height of "dia.png" is wanted. Without the file the design's 620 keeps the pizza
    // and its cut lines on one centre.
    float plateHeight = Sprite::create("dia.png")->getContentSize().height;
    if (plateHeight <= 0) plateHeight = kDesignPlateHeight;
    container_ = Pizza::getInstance()->getPizza();
    if (!container_) container_ = Node::create();   // a discarded pizza: nothing to eat
    container_->removeFromParentAndCleanup(false);
    container_->setPosition(0, kContainerRaise - plateHeight / 2);
    container_->setScale(1);
    addChild(container_.get());

    const float topRowY = buildButtons(w, h);

    // On a short screen the plate's rim comes up to where the hint would be, 300 below the top:
    // the hint joins the top row instead, between the star and eat again.
    hint_ = Sprite::create("Touch_to_Eat.png");
    hint_->setName("hint");
    hint_->setPosition(w / 2, isShortScreen() ? topRowY : h - kHintBelowTop);
    addChild(hint_.get());

    biteParticles_ = ParticleSystem::create("Flower.plist");
    biteParticles_->setName("bite-particles");
    biteParticles_->setPosition(w / 2, h / 2 + kParticlesAboveMiddle);
    biteParticles_->stopSystem();   // until the first bite
    addChild(biteParticles_.get());

    endingParticles_ = ParticleSystem::create("ending_particle.plist");
    endingParticles_->setName("ending-particles");
    endingParticles_->setPosition(w / 2, h / 2 + kParticlesAboveMiddle);
    addChild(endingParticles_.get());
}

float AnBanh::buildButtons(float w, float h) {
    // Every button waits one screen to the right of its place; the groups' moves bring them in.
    RefPtr<Button> eatAgain = makeButton("eat_again.png", "eat-again-button", [this](Ref*) { onEatAgain(); });
    Size eatAgainBox = eatAgain->getBoundingBox().size;
    float topRowY = h - eatAgainBox.height / 2 - kEatAgainBelowTop;
    eatAgain->setPosition(w - eatAgainBox.width / 2 - kButtonMargin + w, topRowY);

    RefPtr<Button> save = makeButton("save-btn.png", "save-button", [this](Ref*) { onSave(); });
    Size saveSize = save->getContentSize();
    save->setPosition(saveSize.width / 2 + kButtonMargin + w, saveSize.height / 2 + kButtonMargin);

    RefPtr<Button> home = makeButton("home-btn.png", "home-button", [this](Ref*) { onHome(); });
    Size homeSize = home->getContentSize();
    home->setPosition(w - homeSize.width / 2 - kButtonMargin + w, homeSize.height / 2 + kButtonMargin);

    RefPtr<Sprite> star = Sprite::create("star_1.png");
    if (Animation* twinkle = AnimationCache::getInstance().getAnimation("star"))
        star->runAction(RepeatForever::create(Animate::create(twinkle).get()).get());
    RefPtr<Button> rate = Button::create(star.get(), [this](Ref*) { onRate(); });
    rate->setEnableScale(false);   // the star twinkles; pressing it changes nothing
    rate->setName("rate-button");
    const bool shortScreen = isShortScreen();
    rate->setScale(shortScreen ? kStarScaleShort : kStarScale);
    float starMargin = shortScreen ? kStarMarginShort : kStarMargin;
    rate->setPosition(rate->getBoundingBox().size.width / 2 + starMargin + w, topRowY);

    firstGroup_ = Node::create();
    firstGroup_->setName("first-controls");
    firstGroup_->addChild(menuOf({eatAgain.get()}).get(), kMenuZ);
    addChild(firstGroup_.get());

    secondGroup_ = Node::create();
    secondGroup_->setName("second-controls");
    secondGroup_->addChild(menuOf({save.get(), home.get(), rate.get()}).get(), kMenuZ);
    addChild(secondGroup_.get());
    return topRowY;
}

// --- The opening ---

void AnBanh::startOpening(float w) {
    // Runs from the start of the transition in: every button is in place 0.6 s later. The groups
    // stay hidden through the opening delay, which is the slide that brings the scene in: waiting
    // one screen to the right of their places, the buttons would otherwise ride in over the
    // station being left, slide away with this one and come back.
    firstGroup_->setVisible(false);
    secondGroup_->setVisible(false);
    firstGroup_->runAction(Sequence::create(DelayTime::create(kOpeningDelaySeconds), Show::create(),
                                            MoveBy::create(kSlideInSeconds, Vec2(-w, 0)))
                               .get());
    Node* second = secondGroup_.get();
    secondGroup_->runAction(Sequence::create(DelayTime::create(kOpeningDelaySeconds), Show::create(),
                                             MoveBy::create(kDropSeconds, Vec2(0, -kDropHeight)),
                                             CallFunc::create([second, w] { second->setPositionX(-w); }),
                                             MoveBy::create(kDropSeconds, Vec2(0, kDropHeight)))
                                .get());
}

// --- Eating ---

Vec2 AnBanh::getCutCentre() const {
    const Size visible = Director::getInstance()->getVisibleSize();
    return {visible.width / 2, visible.height / 2 - kCutsBelowMiddle};
}

void AnBanh::cutPizza(int cutPattern) { CutLines::draw(cutPattern, getCutCentre()); }

void AnBanh::drawWholePizza() {
    container_->setVisible(true);
    pizzaPicture_->beginWithClear(0, 0, 0, 0);
    container_->visit();
    cutPizza(Pizza::getInstance()->getCutPattern());
    pizzaPicture_->end();
    container_->setVisible(false);
    bites_.clear();
    ++biteChanges_;
}

bool AnBanh::onTouchBegan(Touch* touch) {
    // Touches that begin on a button never get here: the buttons' menus take them first.
    hint_->setVisible(false);
    SoundManager::sharedSoundManager()->playSound(kBiteSound);
    Vec2 at = touch->getLocation();
    bite(at, random::uniform01() * 360);
    biteParticles_->setPosition(at);
    biteParticles_->resetSystem();
    return false;   // one bite per touch: dragging the finger takes no more
}

void AnBanh::bite(Vec2 at, float rotation) {
    if (bites_.size() / 3 >= kMaxBites) return;
    pizzaPicture_->begin();
    drawBite(at, rotation);
    pizzaPicture_->end();
    bites_.insert(bites_.end(), {Value(at.x), Value(at.y), Value(rotation)});
    ++biteChanges_;
}

void AnBanh::drawBite(Vec2 at, float rotation) {
    // The bitten edge shows the bread inside the crust: two bands of the bite's own shape, a
    // little larger than the hole, laid only where pizza remains (the destination's alpha keeps
    // the plate clear), then the hole itself.
    RefPtr<Sprite> bite = Sprite::create(kBitePicture);
    bite->setPosition(at);
    bite->setRotation(rotation);
    bite->setBlendFunc(kOnPizzaOnly);
    for (const BiteEdge& edge : kBiteEdges) {
        bite->setScale(edge.scale);
        bite->setColor(edge.color);
        bite->visit();
    }
    bite->setScale(1);
    bite->setColor(Color3B::white());
    bite->setBlendFunc(BlendFunc::ERASE);   // clear where the bite picture is opaque
    bite->visit();
}

// --- Kept progress ---

static_assert(AnBanh::kMaxBites * 3 <= SavedPizza::kMaxKeptNumbers, "every bite the table takes can be kept");

ValueMap AnBanh::keptProgress() const {
    if (bites_.empty()) return {};
    return {{"bites", Value(bites_)}};
}

size_t AnBanh::progressSignature() const { return ProgressSignature().add(static_cast<int64_t>(biteChanges_)).value(); }

void AnBanh::restoreProgress(const ValueMap& progress) {
    auto bites = progress.find("bites");
    if (bites == progress.end() || bites->second.getType() != Value::Type::Vector) return;
    const ValueVector& kept = bites->second.asValueVector();
    // All in one drawing: a thousand bites cost one pass, not a thousand.
    const Size visible = Director::getInstance()->getVisibleSize();
    pizzaPicture_->begin();
    for (size_t at = 0; at + 2 < kept.size() && bites_.size() / 3 < kMaxBites; at += 3) {
        const double x = SavedPizza::keptNumber(kept[at], -1), y = SavedPizza::keptNumber(kept[at + 1], -1);
        const double rotation = SavedPizza::keptNumber(kept[at + 2], 0);
        if (x < 0 || y < 0 || x > visible.width || y > visible.height) continue;   // not a bite of this screen
        const Vec2 where(static_cast<float>(x), static_cast<float>(y));
        const auto turned = static_cast<float>(std::fmod(rotation, 360.0));
        drawBite(where, turned);
        bites_.insert(bites_.end(), {Value(where.x), Value(where.y), Value(turned)});
    }
    pizzaPicture_->end();
    ++biteChanges_;
    if (!bites_.empty()) hint_->setVisible(false);
}

// --- Controls ---

void AnBanh::onEatAgain() {
    SoundManager::sharedSoundManager()->playSound(kClickSound);
    drawWholePizza();
}

void AnBanh::onSave() {
    if (PictureStore::isSaving()) return;   // the last picture is still on its way to disk
    // Held by the callback, which may come after the station has gone.
    RefPtr<Node> saveButton = secondGroup_ ? secondGroup_->getChildByName("menu") : nullptr;
    if (saveButton) saveButton = saveButton->getChildByName("save-button");
    int number = PictureStore::savePicture(Director::getInstance()->getVisibleSize(),
                                           {background_.get(), plate_.get(), pizzaPicture_.get()},
                                           [saveButton](bool kept) {
                                               if (!kept) showFailedSign(saveButton.get());
                                           });
    if (number == 0) showFailedSign(saveButton.get());
    else SavedPizza::forget();   // a kept plate is finished: the next Play starts a new pizza
}

void AnBanh::onHome() {
    if (leaving_) return;
    leaving_ = SceneExit::go(kSceneName, "home-btn.png");
}

void AnBanh::onRate() {
    SoundManager::sharedSoundManager()->playSound(kClickSound);
    JNIConnector::getInstance()->showRateme2();
}
