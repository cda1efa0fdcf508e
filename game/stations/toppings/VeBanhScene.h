// VeBanhScene: the topping station. The sauced pizza lies on a plate; four tabs along the top open
// the cheese, meat, vegetable and seasoning panels. After a pick every tap on the pizza puts one
// piece of that topping under the finger, and the piece follows the finger while it stays down
// inside the pizza. Undo takes the last piece off, clear takes them all; done sends the pizza with
// every piece to the oven, back returns to the sauce. Missing pictures leave that item or piece out.
#pragma once

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace engine {
class Menu;
class Sprite;
class Touch;
}  // namespace engine

class Button;
class ChonHatLayer;
class ChonQueLayer;
class ChonRauLayer;
class ChonSushiLayer;

class VeBanhScene final : public engine::Layer {
public:
    // Open-panel ids, as the category buttons number their panels.
    enum PanelId { kNoPanel = 0, kCheese = 1, kMeat = 2, kVegetables = 3, kSeasonings = 4 };

    static constexpr float kPlacementRadius = 290;   // a touch counts only strictly inside it
    static constexpr int kPieceZ = 99;               // inside the container, below the baked overlay
    static constexpr int kPizzaTag = 99;
    static constexpr float kPieceMaxDegrees = 180;
    static constexpr int kCopiesPerPick = 3;          // names a pick adds to the candidates
    static constexpr float kSwapSeconds = 0.3f;       // a swapped-in panel rises this long after the press

    // A scene holding a new VeBanhScene; the scene stays empty if building fails.
    [[nodiscard]] static engine::RefPtr<engine::Scene> createScene();

    ~VeBanhScene() override;
    bool init() override;
    std::string getDescription() const override { return "VeBanhScene"; }

    // Enables or disables the four tabs and the clear, undo and done buttons (not back).
    void setEnableButton(bool enabled);
    // Takes every piece off the pizza, last first, and hides the undo button until a panel has
    // finished hiding again. The pick stays, so the next tap places it again.
    void clearAll();

    // --- What tests look at ---
    int getOpenPanel() const { return openPanel_; }
    bool isPlacementBlocked() const { return placementBlocked_; }
    const std::vector<std::string>& getCandidateNames() const { return candidateNames_; }
    int getDragIndex() const { return dragIndex_; }
    engine::Vec2 getPizzaCentre() const { return pizzaCentre_; }
    ChonHatLayer* getCheesePanel() const { return cheesePanel_.get(); }
    ChonQueLayer* getMeatPanel() const { return meatPanel_.get(); }
    ChonRauLayer* getVegetablePanel() const { return vegetablePanel_.get(); }
    ChonSushiLayer* getSeasoningPanel() const { return seasoningPanel_.get(); }

    // The touch handlers of the pieces, wired to the layer by engine::listenToTouches. A cancelled
    // finger (a system gesture, say) ends its drag like a lifted one.
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onTouchCancelled(engine::Touch* touch) { onTouchEnded(touch); }

private:
    VeBanhScene();
    void buildLayout();
    void buildButtons();
    bool buildPanels();
    template <typename Panel>
    void installListeners(Panel& panel, const char* toppingPattern);

    // --- The panels ---
    template <typename Panel>
    void onCategoryPressed(Panel& panel, int id);
    template <typename Fn>
    void withPanel(int id, Fn&& fn);
    bool isAnyPanelActive();
    void cancelPendingSwap();
    void onPanelHidden();

    // --- The pieces ---
    bool isOnPizza(engine::Vec2 location) const;
    void placePiece(engine::Vec2 location);
    void removeAllToppings();
    void onUndo();
    void onClear();
    void onDone();
    void onBack();

    engine::RefPtr<engine::Sprite> background_;
    engine::RefPtr<engine::Sprite> plate_;
    engine::RefPtr<Button> cheeseButton_;
    engine::RefPtr<Button> meatButton_;
    engine::RefPtr<Button> vegetableButton_;
    engine::RefPtr<Button> seasoningButton_;
    engine::RefPtr<Button> clearButton_;
    engine::RefPtr<Button> doneButton_;
    engine::RefPtr<Button> undoButton_;
    engine::RefPtr<Button> backButton_;
    engine::RefPtr<engine::Menu> menu_;       // tabs, clear and back
    engine::RefPtr<engine::Menu> editMenu_;   // done and undo
    engine::RefPtr<ChonRauLayer> vegetablePanel_;
    engine::RefPtr<ChonHatLayer> cheesePanel_;
    engine::RefPtr<ChonQueLayer> meatPanel_;
    engine::RefPtr<ChonSushiLayer> seasoningPanel_;

    int openPanel_ = kNoPanel;
    bool placementBlocked_ = false;
    std::vector<std::string> candidateNames_;
    // Position in the pizza's topping list of the piece that moves drag; -1 for none. One value
    // for every finger, never used past the end of the list.
    int dragIndex_ = -1;
    engine::Vec2 pizzaCentre_;
};
