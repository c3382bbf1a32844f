// The level scene's portal rings and water surfaces: one generated mesh and
// instance each, rebuilt on every application of a level (nothing is cached).
#include "game/level/level_scene.h"

#include "engine/gpu/mesh_3d.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/level/water_meshes.h"

namespace vessarine {

namespace {

// A portal ring stands with its foot on the ground, whatever height the level stored.
std::shared_ptr<zorl::mesh_instance_3d> make_portal_ring(const struct level::portal& portal,
                                                         const std::shared_ptr<zorl::terrain_3d>& terrain)
{
    auto ring =
        std::make_shared<zorl::mesh_instance_3d>(make_portal_ring_mesh(portal.color, portal.radius, portal.height));
    ring->set_position(terrain ? terrain->on_ground(portal.position) : portal.position);
    return ring;
}

} // namespace

void level_scene::place_portals(const std::vector<struct level::portal>& portals)
{
    portal_rings.reserve(portal_rings.size() + portals.size());
    for (const auto& portal : portals) {
        auto ring = make_portal_ring(portal, current_terrain);
        if (scene)
            scene->add_child(ring);
        portal_rings.push_back(std::move(ring));
    }
}

void level_scene::rebuild_portal(std::size_t index, const struct level::portal& portal)
{
    if (index >= portal_rings.size() || !portal_rings[index])
        return;
    auto ring = make_portal_ring(portal, current_terrain);
    // It keeps turning from where the old ring was.
    ring->set_rotation(portal_rings[index]->rotation());
    if (scene) {
        scene->remove_child(portal_rings[index]);
        scene->add_child(ring);
    }
    portal_rings[index] = std::move(ring);
}

void level_scene::place_water(const std::vector<struct level::water_area>& water)
{
    water_surfaces.reserve(water_surfaces.size() + water.size());
    for (const auto& area : water) {
        const liquid& q = find_liquid(area.kind);
        const glm::vec3 colour(q.colour[0], q.colour[1], q.colour[2]);
        auto surface = std::make_shared<zorl::mesh_instance_3d>(make_water_mesh(area, q));
        // Water is not moved onto the ground: its height is the water level.
        surface->set_position(area.position);
        if (area.shape == area_shape::rectangle) {
            surface->set_scale(glm::vec3(area.size.x / 2.0f, 1.0f, area.size.y / 2.0f));
            surface->set_rotation(glm::vec3(0.0f, area.facing, 0.0f));
        } else {
            surface->set_scale(glm::vec3(area.radius, 1.0f, area.radius));
            surface->set_rotation(glm::vec3(0.0f));
        }
        auto material = std::make_shared<zorl::material>();
        material->set_ambient(colour);
        material->set_diffuse(colour);
        material->set_specular(glm::vec3(0.0f));
        // Every liquid is see-through, so every surface goes to the transparent pass.
        material->set_dissolve(q.colour[3]);
        material->set_accept_light(false);
        material->set_waves(q.waves);
        surface->set_material(material);
        if (scene)
            scene->add_child(surface);
        water_surfaces.push_back(std::move(surface));
    }
}

void level_scene::rebuild_water(const std::vector<struct level::water_area>& water)
{
    if (scene)
        for (const auto& surface : water_surfaces)
            if (surface)
                scene->remove_child(surface);
    water_surfaces.clear();
    place_water(water);
}

} // namespace vessarine
