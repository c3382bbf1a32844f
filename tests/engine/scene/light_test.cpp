/*
 * Checks the directional and point lights: their defaults, the falloff that a point light derives
 * from its range, and the records they build for shaders. Setting a range overwrites the constant,
 * linear and quadratic terms, so terms set by hand must come after it. The attenuation test relies
 * on that order, and the record tests show that intensity is worked into the colour.
 */
#include "engine/scene/light.h"

#include <gtest/gtest.h>

namespace {

TEST(light, defaults)
{
    zorl::light sun;
    EXPECT_FALSE(sun.is_point_light());
    for (glm::vec3 c : {sun.colour(), sun.ambient(), sun.diffuse(), sun.specular()})
        EXPECT_EQ(c, glm::vec3(1.0f));
    EXPECT_TRUE(sun.enabled());
    EXPECT_EQ(sun.intensity(), 1.0f);
    EXPECT_EQ(sun.id().size(), 16u);

    zorl::light terms({0.1f, 0.1f, 0.1f}, {0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f});
    EXPECT_EQ(terms.ambient(), glm::vec3(0.1f));
    EXPECT_EQ(terms.specular(), glm::vec3(0.3f));
    EXPECT_EQ(terms.colour(), glm::vec3(1.0f));

    zorl::point_light lamp;
    EXPECT_TRUE(lamp.is_point_light());
    EXPECT_EQ(lamp.range(), 50.0f);
    EXPECT_EQ(lamp.constant(), 1.0f);
    // The default range of 50 gives the default terms: 4.5 / 50 = 0.09 and 75 / (50 * 50) = 0.03.
    EXPECT_FLOAT_EQ(lamp.linear(), 0.09f);
    EXPECT_FLOAT_EQ(lamp.quadratic(), 0.03f);
    EXPECT_EQ(lamp.ambient(), glm::vec3(0.0f));
    EXPECT_EQ(lamp.colour(), glm::vec3(1.0f));
    EXPECT_TRUE(lamp.enabled());

    zorl::point_light torch({1.0f, 0.5f, 0.0f}, 10.0f);
    EXPECT_EQ(torch.colour(), glm::vec3(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(torch.ambient(), glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(torch.linear(), 0.45f);
    EXPECT_FLOAT_EQ(torch.quadratic(), 0.75f);
}

TEST(point_light, range_sets_the_three_terms)
{
    struct row {
        float given, range, linear, quadratic;
    };
    const row rows[] = {
        {10.0f, 10.0f, 0.45f, 0.75f},
        {50.0f, 50.0f, 0.09f, 0.03f},
        {0.0001f, 0.0001f, 4.5f / 0.0001f, 75.0f / (0.0001f * 0.0001f)}, // the formula branch
        {0.0f, 0.0001f, 45000.0f, 7.5e9f},
        {-3.0f, 0.0001f, 45000.0f, 7.5e9f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.given);
        zorl::point_light lamp;
        // Set to something other than 1 first, so the check below proves that set_range puts the
        // constant back to 1.
        lamp.set_constant(4.0f);
        // Ranges of 0 and -3 are raised to 0.0001, which keeps the divisions finite: 4.5 / 0.0001
        // = 45000 and 75 / 0.0001² = 7.5e9.
        lamp.set_range(r.given);
        EXPECT_EQ(lamp.range(), r.range);
        EXPECT_EQ(lamp.constant(), 1.0f);
        EXPECT_FLOAT_EQ(lamp.linear(), r.linear);
        EXPECT_FLOAT_EQ(lamp.quadratic(), r.quadratic);
    }
}

TEST(point_light, attenuation)
{
    zorl::point_light lamp({1, 1, 1}, 10.0f);
    EXPECT_EQ(lamp.attenuation(0.0f), 1.0f);
    // The factor is 1 / (constant + linear * d + quadratic * d²): at 2 units, 1 / (1 + 0.45 * 2 +
    // 0.75 * 4), about 0.204.
    EXPECT_FLOAT_EQ(lamp.attenuation(2.0f), 1.0f / (1.0f + 0.9f + 3.0f));
    lamp.set_constant(0.0f);
    lamp.set_linear(0.0f);
    lamp.set_quadratic(0.0f);
    // A denominator of zero or below gives 0, so the result is neither infinite nor negative.
    EXPECT_EQ(lamp.attenuation(3.0f), 0.0f);
    lamp.set_constant(-1.0f);
    EXPECT_EQ(lamp.attenuation(0.0f), 0.0f);
    lamp.set_constant(2.0f);
    EXPECT_EQ(lamp.attenuation(0.0f), 0.5f);
}

TEST(light, records_are_fresh_and_scale_the_colour)
{
    zorl::light sun;
    EXPECT_EQ(sun.shader_data().direction, glm::vec3(0, 0, -1));
    sun.set_rotation({-90.0f, 0, 0});
    EXPECT_NEAR(sun.shader_data().direction.y, -1.0f, 1e-6f);
    sun.set_colour({0.5f, 0.25f, 1.0f});
    sun.set_intensity(2.0f);
    sun.set_ambient({0.1f, 0.1f, 0.1f});
    sun.set_enabled(false);
    zorl::light_data record = sun.shader_data();
    EXPECT_EQ(record.color, glm::vec3(1.0f, 0.5f, 2.0f));
    // Intensity 2 doubles the colour above but leaves the ambient term as it was set.
    EXPECT_EQ(record.ambient, glm::vec3(0.1f));
    EXPECT_FALSE(record.enabled);

    zorl::point_light lamp({0.5f, 0.25f, 1.0f}, 10.0f);
    lamp.set_position({1, 2, 3});
    lamp.set_intensity(0.0f);
    zorl::point_light_data point = lamp.shader_data();
    EXPECT_EQ(point.position, glm::vec3(1, 2, 3));
    EXPECT_EQ(point.color, glm::vec3(0.0f));
    // Intensity 0 makes the sent colour black without switching the lamp off; the two settings are
    // independent.
    EXPECT_TRUE(lamp.enabled());
    EXPECT_EQ(point.constant, 1.0f);
    EXPECT_FLOAT_EQ(point.linear, 0.45f);
    EXPECT_FLOAT_EQ(point.quadratic, 0.75f);
    EXPECT_EQ(point.range, 10.0f);
}

} // namespace
