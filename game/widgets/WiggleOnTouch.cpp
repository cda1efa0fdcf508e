#include "game/widgets/WiggleOnTouch.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Node.h"
#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
#include "game/services/SoundManager.h"

namespace wiggle {

namespace {

bool isShown(const engine::Node* node) {
    for (const engine::Node* at = node; at; at = at->getParent())
        if (!at->isVisible()) return false;
    return true;
}

struct Watch {
    engine::Vec2 start;   // where the watched finger came down
};

}  // namespace

engine::RefPtr<engine::TouchListener> wiggleOnTouch(engine::Node* node, engine::Rect area, std::function<bool()> when,
                                                    float degrees) {
    engine::RefPtr<engine::TouchListener> listener = engine::TouchListener::create();
    if (!node) return listener;
    listener->setSwallowTouches(false);
    auto watch = std::make_shared<Watch>();
    // The node owns the listener, so the plain pointer lives as long as the handlers can run.
    listener->onTouchBegan = [node, area, when, watch](engine::Touch* touch) {
        if (!isShown(node) || (when && !when())) return false;
        const engine::Rect box = area.size.width > 0 && area.size.height > 0
                                     ? area
                                     : engine::Rect(0, 0, node->getContentSize().width, node->getContentSize().height);
        if (!box.containsPoint(node->convertToNodeSpace(touch->getLocation()))) return false;
        watch->start = touch->getLocation();
        return true;
    };
    listener->onTouchMoved = [](engine::Touch*) {};
    listener->onTouchEnded = [node, when, watch, degrees](engine::Touch* touch) {
        const engine::Vec2 moved = touch->getLocation() - watch->start;
        if (std::abs(moved.x) > kTapSlop || std::abs(moved.y) > kTapSlop) return;
        if (!isShown(node) || (when && !when())) return;
        wiggleNow(node, degrees);
    };
    listener->onTouchCancelled = [](engine::Touch*) {};
    node->addTouchListener(listener);
    return listener;
}

void wiggleNow(engine::Node* node, float degrees) {
    if (!node) return;
    // A wiggle started during another comes back to where the node rested before the first, so
    // quick taps never leave it tilted. Only running wiggles are in the table.
    static std::unordered_map<const engine::Node*, float> restingRotation;
    static constexpr float kSteps[] = {1.0f, -0.8f, 0.5f, -0.25f, 0.0f};
    float rest = node->getRotation();
    if (node->getActionByTag(kActionTag)) {
        if (auto found = restingRotation.find(node); found != restingRotation.end()) rest = found->second;
        node->stopActionByTag(kActionTag);
    }
    restingRotation[node] = rest;
    const float step = kSeconds / static_cast<float>(std::size(kSteps));
    std::vector<engine::RefPtr<engine::Action>> swings;
    for (float share : kSteps) swings.push_back(engine::RotateTo::create(step, rest + share * degrees));
    swings.push_back(engine::CallFunc::create([node]() { restingRotation.erase(node); }));
    engine::RefPtr<engine::Action> motion = engine::Sequence::create(std::move(swings));
    motion->setTag(kActionTag);
    node->runAction(motion);
    SoundManager::sharedSoundManager()->playSound(kSound);
}

bool isWiggling(const engine::Node* node) { return node && node->getActionByTag(kActionTag) != nullptr; }

}  // namespace wiggle
