// The flat disc of still water and ground effects: its shape, and its faint unlit
// material once uploaded.
#include "game/effects/ring_mesh.h"

#include "engine/gpu/mesh_3d.h"
#include "engine/scene/material.h"
#include "tests/support/gl_test.h"

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

namespace {

// Checks the disc first as plain geometry, then as a mesh with a material. The first test needs no
// GL: it compares each vertex with a formula, then walks the index list to prove winding and
// closure. The second builds the same 64-point disc through make_ring_mesh, so the counts must
// agree, and reads the material back from the mesh.
TEST(ring_mesh, a_unit_disc_fanned_from_its_centre_facing_up)
{
    const glm::vec3 colour(0.2f, 0.4f, 0.9f);
    const vessarine::flat_geometry disc = vessarine::ring_geometry(64, colour);
    // 64 rim points plus the centre make 65 vertices, with one triangle for each rim point. These
    // are asserts because the loops below index by these sizes.
    ASSERT_EQ(disc.vertices.size(), 65u);
    ASSERT_EQ(disc.indices.size(), 64u * 3);
    EXPECT_EQ(disc.vertices[0].position, glm::vec3(0.0f));
    EXPECT_EQ(disc.vertices[0].uv, glm::vec2(0.5f));
    for (std::size_t i = 1; i < disc.vertices.size(); ++i) {
        const auto& v = disc.vertices[i];
        // Vertex 0 is the centre, so rim vertex i sits at step i - 1. Vertex 17 is a quarter turn,
        // at x = 0, z = 1.
        const float angle = glm::two_pi<float>() * static_cast<float>(i - 1) / 64.0f;
        EXPECT_NEAR(v.position.x, std::cos(angle), 1e-6f) << i;
        EXPECT_NEAR(v.position.z, std::sin(angle), 1e-6f) << i;
        EXPECT_EQ(v.position.y, 0.0f);
        EXPECT_EQ(v.uv, glm::vec2(0.0f));
    }
    for (const auto& v : disc.vertices) {
        EXPECT_EQ(v.normal, glm::vec3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(v.colour, colour);
    }
    // Every triangle starts at the centre, faces up, and the fan closes on itself.
    for (std::size_t t = 0; t < 64; ++t) {
        const auto a = disc.indices[3 * t], b = disc.indices[3 * t + 1], c = disc.indices[3 * t + 2];
        EXPECT_EQ(a, 0u);
        const glm::vec3 n = glm::cross(disc.vertices[b].position - disc.vertices[a].position,
                                       disc.vertices[c].position - disc.vertices[a].position);
        EXPECT_GT(n.y, 0.0f) << t;
    }
    // The last triangle's second corner wraps to rim vertex 1 instead of running past 64. The rim
    // is listed against its angle: (1,0,0) cross (0,0,1) points down, so the corner with the
    // larger angle must come first.
    EXPECT_EQ(disc.indices[3 * 63 + 1], 1u);
    // Fewer than three points make no disc: three are used.
    EXPECT_EQ(vessarine::ring_geometry(0, colour).vertices.size(), 4u);
}

class gl_ring_mesh : public zorl::test::gl_test {};

TEST_F(gl_ring_mesh, its_material_is_unlit_and_faint)
{
    const auto mesh = vessarine::make_ring_mesh(64, glm::vec3(1.0f, 0.5f, 0.0f));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertices().size(), 65u);
    EXPECT_EQ(mesh->indices().size(), 192u);
    EXPECT_FALSE(mesh->texture());
    const auto material = mesh->material();
    ASSERT_TRUE(material);
    EXPECT_FALSE(material->accept_light());
    // The orange passed in doesn't reach the material: ambient and diffuse stay white.
    EXPECT_EQ(material->ambient(), glm::vec3(1.0f));
    EXPECT_EQ(material->diffuse(), glm::vec3(1.0f));
    EXPECT_EQ(material->specular(), glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(material->shininess(), 1.0f);
    EXPECT_FLOAT_EQ(material->dissolve(), 0.15f);
}

} // namespace
