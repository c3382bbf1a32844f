// The effect manager in a real GL context: one effect of every kind followed through
// its envelope, delays, removal by key and at the end of life, casting circles,
// the shared mesh caches, spike clusters, beams with their layers and lights.
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/beam_look.h"
#include "game/effects/effect_curves.h"
#include "game/effects/effect_manager.h"
#include "game/effects/effect_materials.h"
#include "game/effects/effect_shading.h"
#include "game/effects/swing_look.h"
#include "tests/support/gl_test.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {

using vessarine::effect;
using vessarine::effect_kind;
using vessarine::effect_manager;

class gl_effect_manager : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        scene = std::make_shared<zorl::scene_3d>();
        manager = std::make_unique<effect_manager>(scene);
    }
    void TearDown() override
    {
        manager.reset();
        scene.reset();
        gl_test::TearDown();
    }

    static float opacity(const effect& e) { return e.object->material()->dissolve(); }
    std::size_t children() { return scene->children().size(); }

    std::shared_ptr<zorl::scene_3d> scene;
    std::unique_ptr<effect_manager> manager;
};

const glm::vec3 manager_gold(1.0f, 0.8f, 0.3f);
const glm::vec3 manager_frost(0.5f, 0.8f, 1.0f);

vessarine::beam_look lightning()
{
    vessarine::beam_look look;
    look.core_colour = {1.0f, 1.0f, 1.0f};
    look.glow_colour = {0.4f, 0.5f, 1.0f};
    look.core_width = 0.15f;
    look.glow_width = 0.6f;
    look.core_strength = 1.0f;
    look.glow_strength = 0.5f;
    look.jitter = 0.1f;
    look.branches = 2;
    look.lifetime = 1.0f;
    look.light_intensity = 3.0f;
    look.light_range = 8.0f;
    return look;
}

vessarine::swing_look sword()
{
    vessarine::swing_look look;
    look.edge_colour = {1, 1, 1};
    look.inner_colour = {0.6f, 0.7f, 1};
    look.reach = 2.0f;
    look.width = 0.5f;
    look.arc_degrees = 140.0f;
    look.sweep_degrees = 60.0f;
    look.lifetime = 1.0f;
    look.strength = 0.7f;
    return look;
}

TEST_F(gl_effect_manager, every_kind_follows_its_envelope)
{
    // One of each, all living one second; the strengths the adders give them.
    struct expected_effect {
        const char* name;
        effect_kind kind;
        float strength;
        bool additive;
        // Envelope at t = 0.05, 0.5 and 0.9, worked out by hand from the kinds' table.
        float at[3];
    };
    const expected_effect table[] = {
        {"ground glow", effect_kind::glow, 0.8f, true, {0.416667f, 1.0f, 0.4f}},
        {"ground flash", effect_kind::widen, 0.6f, true, {0.5f, 0.414039f, 0.037037f}},
        {"ground disc", effect_kind::glow, 0.8f, true, {0.416667f, 1.0f, 0.4f}},
        {"casting circle", effect_kind::charge, 0.55f, true, {0.251875f, 0.4375f, 0.8575f}},
        {"ice block", effect_kind::hold, 0.45f, false, {0.625f, 1.0f, 0.666667f}},
        {"shock ring", effect_kind::grow, 0.9f, true, {0.930707f, 0.378929f, 0.039811f}},
        {"crystal", effect_kind::linger, 0.55f, false, {0.416667f, 1.0f, 0.285714f}},
        {"crystal", effect_kind::linger, 0.55f, false, {0.416667f, 1.0f, 0.285714f}},
        {"crystal", effect_kind::linger, 0.55f, false, {0.416667f, 1.0f, 0.285714f}},
        {"thorn", effect_kind::linger, 0.8f, false, {0.416667f, 1.0f, 0.285714f}},
        {"beam glow layer", effect_kind::curve, 0.5f, true, {0.5f, 1.0f, 0.25f}},
        {"beam core layer", effect_kind::curve, 1.0f, true, {0.5f, 1.0f, 0.25f}},
        {"swing arc", effect_kind::sweep, 0.7f, true, {1.0f, 0.866784f, 0.077527f}},
        {"ground cracks", effect_kind::flash, 1.0f, true, {1.0f, 0.471424f, 0.035897f}},
    };

    manager->add_ground_glow({0, 0, 0}, manager_gold, 0, 2.0f, 1.0f, 0.8f);
    manager->add_ground_flash({1, 0, 0}, manager_gold, 2.0f, 1.0f);
    manager->add_ground_disc({2, 0, 0}, manager_gold, 2.0f, 1.0f, 0.5f);
    manager->show_cast_circle(9, {3, 0, 0}, manager_gold, 1.6f, 1.0f);
    manager->add_ice_block({4, 1, 0}, manager_frost, 1.5f, 1.0f);
    manager->add_shock_ring({5, 0, 0}, {0, 1, 0}, manager_gold, 0.5f, 3.0f, 1.0f, 0.0f);
    manager->add_spikes({6, 0, 0}, manager_frost, 0, std::nullopt, 1.0f, 1.0f, 0.0f);
    manager->add_spikes({7, 0, 0}, manager_gold, 1, 30.0f, 1.0f, 1.0f, 0.0f);
    manager->add_beam({0, 5, 0}, {8, 0, 0}, lightning(), 0.0f);
    manager->add_swing_arc({9, 1, 0}, {0, 0, 1}, sword(), 0.0f);
    manager->add_ground_cracks({10, 0, 0}, 5, manager_gold, {1, 1, 1}, 2.0f, 1.0f);

    ASSERT_EQ(manager->effects.size(), std::size(table));
    EXPECT_EQ(children(), std::size(table));
    // Nothing shows before the first update.
    for (const effect& e : manager->effects)
        EXPECT_EQ(opacity(e), 0.0f);

    const float steps[3] = {0.05f, 0.45f, 0.4f}; // to t = 0.05, 0.5, 0.9
    for (int s = 0; s < 3; ++s) {
        manager->update(steps[s]);
        ASSERT_EQ(manager->effects.size(), std::size(table));
        for (std::size_t i = 0; i < std::size(table); ++i) {
            const expected_effect& x = table[i];
            const effect& e = manager->effects[i];
            SCOPED_TRACE(testing::Message() << x.name << " at step " << s);
            EXPECT_EQ(e.kind, x.kind);
            EXPECT_FLOAT_EQ(e.strength, x.strength);
            EXPECT_EQ(e.object->material()->blend_mode(), x.additive ? 1 : 2);
            float wanted = x.at[s] * x.strength;
            if (x.additive)
                wanted = std::min(wanted, vessarine::additive_opacity_limit);
            EXPECT_NEAR(opacity(e), wanted, 1e-4f);
        }
    }
    // The last step reaches every lifetime: all go in that update, and out of the scene.
    manager->update(0.1f);
    EXPECT_TRUE(manager->effects.empty());
    EXPECT_EQ(children(), 0u);
}

TEST_F(gl_effect_manager, an_additive_effect_at_full_strength_stays_blended)
{
    // An intensity of 0.7 gives strength min(1, 1.12) = 1, and the glow's envelope
    // holds 1 from 0.12 to 0.75 of its life: drawn as an opaque surface then, it
    // would write depth and show its black rim as a solid disc.
    manager->add_ground_disc({0, 0, 0}, manager_gold, 2.0f, 0.02f, 0.7f);
    ASSERT_EQ(manager->effects.size(), 1u);
    const effect& disc = manager->effects[0];
    EXPECT_FLOAT_EQ(disc.lifetime, 0.1f);
    EXPECT_FLOAT_EQ(disc.strength, 1.0f);
    manager->update(0.05f);
    auto* object = static_cast<zorl::mesh_instance_3d*>(disc.object.get());
    EXPECT_LT(opacity(disc), 1.0f);
    EXPECT_NEAR(opacity(disc), 1.0f, 1e-6f);
    EXPECT_TRUE(object->is_transparent());
    // The same holds for a glow material made at full opacity; an alpha-blended
    // effect material at 1 is opaque, as every opaque surface is.
    EXPECT_LT(vessarine::glow_material(1.0f)->dissolve(), 1.0f);
    EXPECT_EQ(vessarine::effect_material(1.0f)->dissolve(), 1.0f);
}

TEST_F(gl_effect_manager, glows_and_discs_floor_their_sizes_and_lives)
{
    manager->add_ground_glow({0, 0, 0}, manager_gold, 1, 0.2f, 0.01f, 0.5f);
    manager->add_ground_flash({0, 0, 0}, manager_gold, 3.0f, 0.5f);
    manager->add_ice_block({0, 0, 0}, manager_frost, 2.0f, 0.0f);
    ASSERT_EQ(manager->effects.size(), 3u);
    EXPECT_FLOAT_EQ(manager->effects[0].size, 0.5f);
    EXPECT_FLOAT_EQ(manager->effects[0].lifetime, 0.05f);
    EXPECT_EQ(manager->effects[0].kind, effect_kind::glow);
    EXPECT_EQ(manager->effects[1].kind, effect_kind::widen);
    EXPECT_FLOAT_EQ(manager->effects[2].lifetime, 0.1f);
    EXPECT_EQ(manager->effects[2].object->scale(), glm::vec3(2.0f));
    // The flash widens from 0.7 to its full radius: scale (w, 1, w) set every frame.
    manager->update(0.04f);
    const float w = 0.7f + 0.3f * std::sqrt(0.04f / 0.5f);
    EXPECT_NEAR(manager->effects[1].object->scale().x, w, 1e-6f);
    EXPECT_EQ(manager->effects[1].object->scale().y, 1.0f);
    // The glow's age passes its lifetime between two frames: removed in that update.
    manager->update(0.02f);
    ASSERT_EQ(manager->effects.size(), 2u);
    EXPECT_EQ(manager->effects[0].kind, effect_kind::widen);
    EXPECT_EQ(children(), 2u);
}

TEST_F(gl_effect_manager, a_delayed_shock_ring_waits_invisible_and_starts_at_its_start_size)
{
    // Direction (0, 0, 0): flat, its plane across the up axis.
    manager->add_shock_ring({1, 2, 3}, {0, 0, 0}, manager_gold, 0.5f, 4.0f, 1.0f, 0.25f);
    const effect& ring = manager->effects.at(0);
    EXPECT_EQ(glm::vec3(ring.base_matrix[1]), glm::vec3(0, 1, 0));
    EXPECT_EQ(glm::vec3(ring.base_matrix[3]), glm::vec3(1, 2, 3));
    EXPECT_NEAR(glm::length(glm::vec3(ring.object->model_matrix()[0])), 0.5f, 1e-6f);
    for (int frame = 0; frame < 3; ++frame) { // 0.25 of delay: 0.15, 0.05, then -0.05
        manager->update(0.1f);
        EXPECT_EQ(ring.age, 0.0f);
        EXPECT_EQ(opacity(ring), 0.0f);
        EXPECT_NEAR(glm::length(glm::vec3(ring.object->model_matrix()[0])), 0.5f, 1e-6f);
    }
    // The first visible frame: one frame of age (the rest of the frame the delay ran
    // out in is not carried over), so the ring is within one frame's growth of its
    // start size and at nearly full strength.
    manager->update(0.1f);
    EXPECT_FLOAT_EQ(ring.age, 0.1f);
    const float s = 0.5f + 3.5f * (1.0f - std::pow(0.9f, 3.0f));
    const glm::mat4 m = ring.object->model_matrix();
    EXPECT_NEAR(glm::length(glm::vec3(m[0])), s, 1e-5f);
    EXPECT_NEAR(glm::length(glm::vec3(m[1])), s, 1e-5f);
    EXPECT_EQ(glm::vec3(m[3]), glm::vec3(1, 2, 3));
    EXPECT_NEAR(opacity(ring), 0.9f * std::pow(0.9f, 1.4f), 1e-5f);

    // An end size below the start keeps the start size all its life.
    manager->add_shock_ring({0, 0, 0}, {1, 0, 0}, manager_gold, 2.0f, 1.0f, 1.0f, 0.0f);
    const effect& shrinking = manager->effects.at(1);
    EXPECT_EQ(glm::vec3(shrinking.base_matrix[1]), glm::vec3(1, 0, 0));
    for (int frame = 0; frame < 5; ++frame) {
        manager->update(0.15f);
        EXPECT_NEAR(glm::length(glm::vec3(shrinking.object->model_matrix()[0])), 2.0f, 1e-5f);
    }
}

TEST_F(gl_effect_manager, casting_circles_and_removal_by_key)
{
    manager->add_ground_flash({0, 0, 0}, manager_gold, 1.0f, 5.0f); // key 0
    manager->show_cast_circle(7, {1, 0, 0}, manager_gold, 1.6f, 2.0f);
    manager->add_ground_flash({2, 0, 0}, manager_gold, 1.0f, 5.0f);
    manager->show_cast_circle(8, {3, 0, 0}, manager_gold, 0.2f, 2.0f);
    ASSERT_EQ(manager->effects.size(), 4u);
    EXPECT_FLOAT_EQ(manager->effects[3].size, 0.5f);
    EXPECT_FLOAT_EQ(manager->effects[3].lifetime, 2.0f);
    EXPECT_EQ(manager->effects[1].key, 7);

    // The same key again: one circle, the second, at the end of the list.
    manager->show_cast_circle(7, {5, 0, 0}, manager_frost, 1.6f, 3.0f);
    ASSERT_EQ(manager->effects.size(), 4u);
    EXPECT_EQ(manager->effects[3].key, 7);
    EXPECT_EQ(manager->effects[3].object->position(), glm::vec3(5, 0, 0));
    EXPECT_EQ(manager->effects[2].key, 8);
    EXPECT_EQ(children(), 4u);

    // Key 0: no circle, and nothing removed; remove(0) does nothing either.
    manager->show_cast_circle(0, {0, 0, 0}, manager_gold, 1.0f, 1.0f);
    manager->remove(0);
    EXPECT_EQ(manager->effects.size(), 4u);

    // A duration of 0 or less takes the key's circle away and adds none.
    manager->show_cast_circle(8, {3, 0, 0}, manager_gold, 1.0f, 0.0f);
    ASSERT_EQ(manager->effects.size(), 3u);
    EXPECT_EQ(manager->effects[0].object->position(), glm::vec3(0, 0, 0));
    EXPECT_EQ(manager->effects[1].object->position(), glm::vec3(2, 0, 0));
    EXPECT_EQ(manager->effects[2].key, 7);

    manager->remove(7);
    ASSERT_EQ(manager->effects.size(), 2u);
    EXPECT_EQ(children(), 2u);
    EXPECT_EQ(manager->effects[1].object->position(), glm::vec3(2, 0, 0));
}

TEST_F(gl_effect_manager, shared_meshes_are_cached_by_colour_key)
{
    const auto block = manager->block_mesh({0.5f, 0.5f, 0.5f});
    EXPECT_EQ(manager->block_mesh({0.51f, 0.5f, 0.5f}), block); // same key, same mesh
    EXPECT_NE(manager->block_mesh({0.9f, 0.5f, 0.5f}), block);
    const auto ring = manager->shock_ring_mesh(manager_gold);
    EXPECT_EQ(manager->shock_ring_mesh(manager_gold), ring);
    // The first colour decides: the second's vertex colours are the first's.
    const auto first = manager->shock_ring_mesh({0.2f, 0.2f, 0.2f});
    EXPECT_EQ(manager->shock_ring_mesh({0.21f, 0.21f, 0.21f})->vertices()[1].colour, glm::vec3(0.2f));
    EXPECT_EQ(first->vertices().size(), 192u);

    const auto crystal = manager->spike_mesh(manager_gold, 0);
    const auto thorn = manager->spike_mesh(manager_gold, 1);
    EXPECT_NE(crystal, thorn);
    EXPECT_EQ(crystal->vertices().size(), 42u);
    EXPECT_EQ(thorn->vertices().size(), 153u);
    EXPECT_EQ(manager->spike_mesh(manager_gold, 3), crystal); // any variant but 1 is a crystal
    const std::uint32_t key = vessarine::colour_key(manager_gold);
    EXPECT_EQ(manager->spike_meshes.at(key), crystal);
    EXPECT_EQ(manager->spike_meshes.at(key | 1u << 31), thorn);
    EXPECT_EQ(manager->spike_meshes.size(), 2u);

    // The meshes carry their own materials.
    EXPECT_FLOAT_EQ(block->material()->dissolve(), 0.42f);
    EXPECT_FALSE(block->material()->accept_light());
}

TEST_F(gl_effect_manager, spike_clusters)
{
    effect_manager::spike_random = {24680};
    manager->add_spikes({0, 0, 0}, manager_frost, 0, std::nullopt, 1.0f, 0.0f, 0.5f);
    manager->add_spikes({0, 0, 0}, manager_frost, 0, std::nullopt, 1.0f, 0.0f, 0.5f);
    ASSERT_EQ(manager->effects.size(), 6u);
    // The first draw decides the first cluster: its scale, yaw and tilt.
    const std::uint32_t drawn = 24680u * 1664525u + 1013904223u;
    const float scale = (static_cast<float>(drawn % 100) / 100.0f * 0.55f + 0.75f);
    const float yaw = static_cast<float>((drawn >> 7) % 360);
    const float tilt = static_cast<float>(static_cast<int>((drawn >> 16) % 24) - 12);
    const effect& big = manager->effects[0];
    EXPECT_NEAR(big.object->scale().x, scale, 1e-6f);
    EXPECT_NEAR(big.object->rotation().y, yaw, 1e-4f);
    EXPECT_NEAR(big.object->rotation().x, tilt, 1e-6f);
    EXPECT_NEAR(big.object->rotation().z, 0.5f * tilt, 1e-6f);
    EXPECT_FLOAT_EQ(big.lifetime, 0.1f);
    EXPECT_FLOAT_EQ(big.delay, 0.5f);
    // The smaller two lean out beside it, 0.12 of the size away.
    const effect& second = manager->effects[1];
    EXPECT_NEAR(second.object->scale().x, 0.62f * scale, 1e-6f);
    EXPECT_NEAR(glm::length(second.object->position()), 0.12f, 1e-6f);
    EXPECT_NEAR(second.object->rotation().y, yaw + 110.0f, 1e-4f);
    EXPECT_NEAR(second.object->rotation().x, 24.0f + tilt, 1e-4f);
    // The unlit colour comes through the material.
    EXPECT_EQ(second.object->material()->diffuse(), manager_frost);
    // The second cluster is turned otherwise.
    EXPECT_NE(manager->effects[3].object->rotation().y, big.object->rotation().y);

    // With a heading both point the same way, but their sizes still differ.
    manager->add_spikes({0, 0, 0}, manager_gold, 1, 45.0f, 1.0f, 1.0f, 0.0f);
    manager->add_spikes({0, 0, 0}, manager_gold, 1, 45.0f, 1.0f, 1.0f, 0.0f);
    ASSERT_EQ(manager->effects.size(), 8u);
    const effect& a = manager->effects[6];
    const effect& b = manager->effects[7];
    EXPECT_EQ(a.object->rotation(), glm::vec3(0, 45, 0));
    EXPECT_EQ(b.object->rotation(), glm::vec3(0, 45, 0));
    EXPECT_NE(a.object->scale().x, b.object->scale().x);
    EXPECT_FLOAT_EQ(a.strength, 0.8f);
}

TEST_F(gl_effect_manager, beams_lay_their_layers_and_flash_their_light)
{
    effect_manager::beam_random = {97531};
    vessarine::beam_look look = lightning();
    look.flicker = true;
    manager->add_beam({0, 0, 0}, {6, 0, 0}, look, 0.2f);
    ASSERT_EQ(manager->effects.size(), 2u);
    ASSERT_EQ(manager->lights.size(), 1u);
    const effect& glow = manager->effects[0];
    const effect& core = manager->effects[1];
    EXPECT_FLOAT_EQ(glow.strength, 0.5f);
    EXPECT_FLOAT_EQ(core.strength, 1.0f);
    EXPECT_TRUE(core.double_blink);
    EXPECT_FLOAT_EQ(core.delay, 0.2f);
    const auto mesh = static_cast<zorl::mesh_instance_3d*>(core.object.get())->mesh();
    EXPECT_EQ(mesh->vertices().size(), 255u);
    EXPECT_EQ(mesh->indices().size(), 3u * 768u);
    EXPECT_EQ(mesh->material()->dissolve(), 1.0f); // the mesh's own; the instance carries an additive one
    EXPECT_EQ(core.object->position(), glm::vec3(0.0f));

    // The light: in the scene at intensity 0 above the beam's end, the beams' colour mix.
    const vessarine::effect_light& light = manager->lights[0];
    ASSERT_EQ(scene->point_lights().size(), 1u);
    EXPECT_EQ(scene->point_lights()[0], light.light);
    EXPECT_EQ(light.light->intensity(), 0.0f);
    EXPECT_EQ(light.light->position(), glm::vec3(6, 1.2f, 0));
    EXPECT_EQ(light.light->colour(), glm::vec3(0.7f, 0.75f, 1.0f));
    EXPECT_FLOAT_EQ(light.light->range(), 8.0f);

    // The delay holds the light dark; then it follows the double blink.
    manager->update(0.1f);
    manager->update(0.1f); // delay 0.2 - 0.1 - 0.1: a hair above or below 0
    manager->update(0.1f);
    manager->update(0.1f);
    const float t = manager->lights[0].age / 1.0f;
    EXPECT_GT(t, 0.0f);
    EXPECT_NEAR(manager->lights[0].light->intensity(), vessarine::flash_curve(true, t) * 3.0f, 1e-5f);
    manager->update(1.0f);
    EXPECT_TRUE(manager->lights.empty());
    EXPECT_TRUE(scene->point_lights().empty());

    // Without a glow layer one entry; a beam shorter than 0.05 adds nothing and draws nothing.
    look.glow_width = 0.0f;
    look.light_intensity = 0.0f;
    manager->add_beam({0, 0, 0}, {0, 3, 0}, look, 0.0f);
    EXPECT_EQ(manager->effects.size(), 1u);
    const std::uint32_t before = effect_manager::beam_random.state;
    manager->add_beam({0, 0, 0}, {0.03f, 0, 0}, lightning(), 0.0f);
    EXPECT_EQ(manager->effects.size(), 1u);
    EXPECT_TRUE(manager->lights.empty());
    EXPECT_EQ(effect_manager::beam_random.state, before);
}

TEST_F(gl_effect_manager, lights_end_in_place_keeping_the_order_of_the_rest)
{
    const float lives[] = {0.3f, 1.0f, 0.3f, 2.0f};
    std::vector<std::shared_ptr<zorl::point_light>> made;
    for (float life : lives) {
        vessarine::effect_light record;
        record.light = std::make_shared<zorl::point_light>(glm::vec3(1.0f), 5.0f);
        record.peak_intensity = 2.0f;
        record.lifetime = life;
        made.push_back(record.light);
        manager->add_light(record);
    }
    manager->update(0.35f);
    ASSERT_EQ(manager->lights.size(), 2u);
    EXPECT_EQ(manager->lights[0].light, made[1]);
    EXPECT_EQ(manager->lights[1].light, made[3]);
    EXPECT_EQ(scene->point_lights(), (std::vector<std::shared_ptr<zorl::point_light>>{made[1], made[3]}));
    EXPECT_NEAR(made[1]->intensity(), vessarine::flash_curve(false, 0.35f) * 2.0f, 1e-6f);
    // Removing effects by key leaves lights alone.
    manager->remove(5);
    EXPECT_EQ(manager->lights.size(), 2u);
}

TEST_F(gl_effect_manager, sweeps_and_growths_set_their_matrices_every_frame)
{
    vessarine::swing_look look = sword();
    manager->add_swing_arc({1, 1, 1}, {1, 0, 0}, look, 0.0f);
    const effect& arc = manager->effects.at(0);
    EXPECT_NEAR(arc.spin, glm::radians(60.0f), 1e-6f);
    EXPECT_EQ(glm::vec3(arc.base_matrix[2]), glm::vec3(1, 0, 0));
    for (float dt : {0.1f, 0.3f, 0.2f}) {
        manager->update(dt);
        const float t = arc.age / arc.lifetime;
        const float e = 1.0f - (1.0f - t) * (1.0f - t);
        const glm::mat4 expected = glm::rotate(arc.base_matrix, (e - 0.5f) * arc.spin, glm::vec3(0, 1, 0));
        const glm::mat4 m = arc.object->model_matrix();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(m[c][r], expected[c][r], 1e-5f) << c << ", " << r;
    }
    // A record of its own without a material is moved but not faded.
    effect bare;
    bare.object = std::make_shared<zorl::mesh_instance_3d>(manager->block_mesh(manager_gold));
    bare.lifetime = 1.0f;
    manager->add_effect(bare);
    manager->update(0.25f);
    EXPECT_NEAR(manager->effects.back().object->scale().x, 0.7f + 0.3f * 0.5f, 1e-6f);
    EXPECT_EQ(manager->effects.back().object->material(), nullptr);
}

} // namespace
