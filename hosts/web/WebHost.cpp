// Sections: the page's side (calls into page.js), input, the run (start, frames, the page hidden).
#include "hosts/web/WebHost.h"

#include <emscripten.h>
#include <emscripten/html5.h>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/director/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/system/FileUtils.h"
#include "engine/system/HostBridge.h"
#include "engine/system/Log.h"
#include "engine/system/SettingsStore.h"
#include "hosts/common/HostSetup.h"
#include "hosts/common/InputRecorder.h"
#include "hosts/common/TracePrinter.h"
#include "hosts/headless/ScriptRunner.h"
#include "hosts/web/WebAudioBackend.h"

namespace hosts {
namespace {

using engine::Director;
using engine::Vec2;

constexpr const char* kCanvas = "#canvas";
// Game time moves in whole frames of the headless host's length, as on the desktop.
constexpr float kFrameSeconds = 1.0f / 60;
// After a stall (a slow frame, the tab in the background) at most this many frames catch up.
constexpr int kMaxCatchUpFrames = 6;
constexpr int kMouseFinger = 0;

// --- The page's side (page/page.js); each call does nothing on a page without it ---

EM_JS(void, pageRunEnded, (int code, const char* failure), {
    if (typeof crustarooPage !== "undefined") crustarooPage.runEnded(code, UTF8ToString(failure));
});
EM_JS(void, pageStarted, (), {
    if (typeof crustarooPage !== "undefined") crustarooPage.started();
});
EM_JS(void, pageFirstFrame, (), {
    if (typeof crustarooPage !== "undefined") crustarooPage.firstFrameDrawn();
});
// The main thread's time in one animation frame, for a benchmark that listens (frameWork set).
EM_JS(void, pageFrameWork, (double ms), {
    if (typeof crustarooPage !== "undefined" && crustarooPage.frameWork) crustarooPage.frameWork.push(ms);
});
EM_JS(void, pageCanvasRect, (double* rect), {
    var r = document.querySelector("#canvas").getBoundingClientRect();
    HEAPF64[rect >> 3] = r.left;
    HEAPF64[(rect >> 3) + 1] = r.top;
    HEAPF64[(rect >> 3) + 2] = r.width;
    HEAPF64[(rect >> 3) + 3] = r.height;
});
// Sizes the canvas to the largest rectangle of the screen's shape in the window, in device
// pixels (the page's background is the bars), and returns its size in pixels.
EM_JS(void, pageFitCanvas, (int screenWidth, int screenHeight, int* pixels), {
    var size = typeof crustarooPage !== "undefined" ? crustarooPage.fitCanvas(screenWidth, screenHeight)
                                                     : [screenWidth, screenHeight];
    HEAP32[pixels >> 2] = size[0];
    HEAP32[(pixels >> 2) + 1] = size[1];
});
EM_JS(void, pageFlushStorage, (), {
    if (typeof crustarooPage !== "undefined") crustarooPage.flushStorage();
});
// Asks the page to answer crustaroo_web_kept(ticket, kept) once what the data folder holds now
// is in the browser's database, or could not be put there; at once (kept) on a page without one.
EM_JS(void, pageWhenStored, (int ticket), {
    var answer = function(kept) { _crustaroo_web_kept(ticket, kept ? 1 : 0); };
    if (typeof crustarooPage === "undefined") answer(true);
    else crustarooPage.whenStored().then(answer);
});
EM_JS(void, pageContextLost, (), {
    if (typeof crustarooPage !== "undefined") crustarooPage.contextLost();
});
EM_JS(void, pageHostCall, (const char* method, const char* argument), {
    if (typeof crustarooPage !== "undefined") crustarooPage.hostCall(UTF8ToString(method), UTF8ToString(argument));
});

// --- Input ---

// Browser touches and the mouse, in design units; fingers keep the numbers the desktop gives.
class InputRouter {
public:
    void touchesBegan(const EmscriptenTouchEvent& event) {
        for (int i = 0; i < event.numTouches; ++i) {
            const EmscriptenTouchPoint& touch = event.touches[i];
            if (!touch.isChanged || fingers_.count(touch.identifier)) continue;
            Vec2 at = toDesign(touch.clientX, touch.clientY);
            if (!isOnPicture(at)) continue;
            int id = freeFingerId();
            fingers_[touch.identifier] = id;
            dispatcher().touchBegan(id, at);
        }
    }
    void touchesMoved(const EmscriptenTouchEvent& event) {
        for (int i = 0; i < event.numTouches; ++i) {
            const EmscriptenTouchPoint& touch = event.touches[i];
            auto found = fingers_.find(touch.identifier);
            if (!touch.isChanged || found == fingers_.end()) continue;
            dispatcher().touchMoved(found->second, ontoPicture(toDesign(touch.clientX, touch.clientY)));
        }
    }
    void touchesEnded(const EmscriptenTouchEvent& event, bool cancelled) {
        for (int i = 0; i < event.numTouches; ++i) {
            const EmscriptenTouchPoint& touch = event.touches[i];
            auto found = fingers_.find(touch.identifier);
            if (!touch.isChanged || found == fingers_.end()) continue;
            int id = found->second;
            fingers_.erase(found);
            Vec2 at = ontoPicture(toDesign(touch.clientX, touch.clientY));
            if (cancelled) dispatcher().touchCancelled(id, at);
            else dispatcher().touchEnded(id, at);
        }
    }
    // The mouse's left button is one more finger; a press on the bars touches nothing.
    void mouseDown(const EmscriptenMouseEvent& event) {
        if (event.button != 0 || mouseDown_) return;
        Vec2 at = toDesign(event.clientX, event.clientY);
        if (!isOnPicture(at)) return;
        mouseDown_ = true;
        dispatcher().touchBegan(kMouseFinger, at);
    }
    void mouseMoved(const EmscriptenMouseEvent& event) {
        if (mouseDown_) dispatcher().touchMoved(kMouseFinger, ontoPicture(toDesign(event.clientX, event.clientY)));
    }
    void mouseUp(const EmscriptenMouseEvent& event) {
        if (event.button != 0 || !mouseDown_) return;
        mouseDown_ = false;
        dispatcher().touchEnded(kMouseFinger, ontoPicture(toDesign(event.clientX, event.clientY)));
    }
    // The page hidden ends every finger: nobody lifts them for us later.
    void cancelAll() {
        if (mouseDown_) dispatcher().touchCancelled(kMouseFinger, Vec2());
        mouseDown_ = false;
        for (const auto& [browserId, id] : fingers_) dispatcher().touchCancelled(id, Vec2());
        fingers_.clear();
    }

private:
    static engine::TouchDispatcher& dispatcher() { return Director::getInstance()->getTouchDispatcher(); }
    static bool isOnPicture(Vec2 at) {
        engine::Size visible = Director::getInstance()->getVisibleSize();
        return at.x >= 0 && at.y >= 0 && at.x <= visible.width && at.y <= visible.height;
    }
    static Vec2 ontoPicture(Vec2 at) {
        engine::Size visible = Director::getInstance()->getVisibleSize();
        return {std::clamp(at.x, 0.0f, visible.width), std::clamp(at.y, 0.0f, visible.height)};
    }
    // Page coordinates (CSS pixels from the window's top left) to the canvas's pixels, then design units.
    static Vec2 toDesign(double clientX, double clientY) {
        double rect[4];
        pageCanvasRect(rect);
        Director& director = *Director::getInstance();
        double x = (clientX - rect[0]) * director.getViewPixelsWide() / std::max(rect[2], 1.0);
        double y = (clientY - rect[1]) * director.getViewPixelsHigh() / std::max(rect[3], 1.0);
        return director.convertViewToDesign(static_cast<float>(x), static_cast<float>(y));
    }
    int freeFingerId() const {
        for (int id = kMouseFinger + 1;; ++id) {
            bool used = false;
            for (const auto& [browserId, known] : fingers_) used = used || known == id;
            if (!used) return id;
        }
    }

    bool mouseDown_ = false;
    std::map<long, int> fingers_;
};

// --- The run ---

struct WebRun {
    HostOptions options;
    std::unique_ptr<engine::Application> app;
    std::optional<TracePrinter> tracePrinter;
    InputRecorder recorder;   // --record: the page's touches as a script (the page reads the file)
    InputRouter input;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    double lastFrameSeconds = -1;
    double owedSeconds = 0;
    bool hidden = false;
    bool drawnOnce = false;
};

WebRun* theRun = nullptr;   // lives for the page's life

// Files waiting for the page to say whether the browser's database kept them, by ticket.
std::map<int, engine::FileUtils::Kept>& waitingToBeKept() {
    static std::map<int, engine::FileUtils::Kept> waiting;
    return waiting;
}

// A picture counts as kept once the database has it: a quota reached after the game started
// then gives the child the failed-save sign, as a full disk does, instead of a picture that a
// reload would not find.
void checkKeptByTheDatabase() {
    engine::FileUtils::getInstance().setKeptCheck([](const std::string&, engine::FileUtils::Kept done) {
        static int lastTicket = 0;
        int ticket = ++lastTicket;
        waitingToBeKept().emplace(ticket, std::move(done));
        pageWhenStored(ticket);
    });
}

void fitViewToPage(WebRun& run) {
    int pixels[2] = {0, 0};
    pageFitCanvas(run.options.screenWidth, run.options.screenHeight, pixels);
    Director& director = *Director::getInstance();
    if (pixels[0] != director.getViewPixelsWide() || pixels[1] != director.getViewPixelsHigh())
        director.setViewTarget(0, std::max(pixels[0], 1), std::max(pixels[1], 1));
}

// As on a device's home button: the game hears it, the sound holds, what it keeps reaches storage.
void enterBackground(WebRun& run) {
    if (run.hidden) return;
    run.hidden = true;
    run.input.cancelAll();
    run.app->applicationDidEnterBackground();
    engine::AudioEngine::getInstance().pauseAll();
    engine::SettingsStore::getInstance().flush();
    pageFlushStorage();
}

void enterForeground(WebRun& run) {
    if (!run.hidden) return;
    run.hidden = false;
    run.lastFrameSeconds = -1;   // the time away is not caught up
    engine::AudioEngine::getInstance().resumeAll();
    run.app->applicationWillEnterForeground();
}

// One animation frame of the browser: the whole 1/60 s frames that are due, the last one drawn.
void animationFrame(void* data) {
    WebRun& run = *static_cast<WebRun*>(data);
    if (run.hidden) return;
    fitViewToPage(run);
    double now = emscripten_get_now() / 1000.0;
    if (run.lastFrameSeconds < 0) run.lastFrameSeconds = now - kFrameSeconds;
    run.owedSeconds += now - run.lastFrameSeconds;
    run.lastFrameSeconds = now;
    int frames = static_cast<int>(std::floor(run.owedSeconds / kFrameSeconds));
    if (frames > kMaxCatchUpFrames) {
        frames = kMaxCatchUpFrames;
        run.owedSeconds = 0;
    } else {
        run.owedSeconds -= frames * kFrameSeconds;
    }
    Director& director = *Director::getInstance();
    for (int frame = 0; frame < frames; ++frame)
        director.mainLoop(kFrameSeconds, frame + 1 == frames ? Director::FrameDrawing::Draw
                                                             : Director::FrameDrawing::SkipScreen);
    if (frames > 0) pageFrameWork(emscripten_get_now() - now * 1000.0);
    if (frames > 0 && !run.drawnOnce) {
        run.drawnOnce = true;
        pageFirstFrame();
    }
}

void listenToPage(WebRun& run) {
    auto touch = [](int type, const EmscriptenTouchEvent* event, void* data) -> EM_BOOL {
        WebRun& run = *static_cast<WebRun*>(data);
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) run.input.touchesBegan(*event);
        else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) run.input.touchesMoved(*event);
        else run.input.touchesEnded(*event, type == EMSCRIPTEN_EVENT_TOUCHCANCEL);
        return EM_TRUE;   // no scrolling, zooming or mouse events made up from the touch
    };
    emscripten_set_touchstart_callback(kCanvas, &run, EM_FALSE, touch);
    emscripten_set_touchmove_callback(kCanvas, &run, EM_FALSE, touch);
    emscripten_set_touchend_callback(kCanvas, &run, EM_FALSE, touch);
    emscripten_set_touchcancel_callback(kCanvas, &run, EM_FALSE, touch);
    // A press starts on the page (the bars included); moves and releases count anywhere.
    auto mouse = [](int type, const EmscriptenMouseEvent* event, void* data) -> EM_BOOL {
        WebRun& run = *static_cast<WebRun*>(data);
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) run.input.mouseDown(*event);
        else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) run.input.mouseMoved(*event);
        else run.input.mouseUp(*event);
        return type == EMSCRIPTEN_EVENT_MOUSEDOWN;   // no text selection under a held button
    };
    emscripten_set_mousedown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &run, EM_FALSE, mouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &run, EM_FALSE, mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &run, EM_FALSE, mouse);
    // The browser took the GL context away (a tablet short of memory, a driver reset): every
    // texture and buffer is gone. The game is put away as when hidden, then the page starts it
    // again once the context can be had (page.js), and the waiting pizza brings the child back.
    emscripten_set_webglcontextlost_callback(
        kCanvas, &run, EM_FALSE, [](int, const void*, void* data) -> EM_BOOL {
            WebRun& run = *static_cast<WebRun*>(data);
            enterBackground(run);
            emscripten_cancel_main_loop();
            pageContextLost();
            return EM_TRUE;   // asks the browser for the context back
        });
    emscripten_set_visibilitychange_callback(
        &run, EM_FALSE, [](int, const EmscriptenVisibilityChangeEvent* event, void* data) -> EM_BOOL {
            WebRun& run = *static_cast<WebRun*>(data);
            if (event->hidden) enterBackground(run);
            else enterForeground(run);
            return EM_FALSE;
        });
}

bool createContext(WebRun& run, std::string* error) {
    engine::GLContextAttributes wanted;
    run.app->initGLContextAttrs(wanted);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;   // the page behind never shows through the game
    attributes.depth = wanted.depthBits > 0;
    attributes.stencil = wanted.stencilBits > 0;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    // A test reads back the last frame after it was drawn, before the page composites it.
    attributes.preserveDrawingBuffer = run.options.headless ? EM_TRUE : EM_FALSE;
    attributes.enableExtensionsByDefault = EM_TRUE;
    run.context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (run.context <= 0 || emscripten_webgl_make_context_current(run.context) != EMSCRIPTEN_RESULT_SUCCESS) {
        *error = "this browser cannot draw the game (no WebGL 2)";
        return false;
    }
    return true;
}

// What the host bridge's calls mean in a page: the rating dialog is the browser's confirm box,
// an address opens in a new tab, the pictures' folder is the browser's storage, whose pictures
// are offered as downloads, and one picture's copy is a download of its own.
void handleHostCall(const std::string& method, const std::vector<std::string>& args, RateAnswer scripted) {
    if (method == "showRateme") {
        std::string answer;
        if (scripted != RateAnswer::None) answer = scripted == RateAnswer::Yes ? "yes" : "no";
        else {
            std::string message = args.empty() ? "" : args[0];
            answer = EM_ASM_INT({ return window.confirm(UTF8ToString($0)) ? 1 : 0; }, message.c_str()) ? "yes" : "no";
        }
        Director::getInstance()->postToMainThread(
            [answer] { engine::HostBridge::getInstance().answer("showRateme", answer); });
    } else if ((method == "openAddress" || method == "openFolder" || method == "downloadPicture") && args.size() == 1 &&
               !args[0].empty()) {
        pageHostCall(method.c_str(), args[0].c_str());
    }
}

// The test mode: the headless host's rules, in the page. 0, or 1 with the failure in *failure.
int runScripted(WebRun& run, const Script& script, std::string* failure) {
    Director& director = *Director::getInstance();
    director.setBackgroundWork(Director::BackgroundWork::FinishEachFrame);
    engine::AudioEngine::getInstance().setBackend(std::make_unique<engine::RecordingBackend>());
    if (!run.app->applicationDidFinishLaunching()) {
        *failure = "the application did not start";
        return 1;
    }
    int code = 0;
    if (!run.options.scriptFile.empty()) {
        ScriptRunner runner(
            [](bool drawn) {
                Director::getInstance()->mainLoop(kFrameSeconds, drawn ? Director::FrameDrawing::Draw
                                                                       : Director::FrameDrawing::SkipScreen);
                // As the headless host: the next frame starts when this one is drawn.
                Director::getInstance()->getRenderer().finishDrawing();
                return true;
            },
            run.options.outDir);
        code = runner.run(script);
        if (code != 0) *failure = runner.getFailure();
    } else {
        for (int frame = 0; frame < 60; ++frame) director.mainLoop(kFrameSeconds);
    }
    director.waitForBackgroundWork();
    engine::SettingsStore::getInstance().flush();   // a normal end keeps what was set
    pageFlushStorage();
    return code;
}

}  // namespace

// Where a node (a script's @name path) is on the page, in CSS pixels from the window's top left,
// for a test's driver that touches the page as a finger would; false when no shown node matches.
extern "C" EMSCRIPTEN_KEEPALIVE int crustaroo_web_locate(const char* nodePath, double* clientXY) {
    ScriptPoint point;
    point.nodePath = nodePath ? nodePath : "";
    std::string whyNot;
    std::optional<Vec2> at = ScriptRunner::resolvePoint(point, &whyNot);
    if (!at) return 0;
    Director& director = *Director::getInstance();
    engine::Size visible = director.getVisibleSize();
    double rect[4];
    pageCanvasRect(rect);
    clientXY[0] = rect[0] + at->x / visible.width * rect[2];
    clientXY[1] = rect[1] + (visible.height - at->y) / visible.height * rect[3];
    return 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE void crustaroo_web_kept(int ticket, int kept) {
    auto found = waitingToBeKept().find(ticket);
    if (found == waitingToBeKept().end()) return;
    engine::FileUtils::Kept done = std::move(found->second);
    waitingToBeKept().erase(found);
    done(kept != 0);
}

void reportRunEnd(int code, const std::string& failure) { pageRunEnded(code, failure.c_str()); }

int runWeb(const HostOptions& options, const std::function<std::unique_ptr<engine::Application>()>& makeApplication) {
    theRun = new WebRun();   // the page's frames use it until the page goes
    WebRun& run = *theRun;
    run.options = options;
    // A script's header lines fill in the seed and screen the page left open; a bad script ends here.
    Script script;
    if (run.options.headless) {
        if (int code = prepareScriptRun(run.options, &script); code != 0) {
            reportRunEnd(code, "the script cannot be played (see the messages before)");
            return code;
        }
    }
    applyHostOptions(run.options);
    if (run.options.trace) run.tracePrinter.emplace(stdout);

    Director& director = *Director::getInstance();
    director.setScreenSize(run.options.screenWidth, run.options.screenHeight);
    director.setAnimationInterval(kFrameSeconds);
    run.app = makeApplication();
    std::string error;
    if (!createContext(run, &error)) {
        std::fprintf(stderr, "crustaroo: %s\n", error.c_str());
        reportRunEnd(1, error);
        return 1;
    }
    if (run.options.headless) {
        engine::Size visible = director.getVisibleSize();
        int wide = static_cast<int>(visible.width), high = static_cast<int>(std::ceil(visible.height));
        emscripten_set_canvas_element_size(kCanvas, wide, high);
        director.setViewTarget(0, wide, high);
    } else {
        fitViewToPage(run);
    }
    if (!director.getRenderer().init()) {
        error = "the renderer could not start in this browser";
        std::fprintf(stderr, "crustaroo: %s\n", error.c_str());
        reportRunEnd(1, error);
        return 1;
    }
    RateAnswer scripted = run.options.rateAnswer;
    engine::HostBridge::getInstance().setServes({"downloadPicture"});   // a picture as a PNG file the browser keeps
    engine::HostBridge::getInstance().setCallHandler(
        [scripted](const std::string& method, const std::vector<std::string>& args) {
            handleHostCall(method, args, scripted);
        });

    if (run.options.headless) {
        std::string failure;
        int code = runScripted(run, script, &failure);
        if (code != 0) std::fprintf(stderr, "crustaroo: %s\n", failure.c_str());
        reportRunEnd(code, failure);
        return code;
    }

    if (!run.options.recordFile.empty()) {
        std::string error;
        if (!run.recorder.open(run.options.recordFile, &error)) {
            std::fprintf(stderr, "crustaroo: %s\n", error.c_str());
            reportRunEnd(2, error);
            return 2;
        }
    }
    engine::AudioEngine::getInstance().setBackend(std::make_unique<WebAudioBackend>());
    checkKeptByTheDatabase();   // (a test run's frames leave the page no time to answer between them)
    if (!run.app->applicationDidFinishLaunching()) {
        reportRunEnd(1, "the application did not start");
        return 1;
    }
    run.recorder.start(getHostOptions());   // the seed in use, which came from the clock
    listenToPage(run);
    pageStarted();
    emscripten_set_main_loop_arg(animationFrame, &run, 0, EM_FALSE);
    return 0;
}

}  // namespace hosts
