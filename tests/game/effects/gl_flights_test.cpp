// Flights in a real GL context: the meshes each look asks for and their cache, the
// streak growing in, the materials of translucent cores and streaks, the halo; and a
// picture of one flight of every look crossing the ground after moving targets
// (test-output/flights_mid_flight.png), then their impacts where the targets had got
// to (test-output/flights_impact.png).
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/effect_manager.h"
#include "game/effects/flight_look.h"
#include "game/effects/flights.h"
#include "game/effects/spell_particles.h"
#include "game/effects/spell_visuals.h"
#include "game/world/skills.h"
#include "tests/game/effects/flight_skills.h"
#include "tests/support/effect_scene.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using glm::vec3;
using zorl::test::rgba8;

int flight_brightness(rgba8 c) { return int(c.r) + int(c.g) + int(c.b); }

class gl_flights : public zorl::test::effect_scene {
protected:
    void SetUp() override
    {
        effect_scene::SetUp();
        vessarine::read_skills(vessarine::test::flight_skills_document);
        if (!scene)
            return;
        particles = std::make_unique<vessarine::spell_particles>(scene);
        flying = std::make_unique<vessarine::flights>(scene, particles.get());
    }
    void TearDown() override
    {
        flying.reset();
        particles.reset();
        vessarine::read_skills("");
        effect_scene::TearDown();
    }

    std::shared_ptr<zorl::mesh_instance_3d> instance(std::size_t flight, std::size_t mesh)
    {
        return std::dynamic_pointer_cast<zorl::mesh_instance_3d>(flying->in_flight().at(flight).meshes.at(mesh));
    }

    std::unique_ptr<vessarine::spell_particles> particles;
    std::unique_ptr<vessarine::flights> flying;
};

vessarine::flight_target fixed_target(vec3 point)
{
    return [point]() -> std::optional<vec3> { return point; };
}

TEST_F(gl_flights, meshes_are_built_once_per_spell_and_kind_and_shared)
{
    for (const char* id : {"fire_bolt", "fire_bolt", "shot", "abyssal_meteor", "ice_shard", "thorns"})
        flying->launch({0, 1, 0}, fixed_target({0, 1, -30}), vessarine::flight_look_for(id), 10, 5, nullptr);
    std::set<std::string> keys;
    for (const auto& [key, mesh] : flying->mesh_cache())
        keys.insert(key);
    EXPECT_EQ(keys,
              (std::set<std::string>{"abyssal_meteor#core", "abyssal_meteor#streak", "fire_bolt#core", "ice_shard#core",
                                     "shot#arrow", "shot#streak"}));
    // Two flights of one spell: their own instances of one mesh.
    EXPECT_NE(instance(0, 0), instance(1, 0));
    EXPECT_EQ(instance(0, 0)->mesh(), instance(1, 0)->mesh());
    EXPECT_EQ(instance(0, 0)->mesh()->vertices().size(), 165u);
    // The arrow then the streak; the plain look has no meshes.
    EXPECT_EQ(flying->in_flight()[2].meshes.size(), 2u);
    EXPECT_EQ(flying->in_flight()[2].streak_index, 1);
    EXPECT_EQ(instance(2, 0)->mesh()->vertices().size(), 21u);
    EXPECT_TRUE(flying->in_flight()[5].meshes.empty());
    EXPECT_EQ(flying->in_flight()[5].emitters.size(), 2u);
    // Another launch of a cached spell builds nothing.
    flying->launch({0, 1, 0}, fixed_target({0, 1, -30}), vessarine::flight_look_for("shot"), 10, 5, nullptr);
    EXPECT_EQ(flying->mesh_cache().size(), 6u);
}

TEST_F(gl_flights, materials_of_cores_and_streaks_and_the_halo)
{
    flying->launch({0, 1, 0}, fixed_target({0, 1, -30}), vessarine::flight_look_for("ice_shard"), 10, 5, nullptr);
    flying->launch({0, 1, 0}, fixed_target({0, 1, -30}), vessarine::flight_look_for("abyssal_meteor"), 10, 5, nullptr);
    // A translucent core gets an alpha material of its own; an opaque one none.
    const auto ice = instance(0, 0)->material();
    ASSERT_TRUE(ice);
    EXPECT_FLOAT_EQ(ice->dissolve(), 0.85f);
    EXPECT_EQ(ice->blend_mode(), 2);
    EXPECT_FALSE(instance(1, 0)->material());
    // The streak adds its light.
    const auto streak = instance(1, 1)->material();
    ASSERT_TRUE(streak);
    EXPECT_EQ(streak->blend_mode(), 1);
    EXPECT_FLOAT_EQ(streak->dissolve(), 0.7f);
    // The meteor: two layers and a halo swirl sized from its core.
    const vessarine::flight& meteor = flying->in_flight()[1];
    ASSERT_EQ(meteor.emitters.size(), 3u);
    const auto halo = std::dynamic_pointer_cast<zorl::particle_emitter>(meteor.emitters[2]);
    EXPECT_EQ(halo->style(), 4);
    EXPECT_EQ(halo->count(), 6u);
    EXPECT_FLOAT_EQ(halo->size(), 2.4f * 1.3f * 1.1f);
    EXPECT_FALSE(meteor.oriented_flags[2]);
}

TEST_F(gl_flights, the_streak_grows_in_over_its_length)
{
    // The meteor's streak is 10 m long.
    flying->launch({0, 1, 0}, fixed_target({0, 1, -40}), vessarine::flight_look_for("abyssal_meteor"), 10, 5, nullptr);
    auto streak_scale = [&] { return glm::length(vec3(instance(0, 1)->model_matrix()[2])); };
    auto core_scale = [&] { return glm::length(vec3(instance(0, 0)->model_matrix()[2])); };
    EXPECT_NEAR(streak_scale(), 0.05f, 1e-5f);
    flying->update(0.5f);
    EXPECT_NEAR(streak_scale(), 0.5f, 1e-5f);
    EXPECT_NEAR(core_scale(), 1.0f, 1e-5f);
    flying->update(0.6f);
    EXPECT_NEAR(streak_scale(), 1.0f, 1e-5f);
    // Placed along the flight, spinning 120 degrees a second about it.
    const glm::mat4 m = instance(0, 0)->model_matrix();
    EXPECT_NEAR(vec3(m[2]).z, -1.0f, 1e-5f);
    EXPECT_NEAR(vec3(m[3]).z, -11.0f, 1e-4f);
    EXPECT_NEAR(flying->in_flight()[0].spin_angle, glm::radians(120.0f) * 1.1f, 1e-5f);
}

TEST_F(gl_flights, one_of_every_look_in_flight_after_moving_targets_then_their_impacts)
{
    const char* ids[] = {"shot",        "critical_strike", "ice_shot",   "lightning_shot", "abyssal_meteor",
                         "ignition",    "fire_bolt",       "ice_shard",  "ice_cube",       "frostbolt",
                         "chain_spark", "shadow_bolt",     "mind_blast", "arcane_orb",     "thorns"};
    constexpr std::size_t count = std::size(ids);
    float clock = 0;
    // Each target walks along +z in its own lane across the far side of the ground.
    auto target_of = [&clock](std::size_t i) {
        const float lane = -6.0f + 0.8f * float(i);
        return vec3(7.0f, 0.8f, lane + 0.8f * clock);
    };
    std::vector<vec3> arrived(count, vec3(-99.0f));
    for (std::size_t i = 0; i < count; ++i) {
        const std::string id = ids[i];
        flying->launch(
            {-7, 0.8f, -6.0f + 0.8f * float(i)}, [&target_of, i]() -> std::optional<vec3> { return target_of(i); },
            vessarine::flight_look_for(id), 9.0f, 4.0f,
            [this, &arrived, i, id](const vec3& point, const vec3& d) {
                arrived[i] = point;
                vessarine::spell_visuals::skill_hit hit;
                hit.at = point;
                hit.ground = {point.x, 0, point.z};
                hit.direction = d;
                vessarine::spell_visuals::play_skill(id, hit, *effects, *particles);
            });
    }
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 45; ++frame) {
        clock += dt;
        flying->update(dt);
        particles->update(dt);
        step(1, dt);
    }
    ASSERT_EQ(flying->count(), count) << "all still in the air";
    EXPECT_EQ(flying->light_count(), 6u);
    picture("flights_mid_flight");

    const int bare_ground = flight_brightness(ground_pixel());
    for (std::size_t i = 0; i < count; ++i) {
        const vessarine::flight& f = flying->in_flight()[i];
        EXPECT_NEAR(f.position.x, -7.0f + 9.0f * 45 * dt, 0.2f) << ids[i];
        // Something of the flight shows within a few pixels of where it is.
        const glm::ivec2 at = screen(f.position);
        int brightest = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                brightest = std::max(brightest, flight_brightness(pixel(at.x + dx, at.y + dy)));
        EXPECT_GT(brightest, bare_ground + 30) << ids[i] << " at " << at.x << ", " << at.y;
    }
    // The cores show their own colours: the meteor orange-red, the arcane orb violet.
    // Particles drift a pixel or two, so the colour is looked for near the centre.
    auto shows_near = [&](std::size_t i, auto&& wanted) {
        const glm::ivec2 at = screen(flying->in_flight()[i].position);
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (wanted(pixel(at.x + dx, at.y + dy)))
                    return true;
        return false;
    };
    EXPECT_TRUE(shows_near(4, [](const rgba8& p) { return p.r > p.b + 40; })) << "the meteor is orange-red";
    EXPECT_TRUE(shows_near(13, [](const rgba8& p) { return p.b > p.g; })) << "the arcane orb is violet";
    // The sky above the flights is untouched.
    EXPECT_EQ(pixel(width / 2, 2), pixel(2, 2));

    for (int frame = 0; frame < 120 && flying->count() > 0; ++frame) {
        clock += dt;
        flying->update(dt);
        particles->update(dt);
        step(1, dt);
    }
    ASSERT_EQ(flying->count(), 0u);
    EXPECT_EQ(flying->light_count(), 0u);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_NEAR(arrived[i].x, 7.0f, 1e-4f) << ids[i];
        EXPECT_GT(arrived[i].z, -6.0f + 0.8f * float(i) + 0.8f * 1.4f) << ids[i] << ": where the target had got to";
    }
    EXPECT_FALSE(effects->effects.empty());
    picture("flights_impact");
    // The fire bolt's ground flash lights the ground where it landed.
    const vec3 fire_landed{arrived[6].x, 0.0f, arrived[6].z};
    EXPECT_GT(flight_brightness(pixel_at(fire_landed)), bare_ground + 30);
}

} // namespace
