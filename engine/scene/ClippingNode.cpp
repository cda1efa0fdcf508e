#include "engine/scene/ClippingNode.h"

#include "engine/render/Renderer.h"

namespace engine {

RefPtr<ClippingNode> ClippingNode::create() { return RefPtr<ClippingNode>(new ClippingNode()); }

RefPtr<ClippingNode> ClippingNode::create(Node* stencil) {
    RefPtr<ClippingNode> node = create();
    node->setStencil(stencil);
    return node;
}

// A stencil that belongs to a parent elsewhere runs with that parent; one of our own runs with us.
bool ClippingNode::ownsStencilRunning() const { return stencil_ && stencil_->getParent() == nullptr; }

void ClippingNode::setStencil(Node* stencil) {
    if (stencil_.get() == stencil) return;
    if (isRunning() && ownsStencilRunning()) stencil_->onExit();
    stencil_ = stencil;
    if (isRunning() && ownsStencilRunning()) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (ownsStencilRunning()) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (ownsStencilRunning()) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (ownsStencilRunning()) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (ownsStencilRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (ownsStencilRunning()) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const DrawState& parentState) {
    if (!isVisible()) return;
    DrawState mine = parentState;
    mine.transform = parentState.transform * getNodeToParentTransform();

    // The stencil is placed as a child would be; its colour and fading do not matter, only where
    // (and, below threshold 1, how opaquely) it draws. No stencil: an empty area.
    renderer.beginClipStencil(alphaThreshold_, inverted_);
    if (stencil_) {
        DrawState stencilState;
        stencilState.transform = mine.transform;
        stencil_->visit(renderer, stencilState);
    }
    renderer.beginClipContent();

    sortChildrenIfNeeded();
    DrawState forChildren = childState(mine);
    const std::vector<RefPtr<Node>>& children = getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) children[i]->visit(renderer, forChildren);
    draw(renderer, mine);
    for (; i < children.size(); ++i) children[i]->visit(renderer, forChildren);

    renderer.endClip();
}

}  // namespace engine
