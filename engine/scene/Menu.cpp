/*
 * Turns one finger's touch into selecting and activating menu items. The constructor routes a
 * swallowing touch listener to the four handlers; a touch is claimed only if it begins on a usable
 * item, and its id then filters the later events. While it moves, the selection follows the item
 * under it. Ending, cancelling and leaving the screen all clear the tracked id and the selection,
 * ready for the next touch.
 */
#include "engine/scene/Menu.h"

#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
#include "engine/scene/SceneHost.h"

namespace engine {

Menu::Menu() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(SceneHost::visibleSize());
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    listener_ = TouchListener::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    addTouchListener(listener_.get());
}

RefPtr<Menu> Menu::create() { return RefPtr<Menu>(new Menu()); }

RefPtr<Menu> Menu::create(std::initializer_list<MenuItem*> items) {
    RefPtr<Menu> menu = create();
    for (MenuItem* item : items)
        if (item) menu->addChild(item);
    return menu;
}

RefPtr<Menu> Menu::createWithArray(const std::vector<RefPtr<MenuItem>>& items) {
    RefPtr<Menu> menu = create();
    for (const RefPtr<MenuItem>& item : items)
        if (item) menu->addChild(item.get());
    return menu;
}

// isVisible() covers a node's own flag only, so every ancestor has to be checked as well.
bool Menu::isShownOnScreen() const {
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(Vec2 location) const {
    // Top-most first: the reverse of drawing order.
    const_cast<Menu*>(this)->sortChildrenIfNeeded();
    const auto& children = getChildren();
    // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0 and
    // an empty menu skips the loop.
    for (size_t i = children.size(); i-- > 0;) {
        auto* item = dynamic_cast<MenuItem*>(children[i].get());
        if (item && item->isVisible() && item->isEnabled() && item->isTouchInside(location)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // Returning false leaves the touch unclaimed; a second finger is refused this way while the
    // first is tracked.
    if (!enabled_ || trackedTouch_ != -1 || !isShownOnScreen()) return false;
    MenuItem* item = itemForTouch(touch->getLocation());
    if (!item) return false;
    trackedTouch_ = touch->getId();
    selectedItem_ = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (touch->getId() != trackedTouch_) return;
    MenuItem* item = itemForTouch(touch->getLocation());
    // Also covers a finger still over no item, where both sides are null.
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (touch->getId() != trackedTouch_) return;
    // Tracking is cleared before the callback runs, so a callback that takes the menu off the
    // screen finds nothing left to unselect in onExit().
    trackedTouch_ = -1;
    RefPtr<MenuItem> item = std::move(selectedItem_);
    if (!item) return;
    item->unselected();
    // The finger may lift somewhere its last move did not reach.
    if (itemForTouch(touch->getLocation()) == item.get()) item->activate();
}

void Menu::onTouchCancelled(Touch* touch) {
    if (touch->getId() != trackedTouch_) return;
    trackedTouch_ = -1;
    RefPtr<MenuItem> item = std::move(selectedItem_);
    if (item) item->unselected();
}

void Menu::onExit() {
    // A finger on the menu when it leaves the screen never lifts here.
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset();
    trackedTouch_ = -1;
    Node::onExit();
}

}  // namespace engine
