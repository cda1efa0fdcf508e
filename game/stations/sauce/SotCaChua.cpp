// SotCaChua: see SotCaChua.h. Sections: numbers, building, the hint, touches, painting, controls,
// leaving.
#include "game/stations/sauce/SotCaChua.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
#include "engine/director/Director.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Menu.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "game/services/SceneExit.h"
#include "game/services/SceneHolding.h"
#include "game/services/SoundManager.h"
#include "game/state/Pizza.h"
#include "game/widgets/Button.h"
#include "game/widgets/TableBackground.h"

using namespace engine;

namespace {

// --- Numbers of the station, as its design gives them ---
constexpr int kSpoonZ = 99;
constexpr int kHandZ = 1000;
constexpr int kMenuZ = 1;
constexpr float kSpoonHeightFraction = 0.2f;   // the spoon starts at (w/2, h/5)
constexpr float kSauceIconBelowQuarter = 10;
constexpr float kButtonMargin = 10;
constexpr float kButtonRaise = 70;
constexpr float kClearButtonBelowTop = 130;
constexpr Vec2 kHandFromSpoon{-80, -100};
constexpr float kHandDegrees = -45;
constexpr Vec2 kHandPointOffset{40, -30};      // puts the fingertip on the icon and the plate
constexpr float kSmearRaise = 10;              // the smear covers the scoop, not the spoon's edge
constexpr float kScrapeRepeatSeconds = 0.5f;
constexpr float kStampSpacingOfRadius = 0.25f;   // a stroke's stamps lie this fraction of the brush apart
// The mask drawn over the sauce keeps as much of the sauce as the mask has alpha there.
constexpr BlendFunc kKeepByAlpha{blend::ZERO, blend::SRC_ALPHA};

constexpr const char* kClickSound = "SoftClick3.mp3";
constexpr const char* kSceneName = "SotCaChua";

}  // namespace

RefPtr<Scene> SotCaChua::createScene() {
    return sceneHolding(new SotCaChua());
}

SotCaChua::~SotCaChua() = default;

// --- Building ---

bool SotCaChua::init() {
    if (!Layer::init()) return false;
    buildLayout();
    startHint();

    listenToTouches(this, this);
    scheduleUpdate();
    return true;
}

void SotCaChua::buildLayout() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;

    background_ = createTableBackground();
    addChild(background_.get(), 0);

    plate_ = Sprite::create("dia33.png");
    plate_->setName("plate");
    plate_->setPosition(w / 2, h / 2);
    addChild(plate_.get(), 0);

    crust_ = Sprite::create("vobanh.png");
    crust_->setName("crust");
    crust_->setPosition(plate_->getPosition());
    addChild(crust_.get(), 0);

    sauceIcon_ = Sprite::create("iconSotCaChua.png");
    sauceIcon_->setName("sauce-icon");
    sauceIcon_->setPosition(w - sauceIcon_->getContentSize().width / 2, h / 4 - kSauceIconBelowQuarter);
    addChild(sauceIcon_.get(), 0);

    spoon_ = Sprite::create("thia.png");
    spoon_->setName("spoon");
    spoon_->setPosition(w / 2, h * kSpoonHeightFraction);
    addChild(spoon_.get(), kSpoonZ);

    tip_ = Sprite::create("tip1.png");
    tip_->setName("tip");
    tip_->setPosition(w / 2, tip_->getContentSize().height / 2);
    addChild(tip_.get(), 0);

    // The mask covers the screen exactly, so a smear stamped at a screen point paints that point.
    // It is never shown itself: the sauce layer shows the sauce picture weighted by the mask's
    // alpha, so a stroke's soft edge stays soft on screen.
    sauceMask_ = RenderTexture::create(static_cast<int>(w), static_cast<int>(h));
    sauceMask_->setName("sauce-mask");
    sauceMask_->setPosition(w / 2, h / 2);
    sauceMask_->setKeepMatrix(true);
    if (Texture2D* painted = sauceMask_->getTexture()) {
        maskOverSauce_ = Sprite::createWithTexture(painted);
        maskOverSauce_->setPosition(w / 2, h / 2);
        maskOverSauce_->setBlendFunc(kKeepByAlpha);
    }

    saucePicture_ = Sprite::create("sotcachua.png");
    saucePicture_->setName("sauce-picture");
    saucePicture_->setPosition(crust_->getPosition());

    sauceLayer_ = RenderTexture::create(static_cast<int>(w), static_cast<int>(h));
    sauceLayer_->setName("sauce-layer");
    sauceLayer_->setPosition(w / 2, h / 2);
    sauceLayer_->setKeepMatrix(true);
    addChild(sauceLayer_.get(), 0);

    backButton_ = Button::create("back-btn.png", [this](Ref*) { onBack(); });
    backButton_->setName("back-button");
    const Size backSize = backButton_->getContentSize();
    backButton_->setPosition(backSize.width / 2 + kButtonMargin, backSize.height / 2 + kButtonRaise);

    RefPtr<Sprite> mirrored = Sprite::create("back-btn.png");
    mirrored->setFlippedX(true);
    forwardButton_ = Button::create(mirrored.get(), [this](Ref*) { onForward(); });
    forwardButton_->setName("forward-button");
    const Size forwardSize = forwardButton_->getContentSize();
    forwardButton_->setPosition(w - forwardSize.width / 2 - kButtonMargin, forwardSize.height / 2 + kButtonRaise);
    forwardButton_->setVisible(false);

    clearButton_ = Button::create("clear-btn.png", [this](Ref*) { onClear(); });
    clearButton_->setName("clear-button");
    clearButton_->setPosition(backButton_->getPositionX(), h - clearButton_->getContentSize().height / 2 - kClearButtonBelowTop);

    menu_ = Menu::create({backButton_.get(), forwardButton_.get(), clearButton_.get()});
    menu_->setName("menu");
    menu_->setPosition(0, 0);
    addChild(menu_.get(), kMenuZ);

    hand_ = Sprite::create("hand.png");
    hand_->setName("hand");
    handStart_ = spoon_->getPosition() + kHandFromSpoon;
    hand_->setPosition(handStart_);
    hand_->setRotation(kHandDegrees);
    addChild(hand_.get(), kHandZ);
}

// --- The hint: two pulses beside the spoon, then to the sauce, then to the crust; again ---

void SotCaChua::startHint() {
    auto restart = [this]() {
        hand_->setOpacity(255);
        hand_->setPosition(spoon_->getPosition() + kHandFromSpoon);
    };
    hand_->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.3f, 1.2f), ScaleTo::create(0.4f, 0.9f), ScaleTo::create(0.2f, 1.2f),
                         ScaleTo::create(0.3f, 0.9f), MoveTo::create(0.6f, sauceIcon_->getPosition() + kHandPointOffset),
                         MoveTo::create(0.5f, plate_->getPosition() + kHandPointOffset), FadeOut::create(0.7f),
                         CallFunc::create(restart))
            .get()));
}

// --- Touches ---

// Every touch is claimed and the drag belongs to the scene, not to a finger: a second finger
// moves the held spoon too, and either finger lifting ends the drag.
bool SotCaChua::onTouchBegan(Touch* touch) {
    if (tip_) {
        tip_->removeFromParent();
        tip_.reset();
    }
    if (spoon_->getBoundingBox().containsPoint(touch->getLocation())) {
        dragging_ = true;
        hand_->stopAllActions();
        hand_->setVisible(false);   // for good
        if (paintingEnabled_ && SoundManager::sharedSoundManager()->isSoundEnabled()) startScraping();
    }
    return true;
}

void SotCaChua::onTouchMoved(Touch* touch) {
    if (!dragging_) return;
    const Vec2 from = spoon_->getPosition();
    spoon_->setPosition(from + (touch->getLocation() - touch->getPreviousLocation()));
    if (!paintingEnabled_) return;
    if (!scrapingAsked_) startScraping();   // the drag in which painting began
    stampSmearAlong(from, spoon_->getPosition());
}

void SotCaChua::onTouchEnded(Touch* touch) {
    (void)touch;
    if (!dragging_) return;
    dragging_ = false;
    forwardButton_->setVisible(true);   // stays shown
    stopScrapingSound();
    if (paintedInDrag_) ++maskChanges_;
    paintedInDrag_ = false;
}

// --- Painting ---

Vec2 SotCaChua::getSpoonTip() const {
    const Size size = spoon_->getContentSize();
    const Vec2 at = spoon_->getPosition();
    return Vec2(at.x - size.width / 2 + size.height / 2, at.y - size.height / 2);
}

bool SotCaChua::isVaCham(Vec2 centre, float radius) const {
    return (getSpoonTip() - centre).lengthSquared() < radius * radius;
}

// Until painting is enabled: the tip loads at the sauce icon, then enables painting at the crust.
void SotCaChua::update(float dt) {
    (void)dt;
    if (!spoonLoaded_ && isVaCham(sauceIcon_->getPosition(), sauceIcon_->getContentSize().width)) {
        spoon_->setTexture("thia2.png");
        spoonLoaded_ = true;
    }
    if (spoonLoaded_ && !paintingEnabled_ && isVaCham(crust_->getPosition(), crust_->getContentSize().width / 2)) {
        paintingEnabled_ = true;
        unscheduleUpdate();
    }
}

int SotCaChua::getSoundHandle() const { return SoundManager::sharedSoundManager()->getRepeatHandle(scrapeRepeat_); }

// A new copy every 0.5 s, the sound's own length, while the loaded spoon is held. Asked for once
// a drag: with effects off nothing plays and nothing repeats.
void SotCaChua::startScraping() {
    stopScrapingSound();
    scrapeRepeat_ = SoundManager::sharedSoundManager()->startRepeat(this, kScrapingSound, kScrapeRepeatSeconds);
    scrapingAsked_ = true;
}

// The spoon moved from `from` to `to` in one step: the smear is stamped along the whole way, so a
// quick stroke paints a band rather than a row of separate blobs.
void SotCaChua::stampSmearAlong(Vec2 from, Vec2 to) {
    RefPtr<Sprite> smear = Sprite::create("thia3.png");
    const Size smearSize = smear->getContentSize();
    const float radius = std::min(smearSize.width, smearSize.height) / 2;
    const float spacing = std::max(1.0f, radius * kStampSpacingOfRadius);
    const int steps = std::max(1, static_cast<int>(std::ceil((to - from).length() / spacing)));
    // The smear's corner keeps the offset from the spoon's centre that it has at the spoon box.
    const Rect spoonBox = spoon_->getBoundingBox();
    const Vec2 cornerFromSpoon = Vec2(spoonBox.getMinX(), spoonBox.getMinY() + kSmearRaise) - to;
    smear->setAnchorPoint(Vec2(0, 0));
    paintedInDrag_ = true;
    sauceMask_->begin();
    for (int step = 1; step <= steps; ++step) {
        const float along = static_cast<float>(step) / static_cast<float>(steps);
        smear->setPosition(from + (to - from) * along + cornerFromSpoon);
        smear->visit();
    }
    sauceMask_->end();
    showSauce();
}

void SotCaChua::showSauce() {
    sauceLayer_->beginWithClear(0, 0, 0, 0);
    saucePicture_->visit();
    if (maskOverSauce_) maskOverSauce_->visit();   // covers the whole layer
    sauceLayer_->end();
}

void SotCaChua::stopScrapingSound() {
    SoundManager::sharedSoundManager()->stopRepeat(scrapeRepeat_);
    scrapeRepeat_ = -1;
    scrapingAsked_ = false;
}

// --- Kept progress ---

ValueMap SotCaChua::keptProgress() const {
    if (!spoonLoaded_ && !forwardButton_->isVisible()) return {};
    return {{"maskChanges", Value(maskChanges_)},
            {"loaded", Value(spoonLoaded_)},
            {"painting", Value(paintingEnabled_)},
            {"forward", Value(forwardButton_->isVisible())}};
}

size_t SotCaChua::progressSignature() const {
    return ProgressSignature()
        .add(int64_t{maskChanges_})
        .add(spoonLoaded_)
        .add(paintingEnabled_)
        .add(forwardButton_->isVisible())
        .value();
}

RenderTexture* SotCaChua::keptPicture() const { return maskChanges_ > 0 ? sauceMask_.get() : nullptr; }

void SotCaChua::restorePicture(const Image& picture) {
    if (!sauceMask_->hasPicture()) return;
    RefPtr<Texture2D> texture = Texture2D::createWithImage(picture);
    if (!texture) return;
    RefPtr<Sprite> painted = Sprite::createWithTexture(texture);
    const Size visible = Director::getInstance()->getVisibleSize();
    painted->setPosition(visible.width / 2, visible.height / 2);
    sauceMask_->beginWithClear(0, 0, 0, 0);
    painted->visit();
    sauceMask_->end();
    showSauce();
}

void SotCaChua::restoreProgress(const ValueMap& progress) {
    auto flag = [&progress](const char* key) {
        auto found = progress.find(key);
        return found != progress.end() && found->second.asBool();
    };
    if (auto changes = progress.find("maskChanges"); changes != progress.end())
        maskChanges_ = std::max(0, changes->second.asInt());
    if (tip_) {
        tip_->removeFromParent();
        tip_.reset();
    }
    hand_->stopAllActions();
    hand_->setVisible(false);
    if (flag("forward")) forwardButton_->setVisible(true);
    if (!flag("loaded")) return;
    spoon_->setTexture("thia2.png");
    spoonLoaded_ = true;
    if (!flag("painting")) return;
    paintingEnabled_ = true;
    unscheduleUpdate();
}

// --- Controls ---

void SotCaChua::onClear() {
    SoundManager::sharedSoundManager()->playSound(kClickSound);
    sauceMask_->beginWithClear(0, 0, 0, 0);
    sauceMask_->end();
    showSauce();
    ++maskChanges_;
}

void SotCaChua::handOverPizza() {
    Pizza::getInstance()->reset1();
    RenderTexture* base = Pizza::getInstance()->getBasePicture();
    if (!base) return;   // no GL picture could be made: the pizza shows no base
    showSauce();   // from the mask as it is now
    base->beginWithClear(0, 0, 0, 0);
    crust_->visit();
    static_cast<Node*>(sauceLayer_.get())->visit();   // the sauce as painted
    base->end();
}

void SotCaChua::onForward() { SceneExit::go(kSceneName, "forward", [this]() { handOverPizza(); }); }

void SotCaChua::onBack() { SceneExit::go(kSceneName, "back-btn.png"); }

// --- Leaving ---

void SotCaChua::onExit() {
    stopScrapingSound();
    Layer::onExit();
}
