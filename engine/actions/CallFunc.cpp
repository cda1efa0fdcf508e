#include "engine/actions/CallFunc.h"

namespace engine {

RefPtr<CallFunc> CallFunc::create(std::function<void()> function) {
    return RefPtr<CallFunc>(new CallFunc(std::move(function)));
}

void CallFunc::execute() {
    RefPtr<CallFunc> keepAlive(this);   // the function may drop the last other reference
    if (function_) function_();
}

}  // namespace engine
