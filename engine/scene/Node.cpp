// Node: transform, children, running state, and the hooks into actions, updates and touches.
// Sections: creation, transform, children, running, actions and updates, touches, drawing.
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/system/Log.h"
#include "engine/scene/TouchListener.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"

namespace engine {
namespace {
// One counter serves all nodes. Only the order of two stamps matters, not their values, so gaps
// among siblings do no harm.
uint64_t nextOrderOfArrival = 1;
}

// --- Creation ---

Node::Node() = default;

Node::~Node() {
    // Others may still hold references to the children, so their raw back-pointers are cleared
    // before this node's memory goes.
    for (RefPtr<Node>& child : children_) child->parent_ = nullptr;
    // Frees the listeners to be added to another node if someone else still holds them.
    for (RefPtr<TouchListener>& listener : touchListeners_) listener->setRegistered(false);
}

RefPtr<Node> Node::create() { return RefPtr<Node>(new Node()); }

// --- Transform ---

void Node::setPosition(Vec2 position) { position_ = position; }
void Node::setAnchorPoint(Vec2 anchor) { anchorPoint_ = anchor; }
void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchorForPosition_ = ignore; }
void Node::setContentSize(Size size) { contentSize_ = size; }
void Node::setScale(float scale) { scaleX_ = scaleY_ = scale; }
void Node::setScale(float scaleX, float scaleY) { scaleX_ = scaleX; scaleY_ = scaleY; }
void Node::setScaleX(float scaleX) { scaleX_ = scaleX; }
void Node::setScaleY(float scaleY) { scaleY_ = scaleY; }
void Node::setRotation(float degreesClockwise) { rotation_ = degreesClockwise; }

AffineTransform Node::getNodeToParentTransform() const {
    // translate(position) * rotate * scale * translate(-anchor): the anchor lands on the position.
    // Nodes that ignore the anchor for positioning put their origin there instead.
    Vec2 anchor = getAnchorPointInPoints();
    // With size 100x40, anchor (0.5, 0.5) and position (0, 0), origin is (50, 20) and an unscaled
    // node gets tx = 50 - 50 = 0. At scale 2, tx = 50 - 100 = -50: the anchor still serves as the
    // pivot although it does not shift the node.
    Vec2 origin = ignoreAnchorForPosition_ ? position_ + anchor : position_;
    float radians = rotation_ * std::numbers::pi_v<float> / 180.0f;
    float cosine = std::cos(radians), sine = std::sin(radians);
    AffineTransform t;
    // Clockwise in a y-up space.
    t.a = cosine * scaleX_;
    // At 90 degrees and scale 1, b is -1 and c is 1, so local (1, 0) maps to (0, -1): right turns
    // to down.
    t.b = -sine * scaleX_;
    t.c = sine * scaleY_;
    t.d = cosine * scaleY_;
    t.tx = origin.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = origin.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor multiplies on the left, so the node's own transform is applied first and the
    // root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToWorldSpace(Vec2 local) const { return getNodeToWorldTransform().apply(local); }
Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return getNodeToWorldTransform().inverse().apply(world);
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(Vec2(), contentSize_));
}

// --- Children ---

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // Set before the child is inserted, so its onEnter() can already read the tag.
    child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, std::string name) {
    if (!child) return;
    child->name_ = std::move(name);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        log::warn("Node: addChild with no child ignored");
        return;
    }
    if (child->parent_) {
        assert(!"child already has a parent");
        log::warn("Node: '", child->getDescription(), "' already has a parent; addChild ignored");
        return;
    }
    // Linked before it is entered, so that onEnter() can reach its parent and scene. Under a
    // parent that is not running, the child is entered later by the parent's own onEnter().
    insertChild(child, localZOrder);
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int localZOrder) {
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival++;
    children_.emplace_back(child);
    // Sorting waits until the order is needed, so adding many children costs one sort.
    childrenNeedSort_ = true;
}

void Node::setLocalZOrder(int z) {
    // Setting the same z again keeps the node's place among its equals.
    if (localZOrder_ == z) return;
    localZOrder_ = z;
    orderOfArrival_ = nextOrderOfArrival++;   // a re-ordered node goes after its equals
    if (parent_) parent_->childrenNeedSort_ = true;
}

void Node::removeChild(Node* child, bool cleanupChild) {
    // Looks at direct children only; a null pointer or a stranger matches nothing and is ignored.
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) {
            detachChild(i, cleanupChild);
            return;
        }
}

// The order matters: the exit notifications and cleanup run while the parent link still stands,
// and only then is the child unlinked and erased. A child of a node that is not running gets no
// exit calls.
void Node::detachChild(size_t index, bool cleanupChild) {
    RefPtr<Node> child = children_[index];   // alive until the notifications are done
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child keeps its actions, scheduled update and touch listeners, so it can
    // be added again and carry on.
    if (cleanupChild) child->cleanup();
    child->parent_ = nullptr;
    // The index may have moved if onExit changed the children.
    auto it = std::find(children_.begin(), children_.end(), child);
    // Not found means a nested call made during the notifications has already erased it.
    if (it != children_.end()) children_.erase(it);
}

void Node::removeAllChildren(bool cleanupChildren) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanupChildren);
}

void Node::removeFromParentAndCleanup(bool cleanupNode) {
    // The parent may hold the last reference, so this node can be destroyed by the time the call
    // returns; nothing here may use a member afterwards.
    if (parent_) parent_->removeChild(this, cleanupNode);
}

Node* Node::getChildByTag(int tag) const {
    for (const RefPtr<Node>& child : children_)
        if (child->tag_ == tag) return child.get();
    return nullptr;
}

// The first match in the current child order wins. Sorting rearranges that order, so with
// duplicate names the result can change with z.
Node* Node::getChildByName(std::string_view name) const {
    for (const RefPtr<Node>& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

namespace {
Node* findDepthFirst(const Node* node, std::string_view name) {
    for (const RefPtr<Node>& child : node->getChildren()) {
        // A child is tested before its own subtree, and that subtree before the next sibling. The
        // starting node itself is not tested.
        if (child->getName() == name) return child.get();
        if (Node* found = findDepthFirst(child.get(), name)) return found;
    }
    return nullptr;
}
}  // namespace

Node* Node::findDescendantByName(std::string_view path) const {
    const Node* from = this;
    while (true) {
        size_t slash = path.find('/');
        // Each step commits to the first match: for "a/b" with two nodes named a, only the first
        // one's subtree is searched for b. With no slash left, substr() takes the whole remainder.
        Node* found = findDepthFirst(from, path.substr(0, slash));
        if (!found || slash == std::string_view::npos) return found;
        from = found;
        path = path.substr(slash + 1);
    }
}

Scene* Node::getScene() const {
    const Node* top = this;
    while (top->parent_) top = top->parent_;
    // Null when the topmost node is not a Scene, as in a subtree that has not been attached yet.
    return dynamic_cast<Scene*>(const_cast<Node*>(top));
}

void Node::sortChildrenIfNeeded() {
    if (!childrenNeedSort_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const RefPtr<Node>& l, const RefPtr<Node>& r) {
        // For example, z 0 stamp 5, z -1 stamp 7 and z 0 stamp 2 sort to stamps 7, 2, 5.
        if (l->localZOrder_ != r->localZOrder_) return l->localZOrder_ < r->localZOrder_;
        return l->orderOfArrival_ < r->orderOfArrival_;
    });
    childrenNeedSort_ = false;
}

// --- Running ---

void Node::onEnter() {
    // Set before the children are entered: a child added to this node from one of their onEnter()
    // calls is then entered by addChild() at once, and as the copy below lacks it, it is not
    // entered twice.
    running_ = true;
    if (SceneHost* host = SceneHost::get()) host->resumeTarget(this);
    // A copy: a child's onEnter may add or remove siblings.
    std::vector<RefPtr<Node>> children = children_;
    // The parent check skips a child that an earlier sibling's onEnter() has removed.
    for (RefPtr<Node>& child : children)
        if (child->parent_ == this) child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> children = children_;
    for (RefPtr<Node>& child : children)
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> children = children_;
    for (RefPtr<Node>& child : children)
        if (child->parent_ == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    // Paused rather than removed, so that a later onEnter() can resume the same actions and
    // updates.
    if (SceneHost* host = SceneHost::get()) host->pauseTarget(this);
    // Cleared before the children exit, so a child added to this node meanwhile is not entered.
    running_ = false;
    std::vector<RefPtr<Node>> children = children_;
    for (RefPtr<Node>& child : children)
        if (child->parent_ == this) child->onExit();
}

// Unlike onExit(), this discards: a node used again afterwards needs its actions, update and touch
// listeners set up anew. The children stay attached, and the copy lets their cleanup() change the
// list.
void Node::cleanup() {
    stopAllActions();
    unscheduleUpdate();
    removeAllTouchListeners();
    std::vector<RefPtr<Node>> children = children_;
    for (RefPtr<Node>& child : children) child->cleanup();
}

// --- Actions and updates ---

namespace {

SceneHost* hostFor(const char* request) {
    SceneHost* host = SceneHost::get();
    if (!host) {
        // Shared by all requests, so the error is logged once per program run and names only the
        // first request dropped.
        static bool told = false;
        if (!told) log::error("Node: ", request, " with no engine running the scene graph; dropped");
        told = true;
    }
    return host;
}

}  // namespace

// Returns the action even when no host took it, so a non-null result does not prove that it was
// started.
Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    if (SceneHost* host = hostFor("runAction")) host->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    // Asks for the host directly instead of through hostFor(), so cleaning up a node when there is
    // no host logs nothing.
    if (SceneHost* host = SceneHost::get()) host->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    if (SceneHost* host = SceneHost::get()) host->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    if (SceneHost* host = SceneHost::get()) host->removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    SceneHost* host = SceneHost::get();
    return host ? host->getActionByTag(tag, this) : nullptr;
}
size_t Node::getNumberOfRunningActions() const {
    SceneHost* host = SceneHost::get();
    return host ? host->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::scheduleUpdate() {
    // The flag makes repeated calls harmless: the host is asked once until unscheduleUpdate()
    // clears it.
    if (updateScheduled_) return;
    SceneHost* host = hostFor("scheduleUpdate");
    if (!host) return;
    // Set only once a host is found, so a request that was dropped can be made again later.
    updateScheduled_ = true;
    host->scheduleUpdate(this, !running_);
}

void Node::unscheduleUpdate() {
    if (!updateScheduled_) return;
    // Cleared even with no host, so that the node can be scheduled afresh.
    updateScheduled_ = false;
    if (SceneHost* host = SceneHost::get()) host->unscheduleUpdate(this);
}

// --- Touches ---

void Node::addTouchListener(TouchListener* listener) {
    if (!listener) return;
    // The flag lives on the listener, so this also refuses adding it twice to the same node.
    if (listener->isRegistered()) {
        log::warn("Node: a touch listener can belong to one node only; ignored");
        return;
    }
    listener->setRegistered(true);
    touchListeners_.emplace_back(listener);
}

void Node::removeTouchListener(TouchListener* listener) {
    auto it = std::find(touchListeners_.begin(), touchListeners_.end(), listener);
    // A listener that belongs to another node is left alone, its registered flag included.
    if (it == touchListeners_.end()) return;
    (*it)->setRegistered(false);
    touchListeners_.erase(it);
}

void Node::removeAllTouchListeners() {
    for (RefPtr<TouchListener>& listener : touchListeners_) listener->setRegistered(false);
    touchListeners_.clear();
}

// --- Drawing ---

DrawState Node::childState(const DrawState& mine) const {
    DrawState state = mine;
    // With both opacities at 128, cascading gives 16384 / 255 = 64, rounded down. Without
    // cascading the children start again at 255, which cuts off the ancestors' opacity as well as
    // this node's own.
    state.opacity = cascadeOpacity_ ? static_cast<uint8_t>(opacity_ * mine.opacity / 255) : 255;
    if (cascadeColor_)
        state.color = {static_cast<uint8_t>(color_.r * mine.color.r / 255),
                       static_cast<uint8_t>(color_.g * mine.color.g / 255),
                       static_cast<uint8_t>(color_.b * mine.color.b / 255)};
    else
        state.color = Color3B::white();
    return state;
}

void Node::visit(Renderer& renderer, const DrawState& parentState) {
    if (!visible_) return;
    // The inherited opacity and colour go to draw() without this node's own mixed in; draw() has
    // to multiply those itself, as LayerColor does. Only the state for the children already
    // contains them.
    DrawState mine = parentState;
    mine.transform = parentState.transform * getNodeToParentTransform();
    sortChildrenIfNeeded();
    DrawState forChildren = childState(mine);
    size_t i = 0;
    // Sorting has put negative z first, so this loop stops at the first child that belongs in
    // front; i carries on from there after the node has drawn itself.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit(renderer, forChildren);
    draw(renderer, mine);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, forChildren);
}

void Node::visit() {
    // Into whatever target is current: the parent's transform is the identity.
    visit(Renderer::getInstance(), DrawState{});
}

void Node::forEachInDrawOrder(const std::function<void(Node*)>& fn, bool visibleOnly) {
    // An invisible node hides its whole subtree, as in visit(); the order below must match visit()
    // too, or touches would be offered in an order that differs from what is on screen.
    if (visibleOnly && !visible_) return;
    sortChildrenIfNeeded();
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->forEachInDrawOrder(fn, visibleOnly);
    fn(this);
    for (; i < children_.size(); ++i) children_[i]->forEachInDrawOrder(fn, visibleOnly);
}

}  // namespace engine
