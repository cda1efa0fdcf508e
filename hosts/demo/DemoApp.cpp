/*
 * Starts the demo application: sets 60 frames a second, counts the launch in the settings store
 * and runs the home scene. Going to the background stops the Director's animation and returning
 * starts it again.
 */
#include "hosts/demo/DemoApp.h"

#include "engine/director/Director.h"
#include "engine/system/SettingsStore.h"
#include "hosts/common/AppFactory.h"
#include "hosts/demo/DemoHomeScene.h"

namespace hosts::demo {

bool DemoApp::applicationDidFinishLaunching() {
    engine::Director& director = *engine::Director::getInstance();
    director.setAnimationInterval(1.0 / 60);
    engine::SettingsStore& settings = engine::SettingsStore::getInstance();
    // The default of 0 makes the first launch store 1.
    settings.setIntegerForKey(kLaunchCountKey, settings.getIntegerForKey(kLaunchCountKey, 0) + 1);
    director.runWithScene(DemoHomeScene::createScene());
    return true;
}

void DemoApp::applicationDidEnterBackground() { engine::Director::getInstance()->stopAnimation(); }

void DemoApp::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }

}  // namespace hosts::demo

std::unique_ptr<engine::Application> createApplication() { return std::make_unique<hosts::demo::DemoApp>(); }
