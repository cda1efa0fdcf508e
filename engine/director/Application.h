// Application: what the host tells the program about its life. The game derives from it; the
// host creates the GL context with the attributes asked, then calls the notifications.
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
    // The program is about to end normally (a window closed, a script done, a signal to stop);
    // the host then waits for the background work, so what is kept here reaches the disk.
    virtual void applicationWillTerminate() {}
};

}  // namespace engine
