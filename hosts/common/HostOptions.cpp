/*
 * Keeps one HostOptions for the whole process, built with its defaults on first use and replaced
 * whole by setHostOptions.
 */
#include "hosts/common/HostOptions.h"

namespace hosts {
namespace {
HostOptions& current() {
    static HostOptions options;
    return options;
}
}  // namespace

const HostOptions& getHostOptions() { return current(); }
void setHostOptions(HostOptions options) { current() = std::move(options); }

}  // namespace hosts
