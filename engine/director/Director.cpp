// Director: the frame loop, scene changes, the view and the shared services.
// Sections: creation, view, scenes, frame loop, background work, capture.
#include "engine/director/Director.h"

#include <algorithm>
#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/actions/ActionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/system/Log.h"
#include "engine/system/Trace.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/director/Scheduler.h"
#include "engine/director/TransitionScene.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/system/Worker.h"

namespace engine {

// --- Creation ---

Director* Director::getInstance() {
    static Director* instance = new Director();   // never destroyed: nodes may outlive main()
    return instance;
}

Director::Director()
    : renderer_(&Renderer::getInstance()),
      actionManager_(std::make_unique<ActionManager>()),
      scheduler_(std::make_unique<Scheduler>()),
      touchDispatcher_(std::make_unique<TouchDispatcher>()) {
    trace::setClock([this] { return totalTime_; });
    SceneHost::install(this);
    touchDispatcher_->setSceneSource([this]() -> Scene* { return isInTransition() ? nullptr : runningScene_.get(); });
}

Director::~Director() = default;


// --- View ---

void Director::setScreenSize(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) {
        log::warn("Director: screen size ", screenWidth, "x", screenHeight, " ignored");
        return;
    }
    // Fixed width: the design is 768 units wide and as high as the screen's shape needs.
    float height = std::ceil(kDesignWidth * static_cast<float>(screenHeight) / static_cast<float>(screenWidth));
    visibleSize_ = Size(kDesignWidth, height);
}

void Director::setViewTarget(uint32_t framebuffer, int pixelsWide, int pixelsHigh) {
    setViewTarget(framebuffer, pixelsWide, pixelsHigh, {0, 0, pixelsWide, pixelsHigh});
}

void Director::setViewTarget(uint32_t framebuffer, int pixelsWide, int pixelsHigh, Viewport viewport) {
    viewFramebuffer_ = framebuffer;
    viewPixelsWide_ = pixelsWide;
    viewPixelsHigh_ = pixelsHigh;
    viewport_ = viewport;
    renderer_->invalidateScreen();   // a new or resized framebuffer holds no picture of ours
}

void Director::redrawScreen() { renderer_->invalidateScreen(); }

Vec2 Director::convertViewToDesign(float pixelX, float pixelY) const {
    float x = (pixelX - static_cast<float>(viewport_.x)) * visibleSize_.width /
              static_cast<float>(std::max(viewport_.width, 1));
    float y = (pixelY - static_cast<float>(viewport_.y)) * visibleSize_.height /
              static_cast<float>(std::max(viewport_.height, 1));
    return {x, visibleSize_.height - y};
}

// --- Scenes ---

void Director::runWithScene(Scene* scene) {
    if (runningScene_) {
        replaceScene(scene);
        return;
    }
    pendingScene_ = scene;
    applyPendingScene();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log::warn("Director: replaceScene with no scene ignored");
        return;
    }
    pendingScene_ = scene;
}

bool Director::isInTransition() const {
    return dynamic_cast<TransitionScene*>(runningScene_.get()) != nullptr;
}

Scene* Director::getActiveScene() const {
    if (auto* transition = dynamic_cast<TransitionScene*>(runningScene_.get()))
        return transition->getInScene();
    return runningScene_.get();
}

void Director::applyPendingScene() {
    if (!pendingScene_ || isInTransition()) return;   // a transition finishes first
    RefPtr<Scene> next = std::move(pendingScene_);
    RefPtr<Scene> previous = runningScene_;
    touchDispatcher_->clear();
    if (auto* transition = dynamic_cast<TransitionScene*>(next.get())) {
        runningScene_ = next;
        transition->start(previous.get());
        if (transition->getInScene())
            trace::emit("scene", {{"name", transition->getInScene()->getDescription()}});
        return;
    }
    if (previous) {
        previous->onExitTransitionDidStart();
        previous->onExit();
        previous->cleanup();
        sceneLeft_ = true;
    }
    runningScene_ = next;
    next->onEnter();
    trace::emit("scene", {{"name", next->getDescription()}});
    next->onEnterTransitionDidFinish();
}

void Director::finishTransition(TransitionScene* transition) {
    if (runningScene_.get() != transition) return;
    RefPtr<Scene> keep = runningScene_;   // the transition lives until finish() returns
    runningScene_ = transition->getInScene();
    transition->finish();
    sceneLeft_ = true;
}

// --- Frame loop ---

void Director::mainLoop(float dt, FrameDrawing drawing) {
    if (!animating_) return;
    totalTime_ += dt;
    ++totalFrames_;
    // The steps as Director.h and engine/README.md number them.
    actionManager_->update(dt);   // 1
    scheduler_->update(dt);
    AudioEngine::getInstance().update(dt);   // fades and ducking, after what the frame played or stopped
    applyPendingScene();          // 2
    screenDrawn_ = false;
    if (drawing == FrameDrawing::Draw) {          // 3
        drawScene();
        ++drawnFrames_;
    }
    runDeferredWork();            // 4 and 5
    // 6
    const bool sceneLeft = sceneLeft_;
    if (sceneLeft_) {
        // The pictures of a scene that left go with it (the cache alone holds them now); a
        // scene that comes back loads them again.
        sceneLeft_ = false;
        TextureCache::getInstance().removeUnusedTextures();
    }
    // The pictures loaded this frame join pages, so that the next frame draws them together.
    if (renderer_->isReady()) TextureCache::getInstance().packNewPictures(pendingScene_ || isInTransition());
#if defined(__GLIBC__)
    // What the scene that left freed sits in the heaps' free lists, in pieces between what
    // stays; glibc gives the system back only the top of a heap by itself. Once a scene, the
    // whole pages come back (2 MB at the peak of a pizza).
    if (sceneLeft) malloc_trim(0);
#endif
}

void Director::drawScene() {
    if (!renderer_->isReady()) return;
    // GL counts the viewport from the bottom left.
    renderer_->beginFrame(viewFramebuffer_, visibleSize_, viewport_.x,
                          viewPixelsHigh_ - viewport_.y - viewport_.height, viewport_.width, viewport_.height);
    renderer_->clear({0, 0, 0, 1});
    if (runningScene_) runningScene_->visit(*renderer_, DrawState{});
    renderer_->endFrame();
    screenDrawn_ = renderer_->wasLastFrameDrawn();
}

void Director::runAfterDraw(std::function<void()> fn) { Worker::getInstance().runAfterDraw(std::move(fn)); }

void Director::runDeferredWork() {
    if (backgroundWork_ == BackgroundWork::FinishEachFrame) {
        waitForBackgroundWork();
        return;
    }
    // Work queued by the deferred work itself waits for the next frame.
    Worker& worker = Worker::getInstance();
    worker.runBehindFrames();   // no frame waits for it: it gives way to their drawing
    worker.runAfterDrawWork();
    worker.runPosted(false);
}

// --- Background work ---

void Director::runInBackground(std::function<void()> fn) { Worker::getInstance().run(std::move(fn)); }

void Director::postToMainThread(std::function<void()> fn) { Worker::getInstance().postToMainThread(std::move(fn)); }

void Director::waitForBackgroundWork() {
    // Work queued to run after drawing may itself start background jobs.
    Worker& worker = Worker::getInstance();
    worker.runAfterDrawWork();
    // A result applied here may start more work (a gallery page dropped brings the next one near).
    while (worker.runPosted(true)) {
    }
}

// --- What nodes ask of the engine ---

void Director::addAction(Action* action, Node* target, bool paused) { actionManager_->addAction(action, target, paused); }
void Director::removeAction(Action* action) { actionManager_->removeAction(action); }
void Director::removeActionByTag(int tag, Node* target) { actionManager_->removeActionByTag(tag, target); }
void Director::removeAllActionsFromTarget(Node* target) { actionManager_->removeAllActionsFromTarget(target); }
Action* Director::getActionByTag(int tag, const Node* target) const { return actionManager_->getActionByTag(tag, target); }
size_t Director::getNumberOfRunningActionsInTarget(const Node* target) const {
    return actionManager_->getNumberOfRunningActionsInTarget(target);
}
void Director::scheduleUpdate(Node* target, bool paused) { scheduler_->scheduleUpdate(target, paused); }
void Director::unscheduleUpdate(Node* target) { scheduler_->unscheduleUpdate(target); }
void Director::pauseTarget(Node* target) {
    actionManager_->pauseTarget(target);
    scheduler_->pauseTarget(target);
}
void Director::resumeTarget(Node* target) {
    actionManager_->resumeTarget(target);
    scheduler_->resumeTarget(target);
}

// --- Capture ---

Image Director::captureLastFrame() {
    int width = viewPixelsWide_, height = viewPixelsHigh_;
    if (!renderer_->isReady() || totalFrames_ == 0 || width <= 0 || height <= 0) return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    renderer_->pushTarget(viewFramebuffer_, width, height);
    renderer_->readPixels(0, 0, width, height, pixels.data());   // top row first
    renderer_->popTarget();
    Image::unpremultiply(pixels.data(), static_cast<size_t>(width) * height);
    return Image(width, height, std::move(pixels));
}

void Director::reset() {
    waitForBackgroundWork();
    if (auto* transition = dynamic_cast<TransitionScene*>(runningScene_.get())) {
        RefPtr<Scene> incoming = transition->getInScene();
        finishTransition(transition);
    }
    if (runningScene_) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
        runningScene_->cleanup();
    }
    runningScene_.reset();
    pendingScene_.reset();
    touchDispatcher_->clear();
    actionManager_->removeAllActions();
    Worker::getInstance().dropAfterDrawWork();
    totalTime_ = 0;
    totalFrames_ = 0;
    drawnFrames_ = 0;
    animating_ = true;
    screenDrawn_ = false;
    renderer_->invalidateScreen();
}

}  // namespace engine
