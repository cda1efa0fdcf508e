// Vertical list: layout (grid and single rows), touches (tap or drag, leaving the window), and
// the per-frame velocity sampling and glide.
#include "game/widgets/ScrollViewY.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
#include "engine/scene/MenuItem.h"
#include "game/widgets/ClipEntity.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {
constexpr float kGridTailAdjust = 20;   // a full last row gives back this much of its advance
constexpr float kGridEndRoom = 100;
constexpr float kGridExtraScroll = 150;
}  // namespace

// --- Making ---

RefPtr<ScrollViewY> ScrollViewY::create(float width, float height, float topInset, float endMargin, float spacing) {
    RefPtr<ScrollViewY> list(new ScrollViewY());
    list->init(width, height, topInset, endMargin, spacing);
    return list;
}

RefPtr<ScrollViewY> ScrollViewY::create(float width, float height) { return create(width, height, 0, 0, 0); }

bool ScrollViewY::init(float width, float height, float topInset, float endMargin, float spacing) {
    if (!Layer::init()) return false;
    width_ = width;
    height_ = height;
    topInset_ = topInset;
    endMargin_ = endMargin;
    spacing_ = spacing;
    halfHeight_ = height / 2;
    cursor_ = halfHeight_ - topInset;
    setContentSize(engine::Size(width, height));

    RefPtr<ClipEntity> clip = ClipEntity::create(width, height);
    clip->setPosition(width / 2, height / 2);
    clip->setName("clip");
    addChild(clip);
    clip_ = clip.get();
    RefPtr<Node> content = Node::create();
    content->setName("content");
    clip->addChild(content);
    content_ = content.get();

    listener_ = engine::TouchListener::create();
    listener_->setSwallowTouches(false);
    listener_->onTouchBegan = [this](engine::Touch* touch) { return onTouchBegan(touch); };
    listener_->onTouchMoved = [this](engine::Touch* touch) { onTouchMoved(touch); };
    listener_->onTouchEnded = [this](engine::Touch* touch) { onTouchEnded(touch); };
    listener_->onTouchCancelled = [this](engine::Touch* touch) { onTouchEnded(touch); };
    return true;
}

// --- Layout ---

void ScrollViewY::addItem(const std::vector<Node*>& items, int columns, float xOffset, float columnGap) {
    if (items.empty() || columns <= 0) return;
    const size_t count = items.size();
    const size_t referenceIndex = count >= 10 ? 9 : 0;
    const float referenceWidth = items[referenceIndex] ? items[referenceIndex]->getBoundingBox().size.width : 0;
    const float firstX =
        xOffset + referenceWidth / 2 - (columns * referenceWidth + (columns - 1) * columnGap) / 2;
    for (size_t index = 0; index < count; ++index) {
        Node* item = items[index];
        if (!item) continue;
        content_->addChild(item);
        engine::Size box = item->getBoundingBox().size;
        float x = firstX + (columnGap + box.width) * static_cast<float>(index % columns);
        float y = static_cast<float>(static_cast<double>(cursor_) - box.height / 2.0);
        item->setPosition(x, y);
        if (content_->getChildrenCount() == 1) {
            halfFirstHeight_ = box.height / 2;
            lowerBound_ = 0;
        }
        if ((index + 1) % columns == 0) cursor_ = cursor_ - 2 * halfFirstHeight_ - spacing_;
    }
    if (count % columns == 0) cursor_ = cursor_ + 2 * halfFirstHeight_ + spacing_ - kGridTailAdjust;
    cursor_ = cursor_ - 2 * halfFirstHeight_ - spacing_ - kGridEndRoom;
    float upper = std::fabs(std::trunc(cursor_)) - height_ / 2 - spacing_ + kGridExtraScroll;
    scrollLimit_ = upper - endMargin_;
}

void ScrollViewY::endAtLastRow() {
    const auto& children = content_->getChildren();
    if (children.empty()) return;
    float lowest = 0;
    bool first = true;
    for (const RefPtr<Node>& child : children) {
        const float bottom = child->getBoundingBox().getMinY();
        lowest = first ? bottom : std::min(lowest, bottom);
        first = false;
    }
    // Content y that puts `lowest` topInset above the window's lower edge (content origin at the middle).
    const float upper = std::max(lowerBound_, -halfHeight_ + topInset_ - lowest);
    scrollLimit_ = upper - endMargin_;
}

void ScrollViewY::placeRow(Node* node, bool first) {
    float rowHeight = node->getBoundingBox().size.height;
    node->setPosition(0, cursor_ - rowHeight / 2);
    cursor_ = cursor_ - rowHeight - spacing_;
    if (first) {
        halfFirstHeight_ = rowHeight / 2;
        lowerBound_ = 0;
    }
    float upper = std::fabs(std::trunc(cursor_)) - height_ / 2 - spacing_;
    scrollLimit_ = upper - endMargin_;
}

void ScrollViewY::addItem(Node* node) {
    if (!node) return;
    content_->addChild(node);
    placeRow(node, content_->getChildrenCount() == 1);
}

void ScrollViewY::arrange() {
    cursor_ = halfHeight_ - topInset_;
    bool first = true;
    for (const RefPtr<Node>& child : content_->getChildren()) {
        if (!child->isVisible()) continue;
        placeRow(child.get(), first);
        first = false;
    }
}

Node* ScrollViewY::getItemByIndex(size_t index) const {
    const auto& children = content_->getChildren();
    return index < children.size() ? children[index].get() : nullptr;
}

void ScrollViewY::reset() {
    content_->stopAllActions();
    inertia_ = false;
    tracking_ = false;
    touching_ = false;
    content_->setPositionY(0);
}

void ScrollViewY::start() {
    content_->stopAllActions();
    content_->setPositionY(scrollLimit_ + endMargin_ + halfFirstHeight_);
    content_->runAction(engine::Sequence::create({engine::DelayTime::create(kStartDelaySeconds),
                                                  engine::MoveTo::create(kStartGlideSeconds,
                                                                         Vec2(content_->getPositionX(), 0))}));
}

// --- Running ---

void ScrollViewY::onEnter() {
    Layer::onEnter();
    scheduleUpdate();
    if (listener_ && !listener_->isRegistered()) addTouchListener(listener_.get());
}

void ScrollViewY::onExit() {
    unscheduleUpdate();
    if (listener_) removeTouchListener(listener_.get());
    // A finger held while the list goes away never ends here: let go of it, so the list is not
    // left pressed (and deaf to new fingers) when it comes back.
    if (touchedItem_ && touchedItem_->isEnabled()) touchedItem_->unselected();
    touchedItem_.reset();
    touching_ = false;
    tracking_ = false;
    Layer::onExit();
}

// --- Touches ---

bool ScrollViewY::isInsideWindow(Vec2 local) const {
    return local.x > 0 && local.x < width_ && local.y > 0 && local.y < height_;
}

// Depth first, each child's own children before the child itself.
engine::MenuItem* ScrollViewY::itemAt(Node* parent, Vec2 worldPoint) const {
    for (const RefPtr<Node>& child : parent->getChildren()) {
        if (engine::MenuItem* inner = itemAt(child.get(), worldPoint)) return inner;
        auto* item = dynamic_cast<engine::MenuItem*>(child.get());
        if (item && item->isVisible() && item->isEnabled() && item->isTouchInside(worldPoint)) return item;
    }
    return nullptr;
}

bool ScrollViewY::onTouchBegan(engine::Touch* touch) {
    // One finger drives the list: a second one would restart the drag from where it landed, and
    // the two fingers' moves would make the content jump between them.
    if (touching_) return false;
    Vec2 location = touch->getLocation();
    if (!isInsideWindow(convertToNodeSpace(location))) return false;
    touchId_ = touch->getId();
    content_->stopAllActions();
    touchedItem_ = itemAt(content_, location);
    if (touchedItem_ && touchedItem_->isEnabled()) touchedItem_->selected();
    moved_ = false;
    touching_ = true;
    startY_ = location.y;
    lastY_ = convertToNodeSpace(location).y;
    startX_ = location.x;
    delta_ = 0;
    velocity_ = 0;
    inertia_ = false;
    // Sampled from where the content is now, so that a touch on a scrolled list (one that stops
    // a glide, say) does not read the whole offset as speed and fling the list to its end.
    previousY_ = content_->getPositionY();
    tracking_ = true;
    return true;
}

float ScrollViewY::clampedToBounds(float y) const {
    float upper = getUpperBound();
    if (y > upper) y = upper;
    if (y < lowerBound_) y = lowerBound_;
    return y;
}

void ScrollViewY::settle(float seconds) {
    float target = clampedToBounds(content_->getPositionY());
    if (enableScroll_) content_->runAction(engine::MoveTo::create(seconds, Vec2(content_->getPositionX(), target)));
}

void ScrollViewY::onTouchMoved(engine::Touch* touch) {
    if (touch->getId() != touchId_) return;   // a finger that let go of the list earlier
    Vec2 location = touch->getLocation();
    if (!isInsideWindow(convertToNodeSpace(location)) && touching_) {
        touching_ = false;
        tracking_ = false;
        inertia_ = false;
        // The finger left with an item pressed: it lets go of it without activating it.
        if (touchedItem_ && touchedItem_->isEnabled()) touchedItem_->unselected();
        touchedItem_.reset();
        settle(kLeaveSettleSeconds);
        return;
    }
    if (!touching_) return;
    if (!moved_) {
        bool draggedY = std::fabs(std::trunc(location.y - startY_)) > kTapSlop;
        bool draggedX = std::fabs(std::trunc(location.x - startX_)) > kTapSlop;
        if (draggedY || draggedX) {
            if (touchedItem_ && touchedItem_->isEnabled()) touchedItem_->unselected();
            touchedItem_.reset();
            moved_ = true;
        }
    }
    // In the list's own units, so the content stays under the finger in a scaled parent too.
    const float localY = convertToNodeSpace(location).y;
    delta_ = localY - lastY_;
    lastY_ = localY;
    float y = content_->getPositionY() + delta_;
    // The content may be pulled past either end by half an item.
    y = std::min(y, getUpperBound() + halfFirstHeight_);
    y = std::max(y, lowerBound_ - halfFirstHeight_);
    if (enableScroll_) content_->setPositionY(y);
}

void ScrollViewY::onTouchEnded(engine::Touch* touch) {
    if (!touching_ || touch->getId() != touchId_) return;
    if (!moved_) {
        RefPtr<engine::MenuItem> item = std::move(touchedItem_);   // its callback may rebuild the list
        if (item && item->isEnabled()) {
            item->unselected();
            item->activate();
        }
        moved_ = false;
    }
    touching_ = false;
    tracking_ = false;
    inertia_ = true;
}

// --- Per frame ---

void ScrollViewY::update(float dt) {
    if (inertia_) {
        glide(dt);
    } else if (tracking_ && dt > 0) {
        velocity_ = (content_->getPositionY() - previousY_) * kVelocityGain / dt;
        previousY_ = content_->getPositionY();
    }
}

void ScrollViewY::glide(float dt) {
    if (std::trunc(velocity_) == 0) {
        velocity_ = 0;
        inertia_ = false;
        tracking_ = false;
        settle(kStopSettleSeconds);
        return;
    }
    velocity_ = static_cast<float>(velocity_ * kGlideDecay);
    float y = std::floor(content_->getPositionY() + dt * velocity_);
    float upper = getUpperBound();
    if (y > upper) {
        velocity_ = 0;
        y = upper;
    }
    if (y < lowerBound_) {
        velocity_ = 0;
        y = lowerBound_;
    }
    content_->setPositionY(y);
}
