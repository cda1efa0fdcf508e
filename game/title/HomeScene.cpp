// Title scene: background, bubbles and title, with play, gallery and privacy buttons in one menu.
// Built: a first home scene of the run clears "First" and flushes it at once. Active: the
// catalogue's per-game state is cleared, the chime plays, then the music starts (first visit) or,
// with a 0.3 chance, the host is asked for the rating dialog (later visits).
#include "game/title/HomeScene.h"

#include <algorithm>

#include "engine/system/Random.h"
#include "engine/director/Director.h"
#include "engine/system/SettingsStore.h"
#include "engine/scene/Menu.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "game/gate/ParentalGate.h"
#include "game/parents/ParentsPanel.h"
#include "game/services/JNIConnector.h"
#include "game/services/SceneExit.h"
#include "game/services/SceneHolding.h"
#include "game/services/SoundManager.h"
#include "game/state/GameData.h"
#include "game/widgets/Button.h"
#include "game/widgets/WiggleOnTouch.h"

using engine::RefPtr;
using engine::Sprite;
using engine::Vec2;

namespace {

constexpr const char* kFirstKey = "First";
constexpr float kBubblesAboveMiddle = 100;
constexpr float kBubblesScale = 1.4f;
constexpr float kTitleRaise = 60;                // above the spot that would centre it below the top
constexpr float kTitleReferenceHeight = 1152;    // the title grows with screens taller than this
constexpr float kPlayButtonY = 300;
constexpr float kGalleryButtonY = 150;
constexpr int kMenuZ = 1;
constexpr float kParentsButtonGap = 20;
// What "bg.png" (768 x 1366, its bottom on the screen's) has painted on it, in its own units: the
// jars and the apple on the left shelf, the pot on the right one (short of the corner buttons),
// the plant and the tomatoes on the counter, and, above what a 3:4 screen shows, the clock and
// the bunting.
const engine::Rect kPaintedThings[] = {{55, 894, 240, 110}, {465, 894, 115, 110}, {30, 324, 150, 220},
                                       {595, 324, 145, 80},  {42, 1084, 106, 104}, {20, 1246, 540, 80}};

RefPtr<Button> makeButton(const char* file, const char* name, engine::MenuItem::Callback onTap) {
    RefPtr<Button> button = Button::create(file, std::move(onTap));
    button->setName(name);
    return button;
}

}  // namespace

RefPtr<engine::Scene> HomeScene::createScene() {
    return sceneHolding(new HomeScene());
}

bool HomeScene::init() {
    if (!Layer::init()) return false;
    buildLayout();
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
    firstVisit_ = settings.getBoolForKey(kFirstKey, false);
    if (firstVisit_) {
        settings.setBoolForKey(kFirstKey, false);
        settings.flushInBackground();
    }
    return true;
}

void HomeScene::buildLayout() {
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    float w = visible.width, h = visible.height;

    RefPtr<Sprite> background = Sprite::create("bg.png");
    background->setName("background");
    background->setAnchorPoint({0.5f, 0});
    background->setPosition(w / 2, 0);
    float backgroundHeight = background->getContentSize().height;
    if (backgroundHeight > 0) background->setScale(std::max(1.0f, h / backgroundHeight));
    addChild(background, 0);

    RefPtr<engine::ParticleSystem> bubbles = engine::ParticleSystem::create("LavaFlow.plist");
    bubbles->setName("background-animation");
    bubbles->resetSystem();
    bubbles->setPosition(w / 2, h / 2 + kBubblesAboveMiddle);
    bubbles->setScale(kBubblesScale);
    addChild(bubbles, 0);

    RefPtr<Sprite> title = Sprite::create("title.png");
    title->setName("title");
    title->setAnchorPoint({0.5f, 1});
    title->setPosition(w / 2, h - title->getContentSize().height / 2 + kTitleRaise);
    title->setScale(std::max(1.0f, h / kTitleReferenceHeight));
    addChild(title, 0);
    wiggle::wiggleOnTouch(title.get());   // it swings from its top edge
    // The things painted on the wall and the counter twinkle at a tap (the logo swings itself).
    engine::Node* logo = title.get();
    auto onTheLogo = [logo](engine::Vec2 at) {
        return logo->getBoundingBox().containsPoint(logo->getParent()->convertToNodeSpace(at));
    };
    for (const engine::Rect& thing : kPaintedThings) wiggle::twinkleOnTouch(background.get(), thing, onTheLogo);

    RefPtr<Button> play = makeButton("btnPlay.png", "play-button", [this](engine::Ref*) { onPlayPressed(); });
    play->setPosition(w / 2, kPlayButtonY);
    RefPtr<Button> gallery =
        makeButton("btnGalery.png", "gallery-button", [this](engine::Ref*) { onGalleryPressed(); });
    gallery->setPosition(w / 6 + 2 * w / 3, kGalleryButtonY);
    RefPtr<Button> privacy =
        makeButton("btnPP.png", "privacy-button", [this](engine::Ref*) { onPrivacyPressed(); });
    privacy->setAnchorPoint({1, 1});   // in the top right corner, growing inwards when pressed
    privacy->setPosition(w, h);

    RefPtr<Button> parents =
        makeButton("btnParents.png", "parents-button", [this](engine::Ref*) { onParentsPressed(); });
    parents->setAnchorPoint({1, 1});
    parents->setPosition(w - privacy->getContentSize().width - kParentsButtonGap, h);

    RefPtr<engine::Menu> menu = engine::Menu::create({play.get(), gallery.get(), privacy.get(), parents.get()});
    menu->setName("menu");
    menu->setPosition(0, 0);
    addChild(menu, kMenuZ);
}

void HomeScene::onEnter() {
    Layer::onEnter();
    GameData::getInstance()->reset();
    SoundManager* sound = SoundManager::sharedSoundManager();
    sound->playSound("magic-chime-06.mp3");
    if (firstVisit_) {
        sound->playMusic("music.mp3", true);   // loops on through every later scene
        return;
    }
    if (engine::random::uniform01() < kRatingChance) JNIConnector::getInstance()->showRateme();
}

void HomeScene::onPlayPressed() { SceneExit::go("HomeScene", "btnPlay.png"); }

void HomeScene::onGalleryPressed() { SceneExit::go("HomeScene", "btnGalery.png"); }

void HomeScene::onPrivacyPressed() { SceneExit::go("HomeScene", "btnPP.png"); }

void HomeScene::onParentsPressed() {
    ParentalGate::open(this, [this] { ParentsPanel::open(this); });
}
