// Shared by the fuzz targets: log lines are dropped (a fuzzer feeds millions of bad inputs, each
// logged), and the input is viewed as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/system/Log.h"

namespace fuzz {

inline void quietLog() {
    engine::log::setSink([](engine::log::Level, std::string_view) {});
}

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
