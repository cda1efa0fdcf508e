// Sections: window sizing, input, the run (start, loop, shutdown).
#include "hosts/desktop/DesktopHost.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/director/Director.h"
#include "engine/system/HostBridge.h"
#include "engine/system/SettingsStore.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "hosts/common/HostSetup.h"
#include "hosts/common/InputRecorder.h"
#include "hosts/common/ShutdownSignals.h"
#include "hosts/common/TracePrinter.h"
#include "hosts/headless/ScriptRunner.h"

namespace hosts {
namespace {

using engine::Director;
using engine::Vec2;

// Game time moves in whole frames of the headless host's length, so a game played here is the
// same frame sequence as its recording replayed headless.
constexpr float kFrameSeconds = 1.0f / 60;
// After a stall (dragging the window, a dialog, a debugger) at most this many frames catch up;
// the rest of the lost time is dropped rather than run in a burst.
constexpr int kMaxCatchUpFrames = 6;
constexpr double kDisplayShare = 0.9;
constexpr int kMouseFinger = 0;

// --- Input ---

// Keeps the SDL window's pixels and the fingers down, and forwards them in design units.
class InputRouter {
public:
    explicit InputRouter(SDL_Window* window) : window_(window) {}

    void handle(const SDL_Event& event) {
        engine::TouchDispatcher& touches = Director::getInstance()->getTouchDispatcher();
        switch (event.type) {
            // A press on the bars beside the picture touches nothing; a finger that slides onto
            // them stays on the picture's edge.
            case SDL_MOUSEBUTTONDOWN: {
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
                if (mouseDown_) return;
                Vec2 at = fromWindowPoint(event.button.x, event.button.y);
                if (!isOnPicture(at)) return;
                mouseDown_ = true;
                touches.touchBegan(kMouseFinger, at);
                return;
            }
            case SDL_MOUSEMOTION:
                if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
                touches.touchMoved(kMouseFinger, ontoPicture(fromWindowPoint(event.motion.x, event.motion.y)));
                return;
            case SDL_MOUSEBUTTONUP:
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
                if (!mouseDown_) return;
                mouseDown_ = false;
                touches.touchEnded(kMouseFinger, ontoPicture(fromWindowPoint(event.button.x, event.button.y)));
                return;
            case SDL_FINGERDOWN: {
                if (fingers_.count(event.tfinger.fingerId)) return;
                Vec2 at = fromNormalized(event.tfinger.x, event.tfinger.y);
                if (!isOnPicture(at)) return;
                int id = freeFingerId();
                fingers_[event.tfinger.fingerId] = id;
                touches.touchBegan(id, at);
                return;
            }
            case SDL_FINGERMOTION: {
                auto found = fingers_.find(event.tfinger.fingerId);
                if (found == fingers_.end()) return;
                touches.touchMoved(found->second, ontoPicture(fromNormalized(event.tfinger.x, event.tfinger.y)));
                return;
            }
            case SDL_FINGERUP: {
                auto found = fingers_.find(event.tfinger.fingerId);
                if (found == fingers_.end()) return;
                int id = found->second;
                fingers_.erase(found);
                touches.touchEnded(id, ontoPicture(fromNormalized(event.tfinger.x, event.tfinger.y)));
                return;
            }
            default: return;
        }
    }

    // Going to the background ends every finger: nobody lifts them for us later.
    void cancelAll() {
        engine::TouchDispatcher& touches = Director::getInstance()->getTouchDispatcher();
        if (mouseDown_) {
            mouseDown_ = false;
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            touches.touchCancelled(kMouseFinger, ontoPicture(fromWindowPoint(x, y)));
        }
        for (const auto& [sdlId, id] : fingers_) touches.touchCancelled(id, Vec2());
        fingers_.clear();
    }

private:
    static bool isOnPicture(Vec2 at) {
        engine::Size visible = Director::getInstance()->getVisibleSize();
        return at.x >= 0 && at.y >= 0 && at.x <= visible.width && at.y <= visible.height;
    }
    static Vec2 ontoPicture(Vec2 at) {
        engine::Size visible = Director::getInstance()->getVisibleSize();
        return {std::clamp(at.x, 0.0f, visible.width), std::clamp(at.y, 0.0f, visible.height)};
    }

    // Mouse positions are in window points, which differ from drawable pixels on high-DPI screens.
    Vec2 fromWindowPoint(int x, int y) const {
        int pointsWide = 1, pointsHigh = 1;
        SDL_GetWindowSize(window_, &pointsWide, &pointsHigh);
        Director& director = *Director::getInstance();
        float pixelX = static_cast<float>(x) * director.getViewPixelsWide() / std::max(pointsWide, 1);
        float pixelY = static_cast<float>(y) * director.getViewPixelsHigh() / std::max(pointsHigh, 1);
        return director.convertViewToDesign(pixelX, pixelY);
    }

    // Touch positions come as fractions of the window.
    Vec2 fromNormalized(float x, float y) const {
        Director& director = *Director::getInstance();
        return director.convertViewToDesign(x * director.getViewPixelsWide(), y * director.getViewPixelsHigh());
    }

    int freeFingerId() const {
        for (int id = kMouseFinger + 1;; ++id) {
            bool used = false;
            for (const auto& [sdlId, known] : fingers_) used = used || known == id;
            if (!used) return id;
        }
    }

    SDL_Window* window_;
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
};

// The rating dialog as a message box; the answer reaches the game on the next frame.
void showRatingDialog(SDL_Window* window, const std::vector<std::string>& args, RateAnswer scripted) {
    std::string answer;
    if (scripted != RateAnswer::None) {
        answer = scripted == RateAnswer::Yes ? "yes" : "no";
    } else {
        std::string message = args.size() > 0 ? args[0] : "";
        std::string title = args.size() > 1 ? args[1] : "";
        std::string accept = args.size() > 2 ? args[2] : "Yes";
        std::string decline = args.size() > 3 ? args[3] : "No";
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, decline.c_str()},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, accept.c_str()},
        };
        const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, window, title.c_str(), message.c_str(),
                                        2, buttons, nullptr};
        int pressed = -1;
        if (SDL_ShowMessageBox(&box, &pressed) != 0) {
            std::fprintf(stderr, "crustaroo: cannot show the rating dialog: %s\n", SDL_GetError());
            return;   // unanswered, like a dialog the player dismissed
        }
        if (pressed < 0) return;
        answer = pressed == 1 ? "yes" : "no";
    }
    Director::getInstance()->postToMainThread(
        [answer] { engine::HostBridge::getInstance().answer("showRateme", answer); });
}

// The player's own touches: held back while a script plays.
bool isInput(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEMOTION: case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN: case SDL_FINGERUP: case SDL_FINGERMOTION:
            return true;
        default:
            return false;
    }
}

// An address or the data folder, handed to the desktop's usual opener (no shell is involved).
void openWithDesktop(const std::string& method, const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty()) return;
    std::string target = args[0];
    if (method == "openFolder") {   // a file address, with anything but plain path characters escaped
        target = "file://";
        for (unsigned char c : args[0]) {
            if (std::isalnum(c) || std::strchr("/-._~", c)) {
                target += static_cast<char>(c);
            } else {
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", c);
                target += escaped;
            }
        }
    }
    if (SDL_OpenURL(target.c_str()) != 0)
        std::fprintf(stderr, "crustaroo: cannot open '%s': %s\n", target.c_str(), SDL_GetError());
}

void setGLAttributes(const engine::GLContextAttributes& attributes) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attributes.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attributes.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attributes.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attributes.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attributes.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

}  // namespace

// --- Window sizing ---

WindowSize fitWindow(int screenWidth, int screenHeight, int usableWidth, int usableHeight) {
    double scale = std::min(kDisplayShare * usableWidth / screenWidth, kDisplayShare * usableHeight / screenHeight);
    WindowSize size{static_cast<int>(std::floor(screenWidth * scale)),
                    static_cast<int>(std::floor(screenHeight * scale))};
    size.width = std::max(size.width, 1);
    size.height = std::max(size.height, 1);
    return size;
}

engine::Director::Viewport fitView(int screenWidth, int screenHeight, int drawableWidth, int drawableHeight) {
    int64_t screenWide = std::max(screenWidth, 1), screenHigh = std::max(screenHeight, 1);
    int64_t wide = std::max(drawableWidth, 1), high = std::max(drawableHeight, 1);
    // Whole numbers only: the side that fits is the drawable's own, the other rounds to nearest.
    if (wide * screenHigh <= high * screenWide)
        high = std::max<int64_t>(1, (2 * wide * screenHigh + screenWide) / (2 * screenWide));
    else
        wide = std::max<int64_t>(1, (2 * high * screenWide + screenHigh) / (2 * screenHigh));
    int x = static_cast<int>((std::max(drawableWidth, 1) - wide) / 2);
    int y = static_cast<int>((std::max(drawableHeight, 1) - high) / 2);
    return {x, y, static_cast<int>(wide), static_cast<int>(high)};
}

// --- The run ---

int runDesktop(const HostOptions& commandLine, const std::function<std::unique_ptr<engine::Application>()>& makeApplication) {
    ShutdownSignals signals;             // from here on a signal ends the run as a closed window does
    HostOptions options = commandLine;   // a script's header lines fill in what the flags left open
    Script script;
    if (int code = prepareScriptRun(options, &script); code != 0) return code;
    InputRecorder recorder;
    if (!options.recordFile.empty()) {
        std::string error;
        if (!recorder.open(options.recordFile, &error)) {
            std::fprintf(stderr, "crustaroo: %s\n", error.c_str());
            return 2;
        }
    }
    applyHostOptions(options);
    if (std::string message; int code = checkDataFolder(&message)) {
        std::fprintf(stderr, "crustaroo: %s\n", message.c_str());
        // Said in the window too: a game opened from a menu has nobody reading its terminal.
        if (code == kExitAlreadyOpen)
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, kAlreadyOpenTitle, kAlreadyOpenText, nullptr);
        return code;
    }
    std::optional<TracePrinter> tracePrinter;
    if (options.trace) tracePrinter.emplace(stdout);

    // The signals are ours (SDL's own would leave SIGHUP out).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Fingers are handled as fingers and the mouse as the mouse: no synthesised copies.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "crustaroo: cannot start SDL video: %s\n", SDL_GetError());
        return 1;
    }

    std::unique_ptr<engine::Application> app = makeApplication();
    engine::GLContextAttributes attributes;
    app->initGLContextAttrs(attributes);
    setGLAttributes(attributes);

    SDL_Rect usable{0, 0, options.screenWidth, options.screenHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        usable = {0, 0, options.screenWidth, options.screenHeight};
    WindowSize windowSize = fitWindow(options.screenWidth, options.screenHeight, usable.w, usable.h);
    SDL_Window* window = SDL_CreateWindow(
        "Crustaroo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowSize.width, windowSize.height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window) {
        std::fprintf(stderr, "crustaroo: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "crustaroo: cannot create an OpenGL ES 3.0 context: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(1);   // vsync where available; the loop also paces itself

    Director& director = *Director::getInstance();
    director.setScreenSize(options.screenWidth, options.screenHeight);
    // Frames are drawn into a picture of the window's size, which keeps its pixels: a frame that
    // changed a part of the screen draws that part only, and showing it copies the picture to the
    // window. Without one (the driver cannot make it) frames go to the window itself.
    engine::RefPtr<engine::RenderTarget> canvas;
    // The picture keeps the screen's shape in a window of any shape, with black bars beside it.
    auto fitViewToWindow = [&] {
        int drawableWide = 0, drawableHigh = 0;
        SDL_GL_GetDrawableSize(window, &drawableWide, &drawableHigh);
        if (!canvas || canvas->getPixelsWide() != drawableWide || canvas->getPixelsHigh() != drawableHigh)
            canvas = engine::RenderTarget::create(std::max(drawableWide, 1), std::max(drawableHigh, 1));
        director.setViewTarget(canvas ? canvas->getFramebuffer() : 0, drawableWide, drawableHigh,
                               fitView(options.screenWidth, options.screenHeight, drawableWide, drawableHigh));
    };
    fitViewToWindow();
    auto present = [&] {
        if (canvas) canvas->copyTo(0);
        SDL_GL_SwapWindow(window);
    };
    bool presentAgain = false;   // the window lost its pixels: the picture is shown again
    director.getRenderer().setWindowShownOnlyWhenDrawn(true);   // frames that drew nothing are not shown
    if (!director.getRenderer().init()) {
        std::fprintf(stderr, "crustaroo: the renderer could not start\n");
        canvas.reset();
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    // Opens the device on first use; without one it plays silently and says so once.
    engine::AudioEngine& audio = engine::AudioEngine::getInstance();
    audio.setBackend(std::make_unique<engine::SdlMixerBackend>());
    RateAnswer scripted = options.rateAnswer;
    engine::HostBridge::getInstance().setCallHandler(
        [window, scripted](const std::string& method, const std::vector<std::string>& args) {
            if (method == "showRateme") showRatingDialog(window, args, scripted);
            else if (method == "openAddress" || method == "openFolder") openWithDesktop(method, args);
        });

    if (!app->applicationDidFinishLaunching()) {
        std::fprintf(stderr, "crustaroo: the application did not start\n");
        director.reset();
        canvas.reset();
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    recorder.start(getHostOptions());   // the seed in use, also when it came from the clock

    InputRouter input(window);
    bool running = true;
    bool inBackground = false;
    // As on a device's home button: the game hears it, the sound holds, the settings reach the disk.
    auto enterBackground = [&] {
        if (inBackground) return;
        inBackground = true;
        input.cancelAll();
        app->applicationDidEnterBackground();
        audio.pauseAll();
        engine::SettingsStore::getInstance().flushInBackground();
        director.waitForBackgroundWork();   // the app may not come back: what it keeps is on disk
    };
    auto enterForeground = [&] {
        if (!inBackground) return;
        inBackground = false;
        audio.resumeAll();
        app->applicationWillEnterForeground();
    };
    auto toggleFullScreen = [&] {
        bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            std::fprintf(stderr, "crustaroo: cannot switch full screen: %s\n", SDL_GetError());
        fitViewToWindow();   // the size-changed event follows; the next frame needs the new view already
    };
    auto handle = [&](const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT: running = false; break;
            case SDL_APP_WILLENTERBACKGROUND: enterBackground(); break;
            case SDL_APP_DIDENTERFOREGROUND: enterForeground(); break;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_F11 && !event.key.repeat) toggleFullScreen();
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: enterBackground(); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED: enterForeground(); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: fitViewToWindow(); break;
                    // Uncovered: the window's pixels may be gone; the picture is shown again
                    // (drawn again when frames go to the window itself).
                    case SDL_WINDOWEVENT_EXPOSED:
                        presentAgain = true;
                        if (!canvas) director.redrawScreen();
                        break;
                    default: break;
                }
                break;
            default: input.handle(event); break;
        }
    };

    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    int code = 0;

    // A script plays first, in real time, as the game would be played: the window's own events
    // (closing, minimising, resizing) are handled, the player's touches wait until it is done.
    if (!options.scriptFile.empty()) {
        const Uint64 frameTicks = static_cast<Uint64>(ticksPerSecond * kFrameSeconds);
        Uint64 due = SDL_GetPerformanceCounter();
        ScriptRunner runner(
            [&](bool) {   // a window shows every frame
                SDL_Event event;
                do {
                    while (SDL_PollEvent(&event))
                        if (!isInput(event)) handle(event);
                    if (running && inBackground && SDL_WaitEventTimeout(&event, 100) && !isInput(event))
                        handle(event);
                } while (running && inBackground && !ShutdownSignals::received());
                if (!running || ShutdownSignals::received()) return false;
                Uint64 now = SDL_GetPerformanceCounter();
                if (now < due) SDL_Delay(static_cast<Uint32>((due - now) * 1000 / SDL_GetPerformanceFrequency()));
                // Behind by more than the catch-up allowance: the lost time is dropped, not raced.
                due = std::max(due, SDL_GetPerformanceCounter() - kMaxCatchUpFrames * frameTicks) + frameTicks;
                director.mainLoop(kFrameSeconds);
                if (director.wasScreenDrawn() || presentAgain) present();
                presentAgain = false;
                return true;
            },
            options.outDir);
        if (runner.run(script) != 0) {
            std::fprintf(stderr, "crustaroo: %s\n", runner.getFailure().c_str());
            running = false;
            code = 1;
        }
    }

    // Real time is spent in whole frames: each pass delivers the input polled so far, then runs
    // the frames that time has made due (input first, as a script delivers it between frames).
    // Between frames the loop sleeps in SDL's event wait, so input is handled the moment it
    // arrives; a frame that changed nothing on screen is not presented.
    Uint64 last = SDL_GetPerformanceCounter();
    double unspentSeconds = 0;
    // Sleeps until an event (handled at once) or for at most the given seconds.
    auto waitForEvent = [&](double seconds) {
        SDL_Event event;
        const int milliseconds = std::max(1, static_cast<int>(std::ceil(seconds * 1000)));
        if (SDL_WaitEventTimeout(&event, milliseconds)) handle(event);
    };
    while (running) {
        SDL_Event event;
        // Nothing is drawn in the background; sleep until the window comes back (or a signal).
        if (inBackground) waitForEvent(0.1);
        // Input that came before a signal is the player's and is still delivered.
        while (running && SDL_PollEvent(&event)) handle(event);
        if (!running || ShutdownSignals::received()) break;

        Uint64 now = SDL_GetPerformanceCounter();
        unspentSeconds += (now - last) / ticksPerSecond;
        last = now;
        if (inBackground || !director.isAnimating()) {
            unspentSeconds = 0;   // time away is not made up on return
            if (!inBackground)    // stopped by the app: no frames, but keep listening
                waitForEvent(director.getAnimationInterval());
            continue;
        }
        int due = static_cast<int>(unspentSeconds / kFrameSeconds);
        if (due > kMaxCatchUpFrames) {
            due = kMaxCatchUpFrames;
            unspentSeconds = due * static_cast<double>(kFrameSeconds);
        }
        if (due == 0) {
            waitForEvent(kFrameSeconds - unspentSeconds);
            continue;
        }
        bool drawn = false;
        for (int frame = 0; frame < due && director.isAnimating(); ++frame) {
            director.mainLoop(kFrameSeconds);
            drawn = drawn || director.wasScreenDrawn();
            unspentSeconds -= kFrameSeconds;
        }
        if (drawn || presentAgain) present();
        presentAgain = false;
    }

    const int signal = ShutdownSignals::received();
    if (signal) ShutdownSignals::logEnding(signal);
    if (!recorder.finish() && code == 0) code = 2;
    app->applicationWillTerminate();
    engine::SettingsStore::getInstance().flushInBackground();
    director.waitForBackgroundWork();   // pictures and settings being saved are finished, not cut off
    director.reset();
    app.reset();
    engine::HostBridge::getInstance().setCallHandler({});
    engine::TextureCache::getInstance().removeAll();
    canvas.reset();
    audio.setBackend(nullptr);   // closes the mixer before SDL goes
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (signal && code == 0) code = ShutdownSignals::exitCode(signal);
    return code;
}

}  // namespace hosts
