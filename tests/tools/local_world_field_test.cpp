// The field of the local test server's world: its ratlings and Gorm, strikes that are
// bitten back, kills that drop loot and pay experience, dying and getting up, drinks
// and statuses, casts the others see, and the benchmark's wanderers.
#include "tests/support/world_fixture.h"

#include "game/world/stats.h"

#include <algorithm>

namespace zorl::test {
namespace {

using vessarine::net::monster_event_kind;

struct local_world_field : world_fixture {
    // Through the town's portal, and everything of the field in.
    static bool go_to_field(world_player& p)
    {
        p.c.send_travel("wildmark", 0, 0, -64, 0);
        return p.until([&] { return p.c.level_name() == "wildmark" && p.heard(world_chat_sender, world_chat_text); });
    }

    static int count(const world_player& p, monster_event_kind kind, std::uint32_t id = 0)
    {
        return int(std::count_if(p.monsters.begin(), p.monsters.end(),
                                 [&](const auto& e) { return e.event == kind && (id == 0 || e.monster_id == id); }));
    }
};

TEST_F(local_world_field, the_field_holds_two_ratlings_at_the_gate_and_gorm_who_speaks_there)
{
    start();
    auto ann = enter("ann", "Tess");
    ASSERT_TRUE(ann);
    EXPECT_TRUE(ann->chat.empty()) << "the town is quiet";
    ASSERT_TRUE(go_to_field(*ann));
    EXPECT_FALSE(ann->c.level_has_market());
    ASSERT_TRUE(ann->until([&] { return count(*ann, monster_event_kind::spawned) == 2 && ann->player_named("Gorm"); }));
    EXPECT_EQ(ann->monsters[0].monster_id, world_first_monster);
    EXPECT_EQ(ann->monsters[0].kind_name, "plagueratling");
    EXPECT_EQ(ann->monsters[0].health, 30);
    EXPECT_EQ(ann->player_named("Gorm")->id, world_other_player);
    EXPECT_EQ(ann->player_named("Gorm")->side, "smorcs");
    EXPECT_FALSE(ann->player_named("Hild")) << "Hild stays in the town";

    // A way the world does not have sends the hero back where it stood.
    ann->c.send_travel("nowhere", 0, 0, 0, 0);
    ASSERT_TRUE(ann->until([&] { return ann->refused("The way to nowhere is shut."); }));
    EXPECT_EQ(ann->c.take_moved_to_level(), "wildmark");
}

TEST_F(local_world_field, a_struck_ratling_bites_back_and_its_death_pays_experience_and_drops_loot_for_the_killer)
{
    start();
    auto ann = enter("ann", "Tess");
    auto bob = enter("bob", "Bram");
    ASSERT_TRUE(ann && bob);
    ASSERT_TRUE(go_to_field(*ann) && go_to_field(*bob));
    const float top = ann->c.max_health();

    // Two blows kill the first; each is bitten back, and Bram sees it all.
    for (int blow = 0; blow < 2; ++blow)
        ann->c.send_cast_at_monster("fire_staff", world_first_monster, 15, 0, 0, 0);
    ASSERT_TRUE(ann->until([&] { return count(*ann, monster_event_kind::died, world_first_monster) == 1; }));
    ASSERT_TRUE(ann->until([&] { return !ann->loot.empty() && ann->experience_gained > 0; }));
    EXPECT_EQ(count(*ann, monster_event_kind::hurt, world_first_monster), 2);
    EXPECT_EQ(ann->c.health(), top - 12);
    EXPECT_EQ(std::count_if(ann->events.begin(), ann->events.end(),
                            [&](const auto& e) {
                                return e.kind == 1 && e.source_id == world_first_monster &&
                                    e.subject_id == ann->c.own_unit_id();
                            }),
              2);
    const vessarine::net::loot_event drop = ann->loot[0];
    EXPECT_EQ(drop.unit_id, ann->c.own_unit_id());
    EXPECT_EQ(drop.item, world_loot);
    EXPECT_EQ(drop.count, 2u);
    EXPECT_EQ(ann->experience_gained, std::uint64_t(vessarine::kill_experience(3, 1, true)));
    ASSERT_TRUE(bob->until(
        [&] { return count(*bob, monster_event_kind::died, world_first_monster) == 1 && !bob->loot.empty(); }));
    ASSERT_TRUE(bob->until([&] {
        return std::any_of(bob->events.begin(), bob->events.end(), [&](const auto& e) {
            return e.kind == 0 && e.source_id == ann->c.own_unit_id() && e.text == "fire_staff";
        });
    })) << "Bram does not see Tess cast";

    // The loot is hers: Bram cannot take it, she can.
    bob->c.send_take_loot(drop.loot_id);
    ann->c.send_take_loot(drop.loot_id);
    ASSERT_TRUE(ann->until([&] { return ann->c.inventory().count_of(world_loot, 0) == 2; }));
    EXPECT_EQ(ann->c.inventory().coins(), world_starting_coins + 3);
    ASSERT_TRUE(bob->until([&] { return bob->loot.size() == 2; })); // the take, seen
    EXPECT_EQ(bob->loot[1].unit_id, ann->c.own_unit_id());
    EXPECT_EQ(bob->c.inventory().count_of(world_loot, 0), 0);

    // The second kill takes her to level 2, with a second point of each kind; the
    // level is seen, and she is whole again.
    for (int blow = 0; blow < 2; ++blow)
        ann->c.send_cast_at_monster("fire_staff", world_first_monster + 1, 15, 0, 0, 0);
    ASSERT_TRUE(ann->until([&] { return ann->c.level() == 2; }));
    EXPECT_EQ(ann->c.stat_points(), 2u);
    EXPECT_EQ(ann->c.skill_points(), 2u);
    EXPECT_EQ(ann->c.experience(), std::uint64_t(2 * vessarine::kill_experience(3, 1, true) - 80));
    ASSERT_TRUE(bob->until([&] {
        return std::any_of(bob->events.begin(), bob->events.end(),
                           [&](const auto& e) { return e.kind == 4 && e.source_id == ann->c.own_unit_id(); });
    }));
    ASSERT_TRUE(ann->until([&] { return ann->c.health() == ann->c.max_health(); }));
    EXPECT_EQ(ann->c.max_health(), vessarine::max_health_at_level("magician", 2));
}

TEST_F(local_world_field, a_hero_bitten_to_death_is_offered_a_hand_by_gorm_and_gets_up_whole)
{
    world_options options;
    options.field_monsters = 4; // 60 health each, and a kill would raise the hero a level and make it whole
    start(options);
    auto bob = enter("bob", "Grash", "smorcs", "magician");
    ASSERT_TRUE(bob && go_to_field(*bob));
    bob->c.send_party_invite(world_other_player); // Gorm joins a smorc at once
    ASSERT_TRUE(bob->until([&] { return bob->c.party().size() == 2; }));
    ASSERT_TRUE(bob->until([&] { return count(*bob, monster_event_kind::spawned) == 6; }));
    // Five blows of 10 leave each standing; each blow is bitten back.
    for (std::uint32_t id = world_first_monster + 2; id < world_first_monster + 6 && bob->c.health() > 0; ++id) {
        for (int blow = 0; blow < 5 && bob->c.health() > 0; ++blow) {
            const float before = bob->c.health();
            bob->c.send_cast_at_monster("fire_staff", id, 10, 0, 0, 0);
            ASSERT_TRUE(bob->until([&] { return bob->c.health() < before; }));
        }
    }
    ASSERT_TRUE(bob->until([&] { return bob->c.health() == 0 && bob->c.raiser_name() == "Gorm"; }));
    EXPECT_TRUE(bob->c.respawn_costs_experience());
    EXPECT_GT(bob->c.raise_time_left(), 20);
    const std::uint64_t before = bob->c.experience();

    // Gorm's hand: up where the hero fell, whole, losing no more than it had.
    bob->c.send_respawn();
    ASSERT_TRUE(bob->until([&] { return bob->c.health() == bob->c.max_health(); }));
    ASSERT_TRUE(bob->until([&] { return bob->c.take_placements().size() == 1; }));
    EXPECT_LE(bob->c.experience(), before);
}

TEST_F(local_world_field, a_drink_heals_what_was_lost_a_draught_of_swiftness_hastens_and_resting_mends)
{
    start();
    auto ann = enter("ann", "Tess");
    ASSERT_TRUE(ann);
    ann->c.send_trader_buy("merchant", "potion_health_small", 1);
    ann->c.send_trader_buy("merchant", "potion_swiftness", 1);
    ASSERT_TRUE(ann->until([&] { return ann->c.inventory().count_of("potion_swiftness", 0) == 1; }));
    ASSERT_TRUE(go_to_field(*ann));
    const float top = ann->c.max_health();
    ann->c.send_cast_at_monster("fire_staff", world_first_monster, 10, 0, 0, 0);
    ASSERT_TRUE(ann->until([&] { return ann->c.health() == top - 6; }));

    ann->c.send_drink("potion_health_small");
    float shown = 0;
    ASSERT_TRUE(ann->until([&] { return !ann->c.take_drink_result(shown).empty(); }));
    EXPECT_EQ(shown, 6); // what it gave back: all that was lost
    ASSERT_TRUE(ann->until(
        [&] { return ann->c.health() == top && ann->c.inventory().count_of("potion_health_small", 0) == 0; }));

    ann->c.send_drink("potion_swiftness");
    ASSERT_TRUE(ann->until([&] { return ann->c.own_statuses().has(vessarine::status_kind::hastened); }));
    ann->c.send_cancel_status("potion_swiftness");
    ASSERT_TRUE(ann->until([&] { return ann->c.own_statuses().empty(); }));

    ann->c.send_cast_at_monster("fire_staff", world_first_monster, 10, 0, 0, 0);
    ASSERT_TRUE(ann->until([&] { return ann->c.health() == top - 6; }));
    ann->c.send_rest(true);
    ASSERT_TRUE(ann->until([&] { return ann->c.health() == top; }));
}

TEST_F(local_world_field, a_cast_at_the_ground_strikes_every_monster_inside_its_circle)
{
    start();
    auto ann = enter("ann", "Tess");
    ASSERT_TRUE(ann && go_to_field(*ann));
    // The ratlings stand at (0, -57) and (5, -52): a circle of 4 round the first holds it alone.
    ann->c.send_cast_at_point("meteor", 0, 0, -57, 4, 12, 0, 0, 0);
    ASSERT_TRUE(ann->until([&] { return count(*ann, monster_event_kind::hurt) == 1; }));
    EXPECT_EQ(count(*ann, monster_event_kind::hurt, world_first_monster), 1);
    ann->c.send_cast_at_point("meteor", 2.5f, 0, -54.5f, 5, 12, 0, 0, 0);
    ASSERT_TRUE(ann->until([&] { return count(*ann, monster_event_kind::hurt) == 3; }));
    EXPECT_EQ(count(*ann, monster_event_kind::hurt, world_first_monster + 1), 1);
}

TEST_F(local_world_field, the_benchmarks_extra_monsters_and_players_wander_the_field)
{
    world_options options;
    options.field_monsters = 5;
    options.field_players = 3;
    start(options);
    auto ann = enter("ann", "Tess");
    ASSERT_TRUE(ann && go_to_field(*ann));
    ASSERT_TRUE(
        ann->until([&] { return count(*ann, monster_event_kind::spawned) == 7 && ann->c.players().size() == 4; }));
    for (const char* rover : {"Rover1", "Rover2", "Rover3"}) {
        const auto* p = ann->player_named(rover);
        ASSERT_TRUE(p) << rover;
        const float x = p->reported_x;
        ASSERT_TRUE(ann->until([&] { return ann->player_named(rover)->reported_x != x; })) << rover << " stands still";
    }
    ASSERT_TRUE(ann->until([&] { return count(*ann, monster_event_kind::moved, world_first_monster + 2) >= 2; }));
    EXPECT_EQ(count(*ann, monster_event_kind::moved, world_first_monster), 0) << "the gate's ratlings keep still";
}

} // namespace
} // namespace zorl::test
