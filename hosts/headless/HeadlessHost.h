// HeadlessHost: runs the application with no window: an EGL surfaceless context drawing into an
// off-screen framebuffer of exactly the visible size, fixed 1/60 s frames, the recording audio
// backend, and input from a script. Used by `crustaroo --headless` and by the hosts' tests.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "hosts/common/HostOptions.h"
#include "hosts/headless/Script.h"

namespace engine {
class EglContext;
}

namespace hosts {

class HeadlessHost {
public:
    static constexpr float kFrameSeconds = 1.0f / 60;
    static constexpr int kFramesWithoutScript = 60;   // a run with no script shows one second

    HeadlessHost();
    ~HeadlessHost();   // stop()
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Applies the options, creates the context and the view; false and a reason on failure.
    bool start(const HostOptions& options, std::string* error);
    // Hands control to the application (it runs its first scene); false if it refused.
    bool launch(std::unique_ptr<engine::Application> app);
    // One frame, drawn or not (only a drawn frame can be captured).
    void runFrame(engine::Director::FrameDrawing drawing = engine::Director::FrameDrawing::Draw);
    void runFrames(int count);
    // 0, or 1 with the failure in *failure. SIGTERM, SIGINT or SIGHUP (see ShutdownSignals) stop it
    // before the next frame, with 0.
    int runScript(const Script& script, std::string* failure);
    // The run's normal end: tells the app (applicationWillTerminate), then stop().
    void finish();
    // Lets background work (picture saves) finish, flushes the settings, ends the scene and
    // releases GL resources while the context is still current. Safe to call twice.
    void stop();

    engine::Application* getApplication() const { return app_.get(); }
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }

private:
    std::unique_ptr<engine::EglContext> context_;
    std::unique_ptr<engine::Application> app_;
    std::string outDir_;
    bool drawEveryFrame_ = false;   // a script's frames all drawn, not only its shown ones
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    bool started_ = false;
};

using ApplicationFactory = std::function<std::unique_ptr<engine::Application>()>;

// The whole headless run of `crustaroo --headless`: parses the script first (a bad one: exit 2
// before anything runs), then starts, launches, plays the script and stops. SIGTERM, SIGINT or
// SIGHUP end the script between two frames and the run stops as at its end, then exits with 128 +
// the signal. Messages go to standard error; the exit code is returned.
int runHeadless(const HostOptions& options, const ApplicationFactory& makeApplication);

}  // namespace hosts
