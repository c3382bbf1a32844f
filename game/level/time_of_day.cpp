/*
 * Derives a level's look from the hour in two stages: the hour becomes weights for day, night and
 * twilight, and these blend the level's base values with the fixed colours below. Day and night
 * add up to 1, while twilight is laid over that blend. Where the fog matches the background, the
 * sky has to be worked out first, since the fog takes its horizon colour.
 */
#include "game/level/time_of_day.h"

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

const glm::vec3 twilight_glow{1.0f, 0.58f, 0.36f};
const glm::vec3 night_zenith{0.015f, 0.025f, 0.07f};
const glm::vec3 night_horizon{0.07f, 0.1f, 0.2f};
const glm::vec3 night_ground{0.04f, 0.045f, 0.065f};
const glm::vec3 night_sun{0.82f, 0.88f, 1.0f};
const glm::vec3 twilight_zenith{0.22f, 0.25f, 0.48f};
// Multiplies the level's own diffuse colour, as the twilight one does, rather than replacing it.
const glm::vec3 night_diffuse{0.5f, 0.58f, 0.82f};
const glm::vec3 twilight_diffuse{1.0f, 0.82f, 0.7f};
const glm::vec3 night_light_colour{0.656f, 0.704f, 0.8f};

} // namespace

float smooth_step01(float u)
{
    if (u < 0.0f)
        return 0.0f;
    if (u > 1.0f)
        return 1.0f;
    return u * u * (3.0f - 2.0f * u);
}

float bump01(float u) { return u <= 1.0f ? 1.0f - smooth_step01(u) : 0.0f; }

// fmod keeps the sign, so 24 is added and the remainder taken again: -1 becomes 23, and 25 becomes
// 1.
float wrap_hour(float hour) { return std::fmod(std::fmod(hour, 24.0f) + 24.0f, 24.0f); }

daylight daylight_at(float hour)
{
    float h = wrap_hour(hour);
    daylight out;
    // Day rises from 5:00 to 7:00 and falls from 18:30 to 20:30; at 6:00 and 19:30 it is 0.5.
    out.day = smooth_step01((h - 5.0f) / 2.0f) * (1.0f - smooth_step01((h - 18.5f) / 2.0f));
    out.night = 1.0f - out.day;
    // Twilight fades to 0 within 1.3 hours of 19:30 and 1.2 hours of 6:00. The two spans do not
    // overlap, so the larger value is simply the one in effect.
    out.twilight = std::max(bump01(std::fabs(h - 19.5f) / 1.3f), bump01(std::fabs(h - 6.0f) / 1.2f));
    return out;
}

zorl::sky_settings sky_of_hour(const zorl::sky_settings& base, const daylight& light)
{
    const float d = light.day, n = light.night, t = light.twilight;
    zorl::sky_settings out = base;
    // At full twilight the zenith is 60 % twilight colour and 40 % day and night blend; the
    // horizon below takes 75 %.
    out.zenith = (base.zenith * d + n * night_zenith) * (1.0f - 0.6f * t) + 0.6f * t * twilight_zenith;
    out.horizon = (base.horizon * d + n * night_horizon) * (1.0f - 0.75f * t) + 0.75f * t * twilight_glow;
    out.ground = base.ground * d + n * night_ground;
    out.sun_color = (base.sun_color * d + n * night_sun) * (1.0f - 0.6f * t) + 0.6f * t * twilight_glow;
    out.sun_size = base.sun_size * d + 1.1f * n;
    out.sun_glow = base.sun_glow * d + 0.12f * n;
    // Stars begin once night passes 0.4 and reach half at 0.7; the level's own value is the least
    // shown.
    out.stars = std::max(base.stars, smooth_step01((n - 0.4f) / 0.6f));
    return out;
}

sun_of_hour sun_at(const struct level::lighting& base, const daylight& light)
{
    const float d = light.day, n = light.night, t = light.twilight;
    sun_of_hour out;
    out.diffuse = base.diffuse * ((d + n * night_diffuse) * (1.0f - 0.5f * t) + 0.5f * t * twilight_diffuse);
    out.colour = base.sun_color * d + n * night_light_colour;
    out.specular = base.specular * (1.0f - 0.7f * n);
    return out;
}

void fog_of_hour(const zorl::fog_settings& base, bool matches_background, const glm::vec3& horizon,
                 const daylight& light, zorl::fog_settings& out)
{
    const float d = light.day, n = light.night, t = light.twilight;
    // Starting from the base each time matters because the bank colours are multiplied in place
    // below; otherwise they would darken with each call.
    out = base;
    if (matches_background)
        out.distance_fog_color = horizon;
    else
        out.distance_fog_color =
            (base.distance_fog_color * d + n * night_horizon) * (1.0f - 0.5f * t) + 0.5f * t * twilight_glow;
    const glm::vec3 bank_tint = (d + 0.3f * n) * ((1.0f - 0.6f * t) * glm::vec3(1.0f) + 0.6f * t * twilight_diffuse);
    for (auto& bank : out.banks)
        bank.color *= bank_tint;
}

// A night of 0.25 gives half strength.
float night_light_strength(const daylight& light) { return smooth_step01((light.night - 0.05f) / 0.39999998f); }

} // namespace vessarine
