// TronBanhScene: the dough station's recipe; MixingStation does the mixing.
#include "game/stations/dough/TronBanhScene.h"

#include "game/services/SceneHolding.h"

using namespace engine;

namespace {

// Supplies a mixing station with constant data, five ingredients, five picture thresholds and the
// stirring rules, which the constructor hands to the base class while createScene wraps the new
// station in a scene.
constexpr MixingIngredient kDoughIngredients[] = {
    {"oliverOil.png", "dau-olive.png", "cf_sound_drip.mp3", false},
    {"sugar.png", "duong.png", "cf_sound_flour.mp3", false},
    {"salt.png", "muoi.png", "cf_sound_flour.mp3", false},
    {"flour.png", "bot-mi.png", "cf_sound_flour.mp3", false},
    {"water.png", "nuoc.png", "water.mp3", true},
};

// Keep the counts rising: restoreProgress applies each one already passed, so the last match
// stays. A station resumed at 190 moves ends on the picture for 180.
constexpr MixingFrame kDoughFrames[] = {
    {100, "ngoay-bot-2.png"}, {140, "ngoay-bot-3.png"}, {180, "ngoay-bot-4.png"},
    {240, "ngoay-bot-5.png"}, {280, "ngoay-bot-6.png"},
};

const MixingRecipe kDoughRecipe{
    .sceneName = "TronBanhScene",
    .ingredients = kDoughIngredients,
    .pourStreamPicture = "do-nuoc.png",
    .traySpacingDivisor = 5.5f,
    .bowlAnchorJitter = 0.005f,
    .firstFramePicture = "ngoay-bot-1.png",
    .frames = kDoughFrames,
    .finishStirCount = 320,
    .stopsOwnActionsAtEveryTouchEnd = true,
    .stopsOwnActionsOnExit = false,
};

}  // namespace

TronBanhScene::TronBanhScene() : MixingStation(kDoughRecipe) {}

RefPtr<Scene> TronBanhScene::createScene() {
    return sceneHolding(new TronBanhScene());
}
