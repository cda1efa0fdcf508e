// Random: the one random source of the whole game and engine, the C library's lrand48.
// Seeded once by the host (--seed N, else the clock) so headless runs repeat exactly.
#pragma once

namespace engine::random {

void seed(long value);
// Uniform in [0, 1): a non-negative 31-bit draw times 2^-31.
float uniform01();
// Uniform in [-1, 1): 2u - 1, the variance factor of particle effects.
float minus1To1();

}  // namespace engine::random
