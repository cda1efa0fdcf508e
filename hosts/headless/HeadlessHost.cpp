#include "hosts/headless/HeadlessHost.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/director/Director.h"
#include "engine/render/EglContext.h"
#include "engine/system/HostBridge.h"
#include "engine/system/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "hosts/common/HostSetup.h"
#include "hosts/common/InputRecorder.h"
#include "hosts/common/ShutdownSignals.h"
#include "hosts/common/TracePrinter.h"
#include "hosts/headless/ScriptRunner.h"

namespace hosts {

using engine::Director;

HeadlessHost::HeadlessHost() = default;

HeadlessHost::~HeadlessHost() { stop(); }

bool HeadlessHost::start(const HostOptions& options, std::string* error) {
    stop();
    applyHostOptions(options);
    if (checkDataFolder(error) != 0) return false;   // touches nothing in a folder another game has
    outDir_ = options.outDir;
    drawEveryFrame_ = options.drawEveryFrame;
    if (!outDir_.empty()) {
        std::error_code failure;
        std::filesystem::create_directories(outDir_, failure);
        if (!std::filesystem::is_directory(outDir_, failure)) {
            *error = "cannot create the --out folder '" + outDir_ + "'";
            return false;
        }
    }

    Director& director = *Director::getInstance();
    director.setScreenSize(options.screenWidth, options.screenHeight);
    engine::Size visible = director.getVisibleSize();
    pixelsWide_ = static_cast<int>(visible.width);
    pixelsHigh_ = static_cast<int>(std::ceil(visible.height));

    // A host started again keeps its context: the renderer's GL objects live in it.
    if (context_) {
        if (!context_->makeCurrent() ||
            ((context_->getPixelsWide() != pixelsWide_ || context_->getPixelsHigh() != pixelsHigh_) &&
             !context_->resize(pixelsWide_, pixelsHigh_))) {
            *error = "cannot resize the off-screen framebuffer to " + std::to_string(pixelsWide_) + "x" +
                     std::to_string(pixelsHigh_);
            return false;
        }
    } else {
        context_ = engine::EglContext::create(pixelsWide_, pixelsHigh_);
    }
    if (!context_ || !context_->makeCurrent()) {
        context_.reset();
        *error = "cannot create an off-screen OpenGL ES 3.0 context (EGL surfaceless)";
        return false;
    }
    if (!director.getRenderer().isReady() && !director.getRenderer().init()) {
        context_.reset();
        *error = "the renderer could not start on the off-screen context";
        return false;
    }
    director.setViewTarget(context_->getFramebuffer(), pixelsWide_, pixelsHigh_);
    director.setAnimationInterval(kFrameSeconds);
    // A run's outcome must not depend on the machine's speed: background results land in the
    // frame their work was started in.
    director.setBackgroundWork(Director::BackgroundWork::FinishEachFrame);
    // Plays nothing and writes every call down with its game time.
    engine::AudioEngine::getInstance().setBackend(std::make_unique<engine::RecordingBackend>());

    // No dialog can be shown: the scripted answer (if any) comes back on the next frame.
    RateAnswer answer = options.rateAnswer;
    engine::HostBridge::getInstance().setCallHandler(
        [answer](const std::string& method, const std::vector<std::string>&) {
            if (method != "showRateme" || answer == RateAnswer::None) return;
            std::string text = answer == RateAnswer::Yes ? "yes" : "no";
            Director::getInstance()->postToMainThread(
                [method, text] { engine::HostBridge::getInstance().answer(method, text); });
        });
    started_ = true;
    return true;
}

bool HeadlessHost::launch(std::unique_ptr<engine::Application> app) {
    app_ = std::move(app);
    if (!app_) return false;
    engine::GLContextAttributes attributes;   // the context is made already; asked for the record
    app_->initGLContextAttrs(attributes);
    return app_->applicationDidFinishLaunching();
}

void HeadlessHost::runFrame(Director::FrameDrawing drawing) {
    Director::getInstance()->mainLoop(kFrameSeconds, drawing);
    // Like a swap on a screen: the next frame starts when the driver is done with this one.
    if (context_) context_->finishFrame();
}

void HeadlessHost::runFrames(int count) {
    for (int frame = 0; frame < count; ++frame) runFrame();
}

int HeadlessHost::runScript(const Script& script, std::string* failure) {
    ScriptRunner runner(
        [this](bool drawn) {
            if (ShutdownSignals::received()) return false;   // the run ends here, as a closed window's does
            // Drawing changes nothing but the picture on screen, so a run that draws every frame
            // (a film of it) plays the same game as one that draws only the shown frames.
            runFrame(drawn || drawEveryFrame_ ? Director::FrameDrawing::Draw : Director::FrameDrawing::SkipScreen);
            return true;
        },
        outDir_);
    int code = runner.run(script);
    if (code != 0) *failure = runner.getFailure();
    return code;
}

void HeadlessHost::finish() {
    if (started_ && app_) app_->applicationWillTerminate();
    stop();
}

void HeadlessHost::stop() {
    if (!started_) return;
    started_ = false;
    Director& director = *Director::getInstance();
    if (app_) engine::SettingsStore::getInstance().flushInBackground();   // what was set is kept
    director.waitForBackgroundWork();
    director.reset();
    app_.reset();
    engine::HostBridge::getInstance().setCallHandler({});
    if (context_) context_->makeCurrent();
    engine::TextureCache::getInstance().removeAll();
    // The context is kept: the renderer's GL objects live in it, and a process starts one host.
}

int runHeadless(const HostOptions& commandLine, const ApplicationFactory& makeApplication) {
    ShutdownSignals signals;             // from here on a signal ends the run as its end would
    HostOptions options = commandLine;   // a script's header lines fill in what the flags left open
    Script script;
    bool hasScript = !options.scriptFile.empty();
    if (int code = prepareScriptRun(options, &script); code != 0) return code;
    InputRecorder recorder;
    if (std::string error; !options.recordFile.empty() && !recorder.open(options.recordFile, &error)) {
        std::fprintf(stderr, "crustaroo: %s\n", error.c_str());
        return 2;
    }

    // A folder another game has open, or one that cannot hold files, ends the run before it starts.
    applyHostOptions(options);
    if (std::string message; int code = checkDataFolder(&message)) {
        std::fprintf(stderr, "crustaroo: %s\n", message.c_str());
        return code;
    }
    std::optional<TracePrinter> tracePrinter;
    if (options.trace) tracePrinter.emplace(stdout);

    HeadlessHost host;
    std::string error;
    if (!host.start(options, &error)) {
        std::fprintf(stderr, "crustaroo: %s\n", error.c_str());
        return 1;
    }
    if (!host.launch(makeApplication())) {
        std::fprintf(stderr, "crustaroo: the application did not start\n");
        host.stop();
        return 1;
    }
    recorder.start(getHostOptions());   // the seed in use, also when it came from the clock
    int code = 0;
    if (hasScript) {
        std::string failure;
        code = host.runScript(script, &failure);
        if (code != 0) std::fprintf(stderr, "crustaroo: %s\n", failure.c_str());
    } else {
        for (int frame = 0; frame < HeadlessHost::kFramesWithoutScript && !ShutdownSignals::received(); ++frame)
            host.runFrame();
    }
    const int signal = ShutdownSignals::received();
    if (signal) ShutdownSignals::logEnding(signal);
    const bool recorded = recorder.finish();
    host.finish();
    // Cut short, the run must not pass for one that played to its end.
    if (signal && code == 0) code = ShutdownSignals::exitCode(signal);
    return code == 0 && !recorded ? 2 : code;
}

}  // namespace hosts
