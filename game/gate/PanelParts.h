// PanelParts: the look shared by the grown-ups' panels (the gate, the parents' panel, the
// gallery's confirmation): a plain card, texts in the system font, and flat buttons of a coloured
// square with a word on it. Everything is drawn, so nothing depends on a picture file.
#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "game/widgets/Button.h"

namespace panel {

constexpr const char* kFont = "Helvetica";
const engine::Color4B kInk{40, 44, 60, 255};
const engine::Color4B kCard{250, 247, 240, 255};
const engine::Color4B kDim{0, 0, 0, 170};
const engine::Color4B kKey{222, 228, 240, 255};
const engine::Color4B kAccept{120, 190, 120, 255};
const engine::Color4B kMuted{200, 200, 205, 255};

// A text in the panels' font, centred on its position.
engine::RefPtr<engine::Label> text(const std::string& words, float fontSize, engine::Color4B colour = kInk,
                                   float width = 0);
// A card of the given size, anchored at its centre.
engine::RefPtr<engine::LayerColor> card(float width, float height, engine::Color4B colour = kCard);
// A flat button: a square of `colour` with the words centred on it; it grows a little while held.
engine::RefPtr<Button> button(const std::string& words, float width, float height, engine::Color4B colour,
                              engine::MenuItem::Callback onTap, float fontSize = 40);

}  // namespace panel
