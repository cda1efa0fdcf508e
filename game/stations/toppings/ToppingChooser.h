// ToppingChooser: the one design of the four topping chooser panels. A full-screen, otherwise
// transparent layer whose tray slides up from below the screen carrying the item cards; a tap on a
// card reports its index to the owner and slides the tray away again. The cards are clipped to the
// tray's woven inner area, and a touch on the shown tray is the tray's alone. Each panel class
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
#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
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
    // The tray picture's lip, in the picture's own units: the cards live in the weave it frames.
    static constexpr float kTrayLipSide = 30;
    static constexpr float kTrayLipTop = 30;
    static constexpr float kTrayLipBottom = 34;          // the lower lip also carries the tray's shadow
    static constexpr float kGridTopInset = 20;           // the scrolling grid's first row, below the weave's top
    static constexpr float kRowGap = 20;
    static constexpr int kColumns = 3;
    static constexpr float kColumnGap = 15;
    static constexpr float kTrayFloor = 10;              // a tray shrunk to fit stays this far above the bottom edge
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

    // Where the shown tray's top edge comes to rest (screen y), in place of the panel height's rule,
    // so that the owner keeps what lies above it in view, and the lowest its bottom edge may go
    // (screen y; the owner's buttons along the bottom stay uncovered). A tray too tall for the room
    // between is shrunk, cards and all, to fit. Call it while the panel is hidden.
    void setShownTrayTop(float topY, float floorY = kTrayFloor);

    // --- What the owner and tests look at ---
    engine::Sprite* getTray() const { return tray_.get(); }
    // The woven area inside the tray's lip, in the tray's own coordinates: the list's window, and
    // all that the cards ever draw into.
    engine::Rect getInnerArea() const;
    ScrollViewY* getList() const { return list_.get(); }
    // In index order; an index whose picture is missing has no entry (each item's tag is its index).
    const std::vector<engine::RefPtr<Button>>& getItems() const { return items_; }
    float getPanelHeight() const { return panelHeight_; }
    float getShownTrayY() const { return shownTrayY_; }
    float getHiddenTrayY() const { return tray_ ? -tray_->getContentSize().height * tray_->getScaleY() / 2 : 0; }

protected:
    ToppingChooser() = default;

private:
    void layOutCards();
    bool isOnShownTray(engine::Vec2 location) const;
    void onItemPicked(engine::Ref* sender);
    void finishHiding();

    engine::RefPtr<engine::Sprite> tray_;
    engine::RefPtr<ScrollViewY> list_;
    std::vector<engine::RefPtr<Button>> items_;
    engine::RefPtr<engine::TouchListener> trayListener_;
    float panelHeight_ = 0;
    float shownTrayY_ = 0;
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
    shownTrayY_ = panelHeight_ / 2 + kShownRaise;

    tray_ = engine::Sprite::create(kTrayPicture);
    tray_->setName("tray");
    tray_->setPositionX(w / 2);
    addChild(tray_.get());

    // The list's window is the weave inside the lip, so no card ever draws over the lip, below the
    // tray or over the buttons the tray rises past; the grid centres on the tray.
    const engine::Rect inner = getInnerArea();
    list_ = ScrollViewY::create(inner.size.width, inner.size.height, Panel::kRow.scrolls ? kGridTopInset : 0, 0,
                                kRowGap);
    list_->setName("list");
    list_->setPosition(inner.origin);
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
    list_->addItem(items_, kColumns, 0, kColumnGap);
    if (Panel::kRow.scrolls) list_->endAtLastRow();   // the far end is the last row, not empty weave
    else layOutCards();

    // The shown tray covers what lies below it: a touch on it must not also press a button beneath.
    trayListener_ = engine::TouchListener::create();
    trayListener_->setSwallowTouches(true);
    trayListener_->onTouchBegan = [this](engine::Touch* touch) { return isOnShownTray(touch->getLocation()); };
    tray_->addTouchListener(trayListener_.get());

    tray_->setPositionY(getHiddenTrayY());
    return true;
}

template <typename Panel>
engine::Rect ToppingChooser<Panel>::getInnerArea() const {
    const engine::Size picture = tray_ ? tray_->getContentSize() : engine::Size();
    return engine::Rect(kTrayLipSide, kTrayLipBottom, std::max(0.0f, picture.width - 2 * kTrayLipSide),
                        std::max(0.0f, picture.height - kTrayLipTop - kTrayLipBottom));
}

// Rows centred across the weave, the block centred in it, the gaps between cards and around the
// block shared out evenly; shorter rows take the full rows' pitch, so they sit between its cards.
template <typename Panel>
void ToppingChooser<Panel>::layOutCards() {
    if (items_.empty()) return;
    std::vector<int> rows;
    int placed = 0;
    for (int length : Panel::kRow.rowLengths) {
        if (length <= 0 || placed >= static_cast<int>(items_.size())) break;
        rows.push_back(std::min(length, static_cast<int>(items_.size()) - placed));
        placed += rows.back();
    }
    if (placed < static_cast<int>(items_.size())) return;   // no pattern for these cards: the list's grid stays
    const engine::Size inner = getInnerArea().size;
    const engine::Size picture = items_.front()->getContentSize();   // all cards share one size
    const float cardWidth = picture.width * Panel::kRow.cardScale, cardHeight = picture.height * Panel::kRow.cardScale;
    const int columns = *std::max_element(rows.begin(), rows.end());
    const auto rowCount = static_cast<float>(rows.size());
    const float gapX = std::max(0.0f, (inner.width - columns * cardWidth) / (columns + 1));
    const float gapY = std::max(0.0f, (inner.height - rowCount * cardHeight) / (rowCount + 1));
    const float pitchX = cardWidth + gapX, pitchY = cardHeight + gapY;
    // The list's content has its origin at the window's centre.
    const float topRowY = (rowCount - 1) * pitchY / 2;
    size_t next = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows[row]; ++column, ++next) {
            Button* card = items_[next].get();
            card->setScale(Panel::kRow.cardScale);
            card->setPosition((static_cast<float>(column) - static_cast<float>(rows[row] - 1) / 2) * pitchX,
                              topRowY - static_cast<float>(row) * pitchY);
        }
    }
}

template <typename Panel>
void ToppingChooser<Panel>::setShownTrayTop(float topY, float floorY) {
    if (!tray_) return;
    const float pictureHeight = tray_->getContentSize().height;
    if (pictureHeight <= 0) return;
    const float scale = std::min(1.0f, std::max(0.0f, topY - std::max(floorY, kTrayFloor)) / pictureHeight);
    tray_->setScale(scale);
    shownTrayY_ = topY - pictureHeight * scale / 2;
    if (!active_) tray_->setPositionY(getHiddenTrayY());
}

template <typename Panel>
bool ToppingChooser<Panel>::isOnShownTray(engine::Vec2 location) const {
    if (!isVisible() || !tray_) return false;
    const engine::Vec2 local = tray_->convertToNodeSpace(location);
    const engine::Size picture = tray_->getContentSize();
    return local.x >= 0 && local.x <= picture.width && local.y >= 0 && local.y <= picture.height;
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
