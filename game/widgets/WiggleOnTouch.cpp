/*
 * Turns a tap on a scene node into a short animation and a tick sound. wiggleOnTouch and
 * twinkleOnTouch each hand answerTaps a filter and an answer; it attaches a listener that calls
 * the answer when the finger lifts near where it came down. One answer goes on to wiggleNow, which
 * swings the node and keeps resting rotations in a table shared by all nodes. The other adds a
 * star to the node, which removes itself when its actions are done.
 */
#include "game/widgets/WiggleOnTouch.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Spawn.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
#include "game/services/SoundManager.h"

namespace wiggle {

namespace {

// A node's own flag stays true under a hidden parent, so the walk climbs to the root and one
// hidden ancestor is enough for false. A null node counts as shown.
bool isShown(const engine::Node* node) {
    for (const engine::Node* at = node; at; at = at->getParent())
        if (!at->isVisible()) return false;
    return true;
}

struct Watch {
    engine::Vec2 start;   // where the watched finger came down
};

constexpr const char* kTwinklePicture = "star_1.png";

// Watches taps (a finger down and up within the slop) inside `area` of `node`; `answer` hears
// where the tap began, in world coordinates.
engine::RefPtr<engine::TouchListener> answerTaps(engine::Node* node, engine::Rect area,
                                                 std::function<bool(engine::Vec2)> when,
                                                 std::function<void(engine::Vec2)> answer) {
    engine::RefPtr<engine::TouchListener> listener = engine::TouchListener::create();
    // Without a node the caller gets a bare listener, with no handlers and attached to nothing.
    if (!node) return listener;
    listener->setSwallowTouches(false);
    // The handlers capture by copy; the shared pointer lets the ended handler read the start that
    // the began handler wrote.
    auto watch = std::make_shared<Watch>();
    // The node owns the listener, so the plain pointer lives as long as the handlers can run.
    listener->onTouchBegan = [node, area, when, watch](engine::Touch* touch) {
        if (!isShown(node) || (when && !when(touch->getLocation()))) return false;
        // An area with either side zero counts as empty. The content size is read at each touch,
        // so a node resized later is still hit correctly.
        const engine::Rect box = area.size.width > 0 && area.size.height > 0
                                     ? area
                                     : engine::Rect(0, 0, node->getContentSize().width, node->getContentSize().height);
        if (!box.containsPoint(node->convertToNodeSpace(touch->getLocation()))) return false;
        watch->start = touch->getLocation();
        return true;
    };
    listener->onTouchMoved = [](engine::Touch*) {};
    listener->onTouchEnded = [node, when, watch, answer](engine::Touch* touch) {
        const engine::Vec2 moved = touch->getLocation() - watch->start;
        // Each axis is tested alone: a move of (10, 10) is still a tap, (11, 0) is not. Only the
        // two ends count, so a finger that strays and comes back still taps.
        if (std::abs(moved.x) > kTapSlop || std::abs(moved.y) > kTapSlop) return;
        // Asked again because the node may have been hidden, or the filter's answer changed, while
        // the finger was down.
        if (!isShown(node) || (when && !when(watch->start))) return;
        answer(watch->start);
    };
    listener->onTouchCancelled = [](engine::Touch*) {};
    node->addTouchListener(listener);
    return listener;
}

}  // namespace

engine::RefPtr<engine::TouchListener> wiggleOnTouch(engine::Node* node, engine::Rect area, std::function<bool()> when,
                                                    float degrees) {
    // An empty `when` must stay empty: wrapped in the lambda it would pass the test in answerTaps
    // and throw when called.
    return answerTaps(node, area, when ? std::function<bool(engine::Vec2)>([when](engine::Vec2) { return when(); })
                                       : std::function<bool(engine::Vec2)>(),
                      [node, degrees](engine::Vec2) { wiggleNow(node, degrees); });
}

engine::RefPtr<engine::TouchListener> twinkleOnTouch(engine::Node* node, engine::Rect area,
                                                     std::function<bool(engine::Vec2)> elsewhere) {
    return answerTaps(node, area,
                      elsewhere ? std::function<bool(engine::Vec2)>([elsewhere](engine::Vec2 at) { return !elsewhere(at); })
                                : std::function<bool(engine::Vec2)>(),
                      [node, area](engine::Vec2) {
                          engine::RefPtr<engine::Sprite> star = engine::Sprite::create(kTwinklePicture);
                          if (star) {
                              star->setName(kTwinkleName);
                              star->setPosition(area.getMidX(), area.getMidY());
                              star->setScale(0.2f);
                              // With 0.5 for kTwinkleSeconds, the star grows for 0.25 s while
                              // turning for 0.5 s, then fades for 0.25 s and is removed.
                              star->runAction(engine::Sequence::create(
                                  {engine::Spawn::create({engine::ScaleTo::create(kTwinkleSeconds / 2, 0.9f),
                                                          engine::RotateBy::create(kTwinkleSeconds, 90)}),
                                   engine::FadeOut::create(kTwinkleSeconds / 2), engine::RemoveSelf::create()}));
                              node->addChild(star, 1);
                          }
                          // Outside the test for the star, so the tick plays even without one.
                          SoundManager::sharedSoundManager()->playSound(kSound);
                      });
}

void wiggleNow(engine::Node* node, float degrees) {
    if (!node) return;
    // A wiggle started during another comes back to where the node rested before the first, so
    // quick taps never leave it tilted. Only running wiggles are in the table.
    static std::unordered_map<const engine::Node*, float> restingRotation;
    // Shares of the first swing: with 7 degrees and a rest of 0 the node goes to 7, -5.6, 3.5,
    // -1.75 and 0. The last must stay 0 to end at rest.
    static constexpr float kSteps[] = {1.0f, -0.8f, 0.5f, -0.25f, 0.0f};
    float rest = node->getRotation();
    if (node->getActionByTag(kActionTag)) {
        if (auto found = restingRotation.find(node); found != restingRotation.end()) rest = found->second;
        // Stopped before the new one starts; otherwise both would turn the node, and the old one's
        // last step would erase the new one's entry.
        node->stopActionByTag(kActionTag);
    }
    restingRotation[node] = rest;
    const float step = kSeconds / static_cast<float>(std::size(kSteps));
    std::vector<engine::RefPtr<engine::Action>> swings;
    for (float share : kSteps) swings.push_back(engine::RotateTo::create(step, rest + share * degrees));
    swings.push_back(engine::CallFunc::create([node]() { restingRotation.erase(node); }));
    engine::RefPtr<engine::Action> motion = engine::Sequence::create(std::move(swings));
    // The tag is how the next call and isWiggling find this motion.
    motion->setTag(kActionTag);
    node->runAction(motion);
    SoundManager::sharedSoundManager()->playSound(kSound);
}

bool isWiggling(const engine::Node* node) { return node && node->getActionByTag(kActionTag) != nullptr; }

}  // namespace wiggle
