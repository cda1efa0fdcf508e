// GameTestHarness: the shared fixture of the game's tests. It runs the real headless host (EGL
// surfaceless context, fixed 1/60 s frames, the recording audio backend) with a fresh data folder
// and a fresh asset folder searched first, seed 7, and records every trace event and log line.
// Tests launch the game or show one scene, then touch, wait and look at what a player would see.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/system/Trace.h"
#include "engine/base/Vec2.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"
#include "hosts/common/HostOptions.h"

namespace engine {
void PrintTo(const Color4B& color, std::ostream* out);   // colours in failure messages
}

namespace engine {
class RecordingBackend;
}

class GameTestHarness : public ::testing::Test {
public:
    static constexpr float kFrameSeconds = 1.0f / 60;

protected:
    // Starts the host on a 768x1024 screen (3:4), as a fresh process would find things.
    void SetUp() override;
    // Stops the host (flushing the settings, as at a normal exit) and deletes the folders.
    void TearDown() override;

    // --- Starting ---
    // Change before startHost(); the data and asset folders are already filled in.
    hosts::HostOptions& options() { return options_; }
    // (Re)starts the host on a screen of this shape in pixels (768x1366 for 9:16), fresh singletons.
    void startHost(int screenWidth = 768, int screenHeight = 1024);
    // What the host does at launch: the game's application, its first scene, and one frame.
    void launchGame();
    // Runs this scene alone (no launch sequence) and one frame, so it has entered.
    void showScene(engine::Scene* scene);
    void showScene(const engine::RefPtr<engine::Scene>& scene) { showScene(scene.get()); }
    // Stops and starts the host again on the same data folder: a second run of the game.
    void restartHost();

    // --- Time ---
    void runFrames(int count);
    void advance(double seconds);   // whole frames, rounded up
    // Frames until the running scene is no transition and its layer is named `sceneName`; false
    // if that does not happen within maxSeconds.
    bool waitForScene(const std::string& sceneName, double maxSeconds = 2.0);

    // --- Touches (finger 0 unless given; at once, between frames) ---
    void touchDown(engine::Vec2 point, int finger = 0);
    void touchMove(engine::Vec2 point, int finger = 0);
    void touchUp(engine::Vec2 point, int finger = 0);
    void touchCancel(engine::Vec2 point, int finger = 0);
    void tap(engine::Vec2 point);
    void tap(std::string_view nodeName);   // fails the test when there is no such node
    // Down at from, `moves` moves along the line (one per frame), up at to.
    void drag(engine::Vec2 from, engine::Vec2 to, int moves);
    void drag(std::string_view fromNode, std::string_view toNode, int moves);

    // --- Looking ---
    engine::Scene* scene() const;                 // the one the player sees (a transition's incoming)
    std::string sceneName() const;                // its layer's description, "" when none
    engine::Node* sceneLayer() const;             // the game's layer inside it
    engine::Node* node(const std::string& name) const;   // "a/b" as in scripts; null when absent
    // The centre of the node's box on screen, as scripts resolve @name (fails the test if absent).
    engine::Vec2 pointOf(const std::string& nodeName) const;
    engine::Rect screenBoxOf(const std::string& nodeName) const;
    engine::Size visibleSize() const;

    // --- Events and logs ---
    const std::vector<engine::trace::Event>& events() const { return events_; }
    std::vector<engine::trace::Event> eventsNamed(const std::string& event) const;
    // The files of the "sound" events so far, in order (handles -1 included).
    std::vector<std::string> soundsPlayed() const;
    void clearEvents() { events_.clear(); }
    const std::vector<std::string>& logLines() const { return logLines_; }
    // The recording audio backend of this run (every call with its time, channel and music state).
    engine::RecordingBackend& recordedAudio() const;
    bool logContains(const std::string& text) const;

    // --- Pixels ---
    engine::Image lastFrame() const;
    // The pixel at a design point (origin bottom left) of the last frame.
    engine::Color4B pixelAt(engine::Vec2 point) const;

    // --- Folders ---
    const std::string& dataDir() const { return dataDir_; }
    const std::string& assetDir() const { return assetDir_; }   // searched before the built assets
    // Writes a file into the test's asset folder (an "items.json" of the test's own, say).
    void writeAsset(const std::string& name, const std::string& contents);
    void writeDataFile(const std::string& name, const std::string& contents);
    // A PNG of one colour in the test's asset folder.
    void writeSolidPicture(const std::string& name, int width, int height, engine::Color4B color);
    // A picture of one colour.
    static engine::Image solidImage(int width, int height, engine::Color4B color);
    std::string readDataFile(const std::string& name) const;   // "" when missing
    // Searches only the test's asset folder from now on: a game with no assets but what the test wrote.
    void useOnlyTestAssets();
    static std::string builtAssetDir();   // CRUSTAROO_ASSET_DIR
    static bool hasBuiltAsset(const std::string& name);

private:
    void resetGameSingletons();

    hosts::HostOptions options_;
    std::string dataDir_;
    std::string assetDir_;
    std::vector<engine::trace::Event> events_;
    std::vector<std::string> logLines_;
    int traceListener_ = -1;
    bool started_ = false;
};
