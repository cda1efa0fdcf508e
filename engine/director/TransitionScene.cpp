/*
 * Turns elapsed time into a progress from 0 to 1 and lets the subclass's layout() place both
 * scenes for it. start() must come first: it stores the outgoing scene and schedules the ticks
 * that update() runs on. At progress 1 update() hands over to the Director, and finish() lets the
 * outgoing scene go and puts the incoming one back in its resting state.
 */
#include "engine/director/TransitionScene.h"

#include <algorithm>

#include "engine/director/Director.h"

namespace engine {

// A negative duration becomes 0, which update() treats as complete on its first tick.
TransitionScene::TransitionScene(float durationSeconds, Scene* incoming)
    : inScene_(incoming), duration_(std::max(durationSeconds, 0.0f)) {}

std::string TransitionScene::getDescription() const {
    return inScene_ ? inScene_->getDescription() : "TransitionScene";
}

void TransitionScene::setBackdrop(Node* backdrop) {
    // Setting the same node again must not remove it with cleanup, which the steps below would do.
    if (backdrop_ == backdrop) return;
    if (backdrop_) removeChild(backdrop_.get(), true);
    backdrop_ = backdrop;
    // A child, so it enters and exits with the transition (its actions run); visit draws it.
    if (backdrop_) addChild(backdrop_.get(), -1);
}

void TransitionScene::start(Scene* outgoing) {
    outScene_ = outgoing;
    onEnter();   // running, so its update ticks
    scheduleUpdate();
    if (outScene_) outScene_->onExitTransitionDidStart();
    // Placed before it enters, so the incoming scene never starts from its resting position.
    layout(0);
    if (inScene_) inScene_->onEnter();
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    float progress = duration_ > 0 ? static_cast<float>(std::min(elapsed_ / duration_, 1.0)) : 1.0f;
    layout(progress);
    if (progress >= 1.0f) Director::getInstance()->finishTransition(this);
}

void TransitionScene::finish() {
    if (finished_) return;
    // Set before the callbacks below, so a nested finish() or update() returns at once.
    finished_ = true;
    unscheduleUpdate();
    if (outScene_) {
        outScene_->onExit();
        outScene_->cleanup();
        outScene_.reset();
    }
    // Undoes whatever a slide or flip left on the scene.
    if (inScene_) {
        inScene_->setPosition(0, 0);
        inScene_->setScale(1);
        inScene_->setVisible(true);
        inScene_->onEnterTransitionDidFinish();
    }
    onExit();
    cleanup();
}

void TransitionScene::visit(Renderer& renderer, const DrawState& parentState) {
    float progress = duration_ > 0 ? static_cast<float>(std::min(elapsed_ / duration_, 1.0)) : 1.0f;
    Scene* first = outScene_.get();
    Scene* second = inScene_.get();
    // The later one covers the earlier, so swapping puts the outgoing scene on top.
    if (isOutgoingOnTop(progress)) std::swap(first, second);
    if (backdrop_) backdrop_->visit(renderer, parentState);
    if (first) first->visit(renderer, parentState);
    if (second) second->visit(renderer, parentState);
}

// Both move in step, one width apart: at width 768, side 1, progress 0.25, incoming x is 576 and
// outgoing x is -192.
void TransitionScene::slide(float side, float progress) {
    float width = Director::getInstance()->getVisibleSize().width;
    if (inScene_) inScene_->setPosition(side * width * (1 - progress), 0);
    if (outScene_) outScene_->setPosition(-side * width * progress, 0);
}

RefPtr<TransitionFlipX> TransitionFlipX::create(float durationSeconds, Scene* incoming) {
    return RefPtr<TransitionFlipX>(new TransitionFlipX(durationSeconds, incoming));
}

// At progress 0.25 the outgoing scene has half its width; at 0.5 both are hidden; at 0.75 the
// incoming one has half.
void TransitionFlipX::layout(float progress) {
    // Scenes ignore the anchor for position but scale around it: the centre stays put.
    float outWidth = progress < 0.5f ? 1 - progress * 2 : 0;
    float inWidth = progress < 0.5f ? 0 : progress * 2 - 1;
    if (outScene_) {
        outScene_->setScale(std::max(outWidth, 0.0f), 1);
        outScene_->setVisible(outWidth > 0);
    }
    if (inScene_) {
        inScene_->setScale(std::max(inWidth, 0.0f), 1);
        inScene_->setVisible(inWidth > 0 || progress >= 1);
    }
}

}  // namespace engine
