/*
 * Tracks each finger from its first contact to its end and passes its events to the listeners that
 * claimed it. touchBegan enters the finger in active_ and offers it around; the other three calls
 * go through deliver, which finds the claimants by id, so events for an id that is not in active_
 * reach no listener. Handlers may call back into the dispatcher, so nothing that points into
 * active_ is relied on after a handler has run.
 */
#include "engine/input/TouchDispatcher.h"

#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"
#include "engine/scene/Scene.h"

namespace engine {

void TouchDispatcher::touchBegan(int id, Vec2 location) {
    if (observer_) observer_(Phase::Began, id, location);
    Scene* scene = sceneSource_ ? sceneSource_() : nullptr;
    if (!scene) return;
    // The old claimants get their cancel, at the new location, before the id is given a new Touch
    // and an empty claimedBy.
    if (active_.count(id)) deliver(id, location, Phase::Cancelled);   // a finger we never saw lift

    RefPtr<Touch> touch = makeRef<Touch>(id, location);
    Active& entry = active_[id];
    entry.touch = touch;

    // Drawing order, then asked in reverse: the node drawn last asks first.
    candidates_.clear();
    scene->forEachInDrawOrder([this](Node* node) {
        for (const RefPtr<TouchListener>& listener : node->getTouchListeners())
            candidates_.emplace_back(node, listener.get());
    });
    // Hold the listeners: a handler may remove nodes while we offer.
    std::vector<RefPtr<TouchListener>> held;
    held.reserve(candidates_.size());
    for (auto& [node, listener] : candidates_) held.emplace_back(listener);

    // The test compares before it decrements, so three listeners are visited as 2, 1, 0 and an
    // empty list is skipped without size_t wrapping.
    for (size_t i = held.size(); i-- > 0;) {
        TouchListener* listener = held[i].get();
        // Registration is tested at each turn because a handler called earlier in this loop may
        // have removed the node.
        if (!listener->isRegistered() || !listener->isEnabled() || !listener->onTouchBegan) continue;
        if (!listener->onTouchBegan(touch.get())) continue;
        // Looked up again, since the handler may have erased the entry and left `entry` dangling.
        auto it = active_.find(id);
        if (it == active_.end()) return;   // the handler cleared the dispatcher
        it->second.claimedBy.emplace_back(listener);
        if (listener->isSwallowTouches()) break;
    }
}

void TouchDispatcher::touchMoved(int id, Vec2 location) {
    if (observer_) observer_(Phase::Moved, id, location);
    deliver(id, location, Phase::Moved);
}

void TouchDispatcher::touchEnded(int id, Vec2 location) {
    if (observer_) observer_(Phase::Ended, id, location);
    deliver(id, location, Phase::Ended);
}

void TouchDispatcher::touchCancelled(int id, Vec2 location) {
    if (observer_) observer_(Phase::Cancelled, id, location);
    deliver(id, location, Phase::Cancelled);
}

void TouchDispatcher::deliver(int id, Vec2 location, Phase phase) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    RefPtr<Touch> touch = it->second.touch;
    std::vector<RefPtr<TouchListener>> claimed = it->second.claimedBy;   // handlers may re-enter
    // Erased before any handler runs, so a handler that begins the same id again keeps its new
    // entry. It also comes before the scene check, so a finger lifted during a transition still
    // frees its id.
    if (phase != Phase::Moved) active_.erase(it);
    if (!sceneSource_ || !sceneSource_()) return;   // a transition started meanwhile
    touch->moveTo(location);
    for (const RefPtr<TouchListener>& held : claimed) {
        TouchListener* listener = held.get();
        if (!listener->isRegistered()) continue;   // its node was cleaned up meanwhile
        switch (phase) {
            case Phase::Moved:
                if (listener->onTouchMoved) listener->onTouchMoved(touch.get());
                break;
            case Phase::Ended:
                if (listener->onTouchEnded) listener->onTouchEnded(touch.get());
                break;
            case Phase::Cancelled:
                if (listener->onTouchCancelled) listener->onTouchCancelled(touch.get());
                break;
            case Phase::Began: break;   // offered in touchBegan
        }
    }
}

void TouchDispatcher::clear() { active_.clear(); }

}  // namespace engine
