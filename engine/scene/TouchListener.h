// TouchListener: receives one touch at a time. onTouchBegan is offered each new finger; returning
// true claims it, and then this listener alone receives its moved, ended and cancelled events.
// A swallowing listener that claims stops the offer to the listeners below it.
#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {

class Touch;

class TouchListener : public Ref {
public:
    [[nodiscard]] static RefPtr<TouchListener> create() { return RefPtr<TouchListener>(new TouchListener()); }

    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
    bool isSwallowTouches() const { return swallowTouches_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // False once removed from its node; a claimed touch then goes nowhere.
    bool isRegistered() const { return registered_; }
    void setRegistered(bool registered) { registered_ = registered; }

private:
    TouchListener() = default;
    bool swallowTouches_ = false;
    bool enabled_ = true;
    bool registered_ = false;
};

// Wires the four handlers of `handler` (onTouchBegan returning bool, onTouchMoved, onTouchEnded,
// onTouchCancelled, each taking Touch*) to a new listener on `node`. The handler must outlive the
// listener: it is usually the node itself, or the layer that owns it.
template <class Handler>
RefPtr<TouchListener> listenToTouches(Node* node, Handler* handler) {
    RefPtr<TouchListener> listener = TouchListener::create();
    listener->onTouchBegan = [handler](Touch* touch) { return handler->onTouchBegan(touch); };
    listener->onTouchMoved = [handler](Touch* touch) { handler->onTouchMoved(touch); };
    listener->onTouchEnded = [handler](Touch* touch) { handler->onTouchEnded(touch); };
    listener->onTouchCancelled = [handler](Touch* touch) { handler->onTouchCancelled(touch); };
    node->addTouchListener(listener.get());
    return listener;
}

}  // namespace engine
