// TransitionScene: shows the change from the outgoing scene to the incoming one over a duration.
// At its start the incoming scene gets its enter notification and its actions start; at its end
// the outgoing scene gets exit and cleanup and is released, and the incoming one runs alone.
// TransitionSlideInR / TransitionSlideInL / TransitionFlipX are the three kinds.
#pragma once

#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    Scene* getInScene() const { return inScene_.get(); }
    Scene* getOutScene() const { return outScene_.get(); }
    float getDuration() const { return duration_; }
    // What shows wherever neither scene covers the screen (behind a flip's turning scene, say):
    // drawn first, entered and exited with the transition. Null (the default) leaves the clear
    // colour there. Set before the transition starts.
    void setBackdrop(Node* backdrop);
    Node* getBackdrop() const { return backdrop_.get(); }

    // Called by the Director when the transition takes over from `outgoing` (may be null).
    void start(Scene* outgoing);
    void update(float dt) override;
    void visit(Renderer& renderer, const DrawState& parentState) override;
    // Finishes now (the Director's reset); the outgoing scene is exited and cleaned up.
    void finish();
    std::string getDescription() const override;

protected:
    TransitionScene(float durationSeconds, Scene* incoming);
    // Places both scenes for progress 0..1.
    virtual void layout(float progress) = 0;
    // Whether the outgoing scene is drawn over the incoming one at this progress.
    virtual bool isOutgoingOnTop(float progress) const { (void)progress; return false; }
    // The slides' layout: side 1 brings the incoming scene from the right, -1 from the left.
    void slide(float side, float progress);

    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    RefPtr<Node> backdrop_;
    float duration_;
    double elapsed_ = 0;
    bool finished_ = false;
};

// The incoming scene slides in from one edge, pushing the outgoing one out at the other:
// TransitionSlideInR comes from the right, TransitionSlideInL from the left.
enum class SlideFrom { Right = 1, Left = -1 };
template <SlideFrom from>
class TransitionSlideIn final : public TransitionScene {
public:
    [[nodiscard]] static RefPtr<TransitionSlideIn> create(float durationSeconds, Scene* incoming) {
        return RefPtr<TransitionSlideIn>(new TransitionSlideIn(durationSeconds, incoming));
    }
    [[nodiscard]] static RefPtr<TransitionSlideIn> create(float durationSeconds, const RefPtr<Scene>& incoming) {
        return create(durationSeconds, incoming.get());
    }
protected:
    using TransitionScene::TransitionScene;
    void layout(float progress) override { slide(static_cast<float>(from), progress); }
};
using TransitionSlideInR = TransitionSlideIn<SlideFrom::Right>;
using TransitionSlideInL = TransitionSlideIn<SlideFrom::Left>;

// A horizontal flip: the outgoing scene turns edge-on in the first half, the incoming one turns
// face-on in the second half (a squeeze of the width around the screen's centre).
class TransitionFlipX final : public TransitionScene {
public:
    [[nodiscard]] static RefPtr<TransitionFlipX> create(float durationSeconds, Scene* incoming);
    [[nodiscard]] static RefPtr<TransitionFlipX> create(float durationSeconds, const RefPtr<Scene>& incoming) {
        return create(durationSeconds, incoming.get());
    }
protected:
    using TransitionScene::TransitionScene;
    void layout(float progress) override;
    bool isOutgoingOnTop(float progress) const override { return progress < 0.5f; }
};

}  // namespace engine
