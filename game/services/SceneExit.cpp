/*
 * Holds one process-wide handler and forwards a scene's request to leave to it, returning the
 * handler's own answer, or logging and returning false while none is installed.
 */
#include "game/services/SceneExit.h"

#include "engine/system/Log.h"

namespace SceneExit {
namespace {

// Built at first use, so it exists however early setHandler() is called.
Handler& installedHandler() {
    static Handler handler;   // main thread only, like every scene
    return handler;
}

}  // namespace

void setHandler(Handler handler) { installedHandler() = std::move(handler); }

bool go(const std::string& from, const std::string& control, const std::function<void()>& sceneWork) {
    const Handler& handler = installedHandler();
    if (!handler) {
        engine::log::warn("SceneExit: no scene flow to leave ", from, " by '", control, "'");
        return false;
    }
    return handler(from, control, sceneWork);
}

}  // namespace SceneExit
