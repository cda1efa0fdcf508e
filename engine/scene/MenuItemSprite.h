// MenuItemSprite: a menu item that shows a normal image, a selected image while pressed and a
// disabled image while disabled (the last two optional). Its size is the normal image's size.
// MenuItemImage builds one from picture files.
#pragma once

#include <string>

#include "engine/scene/MenuItem.h"

namespace engine {

class MenuItemSprite : public MenuItem {
public:
    // normal may not be null; selected and disabled may.
    [[nodiscard]] static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, Node* disabled = nullptr,
                                                       Callback callback = {});
    [[nodiscard]] static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, Callback callback);
    [[nodiscard]] static RefPtr<MenuItemSprite> create(const RefPtr<Node>& normal, const RefPtr<Node>& selected,
                                                       const RefPtr<Node>& disabled = nullptr, Callback callback = {}) {
        return create(normal.get(), selected.get(), disabled.get(), std::move(callback));
    }
    [[nodiscard]] static RefPtr<MenuItemSprite> create(const RefPtr<Node>& normal, const RefPtr<Node>& selected,
                                                       Callback callback) {
        return create(normal.get(), selected.get(), std::move(callback));
    }
    // Sprites from picture files; an empty selected or disabled name means none.
    [[nodiscard]] static RefPtr<MenuItemSprite> createWithFiles(const std::string& normal, const std::string& selected,
                                                                const std::string& disabled = "", Callback callback = {});

    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selected_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }
    void setNormalImage(Node* image);
    void setNormalImage(const RefPtr<Node>& image) { setNormalImage(image.get()); }
    void setSelectedImage(Node* image);
    void setSelectedImage(const RefPtr<Node>& image) { setSelectedImage(image.get()); }
    void setDisabledImage(Node* image);
    void setDisabledImage(const RefPtr<Node>& image) { setDisabledImage(image.get()); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    std::string getDescription() const override { return "MenuItemSprite"; }

protected:
    MenuItemSprite() = default;
    // Shared by every creation form.
    bool initWithImages(Node* normal, Node* selected, Node* disabled, Callback callback);

private:
    void replaceImage(RefPtr<Node>& slot, Node* image, const char* name);
    void updateImagesVisibility();
    RefPtr<Node> normal_;
    RefPtr<Node> selected_;
    RefPtr<Node> disabled_;
};

using MenuItemImage = MenuItemSprite;

}  // namespace engine
