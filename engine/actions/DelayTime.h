// DelayTime: does nothing for a while; the pause between steps of a sequence.
// Its leftover time passes on to what follows, so chains of delays keep exact time.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

class DelayTime final : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<DelayTime> create(float seconds) { return RefPtr<DelayTime>(new DelayTime(seconds)); }
    void update(float) override {}

private:
    explicit DelayTime(float seconds) : ActionInterval(seconds) {}
};

}  // namespace engine
