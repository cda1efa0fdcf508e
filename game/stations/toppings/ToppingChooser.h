// ToppingChooser: the one design of the four topping chooser panels. A full-screen, otherwise
// transparent layer whose tray slides up from below the screen carrying a grid of item pictures;
// a tap on an item reports its index to the owner and slides the tray away again. Each panel class
// derives from ToppingChooser<itself> and gives only its ChooserRow, so the four share no base.
// An item picture that cannot be loaded leaves that index without an item; the others keep theirs.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/director/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "game/services/ScreenShape.h"
#include "game/services/SoundManager.h"
#include "game/stations/toppings/ChooserRow.h"
#include "game/stations/toppings/NumberedPicture.h"
#include "game/widgets/Button.h"
#include "game/widgets/ScrollViewY.h"

template <typename Panel>
class ToppingChooser : public engine::Layer {
public:
    using ChooseListener = std::function<void(int)>;
    using HideListener = std::function<void()>;
    using ClearAllListener = std::function<void()>;

    // --- The shared design's numbers ---
    static constexpr const char* kTrayPicture = "khay_2.png";
    static constexpr float kShortPanelHeight = 680;
    static constexpr float kPanelBelowScreenTop = 200;   // tall screens: h - 200 ...
    static constexpr float kPanelHeightCap = 864;        // ... but never more than this
    static constexpr float kShownRaise = 50;             // shown tray centre: panel height / 2 + 50
    static constexpr float kListDrop = 50;               // the list hangs 50 below the tray's lower edge
    static constexpr float kRowGap = 20;
    static constexpr int kColumns = 3;
    static constexpr float kGridOffsetX = -25;           // centres the grid on a tray w - 50 wide
    static constexpr float kColumnGap = 15;
    static constexpr float kRiseSeconds = 0.3f;
    static constexpr float kSinkSeconds = 0.2f;
    static constexpr const char* kPickSound = "SoftClick3.mp3";

    // Built and initialised; the owner adds it to its layer and hides it.
    [[nodiscard]] static engine::RefPtr<Panel> create() {
        engine::RefPtr<Panel> panel(new Panel());
        if (!panel->init()) return nullptr;
        return panel;
    }

    bool init() override;
    std::string getDescription() const override { return Panel::kRow.className; }

    // Slides the tray up from below the screen (0.3 s) and shows the panel. Stopping the tray
    // first also drops a pending end of a sink: that hide listener call never comes.
    void show();
    // Slides the tray down from wherever it is (0.2 s); then the hide listener runs and the panel
    // becomes invisible. Runs in full even when already hidden. The argument is not used.
    void hide(int unused);

    virtual bool getActive() const { return active_; }
    virtual void setActive(bool active) { active_ = active; }
    virtual ChooseListener getChooseListener() const { return chooseListener_; }
    virtual void setChooseListener(ChooseListener listener) { chooseListener_ = std::move(listener); }
    virtual HideListener getHideListener() const { return hideListener_; }
    virtual void setHideListener(HideListener listener) { hideListener_ = std::move(listener); }
    // Kept for the owner; no panel operation calls it.
    virtual ClearAllListener getClearAllListener() const { return clearAllListener_; }
    virtual void setClearAllListener(ClearAllListener listener) { clearAllListener_ = std::move(listener); }

    // --- What the owner and tests look at ---
    engine::Sprite* getTray() const { return tray_.get(); }
    ScrollViewY* getList() const { return list_.get(); }
    // In index order; an index whose picture is missing has no entry (each item's tag is its index).
    const std::vector<engine::RefPtr<Button>>& getItems() const { return items_; }
    float getPanelHeight() const { return panelHeight_; }
    float getShownTrayY() const { return panelHeight_ / 2 + kShownRaise; }
    float getHiddenTrayY() const { return tray_ ? -tray_->getContentSize().height / 2 : 0; }

protected:
    ToppingChooser() = default;

private:
    void onItemPicked(engine::Ref* sender);
    void finishHiding();

    engine::RefPtr<engine::Sprite> tray_;
    engine::RefPtr<ScrollViewY> list_;
    std::vector<engine::RefPtr<Button>> items_;
    float panelHeight_ = 0;
    bool active_ = false;
    ChooseListener chooseListener_;
    HideListener hideListener_;
    ClearAllListener clearAllListener_;
};

// --- Building ---

template <typename Panel>
bool ToppingChooser<Panel>::init() {
    if (!Layer::init()) return false;
    active_ = false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;
    panelHeight_ = isShortScreen() ? kShortPanelHeight : std::min(h - kPanelBelowScreenTop, kPanelHeightCap);

    tray_ = engine::Sprite::create(kTrayPicture);
    tray_->setName("tray");
    tray_->setPositionX(w / 2);
    addChild(tray_.get());
    const float trayHeight = tray_->getContentSize().height;

    // The list's window is as tall as the tray and hangs 50 below the tray's lower-left corner
    // (the tray's own origin), so the grid sits 50 in from the tray's top edge.
    list_ = ScrollViewY::create(w, trayHeight, 0, 0, kRowGap);
    list_->setName("list");
    list_->setPosition(0, -kListDrop);
    tray_->addChild(list_.get());
    if (!Panel::kRow.scrolls) list_->setEnableScroll(false);

    for (int index = 0; index < Panel::kRow.itemCount; ++index) {
        const std::string picture = numberedPicture(Panel::kRow.picturePattern, index);
        engine::RefPtr<Button> item = Button::create(
            picture, [this](engine::Ref* sender) { onItemPicked(sender); }, Button::PressedLook::FadedCopy);
        if (!item->hasPicture()) continue;   // the picture's loader has logged it
        item->setTag(index);
        item->setName("item-" + std::to_string(index));
        items_.push_back(item);
    }
    list_->addItem(items_, kColumns, kGridOffsetX, kColumnGap);

    tray_->setPositionY(getHiddenTrayY());
    return true;
}

// --- Showing and hiding ---

template <typename Panel>
void ToppingChooser<Panel>::show() {
    const float w = engine::Director::getInstance()->getVisibleSize().width;
    active_ = true;
    tray_->setPositionY(getHiddenTrayY());
    tray_->stopAllActions();
    tray_->runAction(engine::MoveTo::create(kRiseSeconds, engine::Vec2(w / 2, getShownTrayY())).get());
    setVisible(true);
}

template <typename Panel>
void ToppingChooser<Panel>::hide(int) {
    const float w = engine::Director::getInstance()->getVisibleSize().width;
    tray_->stopAllActions();
    active_ = false;
    tray_->runAction(engine::Sequence::create(engine::MoveTo::create(kSinkSeconds, engine::Vec2(w / 2, getHiddenTrayY())),
                                              engine::CallFunc::create([this]() { finishHiding(); }))
                         .get());
}

template <typename Panel>
void ToppingChooser<Panel>::finishHiding() {
    if (hideListener_) {
        HideListener listener = hideListener_;   // it may install another one
        listener();
    }
    setVisible(false);
}

// --- Picking ---

// At most one pick per opening: the pick itself closes the panel.
template <typename Panel>
void ToppingChooser<Panel>::onItemPicked(engine::Ref* sender) {
    SoundManager::sharedSoundManager()->playSound(kPickSound);
    const auto* item = dynamic_cast<engine::Node*>(sender);
    if (item && chooseListener_) {
        ChooseListener listener = chooseListener_;
        listener(item->getTag());
    }
    hide(0);
}
