/*
 * Keeps up to three picture nodes as children of a menu item and shows the one that fits its
 * state. The creation forms end in initWithImages(), which fills the slots through the same
 * setters callers use later. Every change of image, selection or enabled state finishes in
 * updateImagesVisibility(), which works out the visible picture afresh.
 */
#include "engine/scene/MenuItemSprite.h"

#include "engine/system/Log.h"
#include "engine/scene/Sprite.h"

namespace engine {

RefPtr<MenuItemSprite> MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                              Callback callback) {
    RefPtr<MenuItemSprite> item(new MenuItemSprite());
    item->initWithImages(normal, selected, disabled, std::move(callback));
    return item;
}

RefPtr<MenuItemSprite> MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

RefPtr<MenuItemSprite> MenuItemSprite::createWithFiles(const std::string& normal,
                                                       const std::string& selected,
                                                       const std::string& disabled, Callback callback) {
    auto spriteOrNull = [](const std::string& file) -> RefPtr<Node> {
        if (file.empty()) return nullptr;
        return Sprite::create(file);
    };
    // The temporary sprites last until this call returns; by then the new item's slots hold their
    // own references.
    return create(spriteOrNull(normal), spriteOrNull(selected), spriteOrNull(disabled),
                  std::move(callback));
}

bool MenuItemSprite::initWithImages(Node* normal, Node* selected, Node* disabled, Callback callback) {
    setCallback(std::move(callback));
    if (!normal) log::warn("MenuItemSprite: created without a normal image");
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return normal != nullptr;
}

void MenuItemSprite::replaceImage(RefPtr<Node>& slot, Node* image, const char* name) {
    // Setting the same image again must stop here, or it would be removed and cleaned up before
    // being put back.
    if (slot == image) return;
    if (slot) removeChild(slot.get(), true);
    slot = image;
    if (!image) return;
    // An image that already has a parent is not added again, so one node can fill two slots: the
    // second finds it parented by the first.
    if (!image->getParent()) addChild(image);
    // With its anchor at the corner, the image's origin falls on its position, so an image at
    // (0,0) starts where the item's content box does.
    image->setAnchorPoint({0, 0});
    if (image->getName().empty()) image->setName(name);
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image, "normal-image");
    // Without a normal image the previous size stays.
    if (normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selected_, image, "selected-image");
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image, "disabled-image");
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    // The base class stores the flag first, because the visibility update reads it back through
    // isSelected().
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // Exactly one image shows; a missing selected or disabled image falls back to the normal one.
    Node* shown = normal_.get();
    // Disabled is tested first, so a disabled item never shows its selected image, even while
    // still selected.
    if (!isEnabled() && disabled_) shown = disabled_.get();
    else if (isEnabled() && isSelected() && selected_) shown = selected_.get();
    for (Node* image : {normal_.get(), selected_.get(), disabled_.get()})
        if (image) image->setVisible(image == shown);
}

}  // namespace engine
