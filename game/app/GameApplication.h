// GameApplication: what the engine notifies at launch, on going to the background and on coming
// back. Launch sets the frame interval, registers the "star" animation, preloads the sounds,
// marks the run's first home visit ("First"), installs the scene flow and runs the title scene.
// It holds no state.
#pragma once

#include "engine/director/Application.h"

class GameApplication : public engine::Application {
public:
    static constexpr double kFrameSeconds = 1.0 / 60;
    static constexpr float kStarFrameSeconds = 0.07f;

    void initGLContextAttrs(engine::GLContextAttributes& attributes) override;
    bool applicationDidFinishLaunching() override;
    // The frame loop stops and restarts; scenes, timers and sounds are left as they are.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // The game as it stands goes to disk, as on going to the background.
    void applicationWillTerminate() override;

private:
    static void registerStarAnimation();
    static void preloadSounds();
};
