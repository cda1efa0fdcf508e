// PanelParts: the look shared by the grown-ups' panels (the gate, the parents' panel, the
// gallery's confirmation), in the game's own colours and bold face: a cream card with a chocolate
// outline and an orange inner border, as the banners have, and chunky keys with an outline and a
// darker lip along the bottom. Everything is drawn, so nothing depends on a picture file; a face
// that cannot be opened leaves its texts empty (logged by the label).
#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "game/widgets/Button.h"

namespace panel {

constexpr const char* kFont = "DejaVuSans-Bold.ttf";   // the face of the game's own pictures
const engine::Color4B kInk{74, 44, 26, 255};          // the game's outline and text chocolate
const engine::Color4B kCard{255, 244, 224, 255};      // the banners' cream
const engine::Color4B kBorder{255, 140, 58, 255};     // the banners' orange inner border
const engine::Color4B kDim{74, 44, 26, 150};          // the scene below, darkened warmly
const engine::Color4B kKey{207, 235, 221, 255};       // the kitchen's mint
const engine::Color4B kAccept{76, 196, 107, 255};     // the game's "go on" green
const engine::Color4B kMuted{214, 200, 182, 255};     // a warm grey for "off" and "close"
constexpr float kOutline = 3;
constexpr float kLip = 8;                             // a key's darker bottom edge, as on the badges

// A text in the panels' font, centred on its position.
engine::RefPtr<engine::Label> text(const std::string& words, float fontSize, engine::Color4B colour = kInk,
                                   float width = 0);
// A card of the given size, anchored at its centre.
engine::RefPtr<engine::LayerColor> card(float width, float height, engine::Color4B colour = kCard);
// A flat button: a square of `colour` with the words centred on it; it grows a little while held.
engine::RefPtr<Button> button(const std::string& words, float width, float height, engine::Color4B colour,
                              engine::MenuItem::Callback onTap, float fontSize = 40);

}  // namespace panel
