#include "engine/system/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine::random {

void seed(long value) { srand48(value); }

float uniform01() {
    // Draws within 2^-25 of 1 would round up to 1.0f: keep the promised [0, 1).
    float value = static_cast<float>(static_cast<double>(lrand48()) * (1.0 / 2147483648.0));
    return std::min(value, std::nextafter(1.0f, 0.0f));
}

float minus1To1() { return 2.0f * uniform01() - 1.0f; }

}  // namespace engine::random
