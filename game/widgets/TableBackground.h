// The wooden table the rolling, sauce, topping and cutting stations stand on: "bg-xxx.png" set
// on the screen's bottom edge, centred, and grown (never shrunk) until it covers the height.
// A missing picture gives an empty sprite; the station works on without it.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"

[[nodiscard]] engine::RefPtr<engine::Sprite> createTableBackground();
