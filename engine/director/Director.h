// Director: runs the frame loop and knows the running scene, the visible size, the frame
// interval and the engine's shared services (renderer, actions, scheduler, touch dispatch).
// A frame, mainLoop(dt), after the host has delivered the frame's input (touches are dispatched
// at once, in arrival order); engine/README.md numbers the steps the same way:
//   1. actions advance, then per-frame updates run, then the audio's fades and music ducking step
//      (`AudioEngine::update`);
//   2. a pending scene change is applied (the new scene enters, a transition starts or ends);
//   3. the running scene, or the transition, is drawn: gathered by the renderer, and sent to GL only
//      when it changes the screen (below);
//   4. work queued to run after drawing runs (a render texture's pixels copied for a save);
//   5. what the background worker handed back runs (a picture written, a page decoded);
//   6. the pictures the texture cache loaded are packed into its shared page textures (so that the
//      renderer joins their quads), after a scene left with the holes closed (`TextureCache`); after
//      a scene left, glibc's heaps give their free pages back (`malloc_trim`).
// Main thread only, but for postToMainThread.
//
// Background work and determinism. One worker thread runs jobs in order (PNG encoding, picture
// decoding). How its results meet the frames is the host's choice (setBackgroundWork):
// - Asynchronous (the desktop and device hosts): a result is applied at step 5 of the first frame
//   after the worker finished it, so it depends on the machine's speed; a frame never waits.
// - FinishEachFrame (the headless host, tests): step 5 waits until every job started so far, and
//   every job those results started in turn, has finished and been applied. A result therefore
//   lands in the frame its job was started in, whatever the machine's load, and the same script,
//   seed and assets give the same trace and the same pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/render/Image.h"
#include "engine/scene/SceneHost.h"

namespace engine {

class ActionManager;
class Renderer;
class Scene;
class Scheduler;
class TouchDispatcher;
class TransitionScene;

class Director final : public SceneHost {
public:
    static Director* getInstance();

    // --- View ---
    // The screen's shape in pixels; the visible size is 768 wide, ceil(768 * h / w) high.
    void setScreenSize(int screenWidth, int screenHeight);
    Size getVisibleSize() const override { return visibleSize_; }
    Size getWinSize() const { return visibleSize_; }
    Vec2 getVisibleOrigin() const { return {}; }
    static constexpr float kDesignWidth = 768;
    // Where frames are drawn: framebuffer (0 = the window) and its size in pixels. The design
    // area fills the whole of it, or only a viewport inside it (pixels, from the target's top
    // left), the rest cleared black: a window of another shape shows the picture with bars.
    struct Viewport {
        int x, y, width, height;
    };
    void setViewTarget(uint32_t framebuffer, int pixelsWide, int pixelsHigh);
    void setViewTarget(uint32_t framebuffer, int pixelsWide, int pixelsHigh, Viewport viewport);
    uint32_t getViewFramebuffer() const { return viewFramebuffer_; }
    int getViewPixelsWide() const { return viewPixelsWide_; }
    int getViewPixelsHigh() const { return viewPixelsHigh_; }
    Viewport getViewport() const { return viewport_; }
    // Target pixels (origin top left) to design units (origin bottom left), through the viewport:
    // a point on the bars lands outside the design area.
    Vec2 convertViewToDesign(float pixelX, float pixelY) const;

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }

    // --- Scenes ---
    void runWithScene(Scene* scene);
    void runWithScene(const RefPtr<Scene>& scene) { runWithScene(scene.get()); }
    // Kept and applied in step 2 of the frame; during a transition, when it ends.
    void replaceScene(Scene* scene);
    void replaceScene(const RefPtr<Scene>& scene) { replaceScene(scene.get()); }
    Scene* getRunningScene() const { return runningScene_.get(); }
    bool isInTransition() const;
    // The scene the player sees: the running scene, or the incoming one of a transition.
    Scene* getActiveScene() const;

    // --- Frame loop ---
    enum class BackgroundWork { Asynchronous, FinishEachFrame };
    void setBackgroundWork(BackgroundWork mode) { backgroundWork_ = mode; }
    BackgroundWork getBackgroundWork() const { return backgroundWork_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // One frame of dt seconds (steps 1 to 6). Does nothing while stopped. A frame that nobody will
    // look at (a headless run between two screenshots) may skip drawing the screen (step 3):
    // drawing changes nothing else, so the game goes on the same either way.
    enum class FrameDrawing { Draw, SkipScreen };
    void mainLoop(float dt, FrameDrawing drawing = FrameDrawing::Draw);
    // Whether the last frame changed the screen's picture. A frame that moves nothing (no action,
    // update, particle, touch or transition changed what it draws) draws nothing: the screen keeps
    // the picture before it, and a host with a window need not present it.
    bool wasScreenDrawn() const { return screenDrawn_; }
    // The screen lost its picture (a window uncovered): the next frame draws in full.
    void redrawScreen();
    double getTotalTime() const { return totalTime_; }
    uint64_t getTotalFrames() const { return totalFrames_; }
    uint64_t getDrawnFrames() const { return drawnFrames_; }   // of getTotalFrames(), those drawn (step 3)

    // Runs fn after the current frame's drawing (step 4).
    void runAfterDraw(std::function<void()> fn);
    // Runs fn on the main thread at the next frame's step 5; safe to call from any thread.
    void postToMainThread(std::function<void()> fn);
    // Runs the work queued for after drawing, then waits until the worker is idle and runs what
    // it posted back, again and again until nothing is left (a result may start more work).
    void waitForBackgroundWork();
    // Runs fn on the background worker (one thread, in order).
    void runInBackground(std::function<void()> fn);

    // The last drawn frame, straight alpha, top row first (empty before the first frame).
    Image captureLastFrame();

    // --- Services ---
    Renderer& getRenderer() { return *renderer_; }
    ActionManager& getActionManager() { return *actionManager_; }
    Scheduler& getScheduler() { return *scheduler_; }
    TouchDispatcher& getTouchDispatcher() { return *touchDispatcher_; }

    // Ends the running scene and forgets everything (tests; a host shutting down).
    void reset();

    // Used by transitions when they finish.
    void finishTransition(TransitionScene* transition);

    // --- SceneHost: what nodes ask of the engine, handed on to the action manager and scheduler ---
    void addAction(Action* action, Node* target, bool paused) override;
    void removeAction(Action* action) override;
    void removeActionByTag(int tag, Node* target) override;
    void removeAllActionsFromTarget(Node* target) override;
    Action* getActionByTag(int tag, const Node* target) const override;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const override;
    void scheduleUpdate(Node* target, bool paused) override;
    void unscheduleUpdate(Node* target) override;
    void pauseTarget(Node* target) override;
    void resumeTarget(Node* target) override;

private:
    Director();
    ~Director();
    void applyPendingScene();
    void drawScene();
    void runDeferredWork();

    Size visibleSize_{768, 1024};
    uint32_t viewFramebuffer_ = 0;
    int viewPixelsWide_ = 768;
    int viewPixelsHigh_ = 1024;
    Viewport viewport_{0, 0, 768, 1024};
    double animationInterval_ = 1.0 / 60;
    bool animating_ = true;
    BackgroundWork backgroundWork_ = BackgroundWork::Asynchronous;
    bool sceneLeft_ = false;   // a scene left this frame: its pictures are released at the frame's end
    bool screenDrawn_ = false;
    double totalTime_ = 0;
    uint64_t totalFrames_ = 0;
    uint64_t drawnFrames_ = 0;

    RefPtr<Scene> runningScene_;
    RefPtr<Scene> pendingScene_;

    Renderer* renderer_;   // Renderer::getInstance()
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;
};

}  // namespace engine
