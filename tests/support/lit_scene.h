// Small pieces for tests and benchmarks that draw lit 3D scenes: meshes of boxes,
// planes and quads with outward normals and a vertex colour, the game's lit and
// shadow-depth programs from the shipped shader files, and materials. All need
// the GL context.
#pragma once

#include <glm/glm.hpp>

#include <memory>

namespace zorl {
class mesh_3d;
class shader;
class material;
} // namespace zorl

namespace zorl::test {

// A box of the given size centred on the origin, faces wound counter-clockwise
// seen from outside.
std::shared_ptr<::zorl::mesh_3d> box_mesh(const glm::vec3& colour, const glm::vec3& size = glm::vec3(1.0f));
// A square of side 2 * half in the xz plane facing +y.
std::shared_ptr<::zorl::mesh_3d> ground_mesh(float half, const glm::vec3& colour);
// A square of side 2 * half in the xy plane facing +z.
std::shared_ptr<::zorl::mesh_3d> wall_mesh(float half, const glm::vec3& colour);

// shader/default_vert.glsl and shader/default_frag.glsl, compiled.
std::shared_ptr<::zorl::shader> lit_shader();
// shader/depth_vert.glsl and shader/depth_frag.glsl, compiled: what the renderer's
// shadow pass draws with (renderer_3d::set_depth_shader).
std::shared_ptr<::zorl::shader> depth_shader();

// White ambient and diffuse, a dull specular, the given opacity (blend mode 2 when below 1) and lighting switch.
std::shared_ptr<::zorl::material> plain_material(float dissolve = 1.0f, bool accept_light = true);

} // namespace zorl::test
