// VeBanhScene: the topping station. The sauced pizza lies on a plate; four tabs along the top open
// the cheese, meat, vegetable and seasoning panels, whose trays leave the top of the pizza in view.
// While nothing is chosen a hand points at the tabs (a tap on the pizza brings it back). After a
// pick every tap on the pizza puts one piece of that topping under the finger, with a soft pop and
// a little squash; the piece follows the finger while it stays down inside the pizza. Undo takes
// the last piece off, clear takes them all; done sends the pizza with every piece to the oven, back
// returns to the sauce. Missing pictures or sounds leave that item, piece, hand or pop out.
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
    static constexpr int kPieceZ = 99;               // inside the container, above the baked overlay
    static constexpr int kPizzaTag = 99;
    static constexpr float kPieceMaxDegrees = 180;
    static constexpr int kCopiesPerPick = 3;          // names a pick adds to the candidates
    static constexpr float kSwapSeconds = 0.3f;       // a swapped-in panel rises this long after the press
    static constexpr float kPizzaBandAboveTray = 70;  // an open tray leaves this much of the pizza's top in view
    static constexpr const char* kLandingSound = "pop.mp3";
    static constexpr float kSettleSeconds = 0.24f;    // a new piece's squash and settle, back at scale 1
    static constexpr int kHintRounds = 2;             // sweeps of the hand along the tabs before it rests
    // Clear: the pieces are off the pizza at once, and are seen leaving it last first, one after
    // another, each with a little lift, a puff and a soft sound.
    static constexpr const char* kPuffPicture = "puff.png";
    static constexpr const char* kPuffSound = "puff.mp3";
    static constexpr float kLeaveStepSeconds = 0.06f;     // between two pieces leaving...
    static constexpr float kLeaveSpreadSeconds = 0.6f;    // ...but all have started within this
    static constexpr float kLeaveSeconds = 0.22f;         // one piece's lift and vanish
    static constexpr float kPuffSeconds = 0.3f;
    static constexpr float kPuffSoundGapSeconds = 0.06f;  // a crowd of pieces does not sound as one roar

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
    // The hand pointing at the tabs: shown while it sweeps, hidden once it rests or a tab is chosen.
    engine::Sprite* getHint() const { return hand_.get(); }
    bool isHintShowing() const;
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
    void buildHint();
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

    // --- The hint ---
    void startHint();
    void stopHint();

    // --- The pieces ---
    bool isOnPizza(engine::Vec2 location) const;
    void placePiece(engine::Vec2 location);
    void settle(engine::Sprite* piece);
    // Ends every squash at once, at scale 1: the pizza leaves (or is drawn) with its pieces at rest.
    void settleAllPieces();
    // Takes every piece off the pizza and the topping list now; the pieces are then seen leaving
    // in the station's own layer.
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
    engine::RefPtr<engine::Sprite> hand_;
    engine::RefPtr<engine::Node> leavingPieces_;   // cleared pieces on their way out, over the pizza
    std::vector<engine::Vec2> hintPoints_;    // where the fingertip touches each tab, left to right

    int openPanel_ = kNoPanel;
    bool placementBlocked_ = false;
    std::vector<std::string> candidateNames_;
    // Position in the pizza's topping list of the piece that moves drag; -1 for none. One value
    // for every finger, never used past the end of the list.
    int dragIndex_ = -1;
    engine::Vec2 pizzaCentre_;
};
