/*
 * Takes a placed level back out of the scene, builds the horizon wall, and answers collision and
 * ray queries against blocker boxes. The lists of shared pointers are the record of what was
 * added, so removal walks them before emptying them. Boxes live in two lists, one in step with the
 * props and one filled by place_blockers, and both queries consult the two. place_blockers and
 * place_horizon_wall read the current terrain, so the ground comes first.
 */
#include "game/level/level_scene.h"

#include "engine/gpu/mesh_3d.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model.h"
#include "engine/gpu/texture.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/level/horizon_wall.h"

#include <algorithm>

namespace vessarine {

level_scene::level_scene(std::shared_ptr<zorl::scene_3d> scene_, std::string asset_folder_)
    : scene(std::move(scene_))
    , asset_folder(std::move(asset_folder_))
{
}

// Members go in reverse order of declaration; nothing is taken out of the scene.
level_scene::~level_scene() = default;

void level_scene::clear()
{
    remove_placed();
    remove_horizon_wall();
    if (current_terrain) {
        current_terrain->clear_scatter();
        if (scene)
            scene->remove_child(current_terrain);
        current_terrain.reset();
    }
}

void level_scene::remove_placed()
{
    if (scene) {
        for (const auto* list : {&props, &townsfolk, &portal_rings, &water_surfaces})
            for (const auto& object : *list)
                if (object)
                    scene->remove_child(object);
        for (const scene_light& light : lights) {
            if (light.light) {
                // The scene holds a point light in two ways, as a child and as a point light, so
                // it takes both calls to remove it.
                scene->remove_child(light.light);
                scene->remove_point_light(light.light);
            }
            if (light.flame)
                scene->remove_child(light.flame);
        }
    }
    // The lists are emptied even without a scene. level_blockers keeps its boxes here;
    // place_blockers replaces them.
    props.clear();
    townsfolk.clear();
    foot_offsets.clear();
    portal_rings.clear();
    water_surfaces.clear();
    prop_blockers.clear();
    lights.clear();
}

void level_scene::remove_horizon_wall()
{
    if (scene)
        for (const auto& instance : wall_instances)
            if (instance)
                scene->remove_child(instance);
    wall_instances.clear();
}

void level_scene::remove_prop(std::size_t index)
{
    if (index >= props.size())
        return;
    if (props[index] && scene)
        scene->remove_child(props[index]);
    // Both lists lose the same index, even when the prop's entry is empty, so later pairs stay
    // aligned. Removing index 1 of three moves prop 2 and its box to 1, so an index kept by a
    // caller can go stale.
    props.erase(props.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < prop_blockers.size())
        prop_blockers.erase(prop_blockers.begin() + static_cast<std::ptrdiff_t>(index));
}

std::shared_ptr<zorl::object_3d> level_scene::prop_object(std::size_t index) const
{
    return index < props.size() ? props[index] : nullptr;
}

void level_scene::place_blockers(const std::vector<struct level::blocker>& blockers)
{
    level_blockers.clear();
    level_blockers.reserve(blockers.size());
    for (const auto& blocker : blockers) {
        blocker_box box;
        box.position = current_terrain ? current_terrain->on_ground(blocker.position) : blocker.position;
        box.yaw = blocker.yaw;
        box.footprint_x = box.half_x = blocker.size.x * 0.5f;
        box.footprint_z = box.half_z = blocker.size.z * 0.5f;
        box.trunk_radius = 0.0f;
        // The box stands on the ground from its foot up, not around the stored point.
        box.bottom = box.position.y;
        box.height = blocker.size.y;
        level_blockers.push_back(box);
    }
}

glm::vec3 level_scene::resolve_blocker_collisions(glm::vec3 position, float radius) const
{
    glm::vec3 p = push_out_of_blockers(prop_blockers, position, radius);
    if (!level_blockers.empty()) {
        p = push_out_of_blockers(level_blockers, p, radius);
        // The level blockers may have pushed the point back into a prop, so the props get a second
        // pass.
        p = push_out_of_blockers(prop_blockers, p, radius);
    }
    return p;
}

bool level_scene::cast_ray_at_blockers(const zorl::ray& ray, float max_distance, float& distance) const
{
    float best = max_distance;
    bool hit = false;
    // best is handed to each test as the current limit, so after a hit at 5 only a nearer box can
    // replace it. The |= still calls ray_hits_blocker after a hit, which finding the nearest one
    // needs.
    for (const auto* list : {&prop_blockers, &level_blockers})
        for (const blocker_box& box : *list)
            hit |= ray_hits_blocker(box, ray, best);
    distance = best;
    return hit;
}

void level_scene::place_horizon_wall()
{
    remove_horizon_wall();
    // The old wall is already gone here, so an absent wall or terrain leaves none standing.
    if (!current_terrain || !horizon_wall.present || !scene)
        return;
    const horizon_wall_meshes wall = build_horizon_wall(horizon_wall, *current_terrain, terrain_size);
    for (const auto* list : {&wall.lit, &wall.glow})
        for (const placed_mesh& placed : *list) {
            auto instance = std::make_shared<zorl::mesh_instance_3d>(placed.mesh);
            instance->set_position(placed.position);
            scene->add_child(instance);
            wall_instances.push_back(std::move(instance));
        }
}

} // namespace vessarine
