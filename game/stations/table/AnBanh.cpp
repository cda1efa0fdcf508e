// AnBanh: see AnBanh.h. Sections: numbers, building, the opening, eating, controls.
#include "game/stations/table/AnBanh.h"

#include <cmath>
#include <string>

#include "engine/actions/Animate.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Spawn.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/system/Random.h"
#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
#include "engine/director/Director.h"
#include "engine/scene/AnimationCache.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "game/keepsakes/PictureStore.h"
#include "game/state/SavedPizza.h"
#include "game/services/CalmMode.h"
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
// --- The kept picture ---
constexpr int kKeptSide = 240;             // pixels of the plate's snapshot
constexpr float kDesignPlateSide = 700;    // "dia33.png"
constexpr float kFrameBorder = 24;         // of "save-frame.png", 300 across; its hole hides the snapshot's edge
constexpr float kFramePictureSide = 300;
constexpr float kKeptEndScale = 0.22f;     // the frame's size as it reaches the badge
constexpr float kBadgeScale = 0.6f;
constexpr float kBadgeAboveHome = 130;     // centre of the badge above the home button's
constexpr uint8_t kFlashOpacity = 190;
constexpr int kKeptZ = 5;                  // over the buttons
const Color4B kFlashColour{255, 252, 240, 255};
const Color4B kSnapshotCream{255, 244, 224, 255};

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
    RefPtr<RenderTexture> snapshot = snapshotOfPlate();   // the plate as it is saved
    // Held by the callback, which may come after the station has gone.
    RefPtr<AnBanh> self(this);
    int number = PictureStore::savePicture(Director::getInstance()->getVisibleSize(),
                                           {background_.get(), plate_.get(), pizzaPicture_.get()},
                                           [self](bool kept) {
                                               if (!self->isRunning()) return;   // the station has gone
                                               if (!kept) {
                                                   self->showPictureNotKept();
                                                   return;
                                               }
                                               self->keptInPlace_ = true;
                                               if (self->keptShrunk_) self->flyPictureAway();
                                           });
    if (number == 0) {
        showPictureNotKept();
        return;
    }
    SavedPizza::forget();   // a kept plate is finished: the next Play starts a new pizza
    showPictureTaken(snapshot);
}

RefPtr<RenderTexture> AnBanh::snapshotOfPlate() {
    RefPtr<RenderTexture> shot = RenderTexture::create(kKeptSide, kKeptSide);
    if (!shot->hasPicture()) return nullptr;
    float plateSide = std::max(plate_->getContentSize().width, plate_->getContentSize().height);
    if (plateSide <= 0) plateSide = kDesignPlateSide;
    const float scale = static_cast<float>(kKeptSide) / plateSide;
    const Vec2 centre = plate_->getPosition();
    // The plate's square of the screen, shrunk to the snapshot.
    const AffineTransform toShot{scale, 0, 0, scale, kKeptSide / 2.0f - scale * centre.x, kKeptSide / 2.0f - scale * centre.y};
    shot->beginWithClear(kSnapshotCream.r / 255.0f, kSnapshotCream.g / 255.0f, kSnapshotCream.b / 255.0f, 1);
    for (Node* node : {static_cast<Node*>(background_.get()), static_cast<Node*>(plate_.get()),
                       static_cast<Node*>(pizzaPicture_.get())}) {
        DrawState state;
        state.transform = toShot * getNodeToWorldTransform();
        node->visit(Director::getInstance()->getRenderer(), state);
    }
    shot->end();
    return shot;
}

void AnBanh::showPictureTaken(const RefPtr<RenderTexture>& snapshot) {
    SoundManager::sharedSoundManager()->playSound(kKeptSound);
    const Size visible = Director::getInstance()->getVisibleSize();
    for (const char* old : {"save-flash", "kept-picture", "gallery-badge", FailedPictureSign::kName})
        if (Node* shown = getChildByName(old)) shown->removeFromParent();

    if (!CalmMode::isOn()) {   // calm mode shows no flash
        RefPtr<LayerColor> flash = LayerColor::create(kFlashColour, visible.width, visible.height);
        flash->setName("save-flash");
        flash->setOpacity(kFlashOpacity);
        addChild(flash.get(), kKeptZ);
        flash->runAction(Sequence::create(FadeOut::create(kFlashSeconds), RemoveSelf::create()));
    }

    // The plate, as the snapshot grown to the plate's size, shrinks into a wooden frame.
    keptPicture_ = Node::create();
    keptPicture_->setName("kept-picture");
    keptPicture_->setCascadeOpacityEnabled(true);
    keptPicture_->setPosition(plate_->getPosition());
    float plateSide = std::max(plate_->getContentSize().width, plate_->getContentSize().height);
    if (plateSide <= 0) plateSide = kDesignPlateSide;
    keptPicture_->setScale(plateSide / kKeptSide);
    if (snapshot) keptPicture_->addChild(snapshot.get());
    RefPtr<Sprite> frame = Sprite::create(kKeptFrame);
    frame->setName("frame");
    frame->setScale((kKeptSide + kFrameBorder) / kFramePictureSide);
    frame->setOpacity(0);
    frame->runAction(FadeIn::create(kShrinkSeconds));
    keptPicture_->addChild(frame.get());
    addChild(keptPicture_.get(), kKeptZ);
    keptShrunk_ = keptInPlace_ = false;
    keptPicture_->runAction(Sequence::create(ScaleTo::create(kShrinkSeconds, 1), CallFunc::create([this]() {
        keptShrunk_ = true;
        if (keptInPlace_) flyPictureAway();
    })));
}

void AnBanh::flyPictureAway() {
    if (!keptPicture_) return;
    RefPtr<Node> kept = std::move(keptPicture_);
    // The badge the frame flies into: the title's gallery button, small, above where the home
    // button rests once the opening is over (wherever it is now).
    const Size visible = Director::getInstance()->getVisibleSize();
    Size home(120, 120);
    if (Node* menu = secondGroup_ ? secondGroup_->getChildByName("menu") : nullptr)
        if (Node* button = menu->getChildByName("home-button")) home = button->getContentSize();
    const Vec2 target(visible.width - home.width / 2 - kButtonMargin, home.height / 2 + kButtonMargin + kBadgeAboveHome);
    RefPtr<Sprite> badge = Sprite::create(kGalleryBadge);
    badge->setName("gallery-badge");
    badge->setPosition(target);
    badge->setScale(0);
    badge->setCascadeOpacityEnabled(true);
    addChild(badge.get(), kKeptZ);
    badge->runAction(Sequence::create(
        ScaleTo::create(kFlightSeconds * 0.5f, kBadgeScale), DelayTime::create(kFlightSeconds * 0.5f),
        ScaleTo::create(kBadgeSeconds * 0.25f, kBadgeScale * 1.25f), ScaleTo::create(kBadgeSeconds * 0.25f, kBadgeScale),
        FadeOut::create(kBadgeSeconds * 0.5f), RemoveSelf::create()));
    kept->runAction(Sequence::create(
        Spawn::create(MoveTo::create(kFlightSeconds, target), ScaleTo::create(kFlightSeconds, kKeptEndScale)),
        FadeOut::create(kBadgeSeconds * 0.25f), RemoveSelf::create()));
}

void AnBanh::showPictureNotKept() {
    if (keptPicture_) {
        keptPicture_->removeFromParent();
        keptPicture_.reset();
    }
    Node* saveButton = secondGroup_ ? secondGroup_->getChildByName("menu") : nullptr;
    if (saveButton) saveButton = saveButton->getChildByName("save-button");
    // Over the save button, on the screen whatever the shape.
    const float halfWidth = 380 * FailedPictureSign::kScale / 2, halfHeight = 320 * FailedPictureSign::kScale / 2;
    const Vec2 at(kButtonMargin + halfWidth, 140 + kButtonMargin + halfHeight);
    showFailedPictureSign(saveButton, this, at);
}

void AnBanh::onHome() {
    if (leaving_) return;
    leaving_ = SceneExit::go(kSceneName, "home-btn.png");
}

void AnBanh::onRate() {
    SoundManager::sharedSoundManager()->playSound(kClickSound);
    JNIConnector::getInstance()->showRateme2();
}
