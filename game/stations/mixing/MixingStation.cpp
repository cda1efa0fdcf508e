// MixingStation: see MixingStation.h. Sections: numbers, building, touches, dropping and
// pouring, stirring, leaving.
#include "game/stations/mixing/MixingStation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/system/Random.h"
#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
#include "engine/director/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/services/SceneExit.h"
#include "game/services/ScreenShape.h"
#include "game/services/SoundManager.h"
#include "game/widgets/Button.h"

using namespace engine;

namespace {

// --- Numbers of the station, as its design gives them ---
constexpr int kTrayZ = -1;
constexpr int kBowlZ = 2;
constexpr int kTrayItemZ = 4;
constexpr int kBowlItemZ = 6;
// Landed items sit at 50 plus a count of those added, so with fewer than ten ingredients they stay
// under the mixture that fades in over them.
constexpr int kMixtureZ = 60;
constexpr int kSpoonZ = 1000;
// Behind the jug, which keeps kDraggedZ while it pours, and in front of what is already in the
// bowl.
constexpr int kPourStreamZ = 98;
constexpr int kHintZ = 30;
constexpr int kMenuZ = 1;
constexpr int kDraggedZ = 100;         // a picked item floats above everything on the tray
constexpr int kReturnedZ = 1;          // a missed drop leaves the item this low
constexpr int kLandedZBase = 50;       // bowl items stack in the order they came in

constexpr float kTrayItemInset = 90;   // tray items stand this far in from the tray's right edge
constexpr float kShortTrayMargin = 90;
constexpr float kTrayBottomGap = 5;
constexpr Vec2 kMixtureOffset{-12, 10};
constexpr Vec2 kSpoonStartFraction{0.25f, 0.25f};   // of the visible size
constexpr float kSpoonPivotUp = 45;    // the spoon turns about its left edge, this far up
constexpr float kSpoonRestDegrees = 15;
constexpr float kDropSquareSide = 200;
constexpr float kBackButtonMargin = 10;
constexpr float kBackButtonPressedScale = 1.02f;

constexpr float kLandingStartScale = 0.3f;
constexpr float kLandingFadeSeconds = 0.1f;
constexpr float kLandingGrowSeconds = 0.3f;
constexpr float kLandingSpinSeconds = 0.5f;
constexpr float kLandingSpinDegrees = 360;

constexpr Vec2 kJugOverBowl{150, 220};
constexpr float kJugMoveSeconds = 0.5f;
constexpr float kJugTipDegrees = -70;
constexpr float kJugTipSeconds = 0.4f;
constexpr float kStreamLeftOfJug = 80;
constexpr float kStreamFadeOutSeconds = 0.6f;
constexpr float kStreamFadeInSeconds = 0.5f;
constexpr float kPourSeconds = 4;

constexpr Vec2 kSpoonInBowl{103.923f, 60};   // 30 degrees round the stirring circle
constexpr float kSpoonInSeconds = 0.5f;
constexpr float kStirSoundRepeatSeconds = 3;
constexpr float kMixtureSpinDegrees = 30;
constexpr float kMixtureSpinSeconds = 0.3f;
// With four items the last turns 40 degrees in 0.3 s and the first (k = 3) 49 degrees in 0.21 s;
// the time stays above zero only while k is below 10.
constexpr float kItemSpinDegrees = 40, kItemSpinDegreesStep = 3;      // the k-th item from the end
constexpr float kItemSpinSeconds = 0.3f, kItemSpinSecondsStep = 0.03f;
constexpr double kFadeMoves = 100;     // stirring moves over which the ingredients fade out
constexpr float kSpoonRotationBase = 380;
constexpr int kKeptStirStep = 10;      // the stirring is kept every this many moves

constexpr const char* kBackControl = "back-btn.png";
constexpr const char* kDoneTrigger = "automatic";

std::string indexed(const char* role, size_t index) { return std::string(role) + std::to_string(index); }

}  // namespace

// The recipe's spans and strings point to data it does not own, so that data must outlive the
// station.
MixingStation::MixingStation(const MixingRecipe& recipe) : recipe_(recipe) {}

MixingStation::~MixingStation() = default;

// --- Building ---

bool MixingStation::init() {
    if (!Layer::init()) return false;
    // The touch handlers use the sprites made here, so the layout is built before they are wired.
    buildLayout();

    listenToTouches(this, this);
    return true;
}

void MixingStation::buildLayout() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;

    background_ = Sprite::create("bg_2.png");
    background_->setName("background");
    background_->setPosition(w / 2, h / 2);
    // Stretches the picture to a taller screen but never shrinks it: 800 high on a screen of 1000
    // gives 1.25, on one of 600 it stays 1. The test avoids dividing by the zero height of an
    // empty sprite.
    if (float pictureHeight = background_->getContentSize().height; pictureHeight > 0)
        background_->setScaleY(std::max(1.0f, h / pictureHeight));
    addChild(background_.get(), 0);

    tray_ = Sprite::create("khay-go.png");
    tray_->setName("ingredient-tray");
    tray_->setPosition(w, h / 2);
    tray_->setAnchorPoint(Vec2(1, 0.5f));
    addChild(tray_.get(), kTrayZ);

    bowl_ = Sprite::create("dia1.png");
    bowl_->setName("bowl");
    bowl_->setPosition(bowl_->getContentSize().width / 2, h / 2);
    addChild(bowl_.get(), kBowlZ);
    const Vec2 bowlCentre = bowl_->getPosition();

    // trayItems_, bowlItems_ and anchorJitters_ are filled in recipe order, so one index means the
    // same ingredient in all of them and in the recipe; the drop, the pour and the kept progress
    // count on it.
    for (size_t i = 0; i < recipe_.ingredients.size(); ++i) {
        RefPtr<Sprite> item = Sprite::create(recipe_.ingredients[i].trayPicture);
        item->setName(indexed("tray-item-", i));
        item->setScale(1);
        addChild(item.get(), kTrayItemZ);
        trayItems_.push_back(item);
    }
    placeTrayItems();

    for (size_t i = 0; i < recipe_.ingredients.size(); ++i) {
        RefPtr<Sprite> item = Sprite::create(recipe_.ingredients[i].bowlPicture);
        item->setName(indexed("bowl-item-", i));
        item->setPosition(bowlCentre);
        // The same shift on both axes moves the point the picture is placed by and turns about a
        // little off its middle: a jitter of 0.1 gives the anchor (0.4, 0.4). It is remembered so
        // that a resumed bowl looks the same.
        const float jitter = recipe_.bowlAnchorJitter * random::uniform01();
        item->setAnchorPoint(Vec2(0.5f - jitter, 0.5f - jitter));
        anchorJitters_.push_back(jitter);
        item->setVisible(false);
        item->setOpacity(0);
        addChild(item.get(), kBowlItemZ);
        bowlItems_.push_back(item);
    }

    mixture_ = Sprite::create(recipe_.firstFramePicture);
    mixture_->setName("mixture");
    mixture_->setPosition(bowlCentre + kMixtureOffset);
    mixture_->setOpacity(0);
    addChild(mixture_.get(), kMixtureZ);

    spoon_ = Sprite::create("thia.png");
    spoon_->setName("spoon");
    spoon_->setPosition(w * kSpoonStartFraction.x, h * kSpoonStartFraction.y);
    const float spoonHeight = spoon_->getContentSize().height;
    // The anchor is a fraction of the height: 45 up a spoon 180 high is 0.25. Without a picture
    // the height is 0 and the middle is taken.
    spoon_->setAnchorPoint(Vec2(0, spoonHeight > 0 ? kSpoonPivotUp / spoonHeight : 0.5f));
    spoon_->setRotation(kSpoonRestDegrees);
    addChild(spoon_.get(), kSpoonZ);

    // With no stream picture pourStream_ stays null, which onJugTipped and onPourDone test.
    if (recipe_.pourStreamPicture) {
        pourStream_ = Sprite::create(recipe_.pourStreamPicture);
        pourStream_->setName("pour-stream");
        pourStream_->setAnchorPoint(Vec2(1, 1));
        pourStream_->setVisible(false);
        addChild(pourStream_.get(), kPourStreamZ);
    }

    hint_ = Sprite::create("Add_Each_Ingredient.png");
    hint_->setName("hint");
    hint_->setPosition(w / 2, hint_->getContentSize().height / 2);
    addChild(hint_.get(), kHintZ);

    backButton_ = Button::create("back-btn.png", [this](Ref*) { onBack(); });
    backButton_->setName("back-button");
    const Size backSize = backButton_->getContentSize();
    backButton_->setPosition(backSize.width / 2 + kBackButtonMargin, h - backSize.height / 2 - kBackButtonMargin);
    backButton_->setScale(1);
    backButton_->setScaleNormal(1.0f);
    backButton_->setScaleSelect(kBackButtonPressedScale);
    menu_ = Menu::create({backButton_.get()});
    menu_->setName("menu");
    menu_->setPosition(0, 0);
    addChild(menu_.get(), kMenuZ);
}

// From the tray's bottom-right corner: on tall screens item 0 stands just above the bottom and
// the rest follow a fixed step; short screens squeeze the column into the tray minus a margin.
void MixingStation::placeTrayItems() {
    const Rect trayBox = tray_->getBoundingBox();
    const Vec2 corner(trayBox.getMaxX(), trayBox.getMinY());
    const float trayHeight = tray_->getContentSize().height;
    // Item 0 is read without a test, so a recipe needs at least one ingredient.
    const float lowestHeight = Sprite::create(recipe_.ingredients[0].trayPicture)->getContentSize().height;
    const float divisor = recipe_.traySpacingDivisor;
    const bool shortScreen = isShortScreen();
    // On a short screen a tray 590 high with a divisor of 5 puts the items (590 - 90) / 5 = 100
    // apart, the first 100 above the corner. On other screens they are trayHeight / divisor apart.
    for (size_t i = 0; i < trayItems_.size(); ++i) {
        const float step = static_cast<float>(i + 1);
        const float y = shortScreen
            ? corner.y + (trayHeight - kShortTrayMargin) * step / divisor
            : corner.y + trayHeight * step / divisor - (trayHeight / divisor - lowestHeight / 2 + kTrayBottomGap);
        trayItems_[i]->setPosition(corner.x - kTrayItemInset, y);
    }
}

Rect MixingStation::getDropSquare() const {
    // finishTouch tests the item's whole box against this square, so an edge inside it is enough.
    // With the bowl at (200, 300) the square spans 100 to 300 across and 200 to 400 up.
    const Vec2 centre = bowl_->getPosition();
    return Rect(centre.x - kDropSquareSide / 2, centre.y - kDropSquareSide / 2, kDropSquareSide, kDropSquareSide);
}

// --- Touches ---

bool MixingStation::onTouchBegan(Touch* touch) {
    const Vec2 location = touch->getLocation();
    // One item at a time: -1 means none is held, and a pour keeps picking off until onPourDone.
    if (pickingEnabled_ && selectedIndex_ == -1) {
        for (size_t i = 0; i < trayItems_.size(); ++i) {
            Sprite* item = trayItems_[i].get();
            // An added item is hidden on the tray, so it cannot be added twice; where boxes
            // overlap, the lowest index wins.
            if (item->isVisible() && item->getBoundingBox().containsPoint(location)) {
                pickItem(static_cast<int>(i));
                return true;
            }
        }
    }
    // The spoon answers only once bringSpoonIn or a full restore has set allAdded_.
    if (!stirring_ && spoon_->isVisible() && allAdded_ && spoon_->getBoundingBox().containsPoint(location)) {
        startStirring();
        return true;
    }
    return false;
}

void MixingStation::onTouchMoved(Touch* touch) {
    if (selectedIndex_ != -1) {
        trayItems_[selectedIndex_]->setPosition(touch->getLocation());
        return;
    }
    if (stirring_) stirTo(touch->getLocation());
}

void MixingStation::onTouchEnded(Touch* touch) { finishTouch(touch, false); }

// A cancelled touch puts the item back even when it is over the bowl. For stirring both endings
// are the same.
void MixingStation::onTouchCancelled(Touch* touch) { finishTouch(touch, true); }

void MixingStation::finishTouch(Touch* touch, bool cancelled) {
    (void)touch;
    if (selectedIndex_ != -1) {
        const int index = selectedIndex_;
        if (cancelled) {
            returnItemToTray(index);
        } else if (!getDropSquare().intersectsRect(trayItems_[index]->getBoundingBox())) {
            returnItemToTray(index);
        } else if (recipe_.ingredients[index].poured) {
            startPour(index);
            // The jug is no longer held, so later moves must not drag it out of its pour.
            selectedIndex_ = -1;
            return;   // the pour's own actions must not be cut short
        } else {
            landDryItem(index);
        }
    }
    selectedIndex_ = -1;
    // With the opposite test in stopStirring, the layer's own actions stop once when a stirring
    // touch ends, whichever way the recipe sets the flag; the flag only decides about the other
    // touches.
    if (recipe_.stopsOwnActionsAtEveryTouchEnd) stopAllActions();
    if (stirring_) stopStirring();
}

// --- Dropping and pouring ---

void MixingStation::pickItem(int index) {
    selectedIndex_ = index;
    // One remembered place is enough, since only one item is held at a time; returnItemToTray
    // reads it.
    pickStart_ = trayItems_[index]->getPosition();
    trayItems_[index]->setLocalZOrder(kDraggedZ);
    hint_->setVisible(false);   // for good: nothing shows it again
}

void MixingStation::returnItemToTray(int index) {
    trayItems_[index]->setPosition(pickStart_);
    // Still above the tray at -1, but behind the items not yet touched, until it is picked again.
    trayItems_[index]->setLocalZOrder(kReturnedZ);
}

// Swaps the dragged tray picture for the ingredient's hidden bowl picture, which appears where
// buildLayout placed it and not where the finger let go.
void MixingStation::landDryItem(int index) {
    trayItems_[index]->setVisible(false);
    Sprite* bowlItem = bowlItems_[index].get();
    bowlItem->setVisible(true);
    bowlItem->setScale(kLandingStartScale);
    // The three run together and the longest, the 0.5 s turn, ends them; a full 360 degrees leaves
    // the picture at the angle it started from.
    bowlItem->runAction(Spawn::create(FadeIn::create(kLandingFadeSeconds), ScaleTo::create(kLandingGrowSeconds, 1.0f),
                                      RotateBy::create(kLandingSpinSeconds, kLandingSpinDegrees)));
    // Read before the count goes up: the first item lands at 50, the second at 51.
    bowlItem->setLocalZOrder(addedCount_ + kLandedZBase);
    SoundManager::sharedSoundManager()->playSound(recipe_.ingredients[index].landingSound);
    // addedCount_ and addedOrder_ must grow together, as in startPour and restoreProgress: the
    // count decides when the spoon comes, the order is what is saved.
    ++addedCount_;
    addedOrder_.push_back(index);
    if (addedCount_ == static_cast<int>(recipe_.ingredients.size()) && !allAdded_) bringSpoonIn();
}

// Counts the ingredient at once, though its picture fills in later, so a game saved in mid-pour
// resumes with the pour finished. Callbacks chain the steps: 0.5 s to move and 0.4 s to tip, then
// onJugTipped, and 4 s later onPourDone.
void MixingStation::startPour(int index) {
    ++addedCount_;
    addedOrder_.push_back(index);
    // Otherwise another item could be dropped during the pour and change addedCount_ before
    // onJugTipped takes the stacking order from it.
    pickingEnabled_ = false;
    Sprite* jug = trayItems_[index].get();
    jug->runAction(Sequence::create(MoveTo::create(kJugMoveSeconds, bowl_->getPosition() + kJugOverBowl),
                                    RotateBy::create(kJugTipSeconds, kJugTipDegrees),
                                    CallFunc::create([this, index]() { onJugTipped(index); })));
}

void MixingStation::onJugTipped(int index) {
    const Sprite* jug = trayItems_[index].get();
    if (pourStream_) {
        pourStream_->setVisible(true);
        pourStream_->stopAllActions();
        pourStream_->setPosition(jug->getPositionX() - kStreamLeftOfJug, jug->getPositionY());
        // Shimmers in cycles of 1.1 s with no end of its own; onPourDone stops it.
        pourStream_->runAction(RepeatForever::create(
            Sequence::create(FadeOut::create(kStreamFadeOutSeconds), FadeIn::create(kStreamFadeInSeconds)).get()));
    }
    Sprite* bowlItem = bowlItems_[index].get();
    // startPour has already counted this item, so as the first one in it takes 51, where a dry
    // item would take 50.
    bowlItem->setLocalZOrder(addedCount_ + kLandedZBase);
    bowlItem->setVisible(true);
    bowlItem->setOpacity(0);
    SoundManager::sharedSoundManager()->playSound(recipe_.ingredients[index].landingSound);
    // The fade-in is also the pour's clock: its end calls onPourDone, so cutting this action short
    // would leave picking switched off.
    bowlItem->runAction(Sequence::create(FadeIn::create(kPourSeconds),
                                         CallFunc::create([this, index]() { onPourDone(index); })));
}

void MixingStation::onPourDone(int index) {
    if (pourStream_) {
        pourStream_->setVisible(false);
        pourStream_->stopAllActions();   // nothing left to shimmer
    }
    pickingEnabled_ = true;
    trayItems_[index]->setVisible(false);
    // Asked here and not in startPour, so that an ingredient poured last is wholly in the bowl
    // before the spoon arrives.
    if (addedCount_ == static_cast<int>(recipe_.ingredients.size()) && !allAdded_) bringSpoonIn();
}

// --- Stirring ---

void MixingStation::bringSpoonIn() {
    // Lets onTouchBegan accept the spoon; both callers test it first, so the spoon is brought in
    // once.
    allAdded_ = true;
    spoon_->setVisible(true);
    spoon_->runAction(MoveTo::create(kSpoonInSeconds, bowl_->getPosition() + kSpoonInBowl));
}

// Sets off a sound and spins that run by themselves until stopStirring, even while the finger
// rests; the finger's moves go to stirTo for the spoon, the count and the fade.
void MixingStation::startStirring() {
    stirring_ = true;
    stopAllActions();
    // Must come before stirRepeat_ is overwritten: a repeat whose number is lost could no longer
    // be stopped from here.
    stopStirringSound();
    // A new copy every 3 s; the sound is exactly that long, so the copies butt together.
    stirRepeat_ = SoundManager::sharedSoundManager()->startRepeat(this, kStirringSound, kStirSoundRepeatSeconds);
    mixture_->runAction(RepeatForever::create(RotateBy::create(kMixtureSpinSeconds, kMixtureSpinDegrees).get()));
    const size_t count = bowlItems_.size();
    for (size_t i = 0; i < count; ++i) {
        const float k = static_cast<float>(count - 1 - i);   // counted from the last item
        bowlItems_[i]->runAction(RepeatForever::create(
            RotateBy::create(kItemSpinSeconds - kItemSpinSecondsStep * k, kItemSpinDegrees + kItemSpinDegreesStep * k).get()));
    }
}

// Every move counts, however short: the spoon jumps to the finger's angle on the circle.
void MixingStation::stirTo(Vec2 location) {
    // Only the direction from the bowl's centre matters, not the distance; a finger right on the
    // centre gives angle 0, the right-hand side.
    const Vec2 d = location - bowl_->getPosition();
    const double angle = std::atan2(d.y, d.x);
    placeSpoonAt(angle);
    stirCount_ += 1;
    // Count and angle are taken from the same move, so a save holds a state that was really on
    // screen, and the signature changes once in ten moves instead of at each.
    if (static_cast<int>(stirCount_) % kKeptStirStep == 0) {
        keptStirs_ = static_cast<int>(stirCount_);
        keptSpoonAngle_ = angle;
    }

    showStirred();
    // The count rises by exactly one, so the equality is exact and a threshold is met once; it
    // must be at least 1 to be met.
    for (const MixingFrame& frame : recipe_.frames)
        if (stirCount_ == static_cast<float>(frame.stirCount)) mixture_->setTexture(frame.picture);

    // Equality, not "at least", so that moves arriving after this one do not ask for the change
    // again.
    if (stirCount_ == static_cast<float>(recipe_.finishStirCount)) SceneExit::go(recipe_.sceneName, kDoneTrigger);
}

// The angle is in radians. One degree further round takes one degree off the rotation: at 30
// degrees it is 350, at 90 degrees 290, with the spoon's anchor straight above the bowl's centre.
void MixingStation::placeSpoonAt(double angle) {
    spoon_->setRotation(static_cast<float>(kSpoonRotationBase - angle * 180 / std::numbers::pi));
    spoon_->setPosition(bowl_->getPosition() + Vec2(static_cast<float>(kStirRadius * std::cos(angle)),
                                                    static_cast<float>(kStirRadius * std::sin(angle))));
}

// The ingredients fade out as the mixture fades in over the first moves.
void MixingStation::showStirred() {
    // After 25 moves this is 191.25, so the ingredients get 191 and the mixture 63.
    float fade = static_cast<float>((kFadeMoves - stirCount_) * 255 / kFadeMoves);
    // Past 100 moves the value is negative, -51 at 120, and would wrap round when cut to eight
    // bits; held at 0 it keeps the mixture at 255.
    if (fade < 0) fade = 0;
    for (RefPtr<Sprite>& item : bowlItems_) item->setOpacity(static_cast<uint8_t>(static_cast<int>(fade)));
    mixture_->setOpacity(static_cast<uint8_t>(static_cast<int>(255 - fade)));
}

// Ends what startStirring set off but leaves the count, the fade and the spoon's place, so the
// next touch on the spoon goes on from there.
void MixingStation::stopStirring() {
    if (!recipe_.stopsOwnActionsAtEveryTouchEnd) stopAllActions();
    stopStirringSound();
    mixture_->stopAllActions();
    for (RefPtr<Sprite>& item : bowlItems_) item->stopAllActions();   // the spinning halts where it is
    stirring_ = false;
}

// stirRepeat_ names the whole repeat, not a playing copy, so the handle has to be asked for each
// time.
int MixingStation::getSoundHandle() const { return SoundManager::sharedSoundManager()->getRepeatHandle(stirRepeat_); }

// Also called when no repeat runs, before a new stir or on leaving, and then hands on -1.
void MixingStation::stopStirringSound() {
    SoundManager::sharedSoundManager()->stopRepeat(stirRepeat_);
    stirRepeat_ = -1;
}

// --- Kept progress ---

ValueMap MixingStation::keptProgress() const {
    // The anchors alone are not worth keeping: until an ingredient is in, a fresh station serves
    // as well.
    if (addedOrder_.empty()) return {};
    ValueVector added, anchors;
    for (int index : addedOrder_) added.emplace_back(index);
    // Includes the anchors of ingredients still on the tray, so those too land later as they would
    // have.
    for (float jitter : anchorJitters_) anchors.emplace_back(jitter);
    ValueMap progress{{"added", Value(std::move(added))}, {"anchors", Value(std::move(anchors))}};
    // Written as a pair, because restoreProgress ignores one without the other.
    if (keptStirs_ > 0) {
        progress["stirs"] = Value(keptStirs_);
        progress["spoon"] = Value(keptSpoonAngle_);
    }
    return progress;
}

size_t MixingStation::progressSignature() const {
    ProgressSignature signature;
    for (int index : addedOrder_) signature.add(int64_t{index});
    // The length marks where the list of varying size ends and the jitters begin.
    signature.add(static_cast<int64_t>(addedOrder_.size()));
    for (float jitter : anchorJitters_) signature.add(jitter);
    // The casts pick an overload: add takes int64_t, bool or float, and a plain int or double
    // would be ambiguous.
    return signature.add(int64_t{keptStirs_}).add(static_cast<float>(keptSpoonAngle_)).value();
}

// Needs the sprites and jitters of buildLayout, which it overwrites. It rebuilds in stages and
// stops at the first that is missing: ingredients, then the spoon once all are in, then the
// stirring. No landing sound or movement is played.
void MixingStation::restoreProgress(const ValueMap& progress) {
    auto added = progress.find("added");
    if (added == progress.end() || added->second.getType() != Value::Type::Vector) return;
    const int count = static_cast<int>(recipe_.ingredients.size());
    if (auto anchors = progress.find("anchors");
        anchors != progress.end() && anchors->second.getType() == Value::Type::Vector) {
        const ValueVector& jitters = anchors->second.asValueVector();
        for (size_t i = 0; i < jitters.size() && i < bowlItems_.size(); ++i) {
            // An entry that is not a number counts as 0, the picture's middle, and the clamp keeps
            // the rest in the range buildLayout draws from. Items without an entry keep their new
            // random jitter.
            const float jitter = std::clamp(static_cast<float>(SavedPizza::keptNumber(jitters[i], 0)), 0.0f, recipe_.bowlAnchorJitter);
            bowlItems_[i]->setAnchorPoint(Vec2(0.5f - jitter, 0.5f - jitter));
            anchorJitters_[i] = jitter;
        }
    }
    for (const Value& entry : added->second.asValueVector()) {
        const int index = entry.asInt();
        // Skipping unknown and repeated indexes keeps array access in range and makes addedCount_
        // == count mean that each ingredient is in.
        if (index < 0 || index >= count ||
            std::find(addedOrder_.begin(), addedOrder_.end(), index) != addedOrder_.end())
            continue;
        // As a landing or a pour leaves it.
        trayItems_[index]->setVisible(false);
        Sprite* bowlItem = bowlItems_[index].get();
        bowlItem->setVisible(true);
        bowlItem->setOpacity(255);
        bowlItem->setScale(1);
        // The extra 1 repeats the difference between the two ways in: a pour as second item gets 1
        // + 1 + 50 = 52, as in onJugTipped, a dry one 51.
        bowlItem->setLocalZOrder(addedCount_ + (recipe_.ingredients[index].poured ? 1 : 0) + kLandedZBase);
        ++addedCount_;
        addedOrder_.push_back(index);
    }
    if (addedOrder_.empty()) return;
    hint_->setVisible(false);
    // Some ingredients are still on the tray: the child goes on picking, and the last one brings
    // the spoon in as usual.
    if (addedCount_ < count) return;
    allAdded_ = true;
    spoon_->setVisible(true);
    spoon_->setPosition(bowl_->getPosition() + kSpoonInBowl);
    auto stirs = progress.find("stirs");
    auto spoon = progress.find("spoon");
    if (stirs == progress.end() || spoon == progress.end()) return;
    // Short of the move that finishes the station, which would leave at once.
    const int stirred = std::clamp(stirs->second.asInt() / kKeptStirStep * kKeptStirStep, 0, recipe_.finishStirCount - 1);
    // NaN marks an angle that cannot be used; the stirring then starts again from zero with the
    // spoon where it was just put.
    const double spoonAngle = SavedPizza::keptNumber(spoon->second, NAN);
    if (stirred <= 0 || std::isnan(spoonAngle)) return;
    stirCount_ = static_cast<float>(stirred);
    // Without these a save before the next tenth move would drop the stirring already done.
    keptStirs_ = stirred;
    keptSpoonAngle_ = spoonAngle;
    placeSpoonAt(keptSpoonAngle_);
    showStirred();
    // Passes through the reached frames in turn and leaves the last one showing, so the recipe
    // must list them by rising stirCount.
    for (const MixingFrame& frame : recipe_.frames)
        if (stirred >= frame.stirCount) mixture_->setTexture(frame.picture);
}

// --- Leaving ---

void MixingStation::onBack() { SceneExit::go(recipe_.sceneName, kBackControl); }

void MixingStation::onExit() {
    if (recipe_.stopsOwnActionsOnExit) stopAllActions();
    // Leaving in the middle of a stir gets no touch end to count on, so the repeat started for
    // this station is stopped here.
    stopStirringSound();
    Layer::onExit();
}
