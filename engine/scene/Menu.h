// Menu: holds menu items and tracks the fingers on them. Placed at (0,0), so item positions are
// screen positions. A touch that begins on a visible, enabled item of a visible menu (no
// invisible ancestor) is claimed and swallowed; the item under the finger is selected, and it is
// activated when the finger lifts over it. A cancelled touch only unselects.
#pragma once

#include <vector>

#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"

namespace engine {

class Touch;
class TouchListener;

class Menu : public Node {
public:
    [[nodiscard]] static RefPtr<Menu> create();
    [[nodiscard]] static RefPtr<Menu> create(std::initializer_list<MenuItem*> items);
    [[nodiscard]] static RefPtr<Menu> create(std::initializer_list<RefPtr<MenuItem>> items) {
        return createWithArray(std::vector<RefPtr<MenuItem>>(items));
    }
    [[nodiscard]] static RefPtr<Menu> createWithArray(const std::vector<RefPtr<MenuItem>>& items);

    void addItem(MenuItem* item, int localZOrder = 0) { addChild(item, localZOrder); }
    void addItem(const RefPtr<MenuItem>& item, int localZOrder = 0) { addChild(item.get(), localZOrder); }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The item a finger is on right now, if any.
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }

    void onExit() override;
    std::string getDescription() const override { return "Menu"; }

protected:
    Menu();

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    MenuItem* itemForTouch(Vec2 location) const;
    bool isShownOnScreen() const;

    RefPtr<TouchListener> listener_;
    RefPtr<MenuItem> selectedItem_;
    int trackedTouch_ = -1;   // one finger at a time works the menu
    bool enabled_ = true;
};

}  // namespace engine
