// The spell particle set on a real scene (no drawing): how each kind of emitter is
// made, moved, faded and removed, the phase order of an update, the limits, and the
// bolts scattered over a disc.
#include "game/effects/spell_particles.h"

#include "engine/scene/light.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using glm::vec3;
using vessarine::particle_look;
using vessarine::spell_particles;

// Compares component by component with an absolute tolerance of 1e-4, because positions are sums
// of float steps. The what text and the component index tell apart several checks in one test.
void expect_particles_near(const vec3& got, const vec3& want, const std::string& what = "")
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-4f) << what << " component " << i;
}

// The shared base look. Expected values below are worked out from these numbers, such as the
// intensity of 2 and the count of 100, so changing one here moves results in several tests. Only
// duration, rise and height differ from call to call.
particle_look lasting(float duration, float rise = 0, float height = 0)
{
    particle_look look;
    look.style = 1;
    look.count = 100;
    look.size = 0.5f;
    look.speed = 2;
    look.radius = 0.4f;
    look.lifetime = 0.5f;
    look.duration = duration;
    look.rise = rise;
    look.height = height;
    look.intensity = 2;
    return look;
}

// Gives each test an empty scene and a fresh set working on it. An emitter is a child of the
// scene, so in_scene counts entries, bursts and stun orbits together, while point lights are
// listed apart.
struct spell_particle_set : ::testing::Test {
    std::shared_ptr<zorl::scene_3d> scene = std::make_shared<zorl::scene_3d>();
    // Held by pointer so that a test can destroy the set while the scene lives on and can still be
    // inspected.
    std::unique_ptr<spell_particles> set = std::make_unique<spell_particles>(scene);

    std::size_t in_scene() { return scene->children().size(); }
    // Looks only among the entries, not the bursts. An index shifts when an older entry goes, so
    // emitters are fetched again after updates that may remove one.
    zorl::particle_emitter& entry_emitter(std::size_t i) { return *set->entries().at(i).emitter; }
};

TEST_F(spell_particle_set, an_emitter_takes_every_setting_of_its_look)
{
    particle_look look = lasting(1.0f);
    look.style = 9;
    look.born = {0.1f, 0.2f, 0.3f};
    look.dying = {0.4f, 0.5f, 0.6f};
    // With once set, the duration of 1.0 passed above no longer counts: births 0.25 plus lifetime
    // 0.5 plus a margin of 0.02 give 0.77 s.
    look.once = true;
    look.births = 0.25f;
    look.dark = true;
    set->spawn({0, 0, 0}, look);
    ASSERT_EQ(in_scene(), 1u);
    const zorl::particle_emitter& e = entry_emitter(0);
    EXPECT_EQ(e.style(), 9);
    EXPECT_EQ(e.born(), look.born);
    EXPECT_EQ(e.dying(), look.dying);
    EXPECT_EQ(e.count(), 100u);
    EXPECT_FLOAT_EQ(e.size(), 0.5f);
    EXPECT_FLOAT_EQ(e.particle_speed(), 2.0f);
    EXPECT_FLOAT_EQ(e.radius(), 0.4f);
    EXPECT_FLOAT_EQ(e.lifetime(), 0.5f);
    EXPECT_FLOAT_EQ(e.intensity(), 2.0f);
    EXPECT_TRUE(e.once());
    EXPECT_FLOAT_EQ(e.births(), 0.25f);
    EXPECT_TRUE(e.dark());
    // A once look lasts its births and one lifetime, whatever its duration says.
    EXPECT_FLOAT_EQ(set->entries()[0].duration, 0.25f + 0.5f + 0.02f);
}

TEST_F(spell_particle_set, a_spawned_look_climbs_fades_and_goes)
{
    set->spawn({1, 2, 3}, lasting(1.0f, 2.0f, 0.5f));
    set->update(0.05f);
    // The height is added to the spawn point and the rise is a speed: 2 + 0.5 + 2 * 0.05 = 2.6.
    expect_particles_near(entry_emitter(0).position(), {1, 2.6f, 3});
    // Still fading in: 0.625 equals 0.05 / 0.08, which leaves 1.25 of the look's intensity of 2.
    EXPECT_NEAR(entry_emitter(0).intensity(), 0.625f * 2, 1e-5f);
    set->update(0.6f); // age 0.65
    // Now fading out with 0.35 s to go: 0.765625 is the square of 0.35 / 0.4.
    EXPECT_NEAR(entry_emitter(0).intensity(), 0.765625f * 2, 1e-4f);
    // An entry goes as soon as its age reaches its duration, and its emitter leaves the scene in
    // the same update.
    set->update(0.35f); // age 1.0
    EXPECT_TRUE(set->entries().empty());
    EXPECT_EQ(in_scene(), 0u);

    // once: full strength to the end.
    particle_look once = lasting(5.0f);
    once.once = true;
    once.births = 0.3f;
    set->spawn({0, 0, 0}, once);
    // This look lasts 0.3 + 0.5 + 0.02 = 0.82 s, not the 5 s it was given. At 0.81 it is still
    // there and unfaded; the next step takes it to 0.83 and it goes.
    set->update(0.81f);
    ASSERT_EQ(set->entries().size(), 1u);
    EXPECT_FLOAT_EQ(entry_emitter(0).intensity(), 2.0f);
    set->update(0.02f);
    EXPECT_TRUE(set->entries().empty());
}

TEST_F(spell_particle_set, a_later_spawn_waits_and_then_ages_in_the_same_frame)
{
    // The delay runs 0.15, 0.05, -0.05, so the third update spawns the look. Waiting looks are
    // handled before the entries are aged, which is why the new entry gets the whole 0.1 s step
    // and not just the 0.05 s overshoot.
    set->spawn_later({0, 0, 0}, lasting(1.0f), 0.25f);
    set->update(0.1f);
    set->update(0.1f);
    EXPECT_EQ(set->pending().size(), 1u);
    EXPECT_TRUE(set->entries().empty());
    set->update(0.1f); // delay left -0.05
    EXPECT_TRUE(set->pending().empty());
    ASSERT_EQ(set->entries().size(), 1u);
    EXPECT_FLOAT_EQ(set->entries()[0].age, 0.1f);

    // A delay of zero skips the queue: the entry exists before any update runs.
    set->spawn_later({0, 0, 0}, lasting(1.0f), 0.0f);
    EXPECT_EQ(set->entries().size(), 2u);
    EXPECT_TRUE(set->pending().empty());
}

TEST_F(spell_particle_set, a_sent_look_travels_and_bursts_where_it_arrives)
{
    particle_look look = lasting(1.0f, 0, 0.7f);
    look.count = 300;
    // The traveller is a changed copy of the look: half the count and lifetime, 1.15 times the
    // size, 0.4 times the speed and 1.2 times the intensity. It starts at the exact point given,
    // without the look's height of 0.7.
    set->send({1, 2, 3}, {10, 20, 30}, look, false, 0.5f);
    ASSERT_EQ(set->entries().size(), 1u);
    zorl::particle_emitter& made = entry_emitter(0);
    EXPECT_EQ(made.count(), 150u);
    EXPECT_FLOAT_EQ(made.radius(), 0.4f);
    EXPECT_FLOAT_EQ(made.lifetime(), 0.25f);
    EXPECT_FLOAT_EQ(made.size(), 0.575f);
    EXPECT_FLOAT_EQ(made.particle_speed(), 0.8f);
    EXPECT_FLOAT_EQ(made.intensity(), 2.4f);
    expect_particles_near(made.position(), {1, 2, 3}, "start");

    set->update(0.1f);
    // The path is a straight line at even speed: 0.1 of 0.5 s is a fifth of the way, so x is 1 + 9
    // * 0.2 = 2.8.
    expect_particles_near(entry_emitter(0).position(), {2.8f, 5.6f, 8.4f}, "after 0.1 s");
    EXPECT_FLOAT_EQ(entry_emitter(0).intensity(), 2.4f);
    for (int i = 0; i < 4; ++i)
        set->update(0.1f);
    // The fifth step completes the 0.5 s. The traveller is removed and the look as it was given
    // takes its place, now with its height added. Unlike a delayed spawn, this arrival is not aged
    // in the frame that makes it.
    ASSERT_EQ(set->entries().size(), 1u);
    const spell_particles::entry& arrival = set->entries()[0];
    EXPECT_FALSE(arrival.travels);
    EXPECT_EQ(arrival.look, look);
    EXPECT_EQ(arrival.age, 0.0f); // spawned at the end of the walk
    expect_particles_near(arrival.emitter->position(), {10, 20.7f, 30}, "arrival");

    // A send of no duration takes 0.22 s; small counts become 70.
    look.count = 10;
    // Half of 10 would be 5 particles, so the lower bound of 70 applies here, while the 150 above
    // was already over it.
    set->send({0, 0, 0}, {1, 0, 0}, look, false, 0);
    EXPECT_FLOAT_EQ(set->entries().back().duration, 0.22f);
    EXPECT_EQ(set->entries().back().emitter->count(), 70u);
}

TEST_F(spell_particle_set, a_trail_drops_one_puff_a_frame_that_ages_at_once)
{
    particle_look look = lasting(1.0f);
    look.style = 0;
    look.size = 1.0f;
    set->send({0, 0, 0}, {10, 0, 0}, look, true, 1.0f);
    zorl::particle_emitter& made = entry_emitter(0);
    EXPECT_EQ(made.count(), 60u);
    EXPECT_FLOAT_EQ(made.size(), 0.35f);
    EXPECT_FLOAT_EQ(made.radius(), 0.22f);
    EXPECT_FLOAT_EQ(made.intensity(), 1.4f);
    // Puffs are dropped per update, not per second. Three steps of 0.1 s stay under a puff's 0.45
    // s, so none has expired and the count equals the number of updates.
    for (int i = 1; i <= 3; ++i) {
        set->update(0.1f);
        ASSERT_EQ(set->bursts().size(), static_cast<std::size_t>(i));
    }
    // The newest puff lies at x = 3, where the traveller is after its third step: it moves first,
    // then drops the puff, and bursts are aged after that.
    const spell_particles::entry& puff = set->bursts().back();
    EXPECT_FLOAT_EQ(puff.age, 0.1f);
    EXPECT_FLOAT_EQ(puff.duration, 0.45f);
    EXPECT_EQ(puff.look.count, 40u);
    EXPECT_FLOAT_EQ(puff.look.size, 0.4f);
    EXPECT_FLOAT_EQ(puff.look.rise, 0.35f);
    expect_particles_near(puff.from, {3, 0, 0}, "third puff");
    // Aged by 0.1 of 0.45 in the frame it was dropped: climbing, fading.
    EXPECT_NEAR(puff.emitter->intensity(), 0.8f * 2 * (1 - 0.1f / 0.45f), 1e-5f);

    // A cloud trails sparks.
    look.style = 1;
    set->send({0, 0, 0}, {1, 0, 0}, look, true, 1.0f);
    EXPECT_EQ(set->entries().back().emitter->style(), 2);
    EXPECT_EQ(set->entries().back().emitter->count(), 40u);
    EXPECT_FLOAT_EQ(set->entries().back().emitter->intensity(), 0.7f);
}

TEST_F(spell_particle_set, spawns_and_bursts_drop_their_oldest_at_the_limit)
{
    // Spawns and bursts have separate limits, 28 and 48. One more than each is made, so the first,
    // at x = 0, is dropped and the one at x = 1 becomes the oldest. The scene count shows that
    // dropped emitters leave it too.
    for (int i = 0; i < 29; ++i)
        set->spawn({float(i), 0, 0}, lasting(1.0f));
    ASSERT_EQ(set->entries().size(), 28u);
    EXPECT_EQ(set->entries().front().from.x, 1.0f);
    for (int i = 0; i < 49; ++i)
        set->burst({float(i), 0, 0}, lasting(1.0f));
    ASSERT_EQ(set->bursts().size(), 48u);
    EXPECT_EQ(set->bursts().front().from.x, 1.0f);
    EXPECT_EQ(in_scene(), 28u + 48u);

    // Cast glows add beyond the limit; the next spawn drops only one, whatever kind.
    vessarine::cast_particles_look glow;
    glow.emitters.resize(3);
    // Three glows on top of 28 entries make 31. The spawn that follows removes one and adds one,
    // so the total stays at 31 and is not cut back to 28.
    set->start_cast(5, {0, 0, 0}, {0, 1, 0}, glow, 2.0f);
    EXPECT_EQ(set->entries().size(), 31u);
    set->spawn({0, 0, 0}, lasting(1.0f));
    EXPECT_EQ(set->entries().size(), 31u);
    // A burst is placed at the point itself, without the look's height.
    set->burst({1, 1, 1}, lasting(1.0f, 0, 3.0f));
    expect_particles_near(set->bursts().back().emitter->position(), {1, 1, 1});
}

TEST_F(spell_particle_set, a_cast_glow_brightens_follows_and_stops)
{
    // The first emitter is tied to the hand point plus its height, 1.5 + 0.1, and the second to
    // the body point. Both share the caster's key, by which follow and stop find them.
    vessarine::cast_particles_look glow;
    glow.emitters.resize(2);
    glow.emitters[0].intensity = 2;
    glow.emitters[0].at_hand = true;
    glow.emitters[0].height = 0.1f;
    glow.emitters[1].intensity = 4;
    set->start_cast(7, {0, 0, 0}, {0, 1.5f, 0}, glow, 2.0f);
    set->start_cast(7, {1, 0, 0}, {1, 1.5f, 0}, glow, 2.0f); // replaces the first
    ASSERT_EQ(set->entries().size(), 2u);
    EXPECT_EQ(in_scene(), 2u);
    expect_particles_near(entry_emitter(0).position(), {1, 1.6f, 0}, "hand");
    expect_particles_near(entry_emitter(1).position(), {1, 0, 0}, "body");
    set->spawn({5, 5, 5}, lasting(3.0f));

    set->update(1.0f); // p = 0.5
    // The glow grows with the square of the progress, from 0.35 of its intensity to all of it: at
    // p = 0.5 that is 0.5125 * 2 = 1.025.
    EXPECT_NEAR(entry_emitter(0).intensity(), (0.65f * 0.25f + 0.35f) * 2, 1e-5f);
    set->follow(7, {4, 0, 4}, {4, 2, 4});
    expect_particles_near(entry_emitter(0).position(), {4, 2.1f, 4}, "hand follows");
    expect_particles_near(entry_emitter(1).position(), {4, 0, 4}, "body follows");
    expect_particles_near(entry_emitter(2).position(), {5, 5 + 0.0f, 5}, "others stay");
    set->follow(0, {9, 9, 9}, {9, 9, 9});
    expect_particles_near(entry_emitter(0).position(), {4, 2.1f, 4}, "key 0");

    // Key 0 stands for no caster, so stopping it must not take the plain spawn, which was made
    // without a key.
    set->stop(0);
    EXPECT_EQ(set->entries().size(), 3u);
    set->stop(7);
    ASSERT_EQ(set->entries().size(), 1u);
    EXPECT_EQ(in_scene(), 1u);
    // Neither a key of 0 nor a cast time of 0 starts a glow.
    set->start_cast(0, {}, {}, glow, 1.0f);
    set->start_cast(8, {}, {}, glow, 0.0f);
    EXPECT_EQ(set->entries().size(), 1u);

    // Unstopped, a glow ends when the cast time is reached.
    set->start_cast(9, {}, {}, glow, 0.5f);
    // The glow reaches its 0.5 s and goes. The entry that remains is the plain spawn, 1.5 s into
    // its 3 s.
    set->update(0.5f);
    EXPECT_EQ(set->entries().size(), 1u);
}

TEST_F(spell_particle_set, a_placed_look_replaces_its_namesake_and_fades_in_and_out)
{
    // Key and name together identify a placed look: the second call replaces the first, while
    // another name or another key stands beside it. Key 0 and a duration of 0 place nothing, so
    // five different requests leave three entries.
    set->place(3, "whirlwind", {0, 0, 0}, lasting(1.0f, 0, 1.0f), 2.0f);
    set->place(3, "whirlwind", {1, 0, 0}, lasting(1.0f, 0, 1.0f), 2.0f);
    set->place(3, "undying_rage", {1, 0, 0}, lasting(1.0f), 2.0f);
    set->place(4, "whirlwind", {2, 0, 0}, lasting(1.0f), 2.0f);
    set->place(0, "whirlwind", {2, 0, 0}, lasting(1.0f), 2.0f);
    set->place(5, "whirlwind", {2, 0, 0}, lasting(1.0f), 0.0f);
    ASSERT_EQ(set->entries().size(), 3u);
    expect_particles_near(entry_emitter(0).position(), {1, 1, 0}, "replaced");
    EXPECT_EQ(set->entries()[0].name, "whirlwind");
    EXPECT_EQ(set->entries()[1].name, "undying_rage");

    set->update(0.06f);
    EXPECT_NEAR(entry_emitter(0).intensity(), 0.5f * 2, 1e-4f);
    set->update(0.74f); // age 0.8, p 0.4
    EXPECT_NEAR(entry_emitter(0).intensity(), 2.0f, 1e-5f);
    // The look's own duration of 1.0 has passed by now; the 2 s given to place is what counts.
    set->update(1.1f); // age 1.9, p 0.95: a quarter of the last fifth left
    EXPECT_NEAR(entry_emitter(0).intensity(), 0.25f * 2, 1e-3f);
    // The look follows the body point, 0 plus its height of 1, not the hand point. Key 4 is
    // untouched.
    set->follow(3, {7, 0, 7}, {7, 1, 7});
    expect_particles_near(entry_emitter(0).position(), {7, 1, 7}, "follows");
    expect_particles_near(entry_emitter(2).position(), {2, 0, 0}, "other unit");
}

TEST_F(spell_particle_set, a_level_up_glows_and_its_light_peaks_and_goes)
{
    set->level_up(2, {1, 0, 1});
    ASSERT_EQ(set->entries().size(), 3u);
    ASSERT_EQ(set->lights().size(), 1u);
    ASSERT_EQ(scene->point_lights().size(), 1u);
    EXPECT_EQ(entry_emitter(0).count(), 520u);
    EXPECT_EQ(entry_emitter(1).style(), 3);
    EXPECT_FLOAT_EQ(entry_emitter(1).particle_speed(), 2.0625f);
    expect_particles_near(entry_emitter(2).position(), {1, 2.3f, 1}, "sparks");
    EXPECT_FLOAT_EQ(set->entries()[1].duration, 2.38f);
    // A handle of its own lets the test read the same light across updates, even once the set has
    // let it go.
    const auto light = set->lights()[0].light;
    EXPECT_EQ(light->intensity(), 0.0f);
    expect_particles_near(light->position(), {1, 1.6f, 1}, "light");
    EXPECT_EQ(light->colour(), vec3(1.0f, 0.82f, 0.3f));

    // The light starts at zero and reaches its peak of 6 at 0.224 s, which is 0.08 of the 2.8 s
    // this test runs.
    set->update(0.224f);
    EXPECT_NEAR(light->intensity(), 6.0f, 1e-3f);
    set->follow(2, {3, 0, 3}, {3, 1, 3});
    expect_particles_near(entry_emitter(0).position(), {3, 0.1f, 3}, "swirl follows");
    // A short update runs before the light's position is read; the swirl above is checked straight
    // after follow.
    set->update(0.01f);
    expect_particles_near(light->position(), {3, 1.6f, 3}, "light follows");
    set->update(2.566f); // age 2.8
    EXPECT_TRUE(set->lights().empty());
    EXPECT_TRUE(scene->point_lights().empty());
    EXPECT_TRUE(set->entries().empty());
}

TEST_F(spell_particle_set, stun_orbits_track_the_map)
{
    // Each call passes the full map of stunned units. A key seen before keeps its emitter, which
    // is only moved, a new key gets one and a missing key loses its own, so an empty map clears
    // them all.
    set->sync_auras({{4, {0, 2, 0}}, {9, {5, 2, 5}}});
    ASSERT_EQ(set->stun_orbits().size(), 2u);
    const auto first = set->stun_orbits().at(4);
    EXPECT_EQ(first->style(), 7);
    EXPECT_EQ(first->count(), 6u);
    EXPECT_FLOAT_EQ(first->intensity(), 3.2f);
    expect_particles_near(first->position(), {0, 2.22f, 0});
    set->sync_auras({{4, {1, 2, 0}}, {9, {5, 2, 5}}});
    EXPECT_EQ(set->stun_orbits().at(4), first);
    expect_particles_near(first->position(), {1, 2.22f, 0});
    EXPECT_EQ(in_scene(), 2u);
    set->sync_auras({{9, {5, 2, 5}}});
    EXPECT_EQ(set->stun_orbits().size(), 1u);
    set->sync_auras({});
    EXPECT_TRUE(set->stun_orbits().empty());
    EXPECT_EQ(in_scene(), 0u);
}

TEST_F(spell_particle_set, bolts_scatter_over_the_disc_from_whole_number_draws)
{
    struct row {
        float radius;
        std::size_t bolts;
    };
    // From radius 10 to 15 the number of bolts grows with the area, 11 * 2.25 being close to 25.
    // At 30 it is 56, well below four times 25, and the small disc still gets 6.
    for (const row r : {row{2, 6}, row{10, 11}, row{30, 56}, row{15, 25}}) {
        // Each scatter starts from the same state, so the test can replay the draws, and equal
        // arguments give equal points.
        std::uint32_t s = spell_particles::bolt_random().state;
        particle_look given;
        given.once = true;
        given.births = 0.1f;
        const std::size_t before = set->pending().size();
        const auto strikes = set->scatter_bolts({1, 0, 2}, given, r.radius, 1.0f);
        ASSERT_EQ(strikes.size(), r.bolts) << r.radius;
        ASSERT_EQ(set->pending().size(), before + r.bolts);
        for (std::size_t i = 0; i < r.bolts; ++i) {
            // One draw per bolt, wrapping at 32 bits, supplies both distance and angle. The
            // constants and the order of draws must match the set's, or every point differs.
            s = s * 1664525u + 1013904223u;
            const float f = float((s >> 8) % 1000u) / 1000.0f;
            const float angle = float(s % 3600u) * 0.0017453f;
            // The square root spreads the bolts evenly over the area instead of crowding the
            // centre, and 0.85 keeps them inside the rim. With f = 0.25 and radius 10, d is 0.5 *
            // 10 * 0.85 = 4.25.
            const float d = std::sqrt(f) * r.radius * 0.85f;
            const vec3 want(1 + d * std::cos(angle), 0, 2 + d * std::sin(angle));
            expect_particles_near(strikes[i].point, want, "bolt");
            // Delays divide the 1 s evenly: six bolts start at 0, 0.167, 0.333 and so on, each
            // striking 0.198 s after its start. Even the first one is queued, unlike a spawn_later
            // with no delay.
            const float delay = float(i) / float(r.bolts);
            EXPECT_NEAR(strikes[i].strikes_at, delay + 0.198f, 1e-6f);
            const auto& queued = set->pending()[before + i];
            EXPECT_NEAR(queued.delay, delay, 1e-6f);
            EXPECT_EQ(queued.look.style, 5);
            EXPECT_TRUE(queued.look.once);
            EXPECT_FLOAT_EQ(queued.look.births, 0.1f);
        }
    }
    // The first bolt of each scatter has delay 0 and strikes in the next update.
    set->update(0.0f);
    EXPECT_EQ(set->entries().size(), 4u);
}

TEST_F(spell_particle_set, leaving_takes_everything_out_of_the_scene)
{
    // One spawn, one burst, three level-up emitters and one stun orbit make the six children. The
    // level-up light is checked separately, since it is not among them.
    set->spawn({0, 0, 0}, lasting(1.0f));
    set->burst({0, 0, 0}, lasting(1.0f));
    set->level_up(1, {0, 0, 0});
    set->sync_auras({{1, {0, 2, 0}}});
    EXPECT_EQ(in_scene(), 6u);
    set.reset();
    EXPECT_EQ(in_scene(), 0u);
    EXPECT_TRUE(scene->point_lights().empty());
}

} // namespace
