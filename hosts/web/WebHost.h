// WebHost: runs the application in a web page: a WebGL 2 context on the page's canvas, frames on
// the browser's animation frames (game time in whole 1/60 s frames, as on the desktop), touches
// (several fingers) and the mouse as finger 0, Web Audio, and the page hidden as the desktop's
// minimise: touches cancelled, sound held, the game saved, no frames until it shows again.
// With --headless (the page's test mode) it runs as the headless host does: the script played
// at once in fixed frames whose background work finishes in the frame, the recording audio
// backend, the trace on standard output; the page is told when it is done (page/page.js).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/director/Application.h"
#include "hosts/common/HostOptions.h"

namespace hosts {

// Starts the run. In the page's own mode it returns at once (0) and the frames go on from the
// browser's event loop; in test mode it returns the script's exit code, the run over. 1 when the
// page cannot start the game (no WebGL 2), 2 for a bad script.
int runWeb(const HostOptions& options, const std::function<std::unique_ptr<engine::Application>()>& makeApplication);

// Tells the page the run is over (test mode, or a start that failed): its code and what failed.
void reportRunEnd(int code, const std::string& failure);

}  // namespace hosts
