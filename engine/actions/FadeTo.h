// FadeTo: changes a node's opacity (0..255) from its value when started to a fixed value.
// FadeIn and FadeOut are the common cases (to 255, to 0).
#pragma once

#include <cstdint>

#include "engine/actions/ActionInterval.h"

namespace engine {

class FadeTo : public ActionInterval {
public:
    [[nodiscard]] static RefPtr<FadeTo> create(float seconds, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float progress) override;

protected:
    FadeTo(float seconds, uint8_t opacity) : ActionInterval(seconds), endOpacity_(opacity) {}

private:
    uint8_t endOpacity_;
    uint8_t startOpacity_ = 255;
};

}  // namespace engine
