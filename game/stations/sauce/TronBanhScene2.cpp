// TronBanhScene2: the sauce station's recipe; MixingStation does the mixing.
#include "game/stations/sauce/TronBanhScene2.h"

#include "game/services/SceneHolding.h"

using namespace engine;

namespace {

constexpr MixingIngredient kSauceIngredients[] = {
    {"oliverOil.png", "dau-olive.png", "cf_sound_drip.mp3", false},
    {"basil.png", "bot-bac-ha.png", "cf_sound_flour.mp3", false},
    {"hattieu.png", "hat-tieu.png", "cf_sound_flour.mp3", false},
    {"salt.png", "muoi.png", "cf_sound_flour.mp3", false},
    {"hanh.png", "hanh-tim.png", "cf_sound_flour.mp3", false},
    {"cachua.png", "ca-chua.png", "cf_sound_butter.mp3", false},
};

// The numbers rise and stay below the recipe's finishStirCount, 300; tron-nuoc-sot-1.png is absent
// here because the recipe names it separately as firstFramePicture.
constexpr MixingFrame kSauceFrames[] = {
    {100, "tron-nuoc-sot-2.png"}, {140, "tron-nuoc-sot-3.png"},
    {200, "tron-nuoc-sot-4.png"}, {250, "tron-nuoc-sot-5.png"},
};

// Designated initializers must follow the order in which MixingRecipe declares its members, or
// this does not compile.
const MixingRecipe kSauceRecipe{
    .sceneName = "TronBanhScene2",
    .ingredients = kSauceIngredients,
    .pourStreamPicture = nullptr,
    .traySpacingDivisor = 6.5f,
    .bowlAnchorJitter = 0.08f,
    .firstFramePicture = "tron-nuoc-sot-1.png",
    .frames = kSauceFrames,
    .finishStirCount = 300,
    .stopsOwnActionsAtEveryTouchEnd = false,
    .stopsOwnActionsOnExit = true,
};

}  // namespace

// The recipe lives at namespace scope, so it outlasts any station built from it.
TronBanhScene2::TronBanhScene2() : MixingStation(kSauceRecipe) {}

// The constructor is private, so code outside the class gets this station only through here,
// already placed in a scene.
RefPtr<Scene> TronBanhScene2::createScene() {
    return sceneHolding(new TronBanhScene2());
}
