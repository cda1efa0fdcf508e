#include "engine/actions/ActionInstant.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

float ActionInstant::advance(float dt) {
    if (done_) return dt;
    done_ = true;   // before running: the callback may restart or stop this action
    execute();
    return dt;
}

}  // namespace engine
