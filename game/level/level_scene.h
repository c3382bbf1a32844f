// vessarine::level_scene: a level placed into a 3D scene. It turns a level record
// into scene objects (terrain, horizon wall, props, townsfolk, lights, portal rings,
// water surfaces), keeps the collision shapes that movement and the camera test
// against, and remembers the level's sky, sun and fog for the time of day.
//
// It owns nothing of the scene: it holds shared references to what it added and
// takes them out again when the next level is applied (clear). Destroying it takes
// nothing out: objects the scene still holds stay there, so an owner whose scene
// outlives it calls clear first if the level is to disappear. The caches survive
// every change of level and last as long as the level scene.
//
// `props` and `prop_blockers` are index for index while a level is applied, and so
// are `townsfolk` and `foot_offsets`. Main thread only: every operation touches the
// scene graph or the GL resources.
#pragma once

#include "engine/scene/fog.h"
#include "engine/scene/sky.h"
#include "game/level/blocker_box.h"
#include "game/level/level.h"
#include "game/level/prop_measure.h"
#include "game/level/scene_light.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zorl {
class gltf_instance_3d;
class model;
class model_gltf;
class object_3d;
class render_object_3d;
class scene_3d;
class terrain_3d;
class texture;
struct ray;
} // namespace zorl

namespace vessarine {

class level_scene {
public:
    // Level building reports (fraction 0 to below 1, a text for the loading screen);
    // an empty callback means silence.
    using progress_callback = std::function<void(float fraction, const std::string& text)>;

    // Nothing is added to the scene.
    level_scene(std::shared_ptr<zorl::scene_3d> scene, std::string asset_folder);
    // Releases the members without taking anything out of the scene.
    ~level_scene();
    level_scene(const level_scene&) = delete;
    level_scene& operator=(const level_scene&) = delete;

    // remove_placed, remove_horizon_wall, then the terrain's scatter and the terrain
    // itself leave the scene. Caches, baked heights, level blockers, monster figures
    // and the remembered sky, sun and fog stay.
    void clear();
    // Props, townsfolk, portal rings, water surfaces, then each light (its point
    // light and its flame) leave the scene, and those lists and the prop blockers
    // are emptied.
    void remove_placed();
    void remove_horizon_wall();
    // Takes prop index out of the scene and out of props and prop_blockers alike
    // (later ones move down); an index out of range does nothing.
    void remove_prop(std::size_t index);
    std::size_t prop_count() const { return props.size(); }
    // Empty when the index is out of range.
    std::shared_ptr<zorl::object_3d> prop_object(std::size_t index) const;
    std::shared_ptr<zorl::terrain_3d> terrain() const { return current_terrain; }

    // One collision box per level blocker, standing on the ground from its foot up
    // (not around its stored position).
    void place_blockers(const std::vector<struct level::blocker>& blockers);
    // The position pushed out of the props, then of the level blockers and then of
    // the props again (the two lists may push into each other). y is unchanged.
    glm::vec3 resolve_blocker_collisions(glm::vec3 position, float radius) const;
    // The nearest ray-box hit of props then level blockers, beyond 0 and below
    // max_distance; distance gets it, or max_distance without a hit.
    bool cast_ray_at_blockers(const zorl::ray& ray, float max_distance, float& distance) const;
    const std::vector<blocker_box>& prop_blocker_list() const { return prop_blockers; }

    // Rebuilds the wall from the copy of its settings, the terrain and terrain_size:
    // the old one always leaves the scene first; a new one comes only with a terrain
    // and a present wall.
    void place_horizon_wall();

    // ---- applying a whole level (level_scene_apply.cpp)
    // Replaces whatever level was applied by this one: the last level's objects
    // leave the scene (clear), then ground, wall, props, lights, townsfolk, portal
    // rings, water and blockers are placed in that order, and fog, sky and sun are
    // set and remembered. Reports 0 ("Unloading the last level") to 0.96
    // ("Loading portals and water").
    void apply_level(const level& from, const progress_callback& progress);
    // The placed things of a changed level put back (remove_placed, then props,
    // lights, townsfolk, portals, water and blockers); ground, wall, sky and fog stay.
    void rebuild_placed(const level& from);
    // One add_prop per prop in order, each reported before it is placed
    // (0.2 + 0.5 i / n, "Loading scenery  i / n"); the prop blockers start empty.
    void place_props(const std::vector<struct level::prop>& list, const progress_callback& progress);

    // ---- ground (level_scene_ground.cpp)
    // Builds the terrain from the settings and adds it to the scene; the previous
    // terrain must already be out of the scene (clear). Reports 0.03 to 0.13.
    void apply_ground(const struct level::terrain& settings, const progress_callback& progress);
    // The base texture and paint layers 0..7's textures of the current terrain.
    void apply_ground_textures(const struct level::terrain& settings);
    // Through the texture cache, keyed by the exact path (relative to the asset
    // folder); empty for an empty path or one that failed. A path is tried once.
    std::shared_ptr<zorl::texture> load_texture(const std::string& path);
    // The terrain rebuilt from edited settings, and the wall around it.
    void rebuild_ground(const struct level::terrain& settings);
    // Whether the terrain still holds exactly the heights this scene baked into it.
    bool heights_unchanged() const;
    // The map's picture of the ground: size x size RGBA bytes (size is taken within
    // 16..1024), rows along +z; empty without a terrain.
    std::vector<std::uint8_t> map_picture(int size, const std::vector<struct level::water_area>& water) const;

    // ---- sky and time of day (level_scene_sky.cpp)
    // Makes the scene's sky when it has none, then gives it the settings.
    void apply_sky(const zorl::sky_settings& settings);
    // Sky, sun light, fog and night-only lights for the hour (any value; wrapped into
    // the day) from the remembered level settings. Nothing unless day_and_night.
    void set_time_of_day(float hour);

    // ---- model cache and props (level_scene_props.cpp)
    // The model of a path relative to the asset folder, read once; empty for an empty
    // path or a failed load, which prints one red line and is never retried.
    std::shared_ptr<zorl::model> cached_model(const std::string& path);
    // The cached model when it is a glTF model (one that can carry a rig).
    std::shared_ptr<zorl::model_gltf> load_rigged_model(const std::string& path);
    std::vector<std::string> clip_names_of(const std::string& path);
    // Measured once per path: the box of the model posed at time 0, and the half
    // extents of its lower part.
    model_bounds bounds_of(const std::string& path);
    glm::vec2 footprint_of(const std::string& path);
    // Appends one prop (an empty entry when its model failed) and its blocker box.
    void add_prop(const struct level::prop& prop);
    // (Re)places prop index from the settings and refreshes its box.
    void place_prop(std::size_t index, const struct level::prop& prop);
    void update_prop_blocker(std::size_t index, const struct level::prop& prop);
    void replace_props(const std::vector<struct level::prop>& list);

    // ---- lights, flames and animation (level_scene_lights.cpp)
    // One record, point light and (for a flame above 0) flame per level light.
    void build_lights(const std::vector<struct level::light>& level_lights);
    // Lights shine only while on and stronger than 0.01; flames are not switched.
    void set_lights_on(bool on);
    // Intensity scaled by strength; the flame is shown only above strength 0.35.
    void apply_light_strength(scene_light& record, float strength);
    // The first record with the light's id takes its new place, colour and range.
    void update_light(const struct level::light& light);
    // Advances the clock by dt seconds: flickering lights and turning portal rings.
    void animate(float dt);
    void keep_horizon_wall(const struct level::horizon_wall& settings);

    // ---- townsfolk and monster figures (level_scene_townsfolk.cpp)
    // One entry in townsfolk and foot_offsets per npc, in order: the npc's own model
    // or its kind's villager model, standing on the ground and looping its idle
    // clip; an empty entry and offset 0 where it could not be made. Reports
    // 0.8 + 0.15 i / n, "Loading townsfolk  i / n" before each.
    void place_townsfolk(const std::vector<struct level::npc>& npcs, const progress_callback& progress);
    // Townsperson index as a render object (for its outline); empty past the list
    // or for a failed entry.
    std::shared_ptr<zorl::render_object_3d> npc_render_object(std::size_t index) const;
    // Loops the clip on townsperson index's animator; nothing for an empty clip name.
    void play_npc_clip(std::size_t index, const std::string& clip);
    // The npc's x and z on the ground (its own y without a terrain), lifted by its
    // foot offset when it stands on the ground.
    glm::vec3 townsfolk_position(const struct level::npc& npc, std::size_t index) const;
    // Turns and moves the townsfolk already made onto changed ground, without rebuilding.
    void replace_townsfolk(const std::vector<struct level::npc>& npcs);
    // Replaces monster_figures with one standing figure of each slot's kind.
    void place_monster_figures(const std::vector<struct level::monster_slot>& slots);

    // ---- portal rings and water surfaces (level_scene_water.cpp)
    // A ring per portal, its foot on the ground, appended to portal_rings.
    void place_portals(const std::vector<struct level::portal>& portals);
    // Ring index made anew from the edited portal, keeping its turn; nothing for an
    // index past the list or an empty entry.
    void rebuild_portal(std::size_t index, const struct level::portal& portal);
    // A surface per water area at the area's own height, appended to water_surfaces.
    void place_water(const std::vector<struct level::water_area>& water);
    // The surfaces taken out and made anew from the list.
    void rebuild_water(const std::vector<struct level::water_area>& water);

    // ---- the record, filled by the level placement
    std::shared_ptr<zorl::scene_3d> scene;
    std::string asset_folder; // model and texture paths of a level are relative to it
    std::shared_ptr<zorl::terrain_3d> current_terrain;
    std::vector<std::shared_ptr<zorl::gltf_instance_3d>> monster_figures;
    std::vector<std::shared_ptr<zorl::object_3d>> wall_instances;
    struct level::horizon_wall horizon_wall;
    std::vector<float> baked_heights; // what the scene itself baked into a generated terrain
    float terrain_size = 0;           // the applied level's terrain size, world units
    std::map<std::string, std::shared_ptr<zorl::model>> model_cache;     // failures as empty pointers
    std::map<std::string, std::shared_ptr<zorl::texture>> texture_cache; // failures remembered too
    std::vector<std::shared_ptr<zorl::object_3d>> props;                 // level order; empty where the model failed
    std::vector<std::shared_ptr<zorl::object_3d>> townsfolk;
    std::vector<float> foot_offsets; // per townsfolk entry, world units added to its ground position
    std::vector<std::shared_ptr<zorl::object_3d>> portal_rings;
    std::vector<std::shared_ptr<zorl::object_3d>> water_surfaces;
    std::vector<blocker_box> prop_blockers;           // one per entry of props
    std::vector<blocker_box> level_blockers;          // one per level blocker
    std::map<std::string, glm::vec2> footprint_cache; // half extents by model path
    std::map<std::string, model_bounds> bounds_cache; // model bounds by model path
    std::vector<scene_light> lights;
    // Seconds of animation time. A double: a float that grows by each frame's time
    // stops growing after a few days, and flicker and portal rings would freeze.
    double elapsed = 0;
    bool lights_on = true;
    bool day_and_night = false;
    zorl::sky_settings sky;
    struct level::lighting lighting;
    zorl::fog_settings fog;
    bool fog_matches_background = false;
};

// The fog a level gives its scene: distance fog from the level's fog, coloured like
// the sky's horizon when it matches the background, and the fog banks copied over.
zorl::fog_settings level_fog(const level& from);

} // namespace vessarine
