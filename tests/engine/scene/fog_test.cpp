/*
 * Checks the fog defaults and the copy of a bank that fog_bank_as_sent makes for sending. That
 * copy raises sizes that are too small and turns the spin into radians, while the stored record
 * stays as it was set.
 */
#include "engine/scene/fog.h"

#include <gtest/gtest.h>

namespace {

TEST(fog, defaults_and_the_sent_form_of_a_bank)
{
    const zorl::fog_settings fog;
    EXPECT_FALSE(fog.distance_fog_enabled);
    EXPECT_EQ(fog.distance_fog_near, 0.0f);
    EXPECT_EQ(fog.distance_fog_far, 1000.0f);
    EXPECT_EQ(fog.distance_fog_color, glm::vec3(1.0f));
    EXPECT_TRUE(fog.banks.empty());

    zorl::fog_bank_data bank;
    bank.enabled = true;
    bank.centre = {1, 2, 3};
    bank.radius = 0.5f;
    bank.inner = -3.0f;
    bank.billow = 0.0f;
    // Given in degrees and sent in radians: 90 becomes 1.5708. Radius and billow have a floor of
    // 1, inner one of 0.
    bank.spin = 90.0f;
    bank.density = 0.2f;
    const zorl::fog_bank_data sent = zorl::fog_bank_as_sent(bank);
    EXPECT_EQ(sent.radius, 1.0f);
    EXPECT_EQ(sent.inner, 0.0f);
    EXPECT_EQ(sent.billow, 1.0f);
    EXPECT_NEAR(sent.spin, 1.5708f, 1e-4f);
    EXPECT_EQ(sent.density, 0.2f);
    EXPECT_EQ(sent.centre, glm::vec3(1, 2, 3));
    EXPECT_EQ(bank.radius, 0.5f); // the record keeps its own values

    bank.radius = 40.0f;
    bank.inner = 12.0f;
    bank.billow = 6.0f;
    EXPECT_EQ(zorl::fog_bank_as_sent(bank).radius, 40.0f);
    EXPECT_EQ(zorl::fog_bank_as_sent(bank).inner, 12.0f);
    EXPECT_EQ(zorl::fog_bank_as_sent(bank).billow, 6.0f);
}

} // namespace
