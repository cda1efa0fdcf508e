/*
 * Registers a trace listener that writes each event and its newline to the stream in one call. The
 * listener holds this, so the destructor removes it; the stream is left open.
 */
#include "hosts/common/TracePrinter.h"

#include "engine/system/Trace.h"

namespace hosts {

TracePrinter::TracePrinter(std::FILE* out) : out_(out) {
    listenerId_ = engine::trace::addListener([this](const engine::trace::Event& event) {
        std::string line = event.toJson();
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out_);
        std::fflush(out_);
    });
}

TracePrinter::~TracePrinter() { engine::trace::removeListener(listenerId_); }

}  // namespace hosts
