/*
 * Checks a material's defaults and which setters limit their input. The fog limit is held between
 * 0 and 1, and waves has only a lower bound of 0.
 */
#include "engine/scene/material.h"

#include <gtest/gtest.h>

namespace {

TEST(material, defaults_and_clamps)
{
    zorl::material m;
    EXPECT_EQ(m.ambient(), glm::vec3(1.0f));
    EXPECT_EQ(m.diffuse(), glm::vec3(1.0f));
    EXPECT_EQ(m.specular(), glm::vec3(1.0f));
    EXPECT_EQ(m.shininess(), 4.0f);
    EXPECT_EQ(m.dissolve(), 1.0f);
    EXPECT_EQ(m.fog_limit(), 1.0f);
    EXPECT_EQ(m.waves(), 0.0f);
    EXPECT_TRUE(m.accept_light());
    EXPECT_EQ(m.blend_mode(), 2);
    EXPECT_TRUE(m.name().empty());

    const std::pair<float, float> fog[] = {{1.5f, 1.0f}, {-0.25f, 0.0f}, {0.6f, 0.6f}};
    for (auto [given, stored] : fog) {
        m.set_fog_limit(given);
        EXPECT_EQ(m.fog_limit(), stored) << given;
    }
    // No upper bound here: 7 stays 7, while the fog limit above turns 1.5 into 1.
    const std::pair<float, float> waves[] = {{-3.0f, 0.0f}, {0.4f, 0.4f}, {7.0f, 7.0f}};
    for (auto [given, stored] : waves) {
        m.set_waves(given);
        EXPECT_EQ(m.waves(), stored) << given;
    }
    // Stored as given.
    m.set_shininess(-2.0f);
    m.set_dissolve(1.5f);
    // A number outside the usual choice is kept too, so code that reads the mode must cope with
    // it.
    m.set_blend_mode(9);
    EXPECT_EQ(m.shininess(), -2.0f);
    EXPECT_EQ(m.dissolve(), 1.5f);
    EXPECT_EQ(m.blend_mode(), 9);
}

} // namespace
