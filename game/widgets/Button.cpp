#include "game/widgets/Button.h"

#include "engine/scene/Sprite.h"

using engine::Node;
using engine::RefPtr;
using engine::Sprite;

RefPtr<Button> Button::make(Node* normal, Node* selected, Callback onTap) {
    RefPtr<Button> button(new Button());
    button->initWithImages(normal, selected, nullptr, std::move(onTap));
    if (normal) button->setContentSize(normal->getContentSize());
    button->setCascadeColorEnabled(true);
    button->setCascadeOpacityEnabled(true);
    return button;
}

RefPtr<Button> Button::create(Node* picture, Callback onTap) { return make(picture, nullptr, std::move(onTap)); }

RefPtr<Button> Button::create(const std::string& picture, Callback onTap, PressedLook look) {
    RefPtr<Sprite> normal = Sprite::create(picture);   // logs a picture it cannot load
    RefPtr<Sprite> copy;
    if (look != PressedLook::Grow && normal->hasPicture()) copy = Sprite::create(picture);
    if (copy) {
        switch (look) {
            case PressedLook::EnlargedCopy: copy->setScale(kEnlargedCopyScale); break;
            case PressedLook::GreyCopy: copy->setColor({kPressedGrey, kPressedGrey, kPressedGrey}); break;
            case PressedLook::FadedCopy: copy->setOpacity(kPressedOpacity); break;
            case PressedLook::Grow: break;
        }
    }
    RefPtr<Button> button = make(normal.get(), copy.get(), std::move(onTap));
    button->enableScale_ = look == PressedLook::Grow;
    if (copy && look == PressedLook::EnlargedCopy) {
        // After the item has placed its pictures at its corner: the copy grows from the centre.
        const engine::Size size = normal->getContentSize();
        copy->setAnchorPoint({0.5f, 0.5f});
        copy->setPosition(size.width / 2, size.height / 2);
    }
    return button;
}

Button::~Button() = default;

bool Button::hasPicture() const {
    const Node* picture = getNormalImage();
    return picture && picture->getContentSize().width > 0 && picture->getContentSize().height > 0;
}

void Button::selected() {
    MenuItemSprite::selected();
    if (enableScale_) setScale(getScaleSelect());
}

void Button::unselected() {
    MenuItemSprite::unselected();
    if (enableScale_) setScale(getScaleNormal());
}
