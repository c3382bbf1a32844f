// The small random generator behind spell visuals: a 32-bit linear congruential state
// (state = state x 1664525 + 1013904223, modulo 2^32). Each user keeps its own
// process-wide instance with its own start value and never reseeds it, so a fresh
// process draws the same sequence every run.
#pragma once

#include <cstdint>

namespace vessarine {

struct visual_random {
    std::uint32_t state = 0;

    // Advances the state and returns it.
    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }
    // The new state's top 24 bits as a fraction in [0, 1).
    float draw() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }
    // In [-1, 1).
    float signed_draw() { return 2.0f * draw() - 1.0f; }
};

} // namespace vessarine
