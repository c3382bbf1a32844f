/*
 * Marks a ground point with a ring and a disc that are created on the first show and afterwards
 * only changed. Each show picks the mesh pair for friend or foe, advances the pulse clock, places
 * both objects and gives them fresh materials. hide merely switches visibility off, so the next
 * show brings the same objects back.
 */
#include "game/effects/target_ring.h"

#include "engine/scene/material.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/effect_materials.h"
#include "game/effects/effect_meshes.h"

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

std::shared_ptr<zorl::material> marker_material(float opacity, const glm::vec3& colour)
{
    auto material = effect_material(opacity);
    material->set_ambient(colour);
    material->set_diffuse(colour);
    material->set_blend_mode(1);
    return material;
}

} // namespace

target_ring::target_ring(std::shared_ptr<zorl::scene_3d> scene) : scene_(std::move(scene)) {}

target_ring::~target_ring()
{
    // Before the first show there is nothing in the scene to take out.
    if (!scene_ || !built_)
        return;
    scene_->remove_child(ring_);
    scene_->remove_child(disc_);
}

void target_ring::show(const glm::vec3& point, bool friendly, float radius, float dt)
{
    if (!scene_)
        return;
    if (!built_) {
        // Both colour pairs are built together, so a change between friend and foe later only
        // swaps mesh pointers.
        friendly_ring_mesh_ = make_ring_band_mesh(64, friendly_colour, 0.14f);
        hostile_ring_mesh_ = make_ring_band_mesh(64, hostile_colour, 0.14f);
        friendly_disc_mesh_ = make_disc_mesh(64, friendly_colour);
        hostile_disc_mesh_ = make_disc_mesh(64, hostile_colour);
        ring_ = std::make_shared<zorl::mesh_instance_3d>(hostile_ring_mesh_);
        disc_ = std::make_shared<zorl::mesh_instance_3d>(hostile_disc_mesh_);
        scene_->add_child(disc_);
        scene_->add_child(ring_);
        built_ = true;
    }
    const glm::vec3& c = friendly ? friendly_colour : hostile_colour;
    ring_->set_mesh(friendly ? friendly_ring_mesh_ : hostile_ring_mesh_);
    disc_->set_mesh(friendly ? friendly_disc_mesh_ : hostile_disc_mesh_);

    clock_ += dt;
    // The minimum applies before the pulse: a radius of 0.5 becomes 0.7 and breathes between about
    // 0.66 and 0.74. The clock advances only here, so the pulse pauses while hidden.
    const float size = (1.0f + 0.06f * std::sin(3.0f * clock_)) * std::max(0.7f, radius);
    for (const auto& object : {ring_, disc_}) {
        object->set_position({point.x, point.y + 0.16f, point.z});
        object->set_scale({size, 1.0f, size});
        object->set_visible(true);
    }
    ring_->set_material(marker_material(0.9f, c));
    disc_->set_material(marker_material(0.12f, c));
}

void target_ring::hide()
{
    if (!built_)
        return;
    ring_->set_visible(false);
    disc_->set_visible(false);
}

} // namespace vessarine
