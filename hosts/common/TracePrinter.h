// TracePrinter: while it lives, prints every engine event as one JSON line and flushes the
// stream after each, so a process reading our output sees events as they happen.
#pragma once

#include <cstdio>

namespace hosts {

class TracePrinter {
public:
    explicit TracePrinter(std::FILE* out = stdout);
    ~TracePrinter();
    TracePrinter(const TracePrinter&) = delete;
    TracePrinter& operator=(const TracePrinter&) = delete;

private:
    std::FILE* out_;
    int listenerId_ = 0;
};

}  // namespace hosts
