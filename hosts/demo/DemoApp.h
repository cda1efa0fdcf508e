// DemoApp: a small application the hosts run until the game replaces it, and that the hosts'
// tests drive: a home screen with pictures, a label, particles and a menu, and a play screen
// with a ball to drag. Like the game, it stops the frame loop in the background.
#pragma once

#include "engine/director/Application.h"

namespace hosts::demo {

class DemoApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    static constexpr const char* kLaunchCountKey = "demo-launches";   // proves settings reach disk
};

}  // namespace hosts::demo
