#include "engine/base/Random.h"

#include <cstdlib>

namespace engine::random {

void seed(long value) { srand48(value); }

float uniform01() {
    // Computed in double: a float product could round 2^31 - 1 up to exactly 1.
    return static_cast<float>(static_cast<double>(lrand48()) * (1.0 / 2147483648.0));
}

float minus1To1() { return 2.0f * uniform01() - 1.0f; }

}  // namespace engine::random
