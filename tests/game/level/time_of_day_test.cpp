/*
 * Turns hours into daylight shares and checks the sky, sun, fog and lamp values blended from them
 * against sums worked out by hand. daylight_at gives the day, night and twilight shares, which the
 * other functions take together with the level's own settings. For the sky and the fog's own
 * colour the expected values mix day with night first and only then move towards the twilight
 * glow, so swapping the two steps gives other colours. Each test makes its own settings, so the
 * tests can run in any order.
 */
#include "game/level/time_of_day.h"

#include <gtest/gtest.h>

namespace vessarine {
namespace {

// Each component is compared apart, so one failing axis does not hide the others; the tolerance
// takes up float rounding in the blends.
void expect_vec3(const glm::vec3& got, const glm::vec3& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

TEST(time_of_day, daylight_night_and_twilight_at_the_hours_that_mark_the_day)
{
    // Hours 6 and 19.5 are where day and night are even and the twilight peaks. Both 24 and -24
    // have to read as midnight. At hour 7 the smooth step is 25 / 36 x 4 / 3 = 0.926, which leaves
    // a twilight of 0.074.
    struct {
        float hour;
        float day;
        float twilight;
    } cases[] = {
        {12.0f, 1.0f, 0.0f},
        {6.0f, 0.5f, 1.0f},
        {19.5f, 0.5f, 1.0f},
        {0.0f, 0.0f, 0.0f},
        {24.0f, 0.0f, 0.0f},
        {-24.0f, 0.0f, 0.0f},
        {9.0f, 1.0f, 0.0f},
        {17.0f, 1.0f, 0.0f},
        {21.0f, 0.0f, 0.0f},
        {3.0f, 0.0f, 0.0f},
        // One hour after dawn: full day, the twilight almost gone (1 - smooth(1 / 1.2)).
        {7.0f, 1.0f, 1.0f - 25.0f / 36.0f * (3.0f - 5.0f / 3.0f)},
    };
    for (const auto& c : cases) {
        daylight d = daylight_at(c.hour);
        EXPECT_NEAR(d.day, c.day, 1e-5f) << c.hour;
        EXPECT_NEAR(d.night, 1.0f - c.day, 1e-5f) << c.hour;
        EXPECT_NEAR(d.twilight, c.twilight, 1e-5f) << c.hour;
    }
}

TEST(time_of_day, hours_outside_the_day_wrap_into_it)
{
    EXPECT_FLOAT_EQ(wrap_hour(27.0f), 3.0f);
    EXPECT_FLOAT_EQ(wrap_hour(-21.0f), 3.0f);
    EXPECT_FLOAT_EQ(wrap_hour(-24.0f), 0.0f);
    // A plain remainder keeps the sign and would leave -0.5 here; a whole day has to be added to
    // reach 23.5.
    EXPECT_FLOAT_EQ(wrap_hour(-0.5f), 23.5f);
    const zorl::sky_settings base;
    for (float hour : {27.0f, -21.0f, 51.0f}) {
        daylight a = daylight_at(3.0f), b = daylight_at(hour);
        // Exact equality is fair here because these whole hours wrap to 3 without rounding.
        EXPECT_EQ(a.day, b.day) << hour;
        EXPECT_EQ(a.twilight, b.twilight) << hour;
        EXPECT_EQ(sky_of_hour(base, a), sky_of_hour(base, b)) << hour;
    }
}

TEST(time_of_day, noon_is_the_level_as_given_and_midnight_is_the_night_sky)
{
    zorl::sky_settings base;
    // A value between none and full shows that noon keeps the level's own stars.
    base.stars = 0.5f;
    struct level::lighting sun;
    EXPECT_EQ(sky_of_hour(base, daylight_at(12.0f)), base);
    sun_of_hour noon = sun_at(sun, daylight_at(12.0f));
    expect_vec3(noon.diffuse, sun.diffuse, "noon diffuse");
    expect_vec3(noon.colour, sun.sun_color, "noon colour");
    expect_vec3(noon.specular, sun.specular, "noon specular");

    // Set back to none, so the full stars expected at midnight can only come from the night.
    base.stars = 0.0f;
    zorl::sky_settings night = sky_of_hour(base, daylight_at(0.0f));
    expect_vec3(night.zenith, {0.015f, 0.025f, 0.07f}, "zenith");
    expect_vec3(night.horizon, {0.07f, 0.1f, 0.2f}, "horizon");
    expect_vec3(night.ground, {0.04f, 0.045f, 0.065f}, "ground");
    expect_vec3(night.sun_color, {0.82f, 0.88f, 1.0f}, "sun colour");
    EXPECT_FLOAT_EQ(night.sun_size, 1.1f);
    EXPECT_FLOAT_EQ(night.sun_glow, 0.12f);
    EXPECT_FLOAT_EQ(night.stars, 1.0f);
    EXPECT_FLOAT_EQ(night.horizon_falloff, base.horizon_falloff);
    sun_of_hour midnight = sun_at(sun, daylight_at(0.0f));
    // This is the night sky's sun colour (0.82, 0.88, 1.0) taken at 0.8: 0.82 x 0.8 = 0.656.
    expect_vec3(midnight.colour, {0.656f, 0.704f, 0.8f}, "midnight colour");
    expect_vec3(midnight.specular, sun.specular * 0.3f, "midnight specular");
    expect_vec3(midnight.diffuse, sun.diffuse * glm::vec3(0.5f, 0.58f, 0.82f), "midnight diffuse");
}

TEST(time_of_day, dawn_and_dusk_turn_the_horizon_and_sun_towards_the_glow)
{
    const zorl::sky_settings base;
    for (float hour : {6.0f, 19.5f}) {
        zorl::sky_settings s = sky_of_hour(base, daylight_at(hour));
        // Day and night weigh 0.5 each at both hours. The full twilight then pulls this half-way
        // colour 0.75 of the way to the glow, while the zenith below moves only 0.6 of the way to
        // its own twilight colour.
        glm::vec3 half = base.horizon * 0.5f + 0.5f * glm::vec3(0.07f, 0.1f, 0.2f);
        expect_vec3(s.horizon, half * 0.25f + 0.75f * glm::vec3(1.0f, 0.58f, 0.36f), "horizon");
        glm::vec3 zenith = base.zenith * 0.5f + 0.5f * glm::vec3(0.015f, 0.025f, 0.07f);
        expect_vec3(s.zenith, zenith * 0.4f + 0.6f * glm::vec3(0.22f, 0.25f, 0.48f), "zenith");
        // Stars only come out once the night passes 0.4: smooth(0.1 / 0.6).
        EXPECT_NEAR(s.stars, smooth_step01(0.1f / 0.6f), 1e-6f);
    }
}

TEST(time_of_day, fog_takes_the_dusk_horizon_when_it_matches_the_background_and_banks_dim)
{
    zorl::fog_settings base;
    base.distance_fog_enabled = true;
    base.distance_fog_near = 30.0f;
    base.distance_fog_color = glm::vec3(0.9f, 0.2f, 0.1f);
    zorl::fog_bank_data bank;
    bank.enabled = true;
    bank.color = glm::vec3(1.0f);
    base.banks = {bank, bank};

    const daylight dusk = daylight_at(19.5f);
    const glm::vec3 horizon = sky_of_hour(zorl::sky_settings{}, dusk).horizon;
    zorl::fog_settings out;
    fog_of_hour(base, true, horizon, dusk, out);
    expect_vec3(out.distance_fog_color, horizon, "matched fog");
    EXPECT_TRUE(out.distance_fog_enabled);
    EXPECT_FLOAT_EQ(out.distance_fog_near, 30.0f);
    ASSERT_EQ(out.banks.size(), 2u);
    // (D + 0.3 N) = 0.65 at dusk, green and blue lowered by the twilight.
    expect_vec3(out.banks[1].color, {0.65f, 0.65f * (1.0f - 0.108f), 0.65f * (1.0f - 0.18f)}, "bank");

    // The same output is filled a second time, so nothing of the matched colour may remain in it.
    // For red, 0.9 and 0.07 average to 0.485, and half-way from there to 1.0 is 0.7425.
    fog_of_hour(base, false, horizon, dusk, out);
    glm::vec3 own = (base.distance_fog_color * 0.5f + 0.5f * glm::vec3(0.07f, 0.1f, 0.2f)) * 0.5f +
        0.5f * glm::vec3(1.0f, 0.58f, 0.36f);
    expect_vec3(out.distance_fog_color, own, "own fog");
    // The base is never changed: the next hour starts from it again.
    expect_vec3(base.banks[0].color, glm::vec3(1.0f), "base bank");
}

TEST(time_of_day, night_only_lights_come_on_as_the_night_deepens)
{
    EXPECT_FLOAT_EQ(night_light_strength(daylight_at(12.0f)), 0.0f);
    EXPECT_FLOAT_EQ(night_light_strength(daylight_at(0.0f)), 1.0f);
    // The fields are day, night and twilight in that order. The strength rises over nights from
    // 0.05 to 0.45, so this night is the first at full strength.
    daylight at_045{0.55f, 0.45f, 0.0f};
    EXPECT_NEAR(night_light_strength(at_045), 1.0f, 1e-6f);
    float dusk = night_light_strength(daylight_at(19.5f));
    EXPECT_FLOAT_EQ(dusk, 1.0f); // night 0.5 at dusk is past 0.45
    daylight early{0.8f, 0.2f, 0.0f};
    // A night of 0.2 is 0.15 past the start of the rise: 0.15 / 0.4 = 0.375, which the smooth step
    // turns into about 0.316.
    EXPECT_NEAR(night_light_strength(early), smooth_step01(0.15f / 0.4f), 1e-5f);
}

} // namespace
} // namespace vessarine
