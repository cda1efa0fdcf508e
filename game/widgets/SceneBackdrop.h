// The kitchen wall that shows behind a scene while it turns over or slides away: the wall's cream
// over the whole screen, with "kitchen-wall.png" (mint tiles) grown to cover it. Without the
// picture the cream alone shows; never the black of an empty screen.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

constexpr const char* kSceneBackdropPicture = "kitchen-wall.png";
const engine::Color4B kSceneBackdropColour{255, 241, 220, 255};

[[nodiscard]] engine::RefPtr<engine::Node> createSceneBackdrop();
