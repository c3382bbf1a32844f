#include "engine/terrain/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

zorl::simplex_noise fractal(int seed, int octaves)
{
    zorl::simplex_noise n;
    n.set_seed(seed);
    n.set_frequency(0.02f);
    n.set_octaves(octaves);
    n.set_lacunarity(2.0f);
    n.set_gain(0.5f);
    return n;
}

TEST(simplex_noise, stays_within_unit_range_and_uses_most_of_it)
{
    for (int octaves : {1, 4, 8}) {
        const zorl::simplex_noise n = fractal(1337, octaves);
        float low = 1.0f, high = -1.0f;
        double sum = 0.0;
        for (int i = 0; i < 400; ++i)
            for (int j = 0; j < 400; ++j) {
                const float v = n.value(i * 1.37f - 200.0f, j * 1.91f - 300.0f);
                low = std::min(low, v);
                high = std::max(high, v);
                sum += v;
            }
        EXPECT_GE(low, -1.0f);
        EXPECT_LE(high, 1.0f);
        EXPECT_LT(low, -0.6f) << octaves;
        EXPECT_GT(high, 0.6f) << octaves;
        EXPECT_NEAR(sum / (400.0 * 400.0), 0.0, 0.05) << octaves;
    }
}

// Pinned values: a generated level keeps its shape only while these hold.
TEST(simplex_noise, gives_the_same_values_for_the_same_settings)
{
    const zorl::simplex_noise n = fractal(1337, 4);
    struct {
        float x, z, value;
    } const pinned[] = {
        {0.0f, 0.0f, 0.0f},
        {10.0f, -7.5f, -0.101311997f},
        {123.25f, 456.5f, -0.105273828f},
        {-300.0f, 99.0f, -0.498800397f},
    };
    for (const auto& p : pinned)
        EXPECT_FLOAT_EQ(n.value(p.x, p.z), p.value) << p.x << "," << p.z;
    EXPECT_FLOAT_EQ(zorl::simplex_noise::single(7, 0.3, 0.7), 0.145495057f);

    // Another generator with the same settings, and a different seed.
    EXPECT_EQ(fractal(1337, 4).value(51.5f, -12.25f), n.value(51.5f, -12.25f));
    EXPECT_NE(fractal(1338, 4).value(51.5f, -12.25f), n.value(51.5f, -12.25f));
}

TEST(simplex_noise, is_smooth_across_lattice_cells)
{
    // Along a line that crosses hundreds of cells, neighbouring values a millimetre
    // apart never jump: there is no seam at any cell border.
    const zorl::simplex_noise n = fractal(99, 1);
    float previous = n.value(0.0f, 3.3f);
    float largest = 0.0f;
    for (int i = 1; i < 100000; ++i) {
        const float v = n.value(i * 0.01f, 3.3f + i * 0.003f);
        largest = std::max(largest, std::abs(v - previous));
        previous = v;
    }
    EXPECT_LT(largest, 0.01f);
}

TEST(simplex_noise, settings_are_kept_within_their_limits)
{
    zorl::simplex_noise n;
    EXPECT_EQ(n.seed(), 1337);
    EXPECT_EQ(n.octaves(), 1);
    n.set_octaves(0);
    EXPECT_EQ(n.octaves(), 1);
    n.set_octaves(-5);
    EXPECT_EQ(n.octaves(), 1);
    // Non-finite points give 0 rather than garbage.
    EXPECT_EQ(zorl::simplex_noise::single(1, NAN, 0.0), 0.0f);
    EXPECT_EQ(n.value(INFINITY, 1.0f), 0.0f);
    // Far from the origin the noise still varies.
    EXPECT_NE(n.value(1.0e7f, 2.0e7f), n.value(1.0e7f + 40.0f, 2.0e7f));
}

TEST(simplex_noise, octaves_add_detail_at_the_lacunarity)
{
    // With gain 0.5 the first octave carries 8/15 of the four-octave sum's weight.
    zorl::simplex_noise one = fractal(5, 1), four = fractal(5, 4);
    double difference = 0.0;
    for (int i = 0; i < 2000; ++i) {
        const float x = i * 0.77f, z = i * 0.31f;
        difference += std::abs(four.value(x, z) - one.value(x, z) * (8.0f / 15.0f));
    }
    EXPECT_GT(difference / 2000.0, 0.02);
}

} // namespace
