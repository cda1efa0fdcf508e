// FadeIn: fades a node up to full opacity (255) from whatever opacity it has when started,
// so a half-faded node takes the same time to come back but changes less.
#pragma once

#include "engine/actions/FadeTo.h"

namespace engine {

class FadeIn final : public FadeTo {
public:
    [[nodiscard]] static RefPtr<FadeIn> create(float seconds) { return RefPtr<FadeIn>(new FadeIn(seconds)); }

private:
    explicit FadeIn(float seconds) : FadeTo(seconds, 255) {}
};

}  // namespace engine
