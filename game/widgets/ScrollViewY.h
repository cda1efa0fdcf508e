// ScrollViewY: a clipped vertical list of tappable menu items, in one column or a grid, that the
// player drags up and down; a release glides on, slowing each frame, and stops at the ends. A
// touch that stays within 10 units of where it began is a tap on the item under it; more is a drag.
// The list does the items' hit-testing and activation itself (they sit in no menu).
#pragma once

#include <vector>

#include "engine/scene/Layer.h"

class ClipEntity;
namespace engine {
class MenuItem;
class Touch;
class TouchListener;
}  // namespace engine

class ScrollViewY : public engine::Layer {
public:
    static constexpr float kTapSlop = 10;              // units a tap may wander in x and in y
    static constexpr double kGlideDecay = 0.95;        // velocity kept per frame while gliding
    static constexpr float kVelocityGain = 1.2f;       // the sampled speed is boosted this much
    static constexpr float kLeaveSettleSeconds = 0.3f;
    static constexpr float kStopSettleSeconds = 0.2f;
    static constexpr float kStartDelaySeconds = 0.7f;
    static constexpr float kStartGlideSeconds = 1.5f;

    [[nodiscard]] static engine::RefPtr<ScrollViewY> create(float width, float height, float topInset,
                                                            float endMargin, float spacing);
    [[nodiscard]] static engine::RefPtr<ScrollViewY> create(float width, float height);

    virtual bool init(float width, float height, float topInset, float endMargin, float spacing);
    virtual bool getEnableScroll() const { return enableScroll_; }
    virtual void setEnableScroll(bool enable) { enableScroll_ = enable; }

    // A grid of `columns` columns centred on x = xOffset (for items of one width), rows advancing
    // by the first item's height plus the spacing.
    void addItem(const std::vector<engine::Node*>& items, int columns, float xOffset, float columnGap = 0);
    template <typename T>
    void addItem(const std::vector<engine::RefPtr<T>>& items, int columns, float xOffset, float columnGap = 0) {
        std::vector<engine::Node*> nodes;
        nodes.reserve(items.size());
        for (const auto& item : items) nodes.push_back(item.get());
        addItem(nodes, columns, xOffset, columnGap);
    }
    // One full row holding one node.
    void addItem(engine::Node* node);
    template <typename T>
    void addItem2(engine::Node* header, const std::vector<engine::RefPtr<T>>& items, int columns, float xOffset,
                  float columnGap) {
        addItem(header);
        addItem(items, columns, xOffset, columnGap);
    }
    // Moves the far end to where the last row's lower edge meets the window's lower edge, as far
    // up as the first row sits below its top (the grid's own end leaves room past the last row).
    // Call it after the last addItem; a list that fits its window stays at its lower bound.
    void endAtLastRow();
    // Lays the visible children of the content out again in one column from the top.
    void arrange();
    // The i-th child of the content, or null.
    engine::Node* getItemByIndex(size_t index) const;
    // At rest at the first row.
    void reset();
    // Shows the far end, then glides back to the first row (0.7 s pause, 1.5 s move).
    void start();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    std::string getDescription() const override { return "ScrollViewY"; }

    // --- What tests and panels look at ---
    engine::Node* getContent() const { return content_; }
    ClipEntity* getClip() const { return clip_; }
    float getLowerBound() const { return lowerBound_; }
    float getUpperBound() const { return scrollLimit_ + endMargin_; }
    float getCursor() const { return cursor_; }
    float getVelocity() const { return velocity_; }
    bool isGliding() const { return inertia_; }
    bool isTouching() const { return touching_; }

protected:
    ScrollViewY() = default;

private:
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    bool isInsideWindow(engine::Vec2 local) const;
    engine::MenuItem* itemAt(engine::Node* parent, engine::Vec2 worldPoint) const;
    float clampedToBounds(float y) const;
    void settle(float seconds);
    void glide(float dt);
    void placeRow(engine::Node* node, bool first);

    bool enableScroll_ = true;
    ClipEntity* clip_ = nullptr;         // owned as a child
    engine::Node* content_ = nullptr;    // owned by the clip
    float width_ = 0, height_ = 0;
    bool inertia_ = false;
    bool tracking_ = false;
    bool touching_ = false;
    float velocity_ = 0;   // units per second; positive moves the content up
    float previousY_ = 0;
    float startX_ = 0, startY_ = 0;
    float lastY_ = 0;      // in the list's own space
    float delta_ = 0;
    float topInset_ = 0;
    float endMargin_ = 0;
    float spacing_ = 0;
    float lowerBound_ = 0;
    float scrollLimit_ = 0;
    float halfFirstHeight_ = 0;
    float halfHeight_ = 0;
    float cursor_ = 0;
    engine::RefPtr<engine::MenuItem> touchedItem_;
    bool moved_ = false;
    int touchId_ = -1;   // the finger that drives the list
    engine::RefPtr<engine::TouchListener> listener_;
};
