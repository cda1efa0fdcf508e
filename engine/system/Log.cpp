/*
 * Hands each message to the installed sink, or to standard error without one.
 */
#include "engine/system/Log.h"

#include <cstdio>
#include <mutex>

namespace engine::log {
namespace {
std::mutex sinkMutex;   // the picture-save worker logs too
Sink currentSink;

const char* levelName(Level level) {
    switch (level) {
        case Level::Info: return "info";
        case Level::Warn: return "warn";
        case Level::Error: return "error";
    }
    return "?";
}
}  // namespace

void setSink(Sink sink) {
    std::lock_guard lock(sinkMutex);
    currentSink = std::move(sink);
}

void write(Level level, std::string_view message) {
    // Held while the sink runs, so lines never mix; a sink must not log or call setSink itself, as
    // this mutex is not recursive.
    std::lock_guard lock(sinkMutex);
    if (currentSink) {
        currentSink(level, message);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()),
                 message.data());
}

}  // namespace engine::log
