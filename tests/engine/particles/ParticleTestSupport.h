// Helpers for the particle and label tests: capturing log lines, a plist written around a body,
// and the process's GL context for the tests that make textures.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/system/Log.h"
#include "tests/engine/support/GLTestContext.h"

namespace particle_test {

// Collects every log line while alive.
class LogCapture {
public:
    LogCapture() {
        // The sink keeps this pointer, so a capture must stay where it was built. There is one
        // sink: a second capture takes over from the first, and its end leaves the first without
        // lines. The text is copied because a string_view may not outlive the call.
        engine::log::setSink([this](engine::log::Level level, std::string_view message) {
            lines.push_back({level, std::string(message)});
        });
    }
    // Without this, the next log line would be written into a destroyed object.
    ~LogCapture() { engine::log::setSink({}); }
    struct Line { engine::log::Level level; std::string text; };
    std::vector<Line> lines;

    size_t count(engine::log::Level level) const {
        size_t n = 0;
        for (const Line& line : lines) n += line.level == level;
        return n;
    }
    // Looks in one line at a time, so a fragment can't match across two lines.
    bool contains(const std::string& fragment) const {
        for (const Line& line : lines)
            if (line.text.find(fragment) != std::string::npos) return true;
        return false;
    }
    std::string all() const {
        std::string text;
        for (const Line& line : lines) text += line.text + "\n";
        return text;
    }
};

// The body goes in unescaped as the content of the one top-level dict, so a caller can also plant
// faults in it.
inline std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" + body + "</dict>\n</plist>\n";
}

inline std::string fixture(const std::string& name) {
    return std::string(CRUSTAROO_TEST_FIXTURES) + "/particles/" + name;
}


}  // namespace particle_test

// FAIL returns from the enclosing function, so this belongs directly in a test body. A missing
// context is a failure, not a skip.
#define REQUIRE_GL()                                                    \
    do {                                                                \
        if (!engine::test::ensureGLContext()) FAIL() << "no EGL surfaceless context"; \
    } while (0)
