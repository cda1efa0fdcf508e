// Node: the element of the scene graph. It has a transform (position in its parent's space,
// anchor point, content size, scale, rotation), visibility, z-order, tag, name, opacity and
// colour, and children that it keeps alive. It runs actions, per-frame updates and touch
// listeners while it is running (between onEnter and onExit).
//
// Children draw in ascending local z, equal z in insertion order, negative z before the parent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Action;
class Renderer;
class Scene;
class TouchListener;

// What a parent hands its children while drawing: the transform into the target and the
// colour and opacity that cascade (both 255 unless an ancestor cascades something else).
struct DrawState {
    AffineTransform transform;
    uint8_t opacity = 255;
    Color3B color = Color3B::white();
};

class Node : public Ref {
public:
    [[nodiscard]] static RefPtr<Node> create();
    ~Node() override;

    // --- Transform ---
    virtual void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    virtual void setAnchorPoint(Vec2 anchor);   // fraction of the content size
    Vec2 getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    }
    // Scene and Layer place their origin at their position whatever their anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }

    virtual void setContentSize(Size size);
    Size getContentSize() const { return contentSize_; }

    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX);
    void setScaleY(float scaleY);
    float getScale() const { return scaleX_; }   // meaningful when x and y agree
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    virtual void setRotation(float degreesClockwise);
    float getRotation() const { return rotation_; }

    // Local space to the parent's space.
    AffineTransform getNodeToParentTransform() const;
    // Local space to the scene's space (the screen), through every ancestor.
    AffineTransform getNodeToWorldTransform() const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    // The box (0,0)-(content size) under the local transform, in the parent's space.
    Rect getBoundingBox() const;

    // --- Appearance ---
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Color3B color) { color_ = color; }
    Color3B getColor() const { return color_; }
    // Cascading nodes pass their opacity / colour on to their children (multiplied).
    void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled) { cascadeColor_ = enabled; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- Identity ---
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& getName() const { return name_; }
    // The type's name for logs and the trace ("Sprite", "TitleLayer"); scenes carry the name they were made with.
    virtual std::string getDescription() const { return "Node"; }

    // --- Children ---
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, std::string name);
    // The same for a fresh RefPtr, so addChild(Sprite::create("x.png")) keeps its only owner alive.
    template <typename T, typename... Rest>
    void addChild(const RefPtr<T>& child, Rest&&... rest) {
        addChild(static_cast<Node*>(child.get()), std::forward<Rest>(rest)...);
    }
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true) { removeFromParentAndCleanup(cleanup); }
    void removeFromParentAndCleanup(bool cleanup);
    // Owned by this node; do not keep the pointer past the next removeChild().
    Node* getChildByTag(int tag) const;
    Node* getChildByName(std::string_view name) const;
    // Depth first through the whole subtree; "a/b" is the node b somewhere under a node a.
    Node* findDescendantByName(std::string_view path) const;
    const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    Scene* getScene() const;

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }

    // --- Running ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops this node's and its subtree's actions, updates and touch listeners for good.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- Actions ---
    // The node keeps the action until it is done; on a node that is not running it waits, paused.
    Action* runAction(Action* action);
    template <typename T>
    Action* runAction(const RefPtr<T>& action) { return runAction(static_cast<Action*>(action.get())); }
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- Per-frame update ---
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }

    // --- Touches ---
    // The listener is offered touches while this node is running, in reverse drawing order.
    void addTouchListener(TouchListener* listener);
    void addTouchListener(const RefPtr<TouchListener>& listener) { addTouchListener(listener.get()); }
    void removeTouchListener(TouchListener* listener);
    void removeAllTouchListeners();
    const std::vector<RefPtr<TouchListener>>& getTouchListeners() const { return touchListeners_; }

    // --- Drawing ---
    // Draws this node and its subtree. visit() with no argument starts from an identity parent
    // transform (a render texture's way of drawing a node into itself).
    virtual void visit(Renderer& renderer, const DrawState& parentState);
    void visit();
    // Draws only this node, with its full transform into the target.
    virtual void draw(Renderer& renderer, const DrawState& state) { (void)renderer; (void)state; }
    // Calls fn for this node and the subtree in drawing order (the order touches are offered in reverse).
    void forEachInDrawOrder(const std::function<void(Node*)>& fn, bool visibleOnly = false);

    // Children sorted for drawing (stable by z, then insertion order).
    void sortChildrenIfNeeded();

protected:
    Node();
    DrawState childState(const DrawState& mine) const;

    Vec2 position_{};
    Vec2 anchorPoint_{};
    Size contentSize_{};
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchorForPosition_ = false;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_ = Color3B::white();
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(size_t index, bool cleanup);

    int tag_ = -1;
    std::string name_;
    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    Node* parent_ = nullptr;   // back-pointer; the parent holds us
    std::vector<RefPtr<Node>> children_;
    bool childrenNeedSort_ = false;
    bool running_ = false;
    bool updateScheduled_ = false;
    std::vector<RefPtr<TouchListener>> touchListeners_;
};

}  // namespace engine
