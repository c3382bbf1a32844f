// zorl::seeded_random: the reproducible random sequence behind scattering and
// grass. A 32-bit Mersenne Twister with the standard seeding; each uniform draw
// takes exactly one 32-bit output, so the order of draws fixes every result and
// the same seed gives the same placement on every machine and library.
#pragma once

#include <cstdint>
#include <random>

namespace zorl {

class seeded_random {
public:
    explicit seeded_random(std::uint32_t seed) : engine_(seed) {}

    // One output v as the float v * 2^-32, with 1 (which rounding can give)
    // replaced by the largest float below 1.
    float unit()
    {
        const float u = static_cast<float>(engine_()) * 2.3283064365386963e-10f; // 2^-32
        return u < 1.0f ? u : 0.99999994f;
    }
    // One output mapped linearly onto a..b.
    float uniform(float a, float b) { return a + unit() * (b - a); }
    // Skips count outputs.
    void discard(unsigned long long count) { engine_.discard(count); }

private:
    std::mt19937 engine_;
};

} // namespace zorl
