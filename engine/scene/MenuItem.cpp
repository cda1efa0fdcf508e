/*
 * Holds a tappable node's callback and its hit test; a menu asks isTouchInside() which item is
 * meant and calls activate() to run it.
 */
#include "engine/scene/MenuItem.h"

namespace engine {

MenuItem::MenuItem(Callback callback) : callback_(std::move(callback)) {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

RefPtr<MenuItem> MenuItem::create(Callback callback) {
    return RefPtr<MenuItem>(new MenuItem(std::move(callback)));
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> keepAlive(this);   // the callback may remove the item
    // Run from a copy, so a callback that calls setCallback() on this item does not destroy the
    // function being executed.
    Callback callback = callback_;
    callback(this);
}

bool MenuItem::isTouchInside(Vec2 worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    Size size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return false;   // an item with no picture has no area
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

}  // namespace engine
