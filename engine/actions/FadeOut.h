// FadeOut: fades a node down to transparent (0) from whatever opacity it has when started.
// The node stays visible and in its parent; add RemoveSelf or Hide after it if needed.
#pragma once

#include "engine/actions/FadeTo.h"

namespace engine {

class FadeOut final : public FadeTo {
public:
    [[nodiscard]] static RefPtr<FadeOut> create(float seconds) { return RefPtr<FadeOut>(new FadeOut(seconds)); }

private:
    explicit FadeOut(float seconds) : FadeTo(seconds, 0) {}
};

}  // namespace engine
