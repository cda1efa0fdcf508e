// UI: factories for plain sprite menu items whose pressed picture is an enlarged copy of the
// normal one (or a second picture as it is). An empty file name means no picture; a picture that
// cannot be loaded gives an empty sprite, so the item is zero-sized and cannot be hit.
#pragma once

#include <string>

#include "engine/scene/MenuItemSprite.h"

namespace UI {

using Callback = engine::MenuItem::Callback;

// The selected picture scaled by `scale` and kept centred over the normal one while pressed.
engine::RefPtr<engine::MenuItemSprite> CreateButtonScaleState(const std::string& normal, const std::string& selected,
                                                              const std::string& disabled, float scale,
                                                              const Callback& callback);
// Normal and selected both from file, pressed at 1.1.
engine::RefPtr<engine::MenuItemSprite> CreateButtonScaleState(const std::string& file, const Callback& callback);
engine::RefPtr<engine::MenuItemSprite> CreateButtonScaleState(const std::string& normal, const std::string& selected,
                                                              const std::string& disabled, const Callback& callback);
// The selected picture shown as it is, unscaled and not re-centred.
engine::RefPtr<engine::MenuItemSprite> CreateButtonTwoState(const std::string& normal, const std::string& selected,
                                                            const std::string& disabled, const Callback& callback);

}  // namespace UI
