/*
 * Builds the meshes, shader programs and material that lit 3D tests draw with. A mesh function
 * keeps local vertex and index lists, lets add_face append one rectangle per call to both, and
 * makes the mesh from them. Which way a face looks comes solely from the order of its two edge
 * vectors, so the callers choose that order with care.
 */
#include "tests/support/lit_scene.h"

#include "engine/scene/material.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/gpu/shader.h"

#include <vector>

namespace zorl::test {

namespace {

// One face: corners c +- u/2 +- v/2, where u x v is the outward normal.
void add_face(std::vector<zorl::vertex>& vertices, std::vector<std::uint32_t>& indices, const glm::vec3& centre,
              const glm::vec3& u, const glm::vec3& v, const glm::vec3& colour)
{
    // The order decides the side: ground_mesh passes z then x, and z cross x is +y. The edges must
    // be non-zero and not parallel, or the cross product is zero and there is no direction to
    // normalize.
    const glm::vec3 normal = glm::normalize(glm::cross(u, v));
    // Taken before the pushes, so the indices below count from this face's own first corner: 0 for
    // the first face, 4 for the second.
    const auto first = std::uint32_t(vertices.size());
    const glm::vec3 corners[4] = {centre - 0.5f * u - 0.5f * v, centre + 0.5f * u - 0.5f * v,
                                  centre + 0.5f * u + 0.5f * v, centre - 0.5f * u + 0.5f * v};
    const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        zorl::vertex vertex;
        vertex.position = corners[i];
        vertex.normal = normal;
        vertex.colour = colour;
        vertex.uv = uvs[i];
        vertices.push_back(vertex);
    }
    // Two triangles share the diagonal from corner 0 to 2, both counter-clockwise seen from the
    // normal's side. A box's second face gets 4, 5, 6, 4, 6, 7.
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        indices.push_back(first + i);
}

} // namespace

std::shared_ptr<zorl::mesh_3d> box_mesh(const glm::vec3& colour, const glm::vec3& size)
{
    std::vector<zorl::vertex> vertices;
    std::vector<std::uint32_t> indices;
    const glm::vec3 h = size * 0.5f;
    const glm::vec3 x(size.x, 0, 0), y(0, size.y, 0), z(0, 0, size.z);
    add_face(vertices, indices, {h.x, 0, 0}, y, z, colour);
    // Opposite faces swap the edges: y cross z is +x, z cross y is -x. In the unswapped order this
    // face would look into the box.
    add_face(vertices, indices, {-h.x, 0, 0}, z, y, colour);
    add_face(vertices, indices, {0, h.y, 0}, z, x, colour);
    add_face(vertices, indices, {0, -h.y, 0}, x, z, colour);
    add_face(vertices, indices, {0, 0, h.z}, x, y, colour);
    add_face(vertices, indices, {0, 0, -h.z}, y, x, colour);
    return std::make_shared<zorl::mesh_3d>(vertices, indices, nullptr);
}

std::shared_ptr<zorl::mesh_3d> ground_mesh(float half, const glm::vec3& colour)
{
    std::vector<zorl::vertex> vertices;
    std::vector<std::uint32_t> indices;
    add_face(vertices, indices, glm::vec3(0.0f), {0, 0, 2 * half}, {2 * half, 0, 0}, colour);
    return std::make_shared<zorl::mesh_3d>(vertices, indices, nullptr);
}

std::shared_ptr<zorl::mesh_3d> wall_mesh(float half, const glm::vec3& colour)
{
    std::vector<zorl::vertex> vertices;
    std::vector<std::uint32_t> indices;
    add_face(vertices, indices, glm::vec3(0.0f), {2 * half, 0, 0}, {0, 2 * half, 0}, colour);
    return std::make_shared<zorl::mesh_3d>(vertices, indices, nullptr);
}

std::shared_ptr<zorl::shader> lit_shader()
{
    auto program = std::make_shared<zorl::shader>("shader/default_vert.glsl", "shader/default_frag.glsl",
                                                  zorl::shader::source_files);
    program->compile();
    return program;
}

std::shared_ptr<zorl::shader> depth_shader()
{
    auto program =
        std::make_shared<zorl::shader>("shader/depth_vert.glsl", "shader/depth_frag.glsl", zorl::shader::source_files);
    program->compile();
    return program;
}

std::shared_ptr<zorl::material> plain_material(float dissolve, bool accept_light)
{
    auto m = std::make_shared<zorl::material>();
    m->set_dissolve(dissolve);
    m->set_accept_light(accept_light);
    // Dull: a white highlight would wash out the colours the tests read.
    m->set_specular(glm::vec3(0.05f));
    return m;
}

} // namespace zorl::test
