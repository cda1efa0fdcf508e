/*
 * Builds the panels' texts, cards and keys out of labels, colour layers and drawn rectangles.
 * card() and button() share addFrame(), which draws inside the given box, so an outline never adds
 * to the size asked for. Within a key the drawing order is face, lip, outline, label.
 */
#include "game/gate/PanelParts.h"

#include "engine/scene/DrawNode.h"

using engine::RefPtr;

namespace panel {

RefPtr<engine::Label> text(const std::string& words, float fontSize, engine::Color4B colour, float width) {
    RefPtr<engine::Label> label =
        engine::Label::createWithSystemFont(words, kFont, fontSize, engine::Size(width, 0), engine::TextHAlignment::Center);
    label->setTextColor(colour);
    return label;
}

namespace {

// A frame of `thickness` just inside the box (x, y, width, height) of `parent`, drawn over it.
void addFrame(engine::Node* parent, float x, float y, float width, float height, float thickness,
              engine::Color4B colour, const char* name) {
    RefPtr<engine::DrawNode> frame = engine::DrawNode::create();
    frame->setName(name);
    // Bytes become fractions of 1; the float divisor matters, as whole-number division would turn
    // everything below 255 into 0. The red of kInk, 74, becomes about 0.29.
    const engine::Color4F ink{colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f};
    // The four strips overlap at the corners, which would show as darker squares with a
    // translucent colour; kInk and kBorder are opaque.
    frame->drawSolidRect({x, y}, {x + width, y + thickness}, ink);
    frame->drawSolidRect({x, y + height - thickness}, {x + width, y + height}, ink);
    frame->drawSolidRect({x, y}, {x + thickness, y + height}, ink);
    frame->drawSolidRect({x + width - thickness, y}, {x + width, y + height}, ink);
    parent->addChild(frame, 1);
}

}  // namespace

RefPtr<engine::LayerColor> card(float width, float height, engine::Color4B colour) {
    RefPtr<engine::LayerColor> made = engine::LayerColor::create(colour, width, height);
    made->setIgnoreAnchorPointForPosition(false);
    made->setAnchorPoint({0.5f, 0.5f});
    addFrame(made.get(), 0, 0, width, height, kOutline, kInk, "card-outline");
    // The border starts 3 + 5 = 8 units in, leaving 5 units of card colour beside the outline. On
    // a card 600 wide it runs from 8 to 592.
    addFrame(made.get(), kOutline + 5, kOutline + 5, width - 2 * (kOutline + 5), height - 2 * (kOutline + 5), 4, kBorder,
             "card-border");
    return made;
}

RefPtr<Button> button(const std::string& words, float width, float height, engine::Color4B colour,
                      engine::MenuItem::Callback onTap, float fontSize) {
    RefPtr<engine::LayerColor> face = engine::LayerColor::create(colour, width, height);
    // The lip: the bottom of the key in its own colour darkened, under the outline.
    RefPtr<engine::DrawNode> lip = engine::DrawNode::create();
    lip->setName("lip");
    // This is the ink colour at 28% opacity. The outline has the same z-order and is added later,
    // so it covers the lowest 3 of the lip's 8 units.
    lip->drawSolidRect({0, 0}, {width, kLip}, engine::Color4F{0.29f, 0.17f, 0.10f, 0.28f});
    face->addChild(lip, 1);
    addFrame(face.get(), 0, 0, width, height, kOutline, kInk, "outline");
    RefPtr<engine::Label> label = text(words, fontSize);
    label->setName("label");
    // Half the lip's height centres the words on the part above it: on a key 100 high they sit at
    // 54, midway between 8 and 100.
    label->setPosition(width / 2, height / 2 + kLip / 2);
    face->addChild(label, 2);
    RefPtr<Button> made = Button::create(face.get(), std::move(onTap));
    made->setScaleSelect(1.05f);
    return made;
}

}  // namespace panel
