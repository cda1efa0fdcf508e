// DemoPictures: a picture from the game's assets when it was built, else a drawn stand-in of
// the asked size and colour, so the demo shows something on any checkout.
#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Size.h"
#include "engine/scene/Node.h"

namespace hosts::demo {

engine::RefPtr<engine::Node> pictureOrShape(const std::string& file, engine::Size standInSize,
                                            engine::Color4F standInColor);

}  // namespace hosts::demo
