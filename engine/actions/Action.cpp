/*
 * Keeps the bookkeeping that derived actions reach by calling the base version.
 */
#include "engine/actions/Action.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
    ++runSerial_;
}

void Action::stop() {
    target_ = nullptr;
    ++runSerial_;
}

}  // namespace engine
