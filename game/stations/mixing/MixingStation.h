// MixingStation: what both mixing stations do, driven by each one's MixingRecipe: ingredients
// dragged from the tray into the bowl (a poured one blocks the tray for its 4 s), then the spoon
// stirred round the bowl until the mixture is done. Missing pictures or sounds leave it empty or silent.
// A resumed station has the ingredients in that were in (a pour under way counts as poured) and
// the stirring done, to the last ten moves; the mixture's and the items' spin is not kept.
#pragma once

#include <vector>

#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "game/state/SavedPizza.h"
#include "game/stations/mixing/MixingRecipe.h"

namespace engine {
class Menu;
class Sprite;
class Touch;
}  // namespace engine

class Button;

class MixingStation : public engine::Layer, public KeptStation {
public:
    ~MixingStation() override;
    bool init() override;
    void onExit() override;
    std::string getDescription() const override { return recipe_.sceneName; }

    // What a test or a tool may ask about the station's progress.
    int getAddedCount() const { return addedCount_; }
    bool isAllAdded() const { return allAdded_; }
    bool isStirring() const { return stirring_; }
    bool isPickingEnabled() const { return pickingEnabled_; }
    float getStirCount() const { return stirCount_; }
    int getSelectedIndex() const { return selectedIndex_; }
    int getSoundHandle() const;   // the stirring copy playing last; -1 when none
    // {"added": [tray indices in the order they went in], "anchors": [each bowl item's jitter],
    // "stirs": moves to the last ten, "spoon": the spoon's angle then}; empty before the first.
    engine::ValueMap keptProgress() const override;
    size_t progressSignature() const override;
    void restoreProgress(const engine::ValueMap& progress) override;

    // The 200 x 200 square round the bowl's centre that a dragged item must touch to go in.
    engine::Rect getDropSquare() const;

    static constexpr const char* kStirringSound = "cf_sound_stirring.mp3";
    static constexpr float kStirRadius = 120;

    // The touch handlers, wired to the layer by engine::listenToTouches.
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onTouchCancelled(engine::Touch* touch);

protected:
    explicit MixingStation(const MixingRecipe& recipe);

private:
    void buildLayout();
    void placeTrayItems();

    // A cancelled touch ends like a lifted one, except that a dragged item goes back to the tray:
    // the child did not let go over the bowl, the system took the finger away.
    void finishTouch(engine::Touch* touch, bool cancelled);

    void pickItem(int index);
    void returnItemToTray(int index);
    void landDryItem(int index);
    void startPour(int index);
    void onJugTipped(int index);
    void onPourDone(int index);
    void bringSpoonIn();
    void startStirring();
    void stirTo(engine::Vec2 location);
    void stopStirring();
    void stopStirringSound();
    void placeSpoonAt(double angle);
    void showStirred();
    void onBack();

    const MixingRecipe& recipe_;

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> tray_;
    engine::RefPtr<engine::Sprite> bowl_;
    std::vector<engine::RefPtr<engine::Sprite>> trayItems_;
    std::vector<engine::RefPtr<engine::Sprite>> bowlItems_;
    engine::RefPtr<engine::Sprite> mixture_;
    engine::RefPtr<engine::Sprite> spoon_;
    engine::RefPtr<engine::Sprite> pourStream_;   // only where something is poured
    engine::RefPtr<engine::Sprite> hint_;
    engine::RefPtr<Button> backButton_;
    engine::RefPtr<engine::Menu> menu_;

    int selectedIndex_ = -1;
    int addedCount_ = 0;
    engine::Vec2 pickStart_;
    bool pickingEnabled_ = true;
    bool allAdded_ = false;
    bool stirring_ = false;
    float stirCount_ = 0;
    int stirRepeat_ = -1;   // the stirring sound's repeat; -1 when none runs
    std::vector<int> addedOrder_;
    std::vector<float> anchorJitters_;
    int keptStirs_ = 0;         // the stir count to the last ten moves, and the spoon's angle then
    double keptSpoonAngle_ = 0;
};
