// The level scene's sky and the time of day: sky, sun light, fog and night-only
// lights recomputed for the hour from the level's remembered settings.
#include "game/level/level_scene.h"

#include "engine/gpu/boxmesh.h"
#include "engine/scene/light.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/sky.h"
#include "game/level/time_of_day.h"

#include <cmath>

namespace vessarine {

void level_scene::apply_sky(const zorl::sky_settings& settings)
{
    if (!scene)
        return;
    std::shared_ptr<zorl::sky> current = scene->sky();
    if (!current) {
        current = std::make_shared<zorl::sky>(std::make_shared<zorl::boxmesh>());
        scene->set_sky(current);
    }
    current->set_settings(settings);
}

void level_scene::set_time_of_day(float hour)
{
    if (!day_and_night || !scene)
        return;
    const daylight light = daylight_at(hour);

    const zorl::sky_settings sky_now = sky_of_hour(sky, light);
    apply_sky(sky_now);

    if (std::shared_ptr<zorl::light> sun = scene->light()) {
        const sun_of_hour now = sun_at(lighting, light);
        sun->set_diffuse(now.diffuse);
        sun->set_colour(now.colour);
        sun->set_specular(now.specular);
    }

    // Written straight into the scene's record: its bank list keeps its capacity,
    // so a frame allocates nothing here.
    fog_of_hour(fog, fog_matches_background, sky_now.horizon, light, scene->fog());

    const float strength = night_light_strength(light);
    for (scene_light& record : lights)
        if (record.night_only && std::fabs(record.strength - strength) > 0.001f)
            apply_light_strength(record, strength);
}

} // namespace vessarine
