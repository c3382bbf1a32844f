// The skill visuals in a real GL context (the effect meshes are uploaded), counted
// rather than drawn: how many effect-manager entries, flash lights and particle spawns
// each play_skill id makes, the hook called first, big against small element impacts,
// the thresholds of strike_impact, crackle's one light, and the fire explosion, the
// whirlwind and the thunder clap.
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/effect_manager.h"
#include "game/effects/spell_elements.h"
#include "game/effects/spell_particles.h"
#include "game/effects/spell_visuals.h"
#include "tests/game/effects/flight_skills.h"
#include "tests/support/gl_test.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using glm::vec3;
namespace visuals = vessarine::spell_visuals;

// Fixture that runs each visual in a newly built scene and then counts what it left in the effect
// manager and the particle system. Nothing advances time, so counts, delays and lifetimes are read
// exactly as the call set them. Effects and spawns are looked up by index, which is the order they
// were added in; a visual that adds its parts in another order fails here even if it would look
// the same.
class gl_spell_visuals : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        // The skills are read before any play_skill call, which takes only an id and so has to
        // find cast times and status seconds by itself.
        gl_test::SetUp();
        vessarine::read_skills(vessarine::test::flight_skills_document);
        fresh();
    }
    void TearDown() override
    {
        // The hook outlives a test and may hold references to the test's locals, so it goes first;
        // left in place, the next test's play_skill would call into a dead stack frame.
        visuals::set_hook(nullptr);
        // The users of the scene go before the scene, and all of them before the base teardown,
        // since the effect meshes hold GL resources.
        particles.reset();
        effects.reset();
        scene.reset();
        vessarine::read_skills("");
        gl_test::TearDown();
    }

    // Replaces the scene and everything counted in it, so that counts start from zero. Loops call
    // it for each row; without it a row would also count the effects of the rows before.
    void fresh()
    {
        particles.reset();
        effects.reset();
        scene = std::make_shared<zorl::scene_3d>();
        effects = std::make_unique<vessarine::effect_manager>(scene);
        particles = std::make_unique<vessarine::spell_particles>(scene);
    }

    // Pending spawns count along with the entries, so a spawn that is still waiting is not missed.
    std::size_t spawned() const { return particles->entries().size() + particles->pending().size(); }

    // A caster 5 m behind the target along +z.
    static visuals::skill_hit hit()
    {
        visuals::skill_hit h;
        h.at = {0, 1, 5};
        h.ground = {0, 0, 5};
        h.height = 2;
        h.from = {0, 1, 0};
        h.has_from = true;
        h.direction = {0, 0, 1};
        return h;
    }

    std::shared_ptr<zorl::scene_3d> scene;
    std::unique_ptr<vessarine::effect_manager> effects;
    std::unique_ptr<vessarine::spell_particles> particles;
};

TEST_F(gl_spell_visuals, each_id_makes_its_effects_lights_and_particles)
{
    struct row {
        const char* id;
        std::size_t effects, lights, particles;
    };
    // A beam counts as two effects, one for each layer: lightning_staff is 1 swing + 3 x 2 = 7,
    // lightning_shot 2 + 4 x 2 = 10, chain_spark 1 + 6 x 2 = 13. The blows build on strike_impact:
    // cleave is its four effects at full strength plus a swing and a flash.
    const row rows[] = {
        // swing, ring, second ring, cracks, ground ring, flash
        {"cleave", 6, 0, 0},
        {"basic_slash", 2, 0, 0},
        {"execute", 6, 0, 0},
        {"heroic_leap", 6, 0, 0},
        {"charge", 6, 0, 0},
        {"shield_bash", 2, 0, 0},   // s = 0.3: its first ring only
        {"sunder_armour", 4, 0, 0}, // s = 0.45: cracks and a ground ring, no second ring
        {"stab", 2, 0, 2},          // a two-layer beam, sparks and a flash
        {"basic_stab", 2, 0, 2},
        {"dual_strike", 2, 0, 1},
        {"backstab", 1, 0, 2},
        {"vampiric_strike", 1, 0, 1},
        {"poison_blade", 1, 0, 1},
        {"stun", 0, 0, 2},
        {"fire_staff", 1, 0, 2},
        {"ice_staff", 1, 0, 2},
        {"lightning_staff", 7, 1, 1}, // swing and a crackle of three beams, one lit
        {"shot", 2, 0, 0},
        {"basic_shot", 2, 0, 0},
        {"critical_strike", 3, 0, 0},
        {"ice_shot", 6, 0, 0},        // beam, three crystals, flash
        {"lightning_shot", 10, 1, 0}, // beam and four crackle beams
        {"ice_cube", 1, 0, 1},
        // element impacts
        {"fire_bolt", 1, 0, 3},
        {"incineration", 4, 1, 4}, // and its pillar, disc and own look
        {"frostbolt", 4, 0, 3},
        {"chain_spark", 13, 1, 2}, // big: six crackle beams
        {"shadow_bolt", 1, 0, 3},
        {"mind_blast", 1, 0, 4},
        {"holy_smite", 1, 0, 2},
        {"renew", 1, 0, 1},
        {"arcane_orb", 1, 0, 3},
        {"thorns", 0, 0, 2},
        {"no_such_spell", 0, 0, 2},
    };
    for (const row& r : rows) {
        fresh();
        visuals::play_skill(r.id, hit(), *effects, *particles);
        EXPECT_EQ(effects->effects.size(), r.effects) << r.id;
        EXPECT_EQ(effects->lights.size(), r.lights) << r.id;
        EXPECT_EQ(spawned(), r.particles) << r.id;
    }
}

TEST_F(gl_spell_visuals, the_hook_is_called_first_with_the_landing_point)
{
    std::vector<std::string> calls;
    // A value no correct run gives, so the check below also fails if the hook never ran.
    std::size_t effects_at_call = 99;
    visuals::set_hook([&](const std::string& id, const vec3& point) {
        calls.push_back(id);
        // Before cleave the unknown spell has left 0 effects and 2 spawns, so 2 is expected; a
        // hook called after cleave's six effects would see 8.
        effects_at_call = effects->effects.size() + spawned();
        EXPECT_EQ(point, vec3(0, 1, 5));
    });
    visuals::play_skill("no_such_spell", hit(), *effects, *particles);
    visuals::play_skill("cleave", hit(), *effects, *particles);
    EXPECT_EQ(calls, (std::vector<std::string>{"no_such_spell", "cleave"}));
    EXPECT_EQ(effects_at_call, 2u) << "the second call came before cleave added anything";
    // Unknown id and no element: the fallback burst and a white flash.
    EXPECT_EQ(particles->entries()[1].look.born, vec3(1.0f));
    visuals::set_hook(nullptr);
    visuals::play_skill("cleave", hit(), *effects, *particles);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(gl_spell_visuals, a_cast_of_a_second_or_more_gives_the_big_impact)
{
    struct row {
        const char* id;
        std::uint64_t flames;
    };
    // The size of the impact changes the flame count, 80 against 40, but not the number of spawns,
    // which is three for each row. Entry 0 is the flash burst and entry 1 the flames.
    for (const row& r : {row{"fire_bolt", 80}, row{"fire_exact", 80}, row{"fire_quick", 40}}) {
        fresh();
        visuals::play_skill(r.id, hit(), *effects, *particles);
        ASSERT_EQ(particles->entries().size(), 3u) << r.id;
        EXPECT_EQ(particles->entries()[1].look.count, r.flames) << r.id;
        EXPECT_EQ(particles->entries()[0].look.intensity, 0.9f) << r.id << ": the flash burst";
    }
    // The ice block lasts the skill's status seconds.
    fresh();
    visuals::play_skill("ice_cube", hit(), *effects, *particles);
    EXPECT_FLOAT_EQ(effects->effects[0].lifetime, 3.5f);
    EXPECT_NEAR(effects->effects[0].object->position().y, 1.25f, 1e-5f) << "half of max(1.25 x 2, 2) above the ground";
}

TEST_F(gl_spell_visuals, strike_impact_adds_cracks_from_0_4_and_a_second_ring_from_0_5)
{
    struct row {
        float s;
        std::size_t effects;
    };
    // The values lie in pairs just below and on each threshold, which shows that 0.4 and 0.5
    // themselves belong to the stronger side. Cracks and ground ring come together, 1 to 3; the
    // second ring makes 4.
    for (const row& r : {row{0.0f, 1}, row{0.39f, 1}, row{0.4f, 3}, row{0.49f, 3}, row{0.5f, 4}, row{1.0f, 4}}) {
        fresh();
        visuals::strike_impact(*effects, hit(), {1, 0.5f, 0.2f}, r.s);
        EXPECT_EQ(effects->effects.size(), r.effects) << "s = " << r.s;
    }
    // The second ring waits 0.05 s; the first and the ground ring do not.
    fresh();
    // At 0.5 the order is first ring, second ring, cracks, ground ring. Below 0.5 the second ring
    // is absent and the later indices move down by one.
    visuals::strike_impact(*effects, hit(), {1, 0.5f, 0.2f}, 0.5f);
    EXPECT_EQ(effects->effects[0].delay, 0.0f);
    EXPECT_FLOAT_EQ(effects->effects[1].delay, 0.05f);
    EXPECT_EQ(effects->effects[3].delay, 0.0f);
    EXPECT_NEAR(effects->effects[1].object->position().z, 5.3f, 1e-5f) << "0.3 along the blow";
}

TEST_F(gl_spell_visuals, a_crackle_lights_only_its_first_beam_and_staggers_the_rest)
{
    visuals::crackle(*effects, hit(), vessarine::element_colours("lightning"), 4, 1.9f);
    // Four beams of two layers. Both layers of a beam share a delay through the integer division i
    // / 2: entries 0 and 1 wait 0 s, 2 and 3 wait 0.04 s, 6 and 7 wait 0.12 s.
    ASSERT_EQ(effects->effects.size(), 8u);
    EXPECT_EQ(effects->lights.size(), 1u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(effects->effects[i].delay, 0.04f * float(i / 2)) << i;
    // The random state moves on: the same call again bursts in other directions.
    const auto first = std::dynamic_pointer_cast<zorl::mesh_instance_3d>(effects->effects[1].object);
    // There is no fresh() here, so the new beam is appended as entries 8 and 9. Entry 9 is the
    // same layer as entry 1, which makes the two meshes comparable.
    visuals::crackle(*effects, hit(), vessarine::element_colours("lightning"), 1, 1.9f);
    const auto again = std::dynamic_pointer_cast<zorl::mesh_instance_3d>(effects->effects[9].object);
    ASSERT_TRUE(first && again);
    EXPECT_NE(first->mesh()->vertices().back().position, again->mesh()->vertices().back().position);
}

TEST_F(gl_spell_visuals, a_stab_without_any_direction_stabs_along_z_rather_than_into_nan)
{
    // Only the two points are set; direction and caster stay as the struct leaves them.
    // Normalising a zero vector would give NaN.
    visuals::skill_hit h;
    h.at = {2, 1, 2};
    h.ground = {2, 0, 2};
    visuals::play_skill("stab", h, *effects, *particles);
    ASSERT_EQ(effects->effects.size(), 2u);
    const auto beam = std::dynamic_pointer_cast<zorl::mesh_instance_3d>(effects->effects[1].object);
    ASSERT_TRUE(beam);
    float low = 1e9f, high = -1e9f;
    for (const auto& v : beam->mesh()->vertices()) {
        // Checked for each vertex because std::min and std::max as called here keep the old bound
        // when the new value is NaN, so bad vertices would slip past the range checks.
        ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
        low = std::min(low, v.position.z);
        high = std::max(high, v.position.z);
    }
    // The beam starts 1.1 behind the target point and ends 0.5 beyond it, from z = 0.9 to 2.5.
    EXPECT_NEAR(low, 2 - 1.1f, 0.1f);
    EXPECT_NEAR(high, 2 + 0.5f, 0.1f);
}

TEST_F(gl_spell_visuals, fire_impact_whirlwind_and_thunder_clap)
{
    struct row {
        float radius;
        std::uint64_t flames, smoke;
    };
    // Particle counts do not follow the radius in proportion. Radius 20 gives 26 flames per metre;
    // at that rate radius 4 would give 104 instead of 200 and radius 50 would give 1300 instead of
    // 900. The number of effects, lights and spawns stays the same at each radius.
    for (const row& r : {row{4, 200, 60}, row{20, 520, 160}, row{50, 900, 260}}) {
        fresh();
        visuals::fire_impact({1, 0, 2}, *effects, *particles, r.radius, 5.0f);
        EXPECT_EQ(effects->effects.size(), 5u) << "two flashes, a disc and a two-layer pillar";
        EXPECT_EQ(effects->lights.size(), 1u);
        ASSERT_EQ(particles->entries().size(), 5u);
        EXPECT_EQ(particles->entries()[1].look.count, r.flames) << r.radius;
        EXPECT_EQ(particles->entries()[2].look.count, r.smoke) << r.radius;
        EXPECT_TRUE(particles->entries()[2].look.dark);
        // The last argument of fire_impact is how long the disc burns.
        EXPECT_FLOAT_EQ(effects->effects[1].lifetime, 5.0f) << "the burning disc";
    }
    fresh();
    visuals::whirlwind({0, 0, 0}, *effects, 5.0f);
    ASSERT_EQ(effects->effects.size(), 4u);
    EXPECT_FLOAT_EQ(effects->effects[2].delay, 0.18f);
    fresh();
    visuals::thunder_clap({0, 0, 0}, *effects, 6.0f);
    ASSERT_EQ(effects->effects.size(), 4u);
    EXPECT_FLOAT_EQ(effects->effects[2].delay, 0.08f);
    EXPECT_FLOAT_EQ(effects->effects[0].lifetime, 1.4f);
}

} // namespace
