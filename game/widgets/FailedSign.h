// FailedSign: the game's sign that what a tap asked for did not happen (a picture not kept, a
// picture not removed): the node shakes and stays grey a moment, and can be tapped again at once.
// For a picture not kept there is a picture sign as well, which a child reads at a glance and a
// grown-up can read: a card with the framed pizza and an orange "!" badge, and a few words on it.
#pragma once

#include <string>

#include "engine/base/Vec2.h"

namespace engine {
class Node;
}

// Starts the sign on node; a second sign while one runs starts it again. Null does nothing.
void showFailedSign(engine::Node* node);

// The picture sign of a picture not kept, with the shake and grey on `button` as above.
struct FailedPictureSign {
    static constexpr const char* kPicture = "save-failed.png";
    static constexpr const char* kName = "failed-sign";        // the card, a child of the layer
    static constexpr float kScale = 0.8f;
    static constexpr float kPopSeconds = 0.2f;
    static constexpr float kShownSeconds = 3.5f;               // then it fades away
    static constexpr float kFadeSeconds = 0.4f;
    static constexpr int kZ = 6;
    static constexpr const char* kTitle = "Picture not kept";
    static constexpr const char* kDetail = "The device is full, or the game may not write to it.";
};
// Puts the sign on layer centred at `at` (replacing one still shown) and shakes the button. Without
// the card's picture the words show on a plain card. Null layer: only the button's sign.
void showFailedPictureSign(engine::Node* button, engine::Node* layer, engine::Vec2 at);
