// The area strikes in a real GL context (their beams and meshes are uploaded): which
// units a lightning storm strikes and when, the plasma arcs' count and spread, the
// ring of thorns, and the fall of a ground-area projectile onto its point.
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/light.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/area_strikes.h"
#include "game/effects/effect_manager.h"
#include "game/effects/flights.h"
#include "game/effects/spell_particles.h"
#include "game/world/world_units.h"
#include "tests/game/effects/flight_skills.h"
#include "tests/game/world/test_unit.h"
#include "tests/support/gl_test.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using glm::vec3;
using vessarine::faction;
using vessarine::test::make_unit;

// Runs each area strike against real managers and then reads what it left behind: delays and mesh
// vertices of beams, positions of lights and thorns, flights under way. The managers share one
// scene, and strikes works through the effects, particles and flying objects it was built on. A
// test that replaces one of those must therefore build strikes anew before its next call.
// Replacing them also empties their lists, so that counts start from zero.
class gl_area_strikes : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        // The base goes first because the beams and meshes made later need its GL context.
        gl_test::SetUp();
        // The skills are read by a free function, so they live outside the fixture and TearDown
        // has to replace them.
        vessarine::read_skills(vessarine::test::flight_skills_document);
        scene = std::make_shared<zorl::scene_3d>();
        effects = std::make_unique<vessarine::effect_manager>(scene);
        particles = std::make_unique<vessarine::spell_particles>(scene);
        flying = std::make_unique<vessarine::flights>(scene, particles.get());
        strikes = std::make_unique<vessarine::area_strikes>(units, *effects, *particles, *flying);
    }
    void TearDown() override
    {
        // Users go before what they use: strikes works through the other three, and flying holds a
        // plain pointer to particles. The base's TearDown comes last, while the GL objects are
        // already gone.
        strikes.reset();
        flying.reset();
        particles.reset();
        effects.reset();
        scene.reset();
        vessarine::read_skills("");
        gl_test::TearDown();
    }

    // The delays of the beams in the order they were added (the layers of one beam
    // share theirs).
    std::vector<float> beam_delays() const
    {
        std::vector<float> delays;
        const std::size_t layers = layers_per_beam();
        // Stepping by whole beams is right only while the list holds nothing but beams, all with
        // the same number of layers. With two layers, entries 0, 2 and 4 are read.
        for (std::size_t i = 0; i < effects->effects.size(); i += layers)
            delays.push_back(effects->effects[i].delay);
        return delays;
    }
    std::size_t layers_per_beam() const { return glow_layer ? 2 : 1; }
    // The highest point of the beam that begins at effect index i: where it comes from.
    vec3 beam_top(std::size_t i) const
    {
        // Index i must be an entry made by a beam. Beam objects stand at the origin with their
        // vertices in world coordinates, so the result compares directly with unit positions.
        const auto instance = std::dynamic_pointer_cast<zorl::mesh_instance_3d>(effects->effects[i].object);
        vec3 top{0, -1e9f, 0};
        for (const auto& v : instance->mesh()->vertices())
            if (v.position.y > top.y)
                top = v.position;
        return top;
    }

    bool glow_layer = true; // the default beam look has a glow layer
    vessarine::world_units units;
    std::shared_ptr<zorl::scene_3d> scene;
    std::unique_ptr<vessarine::effect_manager> effects;
    std::unique_ptr<vessarine::spell_particles> particles;
    std::unique_ptr<vessarine::flights> flying;
    std::unique_ptr<vessarine::area_strikes> strikes;
};

// A wrong count leaves this helper before the loop can index past the shorter list, but the
// calling test carries on.
void expect_delays(const std::vector<float>& got, const std::vector<float>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << "beam " << i;
}

TEST_F(gl_area_strikes, two_waves_of_lightning_strike_the_casters_enemies_in_the_circle)
{
    auto caster = make_unit(faction::humans, {0, 0, 0});
    units.add(caster);
    units.add(make_unit(faction::monsters, {1, 0, 0}));
    units.add(make_unit(faction::humans, {0, 0, 1})); // a friend: skipped
    auto dead = make_unit(faction::monsters, {0, 0, -1});
    dead->set_health(0);
    units.add(dead);                                     // dead: skipped
    // Only the distance on the ground counts: 2 here, against a radius of 4, although the unit is
    // 40 up.
    units.add(make_unit(faction::monsters, {0, 40, 2})); // high above, within the circle on the ground
    units.add(make_unit(faction::smorcs, {-3, 0, 0}));
    // About 7.07 from the centre, beyond the radius of 4.
    units.add(make_unit(faction::monsters, {5, 0, 5})); // outside the circle
    strikes->strike_with_lightning({0, 0, 0}, caster, "chain_spark", 2, 4.0f);

    // The bolts of a wave share 0.6 s evenly, so three targets are 0.2 apart; the next wave starts
    // 0.9 after the one before.
    expect_delays(beam_delays(), {0, 0.2f, 0.4f, 0.9f, 1.1f, 1.3f});
    // One burst goes with each bolt; the sum leaves open which of the two lists holds it.
    EXPECT_EQ(particles->entries().size() + particles->pending().size(), 6u);
    // The first wave comes from +x, -z; the second from the other side.
    const vec3 first = beam_top(0);
    // A bolt starts 24 above its target, shifted by (2, -1) in x and z; the second wave mirrors
    // that shift.
    EXPECT_NEAR(first.x, 1 + 2, 0.5f);
    EXPECT_NEAR(first.y, 24, 0.5f);
    EXPECT_NEAR(first.z, -1, 0.5f);
    // Three bolts make up the first wave, so the fourth beam opens the second one, at effect index
    // 6 with two layers.
    const vec3 fourth = beam_top(3 * layers_per_beam());
    EXPECT_NEAR(fourth.x, 1 - 2, 0.5f);
    EXPECT_NEAR(fourth.z, 1, 0.5f);
    const vec3 second = beam_top(layers_per_beam());
    EXPECT_NEAR(second.y, 40 + 24, 0.5f) << "the unit high above is struck where it stands";
}

TEST_F(gl_area_strikes, an_empty_circle_is_struck_at_its_centre_once_a_wave)
{
    units.add(make_unit(faction::monsters, {20, 0, 0}));
    strikes->strike_with_lightning({3, 1, 3}, nullptr, "chain_spark", 3, 4.0f);
    expect_delays(beam_delays(), {0, 0.9f, 1.8f});
    EXPECT_NEAR(beam_top(0).x, 5, 0.5f);
    effects = std::make_unique<vessarine::effect_manager>(scene);
    strikes = std::make_unique<vessarine::area_strikes>(units, *effects, *particles, *flying);
    // Zero waves still strike once.
    strikes->strike_with_lightning({3, 1, 3}, nullptr, "chain_spark", 0, 4.0f);
    expect_delays(beam_delays(), {0});
}

TEST_F(gl_area_strikes, without_a_caster_every_living_unit_counts_and_thirty_at_most)
{
    units.add(make_unit(faction::humans, {0, 0, 0}));
    units.add(make_unit(faction::smorcs, {0, 0, 1}));
    strikes->strike_with_lightning({0, 0, 0}, nullptr, "chain_spark", 1, 4.0f);
    // Two targets halve the 0.6 s of a wave.
    expect_delays(beam_delays(), {0, 0.3f});

    auto caster = make_unit(faction::humans, {0, 0, 0});
    // With the smorc, 32 enemies stand in the circle, so two go without a bolt.
    for (int i = 0; i < 31; ++i)
        units.add(make_unit(faction::monsters, {0.1f * float(i), 0, 0}));
    effects = std::make_unique<vessarine::effect_manager>(scene);
    strikes = std::make_unique<vessarine::area_strikes>(units, *effects, *particles, *flying);
    strikes->strike_with_lightning({0, 0, 0}, caster, "chain_spark", 1, 10.0f);
    const std::vector<float> delays = beam_delays();
    ASSERT_EQ(delays.size(), 30u) << "the thirty-first enemy gets no bolt";
    // The thirtieth bolt falls at 0.58, still inside the wave's 0.6 s.
    EXPECT_NEAR(delays.back(), 0.6f * 29 / 30, 1e-5f);
    // The two people (first in the list) are the caster's own side or its enemies:
    // the smorc is struck first, the human is skipped.
    EXPECT_NEAR(beam_top(0).z, 1 - 1, 0.5f);
}

TEST_F(gl_area_strikes, plasma_arcs_count_with_the_circle_and_spread_over_the_duration)
{
    effects->set_ground_height([](float, float) { return 3.0f; });
    struct row {
        float radius, duration;
        std::size_t arcs;
        float spread;
    };
    // The spread follows the duration within bounds: 2 stays 2, while 0.2 is raised to 1 and 10 is
    // cut to 4.
    for (const row& r : {row{4, 2, 12, 2}, row{15, 0.2f, 45, 1}, row{30, 10, 110, 4}}) {
        effects = std::make_unique<vessarine::effect_manager>(scene);
        // The ground height belongs to the manager, so each new one must be given it again.
        effects->set_ground_height([](float, float) { return 3.0f; });
        strikes = std::make_unique<vessarine::area_strikes>(units, *effects, *particles, *flying);
        const vec3 centre{10, 0, -5};
        strikes->plasma_arcs(centre, r.radius, r.duration);
        // Each arc brings one light, which makes lights a count free of beam layers.
        ASSERT_EQ(effects->lights.size(), r.arcs) << "R = " << r.radius;
        float latest = 0;
        for (const auto& light : effects->lights) {
            latest = std::max(latest, light.delay);
            const vec3 at = light.light->position();
            // The arc ends 0.25 above the ground, and a beam's light hangs 1.2 above its end. The
            // centre's own height of 0 plays no part.
            EXPECT_NEAR(at.y, 3 + 0.25f + 1.2f, 1e-4f) << "on the ground, raised";
            EXPECT_LE(std::hypot(at.x - centre.x, at.z - centre.z), 0.95f * r.radius + 1e-3f);
        }
        EXPECT_LT(latest, r.spread);
        // The last arc starts in the last of equal slots: for 12 arcs over 2 s, between 1.833 and
        // 2.
        EXPECT_GT(latest, r.spread * float(r.arcs - 1) / float(r.arcs));
    }
}

TEST_F(gl_area_strikes, void_tendrils_raise_seven_thorns_leaning_in)
{
    effects->set_ground_height([](float, float) { return 2.0f; });
    vessarine::particle_look look;
    look.count = 10;
    look.lifetime = 1;
    const vec3 centre{4, 0, 4};
    strikes->void_tendril_ring(centre, look);
    ASSERT_EQ(effects->effects.size(), 7u);
    for (std::size_t k = 0; k < 7; ++k) {
        const auto& e = effects->effects[k];
        // The thorns rise one after another, the seventh at 0.42 s.
        EXPECT_FLOAT_EQ(e.delay, 0.07f * float(k));
        const vec3 at = e.object->position();
        EXPECT_EQ(at.y, 2.0f);
        const float away = std::hypot(at.x - centre.x, at.z - centre.z);
        EXPECT_GE(away, 0.9f - 1e-4f);
        EXPECT_LE(away, 1.5f + 1e-4f);
    }
    // One burst serves the whole ring, not one per thorn.
    EXPECT_EQ(particles->entries().size(), 1u);
}

TEST_F(gl_area_strikes, a_ground_area_projectile_falls_from_the_casters_side_onto_its_point)
{
    struct row {
        const char* id;
        vec3 from;
        float falls;
        vec3 start;
    };
    const vec3 target{10, 2, 10};
    // The start lies 36 above the target and 16 towards the caster on the ground. In the third row
    // the caster is only about 0.42 away, too near to give a direction, and the fall comes from
    // -z. An unknown id falls in 0.6 s.
    for (const row& r :
         {row{"meteor_shower", {10, 0, 0}, 1.5f, {10, 38, -6}}, row{"no_such_spell", {0, 0, 10}, 0.6f, {-6, 38, 10}},
          row{"meteor_shower", {10.3f, 0, 10.3f}, 1.5f, {10, 38, -6}}}) {
        flying = std::make_unique<vessarine::flights>(scene, particles.get());
        effects = std::make_unique<vessarine::effect_manager>(scene);
        strikes = std::make_unique<vessarine::area_strikes>(units, *effects, *particles, *flying);
        strikes->area_launch(r.id, target, 5.0f, r.from, 3.0f);
        ASSERT_EQ(flying->count(), 1u);
        // This refers into the list of flights, so it is read before the updates below remove the
        // flight.
        const vessarine::flight& f = flying->in_flight()[0];
        EXPECT_NEAR(glm::length(f.position - r.start), 0.0f, 1e-4f) << r.id;
        // The path is about 39.4 long, which gives a speed near 26.3 for a fall of 1.5 s.
        EXPECT_NEAR(f.speed, glm::length(r.start - target) / r.falls, 1e-3f) << r.id;
        EXPECT_FLOAT_EQ(f.max_age, r.falls + 1) << r.id;
        float flown = 0;
        // The limit of 5 s makes a projectile that does not land fail the test instead of hanging
        // it.
        while (flying->count() > 0 && flown < 5) {
            flying->update(1.0f / 60);
            flown += 1.0f / 60;
        }
        EXPECT_NEAR(flown, r.falls, 0.05f) << r.id;
        // Only flying is updated in the loop, so the explosion's entries have not aged or expired
        // when they are counted.
        ASSERT_EQ(effects->effects.size(), 5u) << r.id << ": the fire explosion";
        EXPECT_EQ(effects->effects[1].object->position(), target) << r.id;
        // The lifetime is the last argument given to area_launch.
        EXPECT_FLOAT_EQ(effects->effects[1].lifetime, 3.0f) << r.id;
    }
}

} // namespace
