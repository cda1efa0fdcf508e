// ProbeNode: a plain node for action and scheduler tests that reports its own destruction and
// runs a hook on every per-frame update.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine::test {

class ProbeNode : public Node {
public:
    static RefPtr<ProbeNode> create(bool* destroyed = nullptr) { return RefPtr<ProbeNode>(new ProbeNode(destroyed)); }
    ~ProbeNode() override {
        if (destroyed_) *destroyed_ = true;
    }
    void update(float dt) override {
        if (onUpdate) onUpdate(dt);
    }
    std::function<void(float)> onUpdate;

private:
    explicit ProbeNode(bool* destroyed) : destroyed_(destroyed) {}
    bool* destroyed_;
};

// Frame k (counted from 1) ends at k * dt, summed the way the frame loop sums it.
inline int firstFrameReaching(double seconds, float dt) {
    double now = 0;
    int frame = 0;
    while (now < seconds) {
        now += dt;
        ++frame;
    }
    return frame;
}

}  // namespace engine::test
