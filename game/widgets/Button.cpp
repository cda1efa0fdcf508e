/*
 * Builds menu-item buttons from a picture file or from a ready-made node, and shows a press either
 * by scaling the whole item or by letting the base class show a second picture. Both create
 * overloads go through make, which sets up the item; the file overload then adjusts enableScale_
 * to suit the chosen look. That flag decides whether selected and unselected touch the scale at
 * all.
 */
#include "game/widgets/Button.h"

#include "engine/scene/DrawNode.h"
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

// With no second picture, enableScale_ keeps its default of true and growing is the only sign of a
// press.
RefPtr<Button> Button::create(Node* picture, Callback onTap) { return make(picture, nullptr, std::move(onTap)); }

namespace {

// A light square with a darker edge, drawn in its own box from (0, 0).
RefPtr<engine::DrawNode> makeStandIn() {
    const float side = Button::kStandInSide;
    RefPtr<engine::DrawNode> shape = engine::DrawNode::create();
    const engine::Vec2 corners[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
    shape->drawPolygon(corners, 4, engine::Color4F{0.92f, 0.92f, 0.92f, 1}, 4, engine::Color4F{0.45f, 0.45f, 0.45f, 1});
    // make copies this size to the button, so it has to match the drawn square.
    shape->setContentSize({side, side});
    shape->setName("stand-in");
    return shape;
}

}  // namespace

RefPtr<Button> Button::create(const std::string& picture, Callback onTap, PressedLook look) {
    RefPtr<Sprite> normal = Sprite::create(picture);   // logs a picture it cannot load
    if (!normal->hasPicture()) {
        // The requested look is ignored here, as there is no picture to copy.
        RefPtr<Button> button = make(makeStandIn().get(), nullptr, std::move(onTap));
        button->enableScale_ = true;   // no copy to show: the stand-in grows while pressed
        button->standIn_ = true;
        return button;
    }
    RefPtr<Sprite> copy;
    if (look != PressedLook::Grow && normal->hasPicture()) copy = Sprite::create(picture);
    if (copy) {
        switch (look) {
            case PressedLook::EnlargedCopy: copy->setScale(kEnlargedCopyScale); break;
            // Tinting multiplies the colours: a channel of 200 shows as about 130.
            case PressedLook::GreyCopy: copy->setColor({kPressedGrey, kPressedGrey, kPressedGrey}); break;
            case PressedLook::FadedCopy: copy->setOpacity(kPressedOpacity); break;
            case PressedLook::Grow: break;
        }
    }
    RefPtr<Button> button = make(normal.get(), copy.get(), std::move(onTap));
    // Copy looks leave the scale alone, so a button mirrored with a negative scale stays mirrored
    // through a press.
    button->enableScale_ = look == PressedLook::Grow;
    if (copy && look == PressedLook::EnlargedCopy) {
        // After the item has placed its pictures at its corner: the copy grows from the centre.
        const engine::Size size = normal->getContentSize();
        // A picture 200 wide gets a copy 220 wide centred at 100, so 10 stick out on either side.
        copy->setAnchorPoint({0.5f, 0.5f});
        copy->setPosition(size.width / 2, size.height / 2);
    }
    return button;
}

Button::~Button() = default;

bool Button::hasPicture() const {
    const Node* picture = getNormalImage();
    return !standIn_ && picture && picture->getContentSize().width > 0 && picture->getContentSize().height > 0;
}

void Button::selected() {
    MenuItemSprite::selected();
    if (enableScale_) setScale(getScaleSelect());
}

void Button::unselected() {
    MenuItemSprite::unselected();
    if (enableScale_) setScale(getScaleNormal());
}
