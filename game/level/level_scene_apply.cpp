// Applying a whole level to the level scene: the last level's objects leave the
// scene, then the new ground, wall, props, lights, townsfolk, portal rings, water
// and blockers are placed in a fixed order, reporting progress for the loading
// screen; fog, sky and sun follow.
#include "game/level/level_scene.h"

#include "engine/scene/light.h"
#include "engine/scene/scene_3d.h"

#include <algorithm>

namespace vessarine {

namespace {

void report(const level_scene::progress_callback& progress, float fraction, const std::string& text)
{
    if (progress)
        progress(fraction, text);
}

} // namespace

zorl::fog_settings level_fog(const level& from)
{
    zorl::fog_settings fog;
    fog.distance_fog_enabled = from.fog.enabled;
    fog.distance_fog_near = from.fog.near;
    fog.distance_fog_far = from.fog.far;
    // The horizon colour is copied in as a value, so a sky changed later needs the fog worked out
    // again to match.
    fog.distance_fog_color = from.fog.match_background ? from.sky.horizon : from.fog.color;
    fog.banks.reserve(from.fog_banks.size());
    // Disabled banks are copied too, with their flag, so bank i of the level stays bank i of the
    // fog.
    for (const auto& bank : from.fog_banks) {
        zorl::fog_bank_data copy;
        copy.enabled = bank.enabled;
        copy.centre = bank.position;
        copy.radius = bank.radius;
        copy.inner = bank.inner_radius;
        copy.bottom = bank.bottom;
        copy.top = bank.top;
        copy.density = bank.density;
        copy.color = bank.color;
        copy.billow = bank.billow;
        copy.spin = bank.spin;
        fog.banks.push_back(copy);
    }
    return fog;
}

void level_scene::apply_level(const level& from, const progress_callback& progress)
{
    report(progress, 0.0f, "Unloading the last level");
    // Has to run before the placing below, which appends to lists: leftover props would put the
    // new ones at indices past their boxes, since place_props empties prop_blockers but not props.
    clear();
    // The ground is fitted to the wall, so the wall's settings come first.
    keep_horizon_wall(from.horizon_wall);
    apply_ground(from.terrain, progress);
    if (from.horizon_wall.present)
        report(progress, 0.18f, "Loading the horizon wall");
    // Called without a present wall too, and then places nothing. It reads the terrain, so it
    // follows apply_ground.
    place_horizon_wall();
    place_props(from.props, progress);
    report(progress, 0.72f, "Loading lights");
    build_lights(from.lights);
    place_townsfolk(from.npcs, progress);
    report(progress, 0.96f, "Loading portals and water");
    place_portals(from.portals);
    place_water(from.water);
    place_blockers(from.blockers);

    const zorl::fog_settings fog_now = level_fog(from);
    if (scene)
        scene->set_fog(fog_now);
    apply_sky(from.sky);
    // Without a scene or a sun the light is skipped, but the settings below are still remembered.
    if (std::shared_ptr<zorl::light> sun = scene ? scene->light() : nullptr) {
        sun->set_rotation(from.lighting.sun_rotation);
        sun->set_ambient(from.lighting.ambient);
        sun->set_diffuse(from.lighting.diffuse);
        sun->set_specular(from.lighting.specular);
        sun->set_colour(from.lighting.sun_color);
    }

    day_and_night = from.day_and_night;
    sky = from.sky;
    lighting = from.lighting;
    fog = fog_now;
    fog_matches_background = from.fog.match_background;
}

void level_scene::rebuild_placed(const level& from)
{
    // The calls below append to the lists, so the old objects go first; place_blockers clears its
    // own list. The empty callbacks keep the rebuild silent.
    remove_placed();
    place_props(from.props, {});
    build_lights(from.lights);
    place_townsfolk(from.npcs, {});
    place_portals(from.portals);
    place_water(from.water);
    place_blockers(from.blockers);
}

void level_scene::place_props(const std::vector<struct level::prop>& list, const progress_callback& progress)
{
    const std::size_t n = list.size();
    props.reserve(props.size() + n);
    prop_blockers.clear();
    prop_blockers.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The fraction uses the count already placed: with four props the reports are 0.2, 0.325,
        // 0.45 and 0.575, while the text counts from 1. It stays below 0.7, so the 0.72 for lights
        // still moves forward.
        if (progress)
            progress(0.2f + 0.5f * static_cast<float>(i) / static_cast<float>(std::max<std::size_t>(n, 1)),
                     "Loading scenery  " + std::to_string(i + 1) + " / " + std::to_string(n));
        add_prop(list[i]);
    }
}

} // namespace vessarine
