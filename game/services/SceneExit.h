// SceneExit: how a scene asks to move on. It names itself and the control the player used (or
// "automatic" when its task is done); the application decides where that leads, with which
// transition and sound, and installs that decision as the handler at launch. Without a handler,
// or for a change the handler does not know, nothing happens and go() returns false.
#pragma once

#include <functional>
#include <string>

namespace SceneExit {

// sceneWork runs after the change's own work and before the next scene is built; it is for what
// needs the leaving scene's own data (the sauce station hands its pictures to the new pizza).
using Handler = std::function<bool(const std::string& from, const std::string& control,
                                   const std::function<void()>& sceneWork)>;

// Replaces the handler; an empty one removes it.
void setHandler(Handler handler);

// True when the handler took the change (the next scene is on its way).
bool go(const std::string& from, const std::string& control, const std::function<void()>& sceneWork = {});

}  // namespace SceneExit
