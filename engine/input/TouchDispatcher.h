// TouchDispatcher: delivers fingers to the running scene's touch listeners. A new finger is
// offered to the listeners in reverse drawing order (the node drawn last asks first); the
// claiming listener alone gets that finger's later events. Nothing is delivered during a
// transition. Hosts call these with locations in design units.
#pragma once

#include <map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchListener.h"

namespace engine {

class Node;

class TouchDispatcher {
public:
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);
    // Forgets every finger (scene changes, reset); claimed listeners are not told.
    void clear();
    bool isTouchActive(int id) const { return active_.count(id) != 0; }

private:
    struct Active {
        RefPtr<Touch> touch;
        // Every listener that claimed it, in the order they were asked; a swallowing claim ends
        // the offer, a non-swallowing one lets the listeners below claim as well.
        std::vector<RefPtr<TouchListener>> claimedBy;
    };
    enum class Phase { Moved, Ended, Cancelled };
    void deliver(int id, Vec2 location, Phase phase);

    std::map<int, Active> active_;
    std::vector<std::pair<Node*, TouchListener*>> candidates_;   // reused for every offer
};

}  // namespace engine
