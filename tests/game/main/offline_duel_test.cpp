// The offline fight end to end, through play's own per-frame update: a magician and a
// monster on flat ground, the bar key held down every frame, the casts resolved on
// this client, the monster's brain clawing back, until the monster has sunk and gone.
// The world events and the cast results are printed as they come.
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/scene/third_person_camera.h"
#include "game/main/play_casting.h"
#include "game/main/play_frame.h"
#include "game/world/bar_slot_use.h"
#include "game/world/cast_release.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"
#include "tests/support/console_capture.h"
#include "tests/support/creature_gltf.h"
#include "tests/support/gl_test.h"

// Last: it brings the engine's class zorl, which hides the namespace's name.
#include "game/main/play_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace vessarine {
namespace {

class gl_offline_duel : public zorl::test::gl_test {};

TEST_F(gl_offline_duel, a_magician_burns_down_a_monster)
{
    auto ground = std::make_shared<zorl::terrain_3d>(16, 64.0f);
    ground->set_height_function([](float, float) { return 0.0f; });
    const auto hero_body = zorl::test::load_creature(
        {{"Idle", 2}, {"Run", 1}, {"Walk", 1}, {"Death", 1}, {"RecieveHit", 0.5f}, {"Spell1", 1}, {"Cast", 1.2f}});
    const auto rat_body =
        zorl::test::load_creature({{"idle", 2}, {"walk", 1}, {"attack", 0.8f}, {"death", 1}, {"hit", 0.4f, {"Arm"}}});

    // Play's state as far as an offline fight needs it: the units with their queue,
    // the hero on the level's ground behind its camera, nothing on the network.
    play_state play;
    world_units& units = play.units;
    world_event_queue& events = play.events;
    units.set_events(&events);
    play_casting& state = play.casting;
    state.online = false;
    play.terrain = ground;
    play.camera = std::make_shared<zorl::third_person_camera>();

    vessarine::character_class magician = character_class_for(character_class_id::magician);
    magician.spells = {};
    spell bolt;
    bolt.id = "bolt";
    bolt.name = "Bolt";
    bolt.power = 25;
    bolt.cast_time = 0.5f;
    bolt.cooldown = 1;
    bolt.range = 20;
    bolt.mana_cost = 10;
    bolt.animation = "Cast";
    bolt.animation_release = 0.6f;
    magician.spells[0] = bolt;
    auto hero = std::make_shared<player>(character_class_id::magician, hero_body, faction::humans, &magician);
    hero->set_terrain(ground);
    hero->set_friend_test([&](const unit& other) { return units.are_friends(*hero, other); });

    auto rat = std::make_shared<monster>("rat", rat_body, glm::vec3(0, 0, -12), "idle", "hit", "death", "attack",
                                         "walk", 100, 0.5f);
    rat->set_flying(false);
    rat->set_bob_height(0);
    rat->set_terrain(ground);
    units.add(hero);
    units.add(rat);
    play.hero.user = hero;
    play.hero.units = &units;
    play.hero.gear = &play.player_bag;

    cast_release_context release;
    release.online = state.online;
    release.units = &units;
    release.events = &events;
    release.caster = hero.get();
    release.monsters_by_server_id = &state.monsters_by_server_id;
    hero->release_listener = [&](const spell& s, const spell_target& t) { release_cast(release, s, t); };

    std::vector<std::string> bar(8);
    std::map<cast_result, int> results;
    bar_slot_context keys;
    keys.user = hero.get();
    keys.units = &units;
    keys.bar_items = &bar;
    keys.pending_ground_slot = &state.pending_ground_slot;
    keys.log = [](const std::string& line) { std::printf("log: %s\n", line.c_str()); };
    keys.log_refusal = [&](std::size_t n, cast_result r) {
        ++results[r];
        log_cast_refusal(*hero, n, r);
    };

    std::vector<world_event> heard;
    events.listen([&](const world_event& e) {
        heard.push_back(e);
        std::printf("event: %s, source %u, subject %u, %s, %.1f\n", world_event_kind_name(e.kind), e.source, e.subject,
                    e.spell.c_str(), e.amount);
    });

    zorl::test::console_capture refusal_lines;
    hero->set_target(rat);
    const float dt = 1.0f / 30.0f;
    int frame = 0;
    for (; frame < 30 * 20 && !(heard.size() > 2 && heard.back().kind == world_event_kind::despawned); ++frame) {
        if (rat->is_alive() && !hero->caster_const().is_casting())
            use_bar_slot(keys, 0);
        update_frame(play, dt);
        hero->instance()->animator()->advance(dt);
        if (rat->instance())
            rat->instance()->animator()->advance(dt);
    }
    const std::string& refusals = refusal_lines.text();
    std::fputs(refusals.c_str(), stdout); // the events and results as they came
    std::printf("cast results: %d started, %d on cooldown, after %.2f s\n", results[cast_result::started],
                results[cast_result::cooling_down], frame * dt);

    // Four bolts of 25 kill the 100-health rat; it claws back at least once on the way.
    int bolts = 0;
    float bolt_damage = 0;
    float claw_damage = 0;
    int deaths = 0;
    for (const world_event& e : heard) {
        if (e.kind == world_event_kind::cast_finished && e.spell == "bolt") {
            ++bolts;
            EXPECT_EQ(e.source, hero->id());
            EXPECT_EQ(e.subject, rat->id());
        }
        if (e.kind == world_event_kind::damaged && e.spell == "bolt")
            bolt_damage += e.amount;
        if (e.kind == world_event_kind::damaged && e.spell == "claw") {
            claw_damage += e.amount;
            EXPECT_EQ(e.subject, hero->id());
        }
        if (e.kind == world_event_kind::died) {
            ++deaths;
            EXPECT_EQ(e.subject, rat->id());
        }
    }
    EXPECT_EQ(bolts, 4);
    EXPECT_FLOAT_EQ(bolt_damage, 100);
    EXPECT_GT(claw_damage, 0);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(results[cast_result::started], 4);
    EXPECT_GT(results[cast_result::cooling_down], 0) << "the key held down during the cooldown";
    EXPECT_NE(refusals.find("Bolt,:,still on cooldown"), std::string::npos) << refusals;
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().kind, world_event_kind::despawned);
    EXPECT_EQ(heard.back().subject, rat->id());
    EXPECT_EQ(units.find(rat->id()), nullptr) << "the gone monster left the list";
    EXPECT_TRUE(hero->is_alive());
    EXPECT_NEAR(hero->mana(), 100 - 40 + frame * dt * 2, 1.0f) << "10 a bolt, 2% a second back";
    EXPECT_LT(rat->position().y, -0.5f) << "it sank before it went";
}

} // namespace
} // namespace vessarine
