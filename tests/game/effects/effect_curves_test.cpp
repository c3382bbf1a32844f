// The curves and shading shared by the effect meshes: the ground glow's profiles,
// the flash envelope, the colour key, the frame about a direction, the baked light,
// and the envelopes of the effect kinds.
#include "game/effects/effect_curves.h"
#include "game/effects/effect_kind.h"
#include "game/effects/effect_shading.h"
#include "game/effects/visual_random.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace {

using namespace vessarine;

// Covers the ends of each profile, points inside it, and numbers outside the known profiles, which
// fall back to the soft spot.
TEST(effect_curves, ground_profiles_at_their_marks)
{
    // The band profile adds a faint fill to its band. The fill is 0.25 at the centre, and at 0.85
    // what is left of it comes on top of the band's own 0.85.
    const float fill_at_085 = 0.25f * (1.0f - smooth_step(0.85f));
    struct {
        int profile;
        float x, expected;
    } cases[] = {
        {0, 0.0f, 1.0f},
        {0, 1.0f, 0.0f},
        {0, 0.4f, 0.8f + 0.2f * (1.0f - 0.16f)}, // the fall starts at 0.4
        {1, 1.0f, 0.0f},
        {1, 0.85f, 0.85f + fill_at_085},
        {1, 0.0f, 0.25f}, // the faint fill, before the band
        {2, 0.0f, 1.0f},
        {2, 1.0f, 0.0f},
        {2, 0.5f, 0.25f}, // (1 - S(0.5))^2
        {5, 0.5f, 0.25f}, // any other profile is the soft spot
        {-1, 0.5f, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "profile " << c.profile << " at " << c.x);
        EXPECT_NEAR(ground_profile(c.profile, c.x), c.expected, 1e-6f);
    }
}

TEST(effect_curves, flash_curve_plain_and_double_blink)
{
    // Times before 0 and after 1 must give 0, so an effect asked about outside its life shows
    // nothing. The double blink peaks at 0.1 and again at 0.3, with a dip to 0.08 between them;
    // the plain flash is still full at 0.3.
    struct {
        bool double_blink;
        float t, expected;
    } cases[] = {
        {false, -0.5f, 0.0f}, {false, 0.05f, 0.5f}, {false, 0.3f, 1.0f}, {false, 0.8f, 0.5f},
        {false, 1.0f, 0.0f},  {false, 1.5f, 0.0f},  {true, 0.1f, 1.0f},  {true, 0.2f, 0.08f},
        {true, 0.3f, 1.0f},   {true, 0.73f, 0.25f}, {true, 1.0f, 0.0f},  {true, 1.3f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.double_blink << " at " << c.t);
        EXPECT_NEAR(flash_curve(c.double_blink, c.t), c.expected, 1e-6f);
    }
}

// A key packs the three channels into 15 bits, five for each, with red highest and blue lowest.
TEST(effect_curves, colour_keys_clamp_and_truncate)
{
    EXPECT_EQ(colour_key(1.0f, 0.0f, 0.0f), 31u << 10);
    EXPECT_EQ(colour_key(1.0f, 0.0f, 0.0f), 31744u);
    // Out of range channels clamp first: -0.2 becomes 0 and 2.0 becomes 31. The last one is cut,
    // not rounded: 0.5 * 31 = 15.5 gives 15.
    EXPECT_EQ(colour_key(-0.2f, 2.0f, 0.5f), (0u << 10) | (31u << 5) | 15u);
    // Colours within one step share a key; a full step apart they do not.
    EXPECT_EQ(colour_key(0.5f, 0.5f, 0.5f), colour_key(0.51f, 0.5f, 0.5f));
    // One step is 1/31: 0.5 gives 15.5, cut to 15, and a step more gives 16.5, cut to 16. By
    // contrast 0.51 gives 15.81 and stays at 15.
    EXPECT_NE(colour_key(0.5f, 0.5f, 0.5f), colour_key(0.5f + 1.0f / 31.0f, 0.5f, 0.5f));
    // White is the largest key, 32767, so a table of 32768 entries can be indexed by any key.
    EXPECT_LT(colour_key(1.0f, 1.0f, 1.0f), 1u << 15);
}

TEST(effect_curves, basis_is_perpendicular_for_any_direction)
{
    // Straight up and straight down are the hard cases: their cross product with the up axis is
    // zero, so the basis needs another reference there. The last direction is close to vertical
    // without being on the axis.
    const glm::vec3 directions[] = {{0, 1, 0},
                                    {0, -1, 0},
                                    {1, 0, 0},
                                    glm::normalize(glm::vec3(1, 2, 3)),
                                    glm::normalize(glm::vec3(0.1f, 0.95f, 0))};
    for (const glm::vec3& d : directions) {
        const direction_basis b = basis_from_direction(d);
        EXPECT_NEAR(glm::length(b.u), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::length(b.v), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(b.u, d), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(b.v, d), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(b.u, b.v), 0.0f, 1e-5f);
    }
    // Across a horizontal direction u = d x up.
    const direction_basis flat = basis_from_direction({1, 0, 0});
    // (1, 0, 0) x (0, 1, 0) = (0, 0, 1), which also fixes the sign of u; the checks above would
    // pass with u reversed.
    EXPECT_NEAR(flat.u.z, 1.0f, 1e-6f);
}

TEST(effect_curves, shading_lifts_to_white_and_never_darkens_below_six_tenths)
{
    const glm::vec3 colour(0.5f, 0.2f, 0.9f);
    const glm::vec3 white = shade_colour(colour, {0, 1, 0}, 1.0f);
    EXPECT_EQ(white, glm::vec3(1.0f));
    EXPECT_EQ(shade_colour(colour, {0, -1, 0}, 3.0f), glm::vec3(1.0f)); // whiteness clamped
    const glm::vec3 away = shade_colour(colour, {0, -1, 0}, 0.0f);
    // Facing away from the light adds nothing and takes nothing off, so the floor of 0.6 remains:
    // red 0.5 becomes 0.3.
    EXPECT_NEAR(away.r, 0.6f * colour.r, 1e-6f);
    EXPECT_NEAR(away.g, 0.6f * colour.g, 1e-6f);
    EXPECT_NEAR(away.b, 0.6f * colour.b, 1e-6f);
    // Facing the light straight on: 0.6 + 0.4 = the colour itself.
    const glm::vec3 light = glm::normalize(glm::vec3(0.35f, 0.85f, 0.40f));
    // The light vector has length sqrt(1.005), about 1.0025, so its x of 0.35 shrinks to 0.349128
    // when normalised.
    EXPECT_NEAR(light.x, 0.349128f, 1e-5f);
    const glm::vec3 lit = shade_colour(colour, light, 0.0f);
    EXPECT_NEAR(lit.b, colour.b, 1e-5f);
    // Each channel ends within 0..1.
    const glm::vec3 bright = shade_colour({3.0f, -1.0f, 0.5f}, light, 0.0f);
    EXPECT_EQ(bright.r, 1.0f);
    EXPECT_EQ(bright.g, 0.0f);
}

TEST(effect_curves, kind_envelopes)
{
    // The curve rows repeat values of flash_curve: 0.08 in the dip of the double blink and 0.5 on
    // the plain rise. Charge starts at 0.25 and not at 0, so it is visible from its first moment.
    // The pow rows are halfway values bent by an exponent, such as 0.5^1.5, about 0.354.
    struct {
        effect_kind kind;
        float t;
        bool double_blink;
        float expected;
    } cases[] = {
        {effect_kind::glow, 0.06f, false, 0.5f},
        {effect_kind::glow, 0.5f, false, 1.0f},
        {effect_kind::glow, 0.875f, false, 0.5f},
        {effect_kind::linger, 0.825f, false, 0.5f},
        {effect_kind::hold, 0.04f, false, 0.5f},
        {effect_kind::hold, 0.925f, false, 0.5f},
        {effect_kind::curve, 0.2f, true, 0.08f},
        {effect_kind::curve, 0.05f, false, 0.5f},
        {effect_kind::sweep, 0.4f, false, 1.0f},
        {effect_kind::sweep, 0.725f, false, std::pow(0.5f, 1.5f)},
        {effect_kind::charge, 0.0f, false, 0.25f},
        {effect_kind::charge, 1.0f, false, 1.0f},
        {effect_kind::grow, 0.5f, false, std::pow(0.5f, 1.4f)},
        {effect_kind::flash, 0.02f, false, 0.5f},
        {effect_kind::flash, 0.1f, false, 1.0f},
        {effect_kind::flash, 0.6f, false, std::pow(0.5f, 1.6f)},
        {effect_kind::widen, 0.05f, false, 0.5f},
        {effect_kind::widen, 0.55f, false, std::pow(0.5f, 1.5f)},
        {static_cast<effect_kind>(42), 0.55f, false, std::pow(0.5f, 1.5f)}, // animates like widen
    };
    for (const auto& c : cases) {
        // The kind is printed as a number because the last row casts 42, which stands for no named
        // kind.
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " at " << c.t);
        EXPECT_NEAR(effect_envelope(c.kind, c.t, c.double_blink), c.expected, 1e-5f);
    }
}

TEST(effect_curves, visual_random_steps_by_the_lcg)
{
    visual_random r{24680};
    // The product is about 41 billion and does not fit in 32 bits. Unsigned arithmetic wraps, and
    // the generator must wrap in the same way.
    EXPECT_EQ(r.next(), 24680u * 1664525u + 1013904223u);
    visual_random s{0};
    const float d = s.draw(); // state 1013904223, >> 8 = 3960563
    // The top 24 bits of the state over 2^24 give a value from 0 to just under 1, here about
    // 0.236.
    EXPECT_FLOAT_EQ(d, 3960563.0f / 16777216.0f);
    // A fresh generator with the same seed, since draw has already moved the other one on. The
    // signed draw stretches the same value to -1..1: 2 * 0.236 - 1 is about -0.528.
    visual_random signed_from{0};
    EXPECT_FLOAT_EQ(signed_from.signed_draw(), 2.0f * d - 1.0f);
}

} // namespace
