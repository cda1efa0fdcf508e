// Application: what the host tells the program about its life. The game derives from it; the
// host creates the GL context with the attributes asked, then calls the notifications, the
// last of them applicationWillTerminate at a normal end.
#pragma once

namespace engine {

struct GLContextAttributes {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
};

class Application {
public:
    virtual ~Application() = default;
    virtual void initGLContextAttrs(GLContextAttributes& attributes) { (void)attributes; }
    // The Director, renderer and view are ready: set up the display and run the first scene.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    // The run ends normally (the window closed, a signal asked it to, a script played to its
    // end): what the app keeps goes on its way to disk now. The host then waits for the background
    // work (Director::waitForBackgroundWork), after which everything kept is on disk.
    virtual void applicationWillTerminate() {}
};

}  // namespace engine
