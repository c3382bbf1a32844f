#include "game/level/map_picture.h"

#include "game/level/liquids.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vessarine {
namespace {

std::vector<std::uint8_t> white(int size)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4, 255);
}

std::uint8_t byte_at(const std::vector<std::uint8_t>& image, int size, int x, int y, int channel)
{
    return image[(static_cast<std::size_t>(y) * size + x) * 4 + channel];
}

map_ground flat_ground(float size, int samples)
{
    return {[](float, float) { return 0.0f; }, size, 0.0f, 0.0f, samples};
}

TEST(map_picture, the_light_grid_has_at_least_64_and_at_most_the_samples_or_the_picture_cells)
{
    struct {
        int samples;
        int picture;
        int cells;
    } cases[] = {
        {21, 1024, 64},                                     // resolution 20
        {63, 1024, 64}, {64, 1024, 64},     {97, 1024, 97}, // resolution 96
        {97, 64, 64},   {2001, 1024, 1024},                 // resolution 2000
    };
    for (const auto& c : cases)
        EXPECT_EQ(map_grid_size(c.samples, c.picture), c.cells) << c.samples << " samples, " << c.picture;
}

TEST(map_picture, flat_ground_is_lit_evenly_by_the_sun_alone_and_alpha_is_kept)
{
    const int size = 32;
    auto image = white(size);
    for (std::size_t i = 3; i < image.size(); i += 4)
        image[i] = 77;
    shade_map_picture(image, size, flat_ground(100.0f, 97), {});
    // 0.42 + 0.72 * 0.61396015 = 0.862 of full white.
    const auto expected = static_cast<std::uint8_t>(0.862051f * 255.0f + 0.5f);
    EXPECT_EQ(expected, 220);
    for (std::size_t i = 0; i < image.size(); i += 4) {
        ASSERT_EQ(image[i], expected) << "pixel " << i / 4;
        ASSERT_EQ(image[i + 1], expected);
        ASSERT_EQ(image[i + 2], expected);
        ASSERT_EQ(image[i + 3], 77);
    }
}

TEST(map_picture, a_lake_tints_the_ground_under_it_by_its_depth_and_not_the_ground_above_it)
{
    const int size = 64;
    auto image = white(size);
    // Ground at 0 west of x = 0, at 5 east of it; the lake's surface is at 2.
    map_ground ground{[](float x, float) { return x < 0.0f ? 0.0f : 5.0f; }, 64.0f, 0.0f, 0.0f, 65};
    struct level::water_area lake;
    lake.position = glm::vec3(0.0f, 2.0f, 0.0f);
    lake.radius = 30.0f;
    lake.kind = liquid_kind::lake;
    shade_map_picture(image, size, ground, {lake});

    const liquid& q = find_liquid(liquid_kind::lake);
    const float a = (0.45f + 0.12f * 2.0f) * q.colour[3];
    EXPECT_NEAR(a, 0.3795f, 1e-5f);
    // Pixel (10, 32) is at x = -21.5 (flat, 2 below the surface), well inside the lake
    // and far from the step, so its light is the flat 0.862.
    const float lit = 220.0f / 255.0f;
    for (int c = 0; c < 3; ++c) {
        int want = static_cast<int>((lit * (1.0f - a) + q.colour[c] * a) * 255.0f + 0.5f);
        EXPECT_EQ(byte_at(image, size, 10, 32, c), want) << "channel " << c;
    }
    // East of the step the ground lies above the surface: grey, no blue tint.
    EXPECT_EQ(byte_at(image, size, 54, 32, 0), byte_at(image, size, 54, 32, 2));
    // Outside the circle (a corner) nothing is tinted either.
    EXPECT_EQ(byte_at(image, size, 1, 1, 0), byte_at(image, size, 1, 1, 2));
}

TEST(map_picture, a_block_shades_its_south_east_and_lights_its_north_west_face)
{
    const int size = 64;
    auto image = white(size);
    // A 20-unit block in the middle of a 64-unit square (one grid cell per unit).
    map_ground ground{[](float x, float z) { return std::fabs(x) < 6.0f && std::fabs(z) < 6.0f ? 20.0f : 0.0f; }, 64.0f,
                      0.0f, 0.0f, 65};
    shade_map_picture(image, size, ground, {});
    const std::uint8_t flat = byte_at(image, size, 4, 4, 0);
    EXPECT_EQ(flat, 220);
    // Just south-east of the block (+x, +z) the ground is in its shadow.
    EXPECT_LT(byte_at(image, size, 40, 40, 0), flat - 30);
    // The block's north-west edge faces the sun and is brighter than flat ground.
    EXPECT_GT(byte_at(image, size, 26, 26, 0), flat);
    // The far north-west corner is lit like flat ground: the shadow falls one way.
    EXPECT_EQ(byte_at(image, size, 2, 2, 0), flat);
}

TEST(map_picture, an_image_of_the_wrong_size_is_left_alone)
{
    std::vector<std::uint8_t> image(100, 255);
    shade_map_picture(image, 32, flat_ground(100.0f, 97), {});
    for (auto b : image)
        ASSERT_EQ(b, 255);
}

} // namespace
} // namespace vessarine
