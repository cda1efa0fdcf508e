/*
 * Moves the game from scene to scene by looking up one table row, keyed by the scene being left
 * and the control used. Once install() has run, scenes reach go() through SceneExit, while the
 * launch calls it directly. go() runs the row's side effects, builds the next scene, records the
 * game in SavedPizza and hands the scene to the Director. That order matters, because the side
 * effects change shared game data before the next scene is built. Play is the exception to the
 * table: it may lead to a saved station instead of the row's own target.
 */
#include "game/app/SceneFlow.h"

#include "engine/system/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionScene.h"
#include "engine/scene/Sprite.h"
#include "game/keepsakes/GalleryScene.h"
#include "game/services/SceneExit.h"
#include "game/services/SoundManager.h"
#include "game/state/GameData.h"
#include "game/state/Pizza.h"
#include "game/state/SavedPizza.h"
#include "game/stations/dough/RollScene.h"
#include "game/stations/dough/TronBanhScene.h"
#include "game/stations/oven/NuongBanhScene.h"
#include "game/stations/sauce/SotCaChua.h"
#include "game/stations/sauce/TronBanhScene2.h"
#include "game/stations/table/AnBanh.h"
#include "game/stations/table/CutScene.h"
#include "game/stations/toppings/VeBanhScene.h"
#include "game/title/HomeScene.h"
#include "game/title/PrivacyScene.h"
#include "game/widgets/SceneBackdrop.h"

using engine::RefPtr;
using engine::Scene;

namespace {

// Both names are also in the launch's preload list, kEffects in GameApplication.cpp, so a changed
// file name has to be changed there too.
constexpr const char* kSlide = "Screen_Slide.mp3";
constexpr const char* kSoftClick = "SoftClick3.mp3";

// The back buttons of TronBanhScene and TronBanhScene2 run this one, while their automatic exits
// run emptyMixRecord. The table holds plain function pointers, so each side effect is a function
// without arguments or captures.
void resetCatalogueSlots() { GameData::getInstance()->reset2(); }
void emptyMixRecord() { GameData::getInstance()->clearMixRecord(); }
void showBakedOverlay(bool shown) {
    // The overlay is reached through the shared Pizza, not through a scene, so this works while
    // neither the old nor the new scene is at hand. Without an overlay nothing happens.
    if (engine::Sprite* overlay = Pizza::getInstance()->getBakedOverlay()) overlay->setVisible(shown);
}
void hideBakedOverlay() { showBakedOverlay(false); }
void revealBakedOverlay() { showBakedOverlay(true); }

using T = SceneTransition;

// Play with a game waiting on disk continues at its station, with its pizza; null otherwise.
RefPtr<Scene> resumedStation(const SceneChange& row) {
    // The names are C strings, so one side is made a std::string to compare the text and not the
    // addresses. Only the title's Play row passes: going back from RollScene to TronBanhScene
    // builds the station new.
    if (std::string(row.from) != "HomeScene" || std::string(row.to) != "TronBanhScene") return nullptr;
    std::string station = SavedPizza::waitingStation();
    if (station.empty()) return nullptr;
    // The pizza is restored before any station is built, and only for a station that carries one.
    // If that fails, null makes go() use Play's own factory, so the player starts at the dough.
    if (SavedPizza::carriesThePizza(station) && !SavedPizza::restorePizza()) return nullptr;
    // Only the factory of the matching row is used; its sound, transition and side effect are
    // ignored, and Play's apply. The first match will do, since rows with the same target share a
    // factory: for RollScene it is the automatic row of TronBanhScene. The table is read through
    // table() because kTable is defined further down.
    for (const SceneChange& other : SceneFlow::table()) {
        if (station != other.to) continue;
        RefPtr<Scene> scene = other.createScene();
        SavedPizza::restoreProgressInto(scene.get());   // what the child had done at the station
        return scene;
    }
    // A saved name that no row leads to also starts a new game.
    return nullptr;
}

// Each station reached is saved; a finished plate, or a game given up at its first station, is forgotten.
void keepTheGame(const std::string& from, const std::string& to) {
    if (to == "HomeScene") {
        if (from == "AnBanh" || from == "TronBanhScene") {
            SavedPizza::forget();
            Pizza::forgetCurrent();   // the next Play builds its own; the title needs none
        }
        // Coming home from the gallery, the privacy page or the launch leaves the waiting game as
        // it was, and the title is never saved as a station.
        return;
    }
    if (from != "launch") SavedPizza::save(to);
}

// One row per change the player can cause.
const std::vector<SceneChange> kTable = {
    // from              control           to                transition           sound       done first            factory
    {"launch",           "",               "HomeScene",      T::None,             nullptr,    nullptr,              &HomeScene::createScene},

    // Title scene
    {"HomeScene",        "btnPlay.png",    "TronBanhScene",  T::SlideInFromRight, kSlide,     nullptr,              &TronBanhScene::createScene},
    {"HomeScene",        "btnGalery.png",  "GalleryScene",   T::FlipX,            kSoftClick, nullptr,              &GalleryScene::createScene},
    {"HomeScene",        "btnPP.png",      "PrivacyScene",   T::FlipX,            kSoftClick, nullptr,              &PrivacyScene::createScene},

    // Dough
    {"TronBanhScene",    "back-btn.png",   "HomeScene",      T::SlideInFromLeft,  kSlide,     &resetCatalogueSlots, &HomeScene::createScene},
    {"TronBanhScene",    "automatic",      "RollScene",      T::SlideInFromRight, kSlide,     &emptyMixRecord,      &RollScene::createScene},
    {"RollScene",        "back-btn.png",   "TronBanhScene",  T::SlideInFromRight, kSlide,     nullptr,              &TronBanhScene::createScene},
    {"RollScene",        "automatic",      "TronBanhScene2", T::SlideInFromRight, kSlide,     nullptr,              &TronBanhScene2::createScene},

    // Sauce
    {"TronBanhScene2",   "back-btn.png",   "RollScene",      T::SlideInFromLeft,  kSlide,     &resetCatalogueSlots, &RollScene::createScene},
    {"TronBanhScene2",   "automatic",      "SotCaChua",      T::SlideInFromRight, kSlide,     &emptyMixRecord,      &SotCaChua::createScene},
    {"SotCaChua",        "back-btn.png",   "TronBanhScene2", T::SlideInFromRight, kSlide,     nullptr,              &TronBanhScene2::createScene},
    // The fresh pizza needs the station's own crust and sauce pictures: the station passes it as sceneWork.
    {"SotCaChua",        "forward",        "VeBanhScene",    T::FlipX,            kSlide,     nullptr,              &VeBanhScene::createScene},

    // Toppings
    {"VeBanhScene",      "back-btn.png",   "SotCaChua",      T::SlideInFromLeft,  kSlide,     nullptr,              &SotCaChua::createScene},
    {"VeBanhScene",      "done-btn.png",   "NuongBanhScene", T::FlipX,            nullptr,    nullptr,              &NuongBanhScene::createScene},

    // Oven and table
    {"NuongBanhScene",   "back-btn.png",   "VeBanhScene",    T::SlideInFromLeft,  kSlide,     &hideBakedOverlay,    &VeBanhScene::createScene},
    {"NuongBanhScene",   "automatic",      "CutScene",       T::SlideInFromRight, kSlide,     &revealBakedOverlay,  &CutScene::createScene},
    {"CutScene",         "back-btn.png",   "NuongBanhScene", T::SlideInFromLeft,  kSlide,     nullptr,              &NuongBanhScene::createScene},
    {"CutScene",         "forward",        "AnBanh",         T::SlideInFromLeft,  kSlide,     nullptr,              &AnBanh::createScene},
    {"AnBanh",           "home-btn.png",   "HomeScene",      T::SlideInFromLeft,  kSoftClick, nullptr,              &HomeScene::createScene},

    // Keepsakes
    {"GalleryScene",     "back-btn.png",   "HomeScene",      T::FlipX,            nullptr,    nullptr,              &HomeScene::createScene},
    {"GalleryScene",     "Done",           "HomeScene",      T::FlipX,            nullptr,    nullptr,              &HomeScene::createScene},
    {"PrivacyScene",     "Done",           "HomeScene",      T::FlipX,            nullptr,    nullptr,              &HomeScene::createScene},
};

}  // namespace

namespace SceneFlow {

const std::vector<SceneChange>& table() { return kTable; }

void install() { SceneExit::setHandler(&go); }

const SceneChange* find(const std::string& from, const std::string& control) {
    // The first match wins, so a pair of scene and control may stand in the table only once. The
    // returned pointer stays valid because the table is const and never grows.
    for (const SceneChange& row : kTable)
        if (from == row.from && control == row.control) return &row;
    return nullptr;
}

RefPtr<Scene> withTransition(SceneTransition transition, Scene* scene) {
    RefPtr<engine::TransitionScene> made;
    // Each kind needs its own case: one without would reach setBackdrop with made still null. None
    // returns the bare scene before that.
    switch (transition) {
        case SceneTransition::SlideInFromRight: made = engine::TransitionSlideInR::create(kTransitionSeconds, scene); break;
        case SceneTransition::SlideInFromLeft: made = engine::TransitionSlideInL::create(kTransitionSeconds, scene); break;
        case SceneTransition::FlipX: made = engine::TransitionFlipX::create(kTransitionSeconds, scene); break;
        case SceneTransition::None: return scene;
    }
    // Half way through a flip the scenes are edge-on: the kitchen shows, not an empty screen.
    made->setBackdrop(createSceneBackdrop().get());
    return made;
}

bool go(const std::string& from, const std::string& control, const std::function<void()>& sceneWork) {
    const SceneChange* row = find(from, control);
    // The lookup comes before anything is touched, so an unknown control leaves sounds, data and
    // scene unchanged.
    if (!row) {
        engine::log::warn("SceneFlow: no scene change for '", control, "' of ", from);
        return false;
    }
    SoundManager* sound = SoundManager::sharedSoundManager();
    sound->leaveScene();
    if (row->sound) sound->playSoundBeyondScene(row->sound);
    // Both run before the factory, because the new scene may be built from what they change: the
    // fresh pizza SotCaChua passes as sceneWork has to be there before VeBanhScene is created.
    if (row->doneFirst) row->doneFirst();
    if (sceneWork) sceneWork();
    RefPtr<Scene> next = resumedStation(*row);
    if (!next) next = row->createScene();
    // The delay matches the transition: 0.3 s while the old scene is still in view, 0 when there
    // is no transition.
    sound->stopLeftSoundsAfter(next.get(), row->transition == SceneTransition::None ? 0 : kTransitionSeconds);
    // The scene's description is used here, not row->to, because a resumed game may have led
    // elsewhere: Play resumed at RollScene saves RollScene, not TronBanhScene.
    keepTheGame(row->from, next->getDescription());
    if (SavedPizza::isStation(next->getDescription())) next->addChild(SavedPizza::makeKeeper(next->getDescription()));
    engine::Director* director = engine::Director::getInstance();
    // At launch there is no scene to replace, so the Director is started with this one.
    if (row->transition == SceneTransition::None && !director->getRunningScene()) {
        director->runWithScene(next.get());
    } else {
        // The temporary RefPtr keeps the transition alive until replaceScene returns.
        director->replaceScene(withTransition(row->transition, next.get()).get());
    }
    return true;
}

}  // namespace SceneFlow
