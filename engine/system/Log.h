// Log: one line per message on standard error, with a level; tests can capture the lines.
// Expected failures (a missing file, a bad plist) warn once, naming the file.
// The arguments are streamed one after another: log::warn("cannot load '", file, "'").
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine::log {

enum class Level { Info, Warn, Error };

// Every message passes through the sink; the default writes "[level] message" to stderr.
using Sink = std::function<void(Level, std::string_view)>;
void setSink(Sink sink);   // empty: back to the default
void write(Level level, std::string_view message);

template <typename... Args>
std::string concat(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

template <typename... Args>
void info(const Args&... args) { write(Level::Info, concat(args...)); }
template <typename... Args>
void warn(const Args&... args) { write(Level::Warn, concat(args...)); }
template <typename... Args>
void error(const Args&... args) { write(Level::Error, concat(args...)); }

}  // namespace engine::log
