/*
 * Passes the game's calls to the host's handler and the host's answers to the game's.
 */
#include "engine/system/HostBridge.h"

#include "engine/system/Log.h"
#include "engine/system/Trace.h"

namespace engine {

HostBridge& HostBridge::getInstance() {
    static HostBridge instance;
    return instance;
}

void HostBridge::call(const std::string& method, const std::vector<std::string>& args) {
    ValueVector traced(args.begin(), args.end());
    // Emitted before the handler runs, so the trace shows the call ahead of anything the handler
    // causes, even an answer given at once.
    trace::emit("host", {{"call", method}, {"args", Value(std::move(traced))}});
    if (callHandler_)
        callHandler_(method, args);
    else
        log::info("HostBridge: no host handles '", method, "'");
}

void HostBridge::answer(const std::string& method, const std::string& answer) {
    if (answerHandler_) answerHandler_(method, answer);
}

}  // namespace engine
