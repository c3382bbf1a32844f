/*
 * Builds a one-colour unit disc, first as plain vertex and index lists in ring_geometry, then as a
 * mesh with its own material in make_ring_mesh.
 */
#include "game/effects/ring_mesh.h"

#include "engine/gpu/mesh_3d.h"
#include "engine/scene/material.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace vessarine {

flat_geometry ring_geometry(int count, glm::vec3 colour)
{
    // Fewer than three rim points make no disc (and nothing to divide by).
    const int rim = count < 3 ? 3 : count;
    flat_geometry disc;
    disc.vertices.reserve(static_cast<std::size_t>(rim) + 1);
    disc.indices.reserve(static_cast<std::size_t>(rim) * 3);

    zorl::vertex centre;
    centre.normal = glm::vec3(0.0f, 1.0f, 0.0f);
    centre.colour = colour;
    centre.uv = glm::vec2(0.5f);
    disc.vertices.push_back(centre);
    // The rim runs from +x towards +z and stops short of a full turn, which would repeat the first
    // point: a rim of 4 gives 0, 90, 180 and 270 degrees.
    for (int i = 0; i < rim; ++i) {
        const float angle = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(rim);
        zorl::vertex v;
        v.position = glm::vec3(std::cos(angle), 0.0f, std::sin(angle));
        v.normal = glm::vec3(0.0f, 1.0f, 0.0f);
        v.colour = colour;
        disc.vertices.push_back(v);
    }
    const auto n = static_cast<std::uint32_t>(rim);
    for (std::uint32_t i = 0; i < n; ++i) {
        disc.indices.push_back(0);
        // The modulo closes the fan: with n = 4 the last triangle is 0, 1, 4. Naming the next rim
        // point before the current one turns the front upwards; swapped, the disc would face down.
        disc.indices.push_back((i + 1) % n + 1);
        disc.indices.push_back(i + 1);
    }
    return disc;
}

std::shared_ptr<zorl::mesh_3d> make_ring_mesh(int count, glm::vec3 colour)
{
    flat_geometry disc = ring_geometry(count, colour);
    auto mesh = std::make_shared<zorl::mesh_3d>(std::move(disc.vertices), std::move(disc.indices), nullptr);
    auto material = std::make_shared<zorl::material>();
    material->set_ambient(glm::vec3(1.0f));
    material->set_diffuse(glm::vec3(1.0f));
    material->set_specular(glm::vec3(0.0f));
    material->set_shininess(1.0f);
    material->set_dissolve(0.15f);
    material->set_accept_light(false);
    mesh->set_material(material);
    return mesh;
}

} // namespace vessarine
