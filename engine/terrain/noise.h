// zorl::simplex_noise: seeded 2D gradient noise on a triangular (simplex) lattice,
// optionally summed over fractal octaves (fractional Brownian motion). The terrain's
// generated heights come from it. Values lie in -1..1, vary smoothly with no seams
// at cell borders, and depend only on the settings and the point: the arithmetic is
// plain IEEE double with integer hashing, so every machine gives the same value.
#pragma once

#include <cstdint>

namespace zorl {

class simplex_noise {
public:
    simplex_noise() = default;

    void set_seed(std::int32_t seed) { seed_ = seed; }
    std::int32_t seed() const { return seed_; }
    // Lattice cells per unit of input.
    void set_frequency(float frequency) { frequency_ = frequency; }
    float frequency() const { return frequency_; }
    // Values below 1 are stored as 1 (a single octave, no fractal sum).
    void set_octaves(std::int32_t octaves);
    std::int32_t octaves() const { return octaves_; }
    // Frequency factor from one octave to the next.
    void set_lacunarity(float lacunarity) { lacunarity_ = lacunarity; }
    float lacunarity() const { return lacunarity_; }
    // Amplitude factor from one octave to the next.
    void set_gain(float gain);
    float gain() const { return gain_; }

    // The fractal sum at (x, y), with the coordinates scaled by the frequency and
    // the octaves weighted so that the whole stays within -1..1.
    float value(float x, float y) const;

    // One octave at lattice coordinates (no frequency applied), in -1..1.
    static float single(std::int32_t seed, double x, double y);

private:
    std::int32_t seed_ = 1337;
    float frequency_ = 0.01f;
    std::int32_t octaves_ = 1;
    float lacunarity_ = 2.0f;
    float gain_ = 0.5f;
    // 1 / (sum of |gain|^k over the octaves): the first octave's amplitude.
    float bounding_ = 1.0f;

    void update_bounding();
};

} // namespace zorl
