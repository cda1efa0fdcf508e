// Show: makes its node visible, at once.
// Usually a step of a sequence (wait, then show).
#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {

class Show final : public ActionInstant {
public:
    [[nodiscard]] static RefPtr<Show> create() { return RefPtr<Show>(new Show()); }

protected:
    void execute() override;

private:
    Show() = default;
};

}  // namespace engine
