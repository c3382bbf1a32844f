/*
 * Drives a monster frame by frame through advance and checks where it stands, what it strikes and
 * which clip it plays. A monster either follows positions reported by the server or acts by itself
 * against the player passed to advance; both ways are covered. Most tests use a monster without a
 * model, which needs no graphics context. Those that need a body derive from gl_test and use
 * generated creatures or a shipped model. Expected times and distances follow from the number of
 * steps multiplied by the step length, so changing either means working them out again.
 */
#include "game/world/monster.h"

#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/catalogue.h"
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"
#include "tests/game/world/test_unit.h"
#include "tests/support/creature_gltf.h"
#include "tests/support/gl_test.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

namespace vessarine {
namespace {

// An effect of the kind for five seconds.
status_effect timed(status_kind kind)
{
    status_effect e;
    e.kind = kind;
    e.power = 1;
    e.seconds_left = 5;
    return e;
}

using test::make_unit;

// Without a model the monster has no body to animate, which is enough for movement, blows and
// dying.
std::shared_ptr<monster> make_monster(glm::vec3 spawn = glm::vec3(0.0f), float scale = 1,
                                      std::shared_ptr<zorl::model_gltf> model = nullptr)
{
    auto m =
        std::make_shared<monster>("rat", std::move(model), spawn, "idle", "hit", "death", "attack", "walk", 100, scale);
    // Bobbing is switched off so that heights can be compared exactly.
    m->set_bob_height(0);
    return m;
}

// Distance along the ground; height is ignored, so a slope or a flier does not change it.
float ground(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(monster, body_sizes_follow_the_scale)
{
    // Radius and height do not shrink in proportion: a tenth of 2 and 2.2 would be 0.2 and 0.22,
    // but 0.5 and 0.8 are expected. The aim point does follow the scale, from 0.5 down to 0.05.
    struct row {
        float scale, radius, height, aim;
    } const rows[] = {{0.1f, 0.5f, 0.8f, 0.05f}, {1, 2, 2.2f, 0.5f}};
    for (const row& r : rows) {
        const auto m = make_monster({1, 2, 3}, r.scale);
        EXPECT_FLOAT_EQ(m->radius(), r.radius);
        EXPECT_FLOAT_EQ(m->height(), r.height);
        EXPECT_NEAR(m->aim_point().y - m->position().y, r.aim, 1e-6f);
        EXPECT_EQ(m->faction(), faction::monsters);
    }
}

TEST(monster, takes_its_kinds_numbers)
{
    // Each number is different, so two fields swapped in apply_slot would show up.
    catalogue_entry kind;
    kind.name = "wolf";
    kind.aggro_radius = 5;
    kind.leash_radius = 6;
    kind.attack_range = 7;
    kind.attack_damage = 8;
    kind.attack_interval = 9;
    kind.move_speed = 10;
    // Monsters fly unless told otherwise, so false is the value that proves the flag is copied.
    kind.flying = false;
    auto m = make_monster();
    m->apply_slot(kind);
    EXPECT_EQ(m->slot_id(), "wolf");
    EXPECT_EQ(m->aggro_radius(), 5);
    EXPECT_EQ(m->leash_radius(), 6);
    EXPECT_EQ(m->reach(), 7);
    EXPECT_EQ(m->blow_damage(), 8);
    EXPECT_EQ(m->attack_interval(), 9);
    EXPECT_EQ(m->walk_speed(), 10);
    EXPECT_FALSE(m->is_flying());
}

TEST(monster, glides_to_the_server_and_snaps_on_a_jump)
{
    world_units units;
    auto m = make_monster();
    m->follow_server({10, 1, 0}, 350);
    EXPECT_TRUE(m->is_following_server());
    EXPECT_EQ(m->position(), glm::vec3(10, 1, 0)) << "the first report snaps";
    EXPECT_EQ(m->yaw(), 350);

    // A report 5 m away only sets the goal; the body stays put until the next advance.
    m->follow_server({15, 1, 0}, 10);
    EXPECT_EQ(m->position(), glm::vec3(10, 1, 0));
    // The body covers 0.6 of the gap: 10 + 0.6 x 5 = 13. The yaw turns the short way, 350 + 0.6 x
    // 20 = 362, which wraps to 2.
    m->advance(nullptr, units, 0.05f); // k = 0.6
    EXPECT_NEAR(m->position().x, 13, 1e-4f);
    EXPECT_NEAR(m->yaw(), std::fmod(350 + 0.6f * 20, 360.0f), 1e-3f) << "up through 360, not down through 180";
    EXPECT_FLOAT_EQ(m->walk_linger(), 0.3f);

    // The body is still at 13, so this gap is too wide to glide over and it jumps at once, without
    // an advance.
    m->follow_server({22.5f, 1, 0}, 10); // 9.5 m from the body
    EXPECT_EQ(m->position(), glm::vec3(22.5f, 1, 0));

    // Nudges of the report: 0.005 m keeps the linger running down, 0.02 m restarts it.
    for (int i = 0; i < 20; ++i)
        m->advance(nullptr, units, 0.05f);
    // Twenty steps make a full second, well past the 0.3 s linger, which stops at exactly 0.
    EXPECT_EQ(m->walk_linger(), 0);
    m->follow_server({22.505f, 1, 0}, 10);
    EXPECT_EQ(m->walk_linger(), 0);
    m->follow_server({22.525f, 1, 0}, 10);
    EXPECT_FLOAT_EQ(m->walk_linger(), 0.3f);
}

TEST(monster, chases_strikes_gives_up_and_walks_home)
{
    world_units units;
    world_event_queue events;
    units.set_events(&events);
    auto m = make_monster();
    auto hero = make_unit(faction::humans, {17, 0, 0}, 1000);
    hero->body_radius = 0.45f;
    units.add(m);
    units.add(hero);

    m->advance(hero, units, 0.01f);
    EXPECT_TRUE(m->engaged()) << "17 m is within the aggro radius";
    // Twenty seconds, enough to cross the gap and start striking.
    for (int i = 0; i < 400; ++i)
        m->advance(hero, units, 0.05f);
    // 0.85 x 2.6 = 2.21, so the monster comes to rest near x = 14.79.
    EXPECT_NEAR(ground(m->position(), hero->position()), 0.85f * 2.6f, 1e-3f) << "stops short by 85% of its reach";
    // Must stop the test here, since front() on an empty list is undefined.
    ASSERT_FALSE(hero->damaged.empty());
    EXPECT_FLOAT_EQ(hero->damaged.front(), 9);

    // Blows come every 1.8 s once they land.
    hero->damaged.clear();
    // 3.6 s is two full intervals of 1.8 s, so two blows land wherever in the interval the count
    // begins.
    for (int i = 0; i < 72; ++i)
        m->advance(hero, units, 0.05f); // 3.6 s
    EXPECT_EQ(hero->damaged.size(), 2u);
    EXPECT_EQ(m->current_clip(), "") << "a bodiless monster plays nothing";

    // Beyond the leash (38 m from home) it turns back and stops at home.
    hero->place({39, 0, 0});
    // The hero is now about 24 m from the monster but 39 m from its home.
    m->advance(hero, units, 0.05f);
    EXPECT_FALSE(m->engaged());
    for (int i = 0; i < 400; ++i)
        m->advance(hero, units, 0.05f);
    // Home counts as reached within 5 cm, so the position is not compared exactly.
    EXPECT_LE(ground(m->position(), m->home()), 0.05f);
    EXPECT_FALSE(m->engaged()) << "39 m away is outside the aggro radius";

    // A dead player is left alone.
    hero->place({3, 0, 0});
    // At 3 m the hero is well inside the aggro radius, so only its death keeps the monster from
    // engaging.
    hero->set_health(0);
    m->advance(hero, units, 0.05f);
    EXPECT_FALSE(m->engaged());
}

TEST(monster, a_dodged_blow_is_tried_again_next_frame)
{
    world_units units;
    auto m = make_monster();
    // 2 m is inside the 2.21 m stopping distance, so the monster can strike on its first advance
    // without walking.
    auto hero = make_unit(faction::humans, {2, 0, 0}, 1000);
    hero->effects().add(timed(status_kind::encased)); // encased: every blow does nothing
    m->advance(hero, units, 0.05f);
    // The interval starts only when a blow does something. A blow without effect leaves the
    // cooldown at 0, so the next frame tries again.
    EXPECT_EQ(m->attack_cooldown(), 0);
    EXPECT_TRUE(hero->damaged.empty());
    hero->effects().clear();
    m->advance(hero, units, 0.05f);
    EXPECT_EQ(hero->damaged.size(), 1u);
    EXPECT_FLOAT_EQ(m->attack_cooldown(), 1.8f);
}

TEST(monster, dies_sinks_and_goes)
{
    world_units units;
    auto m = make_monster({0, 5, 0});
    m->take_damage(1000);
    EXPECT_FALSE(m->is_alive());
    EXPECT_EQ(m->take_damage(10), 0) << "the dead ignore blows";
    // 1.6 s in all, of which 0.4 s are spent sinking: 0.4 x 1.5 = 0.6 m.
    for (int i = 0; i < 16; ++i)
        m->advance(nullptr, units, 0.1f);
    EXPECT_NEAR(m->position().y, 5 - 0.6f, 1e-4f) << "1.5 m a second from 1.2 s on";
    m->advance(nullptr, units, 0.7f);
    EXPECT_FALSE(m->is_gone()) << "at 2.3 s";
    m->advance(nullptr, units, 0.2f);
    EXPECT_TRUE(m->is_gone()) << "at 2.5 s";
}

// ---------------------------------------------------------------- with a body

class gl_monster : public zorl::test::gl_test {};

TEST_F(gl_monster, stands_as_tall_as_its_model_at_its_scale)
{
    // The starter ratling, drawn at its kind's scale of 1.8: its plate and floating
    // numbers hang about a metre up, over its head, not at 2.2 x 1.8 (4 m).
    const auto ratling = std::make_shared<zorl::model_gltf>(
        (zorl::test::binary_dir() / "assets" / "monsters" / "PlagueRatling.glb").string());
    const auto m = make_monster({1, 2, 3}, 1.8f, ratling);
    // These bounds hold only if the height is measured from the model; 2.2 x 1.8 would give 3.96.
    EXPECT_GT(m->height(), 0.9f);
    EXPECT_LT(m->height(), 1.1f);
    // The overhead point is a world position, so the spawn height of 2 is added.
    EXPECT_NEAR(m->overhead_point().y, 2 + m->height(), 1e-5f);
}

TEST_F(gl_monster, a_hit_on_one_limb_plays_over_the_walk)
{
    // The joint list limits which joints a clip moves. Here the hit moves only the arm, so it can
    // be laid over another clip.
    const auto limb =
        zorl::test::load_creature({{"idle", 2}, {"walk", 1}, {"attack", 1.2f}, {"death", 1}, {"hit", 0.5f, {"Arm"}}});
    const auto whole = zorl::test::load_creature({{"idle", 2}, {"walk", 1}, {"hit", 0.5f}});
    // Two joints in separate branches leave no single joint to start an overlay from, so hit_joint
    // gives -1 as it does for a whole-body hit.
    const auto spine_and_leg = zorl::test::load_creature({{"idle", 2}, {"hit", 0.5f, {"mixamorig:Spine", "Leg"}}});
    EXPECT_EQ(make_monster({}, 1, limb)->hit_joint(), zorl::test::creature_arm);
    EXPECT_EQ(make_monster({}, 1, whole)->hit_joint(), -1) << "the hips are a top joint";
    EXPECT_EQ(make_monster({}, 1, spine_and_leg)->hit_joint(), -1) << "two roots";

    world_units units;
    auto m = make_monster({}, 1, limb);
    EXPECT_EQ(m->current_clip(), "idle");
    m->take_damage(1);
    EXPECT_TRUE(m->instance()->animator()->has_overlay());
    EXPECT_EQ(m->current_clip(), "idle") << "the main clip keeps running";
    // An overlay does not hold the main clip, so walking or attacking can still change it.
    EXPECT_EQ(m->hold(), 0);
    // 0.55 s, just past the 0.5 s hit clip.
    for (int i = 0; i < 11; ++i)
        m->advance(nullptr, units, 0.05f);
    EXPECT_FALSE(m->instance()->animator()->has_overlay()) << "stopped after the overlay's length";

    auto plain = make_monster({}, 1, whole);
    // With no joint for an overlay, the hit replaces the main clip and is held for 0.45 s, a
    // little less than its 0.5 s length.
    plain->take_damage(1);
    EXPECT_EQ(plain->current_clip(), "hit");
    EXPECT_FLOAT_EQ(plain->hold(), 0.45f);
    // 0.5 s outlasts the hold, after which the monster picks its idle clip again.
    for (int i = 0; i < 10; ++i)
        plain->advance(nullptr, units, 0.05f);
    EXPECT_EQ(plain->current_clip(), "idle");

    // The attack clip is held for the blow: min(1.2, max(0.6, 0.9 x 1.8)).
    m->fit_attack_clip();
    // 0.9 x 1.8 = 1.62 is above the 0.6 minimum, then capped at 1.2.
    EXPECT_EQ(m->current_clip(), "attack");
    EXPECT_FLOAT_EQ(m->hold(), 1.2f);
    plain->fit_attack_clip();
    EXPECT_FLOAT_EQ(plain->hold(), 0.6f) << "no attack clip: the shortest hold";

    // Death takes over at once, although the attack clip is still being held.
    m->take_damage(1000);
    EXPECT_EQ(m->current_clip(), "death");
    EXPECT_FALSE(m->instance()->animator()->has_overlay());
}

TEST_F(gl_monster, walkers_follow_the_ground_and_fliers_keep_their_height)
{
    auto hill = std::make_shared<zorl::terrain_3d>(32, 64.0f);
    // The ground rises a quarter of a metre for each metre along x, so the right height can be
    // read off the x position.
    hill->set_height_function([](float x, float) { return 0.25f * x; });
    world_units units;
    auto hero = make_unit(faction::humans, {10, 0, 0}, 1000);
    const auto model = zorl::test::load_creature({{"idle", 2}, {"walk", 1}});

    auto walker = make_monster({0, 0, 0}, 1, model);
    // Flying is the default, so only the walker needs the flag changed.
    walker->set_flying(false);
    walker->set_terrain(hill);
    auto flier = make_monster({0, 4, 0}, 1, model);
    flier->set_terrain(hill);
    // One second in all. The hero is 10 m off, so the walker is still on its way when the checks
    // run.
    for (int i = 0; i < 10; ++i) {
        walker->advance(hero, units, 0.1f);
        flier->advance(hero, units, 0.1f);
    }
    EXPECT_NEAR(walker->position().x, 3.2f, 1e-4f);
    // At x = 3.2 the hill is 0.8 m high; the walker started at 0 and has climbed with it.
    EXPECT_NEAR(walker->position().y, 0.25f * 3.2f, 1e-4f);
    EXPECT_EQ(walker->current_clip(), "walk");
    EXPECT_EQ(flier->position().y, 4);
    // The drawn model must move with the monster, or it would be left behind at the spawn point.
    EXPECT_EQ(walker->instance()->position(), walker->position());
    // A yaw of 90 degrees faces along +x, towards the hero.
    EXPECT_NEAR(walker->instance()->rotation().y, 90, 1e-3f);
}

} // namespace
} // namespace vessarine
