// RemoveSelf: removes its node from its parent, at once, with cleanup (its actions and updates
// stop for good) unless told otherwise. A node without a parent is left as it is.
#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {

class RemoveSelf final : public ActionInstant {
public:
    [[nodiscard]] static RefPtr<RemoveSelf> create(bool cleanup = true) { return RefPtr<RemoveSelf>(new RemoveSelf(cleanup)); }

protected:
    void execute() override;

private:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    bool cleanup_;
};

}  // namespace engine
