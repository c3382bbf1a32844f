// The unit markers in a real GL context: when the status emblems, the aim ring and
// the target ring build their meshes and when they only move, their colours,
// materials and places.
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/aim_marker.h"
#include "game/effects/status_visuals.h"
#include "game/effects/target_ring.h"
#include "tests/support/gl_test.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <set>

namespace {

using vessarine::aim_marker;
using vessarine::status_visuals;
using vessarine::target_ring;

class gl_unit_markers : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        scene = std::make_shared<zorl::scene_3d>();
    }
    void TearDown() override
    {
        scene.reset();
        gl_test::TearDown();
    }
    std::size_t children() { return scene->children().size(); }

    std::shared_ptr<zorl::scene_3d> scene;
};

const glm::vec3 burning(1.0f, 0.45f, 0.1f);

TEST_F(gl_unit_markers, status_emblems_build_once_per_look_and_circle_the_unit)
{
    auto visuals = std::make_unique<status_visuals>(scene);
    visuals->animate(0.1f); // nothing built: nothing moves
    EXPECT_FALSE(visuals->built());
    visuals->show({2, 0, 3}, burning, 0, 2.0f);
    ASSERT_EQ(visuals->emblems().size(), 3u);
    EXPECT_EQ(children(), 3u);
    const auto mesh = visuals->emblems()[0]->mesh();
    EXPECT_EQ(visuals->emblems()[2]->mesh(), mesh); // one mesh for all three
    EXPECT_EQ(mesh->vertices().size(), 482u);
    EXPECT_EQ(mesh->material()->blend_mode(), 1);
    EXPECT_FLOAT_EQ(mesh->material()->dissolve(), 0.95f);
    EXPECT_EQ(visuals->emblems()[0]->material(), nullptr);

    // The same look every frame: no new mesh; the emblems circle at 0.6.
    for (int frame = 0; frame < 10; ++frame) {
        visuals->show({2, 0, 3}, burning, 0, 2.0f);
        visuals->animate(0.05f);
    }
    EXPECT_EQ(visuals->emblems()[0]->mesh(), mesh);
    const float angle = 1.1f * 0.5f;
    const glm::vec3 p = visuals->emblems()[0]->position();
    EXPECT_NEAR(p.x, 2.0f + 0.6f * std::cos(angle), 1e-5f);
    EXPECT_NEAR(p.z, 3.0f + 0.6f * std::sin(angle), 1e-5f);
    EXPECT_NEAR(p.y, 0.55f * 2.0f + 0.07f * std::sin(1.6f * angle), 1e-5f);
    EXPECT_NEAR(visuals->emblems()[0]->rotation().y, glm::degrees(std::atan2(std::cos(angle), std::sin(angle))), 1e-3f);
    EXPECT_EQ(visuals->emblems()[1]->scale(), glm::vec3(0.26f));

    // Only the style changes: rebuilt, with the same look.
    visuals->show({2, 0, 3}, burning, 1, 2.0f);
    const auto restyled = visuals->emblems()[0]->mesh();
    EXPECT_NE(restyled, mesh);
    EXPECT_EQ(restyled->vertices()[97].colour, mesh->vertices()[97].colour);
    EXPECT_EQ(children(), 3u);

    // A unit lower than 0.5 counts as 0.5: the emblems circle 0.275 above its feet.
    visuals->show({0, 1, 0}, burning, 1, 0.1f);
    visuals->animate(0.0f);
    for (const auto& emblem : visuals->emblems())
        EXPECT_NEAR(emblem->position().y, 1.275f, 0.0701f);

    // After a reset the old colour builds again.
    visuals->reset();
    EXPECT_EQ(children(), 0u);
    visuals->show({0, 1, 0}, burning, 1, 2.0f);
    EXPECT_TRUE(visuals->built());
    EXPECT_EQ(children(), 3u);
    visuals.reset();
    EXPECT_EQ(children(), 0u);
}

TEST_F(gl_unit_markers, status_colours_are_clamped_for_the_look_but_compared_unclamped)
{
    status_visuals visuals(scene);
    visuals.show({0, 0, 0}, {1.5f, 0.5f, 0.2f}, 0, 2.0f);
    const auto first = visuals.emblems()[0]->mesh();
    EXPECT_EQ(first->vertices()[1 + 48 * 2].colour, glm::vec3(1.0f, 0.5f, 0.2f));
    visuals.show({0, 0, 0}, {1.6f, 0.5f, 0.2f}, 0, 2.0f);
    EXPECT_NE(visuals.emblems()[0]->mesh(), first);
}

TEST_F(gl_unit_markers, the_aim_ring_rebuilds_from_its_last_build_point)
{
    aim_marker marker(scene);
    marker.hide(); // before the first show: nothing
    EXPECT_EQ(marker.circle(), nullptr);
    marker.set_ground_height([](float x, float) { return 0.1f * x; });
    const glm::vec3 spell(0.3f, 0.6f, 1.0f);
    std::set<const zorl::mesh_3d*> meshes;
    std::vector<bool> rebuilt;
    const zorl::mesh_3d* last = nullptr;
    for (int frame = 0; frame < 6; ++frame) {
        // A point moving 0.2 a frame: 0.4 from the last build every second frame.
        marker.show({0.2f * static_cast<float>(frame), 0.1f * 0.2f * static_cast<float>(frame), 0}, spell, true, 3.0f);
        const zorl::mesh_3d* now = marker.circle()->mesh().get();
        rebuilt.push_back(now != last);
        last = now;
    }
    EXPECT_EQ(rebuilt, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(children(), 1u);
    // Placed over the point, at the height of the point it was built at.
    EXPECT_NEAR(marker.circle()->position().x, 1.0f, 1e-6f);
    EXPECT_NEAR(marker.circle()->position().y, 0.08f, 1e-6f);
    EXPECT_TRUE(marker.circle()->visible());
    EXPECT_FLOAT_EQ(marker.circle()->material()->dissolve(), 0.9f);
    EXPECT_EQ(marker.circle()->material()->blend_mode(), 1);
    EXPECT_EQ(marker.circle()->mesh()->vertices().size(), 1441u);

    // Out of range: red at 0.75 whatever the spell's colour, and a new mesh.
    marker.show({1.0f, 0.1f, 0}, spell, false, 3.0f);
    EXPECT_NE(marker.circle()->mesh().get(), last);
    EXPECT_FLOAT_EQ(marker.circle()->material()->dissolve(), 0.75f);
    const glm::vec3 rim = marker.circle()->mesh()->vertices()[1 + 72 * 16].colour; // r = 0.85, the ring's peak
    EXPECT_NEAR(rim.r / rim.g, 0.85f / 0.2f, 1e-4f);
    // A radius change beyond 0.01 rebuilds; within it does not.
    last = marker.circle()->mesh().get();
    marker.show({1.0f, 0.1f, 0}, spell, false, 3.005f);
    EXPECT_EQ(marker.circle()->mesh().get(), last);
    marker.show({1.0f, 0.1f, 0}, spell, false, 3.05f);
    EXPECT_NE(marker.circle()->mesh().get(), last);
    // A new ground height forgets the last build.
    last = marker.circle()->mesh().get();
    marker.set_ground_height({});
    marker.show({1.0f, 0.1f, 0}, spell, false, 3.05f);
    EXPECT_NE(marker.circle()->mesh().get(), last);

    marker.hide();
    EXPECT_FALSE(marker.circle()->visible());
    EXPECT_EQ(children(), 1u);
}

TEST_F(gl_unit_markers, the_target_ring_swaps_its_four_meshes_and_breathes)
{
    target_ring ring(scene);
    ring.hide(); // before the first show: nothing
    EXPECT_EQ(ring.ring(), nullptr);
    ring.show({1, 2, 3}, false, 0.3f, 0.5f);
    ASSERT_NE(ring.ring(), nullptr);
    EXPECT_EQ(children(), 2u);
    const auto hostile_ring = ring.ring()->mesh();
    const auto hostile_disc = ring.disc()->mesh();
    EXPECT_EQ(hostile_ring->vertices()[0].colour, target_ring::hostile_colour);
    EXPECT_EQ(hostile_ring->vertices().size(), 128u);
    EXPECT_EQ(hostile_disc->vertices().size(), 65u);
    // A radius below 0.7 counts as 0.7.
    const float size = (1.0f + 0.06f * std::sin(1.5f)) * 0.7f;
    EXPECT_NEAR(ring.ring()->scale().x, size, 1e-6f);
    EXPECT_EQ(ring.ring()->scale().y, 1.0f);
    EXPECT_EQ(ring.disc()->position(), glm::vec3(1, 2.16f, 3));
    const auto ring_material = ring.ring()->material();
    EXPECT_FLOAT_EQ(ring_material->dissolve(), 0.9f);
    EXPECT_FLOAT_EQ(ring.disc()->material()->dissolve(), 0.12f);
    EXPECT_EQ(ring_material->blend_mode(), 1);
    EXPECT_EQ(ring_material->diffuse(), target_ring::hostile_colour);

    // A friend: the friendly meshes, built with the first show, not new ones.
    ring.show({1, 2, 3}, true, 2.0f, 0.5f);
    const auto friendly_ring = ring.ring()->mesh();
    EXPECT_NE(friendly_ring, hostile_ring);
    EXPECT_EQ(friendly_ring->vertices()[0].colour, target_ring::friendly_colour);
    EXPECT_EQ(ring.ring()->material()->diffuse(), target_ring::friendly_colour);
    EXPECT_NE(ring.ring()->material(), ring_material); // new materials every call
    ring.show({1, 2, 3}, false, 2.0f, 0.5f);
    EXPECT_EQ(ring.ring()->mesh(), hostile_ring);
    EXPECT_EQ(ring.disc()->mesh(), hostile_disc);
    ring.show({1, 2, 3}, true, 2.0f, 0.5f);
    EXPECT_EQ(ring.ring()->mesh(), friendly_ring);
    EXPECT_EQ(children(), 2u);

    ring.hide();
    EXPECT_FALSE(ring.ring()->visible());
    EXPECT_FALSE(ring.disc()->visible());
    ring.show({0, 0, 0}, true, 1.0f, 0.0f);
    EXPECT_TRUE(ring.ring()->visible());
}

TEST_F(gl_unit_markers, without_a_scene_nothing_is_shown)
{
    aim_marker marker(nullptr);
    marker.show({0, 0, 0}, {1, 1, 1}, true, 2.0f);
    EXPECT_EQ(marker.circle(), nullptr);
    target_ring ring(nullptr);
    ring.show({0, 0, 0}, true, 1.0f, 0.1f);
    EXPECT_EQ(ring.ring(), nullptr);
}

} // namespace
