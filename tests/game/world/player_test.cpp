/*
 * Tests of a player driven as a game loop would drive it: keys, yaw, target and spell slots are
 * set first, then try_cast or advance acts on them, and position, facing, mana, clips and results
 * are read back. Listeners put on the player collect, in order, what it reports as it casts,
 * releases and rests. The first half gives the player neither model nor terrain, so ground and
 * animation play no part; the tests on the gl_player fixture add a terrain, a model or both. The
 * tests hand in each time step themselves, so the expected numbers follow from the steps and not
 * from a clock.
 */
#include "game/world/player.h"

#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/terrain/terrain_3d.h"
#include "tests/game/world/test_unit.h"
#include "tests/support/console_capture.h"
#include "tests/support/creature_gltf.h"
#include "tests/support/gl_test.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vessarine {
namespace {

// An effect of the kind for five seconds.
status_effect timed_effect(status_kind kind)
{
    status_effect e;
    e.kind = kind;
    e.power = 1;
    e.seconds_left = 5;
    return e;
}

using test::make_unit;

// With the default cast time of 0 the release happens inside try_cast, so a test can read the
// result on the next line. The cooldown of 2 seconds means that a slot used twice needs its caster
// updated past it in between.
spell player_spell(const std::string& id, spell_targeting targeting, spell_effect effect, float cast_time = 0)
{
    spell s;
    s.id = id;
    s.name = id;
    s.targeting = targeting;
    s.effect = effect;
    s.cast_time = cast_time;
    s.cooldown = 2;
    return s;
}

// A bodiless player of the class, without its default spells.
std::shared_ptr<player> make_player(character_class_id id = character_class_id::magician)
{
    // The class row is copied before its spells are emptied, so the shared table stays whole for
    // the other tests. Slots then hold only what a test puts there.
    vessarine::character_class plain = character_class_for(id);
    plain.spells = {};
    return std::make_shared<player>(id, nullptr, faction::humans, &plain);
}

TEST(player, setters_keep_their_ranges)
{
    auto p = make_player();
    EXPECT_EQ(p->name(), character_class_for(character_class_id::magician).display_name);
    EXPECT_EQ(p->max_health(), character_class_for(character_class_id::magician).starting_health);
    // Both ends of the slope range are tried: -5 is raised to 0 and 120 lowered to 90. Speed has a
    // floor of 0.1, so a speed of 0 cannot freeze the player.
    p->set_max_climb_slope(-5);
    EXPECT_EQ(p->max_climb_slope(), 0);
    p->set_max_climb_slope(120);
    EXPECT_EQ(p->max_climb_slope(), 90);
    p->set_speed(0);
    EXPECT_FLOAT_EQ(p->speed(), 0.1f);
    // A new player faces 180, which is -z, the forward direction at yaw 0. The later turning sums
    // start from this value.
    EXPECT_EQ(p->facing(), 180);
}

TEST(player, the_default_spells_fill_the_slots)
{
    // With no class row passed in, the player takes the spells of its own class, the reverse of
    // make_player.
    const auto p = std::make_shared<player>(character_class_id::warrior, nullptr, faction::smorcs, nullptr);
    const auto& spells = character_class_for(character_class_id::warrior).spells;
    for (std::size_t n = 0; n < 8; ++n) {
        // An unfilled slot reads as null, so the null check has to agree with the optional in the
        // class row before the ids can be compared.
        EXPECT_EQ(p->caster_const().slot(n) != nullptr, spells[n].has_value()) << n;
        if (spells[n]) {
            EXPECT_EQ(p->caster_const().slot(n)->id, spells[n]->id) << n;
        }
    }
}

TEST(player, keys_and_yaw_give_the_velocity)
{
    // The velocity is a direction of length 1, or zero, and does not hold the speed. Opposite keys
    // cancel, and forward with right gives 1/√2 on each axis. At yaw 90 forward turns from -z to
    // -x, and right from +x to -z.
    struct row {
        bool forward, back, left, right;
        float yaw;
        glm::vec3 velocity;
    } const rows[] = {
        {true, false, false, false, 0, {0, 0, -1}},  {true, true, false, false, 0, {0, 0, 0}},
        {false, false, true, true, 0, {0, 0, 0}},    {true, false, false, true, 0, {0.70710677f, 0, -0.70710677f}},
        {true, false, false, false, 90, {-1, 0, 0}}, {false, true, false, false, 90, {1, 0, 0}},
        {false, false, false, true, 90, {0, 0, -1}},
    };
    for (const row& r : rows) {
        auto p = make_player();
        p->set_move_keys(r.forward, r.back, r.left, r.right);
        p->set_yaw(r.yaw); // the yaw reruns the turn with the stored keys
        EXPECT_NEAR(p->velocity().x, r.velocity.x, 1e-6f) << r.yaw;
        EXPECT_NEAR(p->velocity().z, r.velocity.z, 1e-6f) << r.yaw;
        EXPECT_EQ(p->velocity().y, 0);
        // Moving is judged by the resulting direction and not by the keys: forward and back held
        // together count as standing still.
        EXPECT_EQ(p->is_moving(), glm::length(r.velocity) > 0);
    }
}

TEST(player, moves_at_the_run_speed_and_turns_at_its_rate)
{
    const float run = character_class_for(character_class_id::magician).run_speed;
    // The distance is run speed × speed factor × time, with 0.45 more for walking. A factor of 5
    // over 0.1 s gives run × 0.5.
    struct row {
        bool right;
        bool walking;
        float speed;
        float metres; // after 0.1 s
    } const rows[] = {
        {false, false, 1, run * 0.1f},
        {true, false, 1, run * 0.1f}, // diagonal input is normalised
        {false, true, 1, run * 0.45f * 0.1f},
        {false, false, 5, run * 0.5f},
    };
    for (const row& r : rows) {
        auto p = make_player();
        p->set_move_keys(true, false, false, r.right);
        p->set_walking(r.walking);
        p->set_speed(r.speed);
        p->advance(0.1f);
        // The player starts at the origin, so the length of its position is the distance covered,
        // whatever the direction.
        EXPECT_NEAR(glm::length(p->position()), r.metres, 1e-4f);
    }

    auto p = make_player();
    p->set_yaw(90); // forward is -x: heading 270, a 90-degree turn from 180
    p->set_move_keys(true, false, false, false);
    p->advance(0.1f);
    // One step turns 540 × 0.1 = 54 degrees, from 180 to 234. A second full step would reach 288,
    // so the turn has to be cut off at 270.
    EXPECT_NEAR(p->facing(), 234, 1e-3f) << "540 degrees a second";
    p->advance(0.1f);
    EXPECT_NEAR(p->facing(), 270, 1e-3f) << "and never past the heading";

    // The forward key is still held here, so the stun alone accounts for the player staying put.
    p->effects().add(timed_effect(status_kind::stunned));
    const glm::vec3 before = p->position();
    p->advance(0.1f);
    EXPECT_EQ(p->position(), before) << "a stunned player does not move";
}

// Each refusal has its own result, and the order of the checks decides which one is given when
// several apply. The slots are set up so that each call isolates one reason or pits two against
// each other.
TEST(player, casting_checks_of_its_own_come_first)
{
    auto p = make_player();
    spell blessing = player_spell("blessing", spell_targeting::single_target, spell_effect::status);
    blessing.status = status_kind::might;
    p->caster().set_slot(0, blessing);
    spell costly = player_spell("costly", spell_targeting::self, spell_effect::damage);
    costly.mana_cost = 500;
    p->caster().set_slot(1, costly);
    p->caster().set_slot(2, player_spell("cheap", spell_targeting::self, spell_effect::damage));

    // The carried effect agrees with the blessing spell in both kind and id, so casting it again
    // would add nothing.
    status_effect carried;
    carried.kind = status_kind::might;
    carried.power = 1;
    carried.seconds_left = 5;
    carried.id = "blessing";
    p->effects().add(carried);
    EXPECT_EQ(p->try_cast(0, {}), cast_result::already_have) << "the blessing is on the recipient, oneself";
    auto ally = make_unit(faction::humans, {2, 0, 0});
    p->set_target(ally);
    EXPECT_EQ(p->try_cast(0, {}), cast_result::started) << "the ally does not carry it";
    p->caster().cancel();

    p->effects().add(timed_effect(status_kind::stunned));
    EXPECT_EQ(p->try_cast(2, {}), cast_result::cannot_act);
    // Clearing takes off the stun and the carried blessing alike, which leaves mana as the only
    // thing against slot 1: it costs 500 and the player has 100.
    p->effects().clear();
    EXPECT_EQ(p->try_cast(1, {}), cast_result::no_mana);
    // From here death competes with the other reasons. Too little mana is reported before death,
    // and so is an empty slot; slot 2, which is filled and affordable, shows the death itself.
    p->set_health(0);
    EXPECT_EQ(p->try_cast(1, {}), cast_result::no_mana) << "a dead player short of mana";
    EXPECT_EQ(p->try_cast(2, {}), cast_result::caster_dead);
    EXPECT_EQ(p->try_cast(5, {}), cast_result::empty_slot);
}

TEST(player, friendly_spells_fall_back_to_oneself)
{
    auto p = make_player();
    p->caster().set_slot(0, player_spell("mend", spell_targeting::single_target, spell_effect::healing));
    spell_target released;
    p->release_listener = [&](const spell&, const spell_target& t) { released = t; };

    auto foe = make_unit(faction::smorcs, {3, 0, 0});
    auto fallen = make_unit(faction::humans, {3, 0, 0});
    fallen->set_health(0);
    auto ally = make_unit(faction::humans, {3, 0, 0});
    // No target, an enemy and a dead friend all send the healing to the caster; only a living
    // friend receives it. A cast on oneself is released with a null unit and the caster's own
    // position as its point.
    struct row {
        std::shared_ptr<test::test_unit> target;
        bool reaches_it;
    } const rows[] = {{nullptr, false}, {foe, false}, {fallen, false}, {ally, true}};
    for (const row& r : rows) {
        // The spell cools down for 2 seconds after each cast. Five seconds of caster time clear
        // that without moving the player, so each row can cast again.
        p->caster().update({}, false, 5); // past the cooldowns
        p->set_target(r.target);
        ASSERT_EQ(p->try_cast(0, {}), cast_result::started);
        EXPECT_EQ(released.unit != nullptr, r.reaches_it);
        EXPECT_EQ(released.point, r.reaches_it ? ally->position() : p->position());
    }

    // The friend test replaces the sides' rule.
    p->set_friend_test([](const unit&) { return true; });
    p->set_target(foe);
    p->caster().update({}, false, 5);
    p->try_cast(0, {});
    // The foe belongs to the other side and was passed over in the rows above; with a test that
    // accepts everyone, it is healed.
    EXPECT_EQ(released.unit, foe);
}

// Follows one timed cast from start to release, then a second that is broken off, to show that
// mana, cooldown and release all belong to completion and not to the start.
TEST(player, a_cast_spends_mana_on_completion_and_faces_its_target)
{
    auto p = make_player();
    spell bolt = player_spell("bolt", spell_targeting::single_target, spell_effect::damage, 1.0f);
    bolt.mana_cost = 30;
    p->caster().set_slot(0, bolt);
    std::vector<float> casting;
    p->casting_listener = [&](const spell&, float seconds) { casting.push_back(seconds); };
    int releases = 0;
    p->release_listener = [&](const spell&, const spell_target&) { ++releases; };

    auto foe = make_unit(faction::monsters, {5, 0, 0}); // heading 90
    p->set_target(foe);
    ASSERT_EQ(p->try_cast(0, {}), cast_result::started);
    // The player keeps facing its target for 1.6 s, which is 0.6 s beyond the one-second cast.
    EXPECT_FLOAT_EQ(p->facing_timer(), 1.6f);
    EXPECT_EQ(p->mana(), 100) << "not yet spent";
    // Twelve steps make 1.2 s, enough to pass the end of the cast and regain a little mana. Of the
    // 100 mana 30 is spent, and 2 a second for 0.3 s gives about 70.6; the tolerance covers the
    // step in which the cast ends.
    for (int i = 0; i < 12; ++i)
        p->advance(0.1f);
    EXPECT_EQ(releases, 1);
    EXPECT_NEAR(p->mana(), 70 + 100 * 0.02f * 0.3f, 0.25f) << "spent once at completion, then regained at 2% a second";
    EXPECT_NEAR(p->facing(), 90, 1.0f);
    // The listener hears the cast time at the start and 0 at the end.
    EXPECT_EQ(casting, (std::vector<float>{1.0f, 0.0f}));

    // A rooted cast cancelled by walking spends nothing.
    p->caster().update({}, false, 5);
    ASSERT_EQ(p->try_cast(0, {}), cast_result::started);
    // The bolt keeps the default for roots, under which walking breaks the cast; the running cast
    // further down has to switch it off.
    p->set_move_keys(true, false, false, false);
    p->advance(0.1f);
    EXPECT_FALSE(p->caster_const().is_casting());
    EXPECT_EQ(releases, 1);
    // A broken cast also reports 0, so a listener cannot tell it from a finished one by that
    // number. The release count stays at 1 and the cooldown at 0, which shows that it never
    // completed.
    EXPECT_EQ(casting.back(), 0);
    EXPECT_EQ(p->caster_const().cooldown_left(0), 0);
}

TEST(player, resting_only_when_standing_idle)
{
    auto warrior = make_player(character_class_id::warrior);
    std::vector<bool> told;
    warrior->resting_listener = [&](bool r) { told.push_back(r); };
    // The result says whether the state changed, so asking a standing player to stand returns
    // false.
    EXPECT_FALSE(warrior->set_resting(false));
    EXPECT_TRUE(told.empty()) << "already standing: nobody is told";
    warrior->set_mana(0);
    EXPECT_TRUE(warrior->set_resting(true));
    warrior->advance(1.0f);
    // Starting from no mana, one second of rest gives 6% + 5% of 100, which is 11.
    EXPECT_NEAR(warrior->mana(), 100 * (0.06f + 0.05f), 1e-3f);
    warrior->set_move_keys(true, false, false, false);
    warrior->advance(0.1f);
    EXPECT_FALSE(warrior->is_resting()) << "moving stands up";
    // The key is still held, so the player cannot sit down again. The refusal is not reported
    // either: the listener hears exactly one true and one false.
    EXPECT_FALSE(warrior->set_resting(true));
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    auto dead = make_player();
    dead->set_health(0);
    EXPECT_FALSE(dead->set_resting(true));
}

// walk_to splits the way into equal pieces and asks the blocker query about each. The query is
// given the wanted point and the body radius, and returns where the player may stand.
TEST(player, walking_to_a_point_goes_in_short_steps)
{
    auto p = make_player();
    int steps = 0;
    p->set_blocker_query([&](const glm::vec3& at, float radius) {
        EXPECT_EQ(radius, 0.45f);
        ++steps;
        return at;
    });
    EXPECT_NEAR(p->walk_to({1, 0, 0}), 0, 1e-6f);
    // One metre goes in three pieces of 0.333 m, each shorter than the 0.45 radius handed to the
    // query.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(p->position(), glm::vec3(1, 0, 0));
    steps = 0;
    EXPECT_NEAR(p->walk_to({1, 0, 0}), 0, 1e-6f);
    // A walk of no length still asks the query once.
    EXPECT_EQ(steps, 1);

    // A wall at x = 2 stops the walk after the first step that falls short.
    p->set_blocker_query([&](const glm::vec3& at, float) {
        ++steps;
        return glm::vec3(std::min(at.x, 2.0f), at.y, at.z);
    });
    steps = 0;
    // The points lie 0.375 m apart from x = 1. The third, 2.125, is held at 2, and being 0.125
    // short does not end the walk; the fourth, 2.5, is 0.5 short and does. The result is the
    // shortfall of that last step, not the 2 m still left to the goal.
    EXPECT_NEAR(p->walk_to({4, 0, 0}), 0.5f, 1e-4f) << "3 m in 8 steps: the fourth ends 0.5 m short";
    EXPECT_EQ(steps, 4);
}

// ---------------------------------------------------------------- on real terrain

class gl_player : public zorl::test::gl_test {};

// The height gained per metre on a slope of d degrees; at 60 it is about 1.732.
float tan_degrees(float d) { return std::tan(d * 3.14159265f / 180.0f); }

// Flat for z below 2, a 60-degree rise beyond.
std::shared_ptr<zorl::terrain_3d> ramp()
{
    auto t = std::make_shared<zorl::terrain_3d>(32, 64.0f);
    t->set_height_function([](float, float z) { return std::max(0.0f, z - 2.0f) * tan_degrees(60); });
    return t;
}

TEST_F(gl_player, steep_ground_refuses_the_step_and_slides)
{
    // Steep everywhere, and raised: the first placement climbs 3 m onto it.
    auto first = make_player();
    // The slope passes through y = 3 at the origin, where the bodiless player stands at y = 0, so
    // placing it needs a climb that the limit would otherwise refuse.
    auto steep = std::make_shared<zorl::terrain_3d>(32, 64.0f);
    steep->set_height_function([](float, float z) { return z * tan_degrees(60); });
    steep->set_position({0, 3, 0});
    first->set_terrain(steep);
    EXPECT_NEAR(first->position().y, 3, 1e-4f) << "the first placement is never refused";
    // The step points straight up the slope, so there is no sideways part to slide along and the
    // player stays where it was.
    first->move_to({0, 0, 1});
    EXPECT_EQ(first->position(), glm::vec3(0, 3, 0)) << "later steps up are";

    auto p = make_player();
    p->set_terrain(ramp());
    // The default limit has just refused a 60-degree step, so it is lifted to 90 to get the player
    // up to z = 6. With 50 set afterwards the slope is too steep again, but only for climbing.
    p->set_max_climb_slope(90);
    p->move_to({0, 0, 6});
    p->set_max_climb_slope(50);
    p->move_to({0, 0, 5.5f});
    EXPECT_NEAR(p->position().z, 5.5f, 1e-6f) << "a step down is always taken";
    // The height comes from the ground and not from the 0 passed to move_to: 5.5 is 3.5 m past the
    // foot of the ramp, which makes about 6.06.
    EXPECT_NEAR(p->position().y, 3.5f * tan_degrees(60), 1e-3f);

    // A refused step is tried again along one axis at a time. From (0, 0, 1) to (0.5, 0, 3) the z
    // part climbs the ramp and is dropped, while the x part stays on the flat and is kept, so the
    // player lands at (0.5, 0, 1).
    struct row {
        const char* name;
        glm::vec3 from;
        glm::vec3 to;
        float limit;
        glm::vec3 lands;
    } const rows[] = {
        {"up the rise: the slide along x is taken", {0, 0, 1}, {0.5f, 0, 3}, 50, {0.5f, 0, 1}},
        {"straight up: neither slide moves it", {0, 0, 1}, {0, 0, 3}, 50, {0, 0, 1}},
        {"a higher limit climbs", {0, 0, 1}, {0, 0, 3}, 70, {0, tan_degrees(60), 3}},
        {"flat ground", {0, 0, 1}, {1, 0, 1.5f}, 50, {1, 0, 1.5f}},
        {"held inside the terrain's edge", {0, 0, 1}, {40, 0, 1}, 50, {31, 0, 1}},
    };
    for (const row& r : rows) {
        // The rows share one player, and an earlier row may have left it on the ramp or at the
        // edge. A limit of 90 makes the return to the start certain before the row's own limit
        // applies.
        p->set_max_climb_slope(90);
        p->move_to(r.from);
        p->set_max_climb_slope(r.limit);
        p->move_to(r.to);
        EXPECT_NEAR(p->position().x, r.lands.x, 1e-3f) << r.name;
        EXPECT_NEAR(p->position().y, r.lands.y, 1e-3f) << r.name;
        EXPECT_NEAR(p->position().z, r.lands.z, 1e-3f) << r.name;
    }
}

// Clips of the class, a cast clip and a single-limb hit; "Stunned2" is missing.
std::shared_ptr<zorl::model_gltf> hero_model()
{
    // The numbers are clip lengths in seconds. Later sums depend on them, above all Cast at 1.5
    // and Death at 1.2.
    return zorl::test::load_creature(
        {{"Idle", 2}, {"Run", 1}, {"Walk", 1}, {"Death", 1.2f}, {"RecieveHit", 0.5f}, {"Spell1", 1}, {"Cast", 1.5f}});
}

std::shared_ptr<player> make_hero(const std::shared_ptr<zorl::model_gltf>& model)
{
    vessarine::character_class plain = character_class_for(character_class_id::magician);
    plain.spells = {};
    // This path is the name that the missing-clip messages print for the model.
    plain.model_path = "hero.glb";
    return std::make_shared<player>(character_class_id::magician, model, faction::humans, &plain);
}

TEST_F(gl_player, the_body_follows_and_plays_the_base_clips)
{
    auto p = make_hero(hero_model());
    ASSERT_TRUE(p->instance());
    EXPECT_EQ(p->current_clip(), "Idle");
    p->set_terrain(ramp());
    p->move_to({1, 0, 1});
    // move_to carries the body along at once, without waiting for an advance. The base clip, in
    // contrast, changes only as advance looks at the keys and the walking flag.
    EXPECT_EQ(p->instance()->position(), glm::vec3(1, 0, 1));
    p->set_move_keys(true, false, false, false);
    p->advance(0.05f);
    EXPECT_EQ(p->current_clip(), "Run");
    p->set_walking(true);
    p->advance(0.05f);
    EXPECT_EQ(p->current_clip(), "Walk");
    EXPECT_EQ(p->instance()->rotation(), glm::vec3(0, p->facing(), 0));
}

TEST_F(gl_player, cast_animation_timing)
{
    const auto model = hero_model();
    // Fitting sets the speed so that the release point falls at the end of the cast: (0.8 - 0.3) /
    // 1.0 = 0.5. Without a release point the whole clip is fitted: 1.5 / 0.75 = 2. An instant cast
    // has nothing to fit to and plays at speed 1.
    struct row {
        const char* name;
        float from, release, cast_time;
        bool fit;
        // The clip is held until its end: (1.5 - start) / speed. The first row gives 1.2 / 0.5 =
        // 2.4 s, the last 1.0 / 1 = 1 s.
        float speed, start, hold;
    } const rows[] = {
        {"a release point fitted to the cast time", 0.3f, 0.8f, 1.0f, true, 0.5f, 0.3f, 2.4f},
        {"a release point at the clip's own speed", 0.3f, 0.8f, 1.0f, false, 1.0f, 0.3f, 1.0f + 0.2f},
        {"no release point, fitted", 0, 0, 0.75f, true, 2.0f, 0, 0.75f},
        {"an instant cast holds the clip's rest", 0.5f, 0, 0, true, 1.0f, 0.5f, 1.0f},
    };
    for (const row& r : rows) {
        auto p = make_hero(model);
        spell s = player_spell("cast", spell_targeting::self, spell_effect::healing, r.cast_time);
        s.animation = "Cast";
        s.animation_from = r.from;
        s.animation_release = r.release;
        s.fit_animation = r.fit;
        p->caster().set_slot(0, s);
        ASSERT_EQ(p->try_cast(0, {}), cast_result::started) << r.name;
        EXPECT_EQ(p->current_clip(), "Cast") << r.name;
        EXPECT_NEAR(p->instance()->animator()->speed(), r.speed, 1e-5f) << r.name;
        EXPECT_NEAR(p->instance()->animator()->time(), r.start, 1e-5f) << r.name;
        EXPECT_NEAR(p->hold_timer(), r.hold, 1e-5f) << r.name;
    }
}

TEST_F(gl_player, a_cast_while_running_plays_on_the_upper_body)
{
    auto p = make_hero(hero_model());
    spell s = player_spell("cast", spell_targeting::self, spell_effect::healing, 1.0f);
    s.animation = "Cast";
    // Without this the running would break the cast off, and there would be no overlay to look at.
    s.roots = false;
    p->caster().set_slot(0, s);
    p->set_move_keys(true, false, false, false);
    p->advance(0.05f);
    ASSERT_EQ(p->try_cast(0, {}), cast_result::started);
    EXPECT_TRUE(p->overlay_playing());
    EXPECT_TRUE(p->instance()->animator()->has_overlay());
    // The mask holds one weight per joint: 1 lets the cast clip move it, 0 leaves it to the base
    // clip.
    EXPECT_EQ(p->instance()->animator()->overlay_mask()[zorl::test::creature_spine], 1);
    EXPECT_EQ(p->instance()->animator()->overlay_mask()[zorl::test::creature_leg], 0);
    p->advance(0.05f);
    EXPECT_EQ(p->current_clip(), "Run") << "the legs keep running under it";
    // Two seconds outlast the 1.5 s Cast clip, so the overlay must have ended both in the player
    // and in the animator.
    for (int i = 0; i < 40; ++i)
        p->advance(0.05f);
    EXPECT_FALSE(p->overlay_playing());
    EXPECT_FALSE(p->instance()->animator()->has_overlay());
}

TEST_F(gl_player, missing_clips_are_reported_once_per_body)
{
    const auto model = hero_model();
    auto p = make_hero(model);
    zorl::test::console_capture out;
    p->play_clip("Nope", true);
    EXPECT_EQ(p->current_clip(), "Spell1") << "the casting clip stands in";
    p->instance()->animator()->advance(0.3f);
    p->play_clip("Nope", true);
    EXPECT_NEAR(p->instance()->animator()->time(), 0.3f, 1e-5f) << "the stand-in is not started again";
    // Another missing clip while the stand-in plays is named all the same.
    p->play_clip("Gone", false);
    EXPECT_NEAR(p->instance()->animator()->time(), 0.3f, 1e-5f);

    p->effects().add(timed_effect(status_kind::stunned));
    // Two advances under the same stun give the missing reeling clip two chances to be reported;
    // the text must hold it once.
    p->advance(0.05f);
    p->advance(0.05f);
    EXPECT_EQ(p->current_clip(), "Idle") << "reeling in its idle";

    p->effects().clear();
    p->advance(0.05f);
    vessarine::character_class no_stand_in = p->character_class();
    no_stand_in.clips[static_cast<std::size_t>(class_clip::casting)] = "";
    p->change_body(model, no_stand_in);
    p->play_clip("Nope", true);
    p->play_clip("Nope", true);
    const std::string& text = out.text();
    const std::string yellow = "Magician,model,hero.glb,has no animation named,Nope,-- casting with,Spell1,instead";
    const std::string reeling = "has no animation named,Stunned2,-- reeling in its idle";
    const std::string red = "model,hero.glb,has no animation named,Nope\x1b";
    const std::string gone = "has no animation named,Gone,-- casting with,Spell1,instead";
    EXPECT_NE(text.find(gone), std::string::npos) << text;
    // The first and last match being equal means at most one match, but that also holds when there
    // is none. The check against npos is needed beside it.
    EXPECT_EQ(text.find(yellow), text.rfind(yellow)) << text;
    EXPECT_NE(text.find(yellow), std::string::npos) << text;
    EXPECT_EQ(text.find(reeling), text.rfind(reeling)) << text;
    EXPECT_NE(text.find(reeling), std::string::npos) << text;
    EXPECT_NE(text.find(red), std::string::npos) << "after a new body the clip is reported again: " << text;
    EXPECT_EQ(text.find(red), text.rfind(red)) << text;
}

TEST_F(gl_player, hits_death_and_revival)
{
    auto p = make_hero(hero_model());
    p->take_damage(5);
    EXPECT_EQ(p->current_clip(), "RecieveHit") << "the hit reaction plays through the unit's own hook";
    // The reaction holds for 0.4 s although its clip lasts 0.5. The ten steps below add up to 0.5
    // s, enough for the idle clip to return.
    EXPECT_FLOAT_EQ(p->hold_timer(), 0.4f);
    for (int i = 0; i < 10; ++i)
        p->advance(0.05f);
    EXPECT_EQ(p->current_clip(), "Idle");

    // Two seconds of casting, so the cast is still running when both of the next blows land.
    spell slow = player_spell("slow", spell_targeting::self, spell_effect::healing, 2.0f);
    slow.animation = "Cast";
    p->caster().set_slot(0, slow);
    ASSERT_EQ(p->try_cast(0, {}), cast_result::started);
    p->take_damage(5);
    EXPECT_EQ(p->current_clip(), "Cast") << "no hit clip during a cast";

    p->take_damage(1000);
    EXPECT_FALSE(p->caster_const().is_casting()) << "death cancels the cast";
    EXPECT_EQ(p->current_clip(), "Death");
    // A dead player can still be placed by move_to, and its body follows, but held keys no longer
    // move it.
    p->move_to({3, 0, 0});
    p->set_move_keys(true, false, false, false);
    p->advance(0.1f);
    EXPECT_EQ(p->position(), glm::vec3(3, 0, 0));
    EXPECT_EQ(p->instance()->position(), glm::vec3(3, 0, 0));
    EXPECT_EQ(p->current_clip(), "Death");

    const auto old_body = p->change_body(hero_model(), p->character_class());
    EXPECT_NE(old_body, p->instance());
    EXPECT_NEAR(p->instance()->animator()->time(), 1.2f, 1e-4f) << "a dead body lies still at the clip's end";
    p->revive(0.5f);
    EXPECT_EQ(p->current_clip(), "Idle");
    EXPECT_TRUE(p->is_alive());
}

} // namespace
} // namespace vessarine
