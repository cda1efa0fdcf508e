// Hide: makes its node invisible, at once. The node keeps running and receiving touches
// (hit tests decide); remove it if it should be gone.
#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {

class Hide final : public ActionInstant {
public:
    [[nodiscard]] static RefPtr<Hide> create() { return RefPtr<Hide>(new Hide()); }

protected:
    void execute() override;

private:
    Hide() = default;
};

}  // namespace engine
