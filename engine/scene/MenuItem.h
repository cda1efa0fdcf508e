// MenuItem: a tappable node inside a Menu. The menu selects it while a finger that began on it is
// over it and activates it (runs the callback) when that finger lifts over it. Colour and opacity
// cascade to what it shows. Hit test: the touch in the item's own space within its content box.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    [[nodiscard]] static RefPtr<MenuItem> create(Callback callback = {});

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    virtual void activate();     // runs the callback when enabled
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // worldPoint in the scene's space (the parent's space when the item has no parent).
    bool isTouchInside(Vec2 worldPoint) const;
    std::string getDescription() const override { return "MenuItem"; }

protected:
    explicit MenuItem(Callback callback = {});

private:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

}  // namespace engine
