// vessarine::visual_random: the small linear congruential generator behind the
// randomness of the spell visuals. Each user keeps its own process-wide state with a
// start value of its own and never reseeds it, so that a fresh run draws the same
// sequence every time (which makes the visuals reproducible in pictures).
//
// Main thread only, like every visual that draws from one.
#pragma once

#include <cstdint>

namespace vessarine {

struct visual_random {
    std::uint32_t state = 0;

    // state = state * 1664525 + 1013904223 (mod 2^32); the new state.
    std::uint32_t step()
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }
    // The new state's top 24 bits as a fraction in [0, 1).
    float draw() { return static_cast<float>(step() >> 8) * (1.0f / 16777216.0f); }
    // 2 * draw - 1, in [-1, 1).
    float signed_draw() { return 2.0f * draw() - 1.0f; }
};

} // namespace vessarine
