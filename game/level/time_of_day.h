// The look of a level at an hour of the day: how much daylight, night and twilight
// there is, and the sky, sun light and fog that follow from the level's own (base)
// settings. The base values are never changed: each hour starts again from them, so
// the result depends on the hour alone. The level scene applies these every frame
// when its level has day and night. Pure functions; any thread.
#pragma once

#include "engine/scene/fog.h"
#include "engine/scene/sky.h"
#include "game/level/level.h"

#include <glm/vec3.hpp>

namespace vessarine {

// 0 below 0, 1 above 1, the cubic ease between.
float smooth_step01(float u);
// 1 - smooth_step01(u) up to 1, then 0.
float bump01(float u);

// Any hour (also negative or past 24) into 0 <= h < 24.
float wrap_hour(float hour);

// Each 0..1: daylight, night (1 - daylight) and twilight (1 at 6:00 and at 19:30).
struct daylight {
    float day = 1;
    float night = 0;
    float twilight = 0;
};
daylight daylight_at(float hour);

zorl::sky_settings sky_of_hour(const zorl::sky_settings& base, const daylight& light);

// The directional light's colours of the hour; its rotation and ambient do not change.
struct sun_of_hour {
    glm::vec3 diffuse{1.0f};
    glm::vec3 colour{1.0f};
    glm::vec3 specular{1.0f};
};
sun_of_hour sun_at(const struct level::lighting& base, const daylight& light);

// Writes the fog of the hour into `out` (copy-assigned from base, so a reused record
// keeps its bank list's capacity). With matches_background the distance fog takes
// the horizon of the hour's sky.
void fog_of_hour(const zorl::fog_settings& base, bool matches_background, const glm::vec3& horizon,
                 const daylight& light, zorl::fog_settings& out);

// The strength of a night-only light: 0 by day, 1 once the night reaches 0.45.
float night_light_strength(const daylight& light);

} // namespace vessarine
