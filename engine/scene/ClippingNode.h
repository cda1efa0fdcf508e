// ClippingNode: draws its children only where its stencil node draws. With alpha threshold 1 (the
// default) every fragment of the stencil counts; below 1 only fragments whose alpha is above the
// threshold. Inverted draws the children only where the stencil does not. Clipping nests and
// works inside render textures. The stencil node is drawn with this node's transform and is not
// shown itself.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    [[nodiscard]] static RefPtr<ClippingNode> create();
    [[nodiscard]] static RefPtr<ClippingNode> create(Node* stencil);
    [[nodiscard]] static RefPtr<ClippingNode> create(const RefPtr<Node>& stencil) { return create(stencil.get()); }

    Node* getStencil() const { return stencil_.get(); }
    void setStencil(Node* stencil);
    void setStencil(const RefPtr<Node>& stencil) { setStencil(stencil.get()); }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    bool isInverted() const { return inverted_; }
    void setInverted(bool inverted) { inverted_ = inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const DrawState& parentState) override;
    std::string getDescription() const override { return "ClippingNode"; }

protected:
    ClippingNode() = default;

private:
    bool ownsStencilRunning() const;

    RefPtr<Node> stencil_;
    float alphaThreshold_ = 1;
    bool inverted_ = false;
};

}  // namespace engine
