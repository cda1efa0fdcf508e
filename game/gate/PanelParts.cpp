/*
 * Builds unparented nodes for callers to position and add; a button is a colour layer with a
 * text() label as its child, wrapped in a Button.
 */
#include "game/gate/PanelParts.h"

using engine::RefPtr;

namespace panel {

RefPtr<engine::Label> text(const std::string& words, float fontSize, engine::Color4B colour, float width) {
    RefPtr<engine::Label> label =
        engine::Label::createWithSystemFont(words, kFont, fontSize, engine::Size(width, 0), engine::TextHAlignment::Center);
    label->setTextColor(colour);
    return label;
}

RefPtr<engine::LayerColor> card(float width, float height, engine::Color4B colour) {
    RefPtr<engine::LayerColor> made = engine::LayerColor::create(colour, width, height);
    // With the flag off, the centre anchor counts in setPosition, so the gate can centre its 600
    // by 840 card at half the visible size.
    made->setIgnoreAnchorPointForPosition(false);
    made->setAnchorPoint({0.5f, 0.5f});
    return made;
}

RefPtr<Button> button(const std::string& words, float width, float height, engine::Color4B colour,
                      engine::MenuItem::Callback onTap, float fontSize) {
    RefPtr<engine::LayerColor> face = engine::LayerColor::create(colour, width, height);
    RefPtr<engine::Label> label = text(words, fontSize);
    label->setName("label");
    // Measured from the face's lower left corner: a 120 by 120 key has its digit at 60, 60.
    label->setPosition(width / 2, height / 2);
    face->addChild(label);
    RefPtr<Button> made = Button::create(face.get(), std::move(onTap));
    made->setScaleSelect(1.05f);
    return made;
}

}  // namespace panel
