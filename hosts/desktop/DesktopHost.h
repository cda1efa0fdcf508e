// DesktopHost: runs the application in an SDL2 window with an OpenGL ES 3.0 context, the
// SDL2_mixer audio backend, the mouse as finger 0 and touch-screen fingers as fingers 1 and up.
// Minimising or hiding the window sends the app to the background; closing it flushes the
// settings and ends the run with exit code 0.
#pragma once

#include <functional>
#include <memory>

#include "engine/platform/Application.h"
#include "hosts/common/HostOptions.h"

namespace hosts {

// The largest window of the screen's shape that fits in 90% of the usable display area.
struct WindowSize {
    int width = 0;
    int height = 0;
};
WindowSize fitWindow(int screenWidth, int screenHeight, int usableWidth, int usableHeight);

// Returns the exit code: 0 when the window was closed, 1 when it could not start.
int runDesktop(const HostOptions& options, const std::function<std::unique_ptr<engine::Application>()>& makeApplication);

}  // namespace hosts
