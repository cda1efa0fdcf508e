#include "game/app/GameApplication.h"

#include <string>

#include "engine/system/Log.h"
#include "engine/director/Director.h"
#include "engine/system/SettingsStore.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/FontCache.h"
#include "engine/system/HostBridge.h"
#include "engine/system/Worker.h"
#include "game/app/SceneFlow.h"
#include "game/gate/ParentalGate.h"
#include "game/keepsakes/PictureIndex.h"
#include "game/services/CalmMode.h"
#include "game/state/SavedPizza.h"
#include "game/services/JNIConnector.h"
#include "game/services/SoundManager.h"

namespace {

// In the order they are preloaded.
constexpr const char* kEffects[] = {
    "Screen_Slide.mp3", "magic-chime-06.mp3", "SoftClick3.mp3", "pop.mp3", "Click.mp3",
    "Sliding_Cookie_Sheet_into_Oven.mp3", "Scooping_dough_into_liner.mp3", "CompletedDishMusic_CF.mp3",
    "clickshape.mp3", "cf_sound_butter.mp3", "cup_windback.mp3", "cup_ticktock.mp3",
    "cf_sound_microwaveding.mp3", "swipein.mp3", "gb_sound_eating.mp3", "cf_sound_drip.mp3",
    "cf_sound_egg.mp3", "cf_sound_flour.mp3", "cf_sound_suckpop.mp3", "cf_sound_sugar.mp3",
    "cp_PopUpNewItem.mp3", "cup_oven.wav", "rollersound.mp3", "cf_sound_stirring.mp3",
};
constexpr const char* kMusic[] = {"milk_pour.mp3", "music.mp3"};

// The game's text face ships with its pictures (a free font with Helvetica's metrics), so that
// text is drawn the same on every host, whatever fonts the system has.
constexpr const char* kTextFamily = "Helvetica";
constexpr const char* kTextFontFile = "LiberationSans-Regular.ttf";

constexpr int kStarFrameCount = 6;
const engine::Rect kStarFrameRect(0, 0, 104, 80);

}  // namespace

void GameApplication::initGLContextAttrs(engine::GLContextAttributes& attributes) {
    // The stencil buffer is what the clipping windows need.
    attributes = engine::GLContextAttributes{8, 8, 8, 8, 24, 8};
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // The hosts always supply the view and the screen's shape; the visible size follows the
    // fixed-width rule (768 wide) by itself.
    director->setAnimationInterval(kFrameSeconds);

    engine::FontCache::getInstance().addFontFile(kTextFamily, kTextFontFile);
    registerStarAnimation();
    preloadSounds();
    JNIConnector::getInstance();   // listens for the host's answers from now on
    // A yes to the rating dialog opens the store only for a grown-up. The gate goes on the scene
    // the player sees: an answer that comes during a transition belongs to the incoming scene.
    JNIConnector::getInstance()->setStoreOpener([](const std::string& address, std::function<void()> opened) {
        ParentalGate::open(engine::Director::getInstance()->getActiveScene(), [address, opened] {
            engine::HostBridge::getInstance().call(JNIConnector::kOpenAddressMethod, {address});
            opened();
        });
    });
    CalmMode::apply();

    engine::SettingsStore::getInstance().setBoolForKey("First", true);
    engine::log::info("Home: First true");

    SceneFlow::install();   // from now on the scenes' exits lead where the table says
    SceneFlow::go("launch", "");
    // The saved pictures are listed on the worker once the first frame is out, so neither the
    // launch nor the gallery's opening or a save waits for a folder of thousands of them.
    engine::Worker::getInstance().postToMainThread([] { PictureIndex::prepareInBackground(); });
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director* director = engine::Director::getInstance();
    director->stopAnimation();
    // The game as it stands reaches the disk: the app may not come back.
    if (engine::Scene* running = director->getRunningScene()) SavedPizza::save(running->getDescription());
}

void GameApplication::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }

void GameApplication::applicationWillTerminate() {
    // What the child did in the last second may still be waiting for its write; a game finished
    // (its plate kept as a picture) is not brought back. The host flushes the settings after this.
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (running && SavedPizza::isKeptAt(running->getDescription())) SavedPizza::save(running->getDescription());
}

void GameApplication::registerStarAnimation() {
    std::vector<engine::RefPtr<engine::SpriteFrame>> frames;
    for (int index = 1; index <= kStarFrameCount; ++index) {
        // A frame whose picture is missing is left out (SpriteFrame logs it).
        engine::RefPtr<engine::SpriteFrame> frame =
            engine::SpriteFrame::create("star_" + std::to_string(index) + ".png", kStarFrameRect);
        if (frame) frames.push_back(frame);
    }
    engine::RefPtr<engine::Animation> star = engine::Animation::createWithSpriteFrames(frames, 0, 1);
    star->setDelayPerUnit(kStarFrameSeconds);
    engine::AnimationCache::getInstance().addAnimation(star.get(), "star");
}

void GameApplication::preloadSounds() {
    SoundManager* sound = SoundManager::sharedSoundManager();
    for (const char* effect : kEffects) sound->preloadSound(effect);
    for (const char* music : kMusic) sound->preloadMusic(music);
}
