/*
 * Checks the particle count over a range of flame strengths and the look of the emitter built from
 * one, whose count must agree with the table's.
 */
#include "game/level/flame.h"

#include "engine/scene/particle_emitter.h"

#include <gtest/gtest.h>

namespace vessarine {
namespace {

TEST(flame, particles_grow_with_the_strength_up_to_96)
{
    // The counts fit 24 + 36 x strength, cut to a whole number: 1.99 gives 95.64, so 95.
    struct {
        float strength;
        std::uint64_t count;
    } cases[] = {{0.5f, 42}, {0.01f, 24}, {1.0f, 60}, {1.99f, 95}, {2.0f, 96}, {3.0f, 96}, {50.0f, 96}};
    for (const auto& c : cases)
        EXPECT_EQ(flame_particle_count(c.strength), c.count) << c.strength;
}

TEST(flame, a_half_flame_is_small_slow_and_bright)
{
    auto flame = make_flame(0.5f);
    ASSERT_TRUE(flame);
    EXPECT_EQ(flame->style(), 0);
    EXPECT_EQ(flame->count(), 42u);
    EXPECT_NEAR(flame->particle_speed(), 0.5556f, 1e-4f);
    EXPECT_FLOAT_EQ(flame->size(), 0.11f);
    EXPECT_FLOAT_EQ(flame->radius(), 0.07f);
    EXPECT_FLOAT_EQ(flame->intensity(), 1.4f);
    EXPECT_EQ(make_flame(3.0f)->count(), 96u);
}

} // namespace
} // namespace vessarine
