// DesktopHost: runs the application in an SDL2 window with an OpenGL ES 3.0 context, the
// SDL2_mixer audio backend, the mouse as finger 0 and touch-screen fingers as fingers 1 and up.
// Game time advances in whole 1/60 s frames, the input polled before a frame delivered before
// it, so a game recorded with --record is the same frame sequence when replayed headless.
// Between frames the host sleeps in SDL's event wait (an event wakes it at once), and a frame
// that changed nothing on screen is not presented: a scene where nothing moves costs next to no
// CPU.
// The window can be resized (the picture keeps the screen's shape, black bars beside it; a press
// on a bar touches nothing) and F11 switches full screen. Minimising or hiding the window sends
// the app to the background as a device's home button does: touches are cancelled, the sound
// holds, the settings are flushed and no frames run until it returns. Closing the window tells the
// app (applicationWillTerminate), lets pictures being saved finish, flushes the settings and ends
// the run with exit code 0; SIGTERM, SIGINT and SIGHUP do the same, then exit with 128 + the signal.
// With --script the window plays the script first, in real time (a recording can be watched),
// holding back the player's touches until it is done; a failed expectation ends the run with 1.
#pragma once

#include <functional>
#include <memory>

#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "hosts/common/HostOptions.h"

namespace hosts {

// The largest window of the screen's shape that fits in 90% of the usable display area.
struct WindowSize {
    int width = 0;
    int height = 0;
};
WindowSize fitWindow(int screenWidth, int screenHeight, int usableWidth, int usableHeight);

// The largest rectangle of the screen's shape centred in a drawable of the given pixels (from
// its top left): where the picture goes, the rest being bars.
engine::Director::Viewport fitView(int screenWidth, int screenHeight, int drawableWidth, int drawableHeight);

// Returns the exit code: 0 when the window was closed, 1 when it could not start or a script's
// expectation failed, 2 when the script is bad or the --record file cannot be written, 128 + N
// when signal N ended the run.
int runDesktop(const HostOptions& options, const std::function<std::unique_ptr<engine::Application>()>& makeApplication);

}  // namespace hosts
