// TouchDispatcher: delivers fingers to the running scene's touch listeners. A new finger is
// offered to the listeners in reverse drawing order (the node drawn last asks first); the
// claiming listener alone gets that finger's later events. Nothing is delivered during a
// transition. Hosts call these with locations in design units. An observer (the input recorder)
// sees every call a host makes, delivered or not, in the order made.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Touch.h"
#include "engine/scene/TouchListener.h"

namespace engine {

class Node;
class Scene;

class TouchDispatcher {
public:
    enum class Phase { Began, Moved, Ended, Cancelled };
    using Observer = std::function<void(Phase phase, int id, Vec2 location)>;

    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);
    // Forgets every finger (scene changes, reset); claimed listeners are not told.
    void clear();
    bool isTouchActive(int id) const { return active_.count(id) != 0; }
    // Called before each of the four calls above is handled; empty: nobody watches.
    void setObserver(Observer observer) { observer_ = std::move(observer); }
    // Where touches go: the scene that takes them now, or null (none runs, or a transition does).
    // The Director sets it.
    using SceneSource = std::function<Scene*()>;
    void setSceneSource(SceneSource source) { sceneSource_ = std::move(source); }

private:
    struct Active {
        RefPtr<Touch> touch;
        // Every listener that claimed it, in the order they were asked; a swallowing claim ends
        // the offer, a non-swallowing one lets the listeners below claim as well.
        std::vector<RefPtr<TouchListener>> claimedBy;
    };
    void deliver(int id, Vec2 location, Phase phase);

    std::map<int, Active> active_;
    std::vector<std::pair<Node*, TouchListener*>> candidates_;   // reused for every offer
    Observer observer_;
    SceneSource sceneSource_;
};

}  // namespace engine
