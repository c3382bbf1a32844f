/*
 * Checks how world_units adds, removes, queries and updates its units, and how
 * nearest_townsfolk_offering chooses a record. In the fixture the world posts events to a queue,
 * and dispatched() makes the queue hand them to a listener that stores them in heard; taking them
 * empties heard, so a test sees just what came since it last asked. The other tests need no events
 * and use a world or a level alone. Equal distances are not settled alike: pick and
 * nearest_townsfolk_offering keep the earlier entry, while target_ahead and nearest_of_faction
 * take the later.
 */
#include "game/world/nearest_townsfolk.h"
#include "game/world/remote_avatar.h"
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"
#include "test_unit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vessarine::faction;
using vessarine::remote_avatar;
using vessarine::status_effect;
using vessarine::status_kind;
using vessarine::world_event;
using vessarine::world_event_kind;
using vessarine::world_event_queue;
using vessarine::world_units;
using vessarine::test::make_unit;
using vessarine::test::test_unit;

struct world_fixture : testing::Test {
    // queue is declared before world and so destroyed after it, which keeps the pointer handed
    // over here valid for the world's whole life.
    world_fixture() { world.set_events(&queue); }
    std::vector<world_event> events()
    {
        std::vector<world_event> seen;
        // Swapping with an empty vector hands the events over and leaves heard empty, so the next
        // call starts afresh.
        seen.swap(heard);
        return seen;
    }
    void SetUp() override
    {
        queue.listen([this](const world_event& e) { heard.push_back(e); });
    }
    std::vector<world_event> dispatched()
    {
        queue.dispatch();
        return events();
    }

    world_event_queue queue;
    world_units world;
    std::vector<world_event> heard;
};

using world_units_list = world_fixture;

// Takes one world through a series of steps; each block relies on the list and the drained queue
// that the block before it left.
TEST_F(world_units_list, add_remove_and_gone)
{
    auto a = make_unit(faction::humans, {1, 2, 3});
    auto b = make_unit(faction::monsters);
    auto c = make_unit(faction::monsters);
    world.add(a);
    world.add(a);
    world.add(nullptr);
    world.add(b);
    world.add(c);
    EXPECT_EQ(world.all().size(), 3u);
    auto seen = dispatched();
    ASSERT_EQ(seen.size(), 3u) << "one spawned event for the unit added twice";
    EXPECT_EQ(seen[0].kind, world_event_kind::spawned);
    EXPECT_EQ(seen[0].subject, a->id());
    EXPECT_EQ(seen[0].source, 0u);
    EXPECT_EQ(seen[0].position, glm::vec3(1, 2, 3));
    EXPECT_EQ(world.find(b->id()), b);
    EXPECT_FALSE(world.find(0));

    // Null entries (which add refuses) can still end up in the public vector.
    world.all().push_back(nullptr);
    // The list is now null, a, b, c, null: nulls at both ends and two gone units side by side,
    // which would expose a walk that skips an entry after erasing one.
    world.all().insert(world.all().begin(), nullptr);
    b->gone = true;
    c->gone = true;
    world.remove_gone();
    seen = dispatched();
    // The two nulls leave without an event; b and c post one each, in list order.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, world_event_kind::despawned);
    EXPECT_EQ(seen[0].subject, b->id());
    EXPECT_EQ(seen[1].subject, c->id());
    ASSERT_EQ(world.all().size(), 1u);
    EXPECT_EQ(world.all()[0], a);

    world.remove(b);
    EXPECT_TRUE(dispatched().empty()) << "removing a unit not in the list posts nothing";
    world.all().push_back(nullptr);
    // Takes out the null entry just pushed, so a is alone again.
    world.remove(nullptr);
    EXPECT_TRUE(dispatched().empty());
    EXPECT_EQ(world.all().size(), 1u);
    world.all().push_back(a); // a doubled entry leaves with the first
    world.add(b);
    // The list is a, a, b at this point. Both entries of a leave but one despawned event is
    // posted, after the spawned event of b that is still waiting.
    world.remove(world.all()[0]); // an entry of the list itself as the argument
    seen = dispatched();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].kind, world_event_kind::despawned);
    EXPECT_EQ(seen[1].subject, a->id());
    ASSERT_EQ(world.all().size(), 1u);
    EXPECT_EQ(world.all()[0], b);
    world.remove(b);
    // Delivers and discards the despawned event of b, which would otherwise turn up in the
    // emptiness check below.
    dispatched();

    world.set_events(nullptr);
    world.add(a);
    world.remove(a);
    EXPECT_TRUE(dispatched().empty()) << "nothing is posted without a queue";
}

TEST(world_units_rules, friend_and_foe)
{
    const auto human = make_unit(faction::humans);
    const auto smorc = make_unit(faction::smorcs);
    const auto monster = make_unit(faction::monsters);
    // The ally and the stranger share a faction and differ in id, so the rows that use them show
    // what party membership alone changes: with pvp on, the human is a friend of the ally but may
    // attack the stranger.
    const auto ally = std::make_shared<remote_avatar>(5, "ally", faction::smorcs, 100);
    const auto stranger = std::make_shared<remote_avatar>(6, "stranger", faction::smorcs, 100);
    // Units are held by reference, so the shared pointers above must outlive the table. Friends
    // and foes have a column each because both can be false for one pair.
    const struct {
        bool pvp;
        bool across;
        const vessarine::unit& a;
        const vessarine::unit& b;
        bool friends;
        bool foes;
    } cases[] = {
        {true, true, *human, *smorc, true, false},    // across sides wins over pvp
        {false, false, *human, *smorc, false, false}, // neither friends nor foes
        {true, false, *human, *smorc, false, true},    {false, false, *human, *monster, false, true},
        {true, true, *monster, *human, false, true},   {false, false, *human, *human, true, false},
        {false, false, *ally, *monster, true, false}, // a party member is everyone's friend
        {false, false, *monster, *ally, true, false},  {true, false, *human, *ally, true, false},
        {true, false, *human, *stranger, false, true}, {false, true, *monster, *monster, true, false},
    };
    world_units world;
    // 5 is the id the ally was built with; 9 matches no unit here.
    world.set_party({5, 9});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // Both flags are set for each row, so nothing carries over and the rows can stand in any
        // order. A failure names its row counted from 0.
        world.set_pvp(c.pvp);
        world.set_parties_across_sides(c.across);
        EXPECT_EQ(world.are_friends(c.a, c.b), c.friends) << "case " << i;
        EXPECT_EQ(world.may_attack(c.a, c.b), c.foes) << "case " << i;
    }
    EXPECT_TRUE(world.is_party_member(*ally));
    EXPECT_FALSE(world.is_party_member(*stranger));
    EXPECT_FALSE(world.is_party_member(*human));
}

TEST(world_units_queries, pick)
{
    world_units world;
    auto near = make_unit(faction::monsters, {0, 0, -10});
    auto far = make_unit(faction::monsters, {0, 0, -20});
    auto twin = make_unit(faction::monsters, {0, 0, -10});
    auto dead_monster = make_unit(faction::monsters, {0, 0, -5});
    auto dead_human = make_unit(faction::humans, {1.5f, -1.2f, -30});
    dead_monster->set_health(0);
    dead_human->set_health(0);
    // far is added before near, so returning the first hit in the list would fail. The dead
    // monster at z -5 is closer to the ray's origin than either, but is not picked.
    world.add(far);
    world.add(dead_monster);
    world.add(near);
    world.add(twin);
    world.add(dead_human);

    const zorl::ray ahead{{0, 1, 0}, {0, 0, -1}};
    EXPECT_EQ(world.pick(ahead, 100), near) << "nearest entry; the earlier of two at the same distance";
    EXPECT_FALSE(world.pick(ahead, 8)) << "beyond the max distance";
    EXPECT_FALSE(world.pick({{0, 1, 0}, {0, 0, 1}}, 100)) << "units behind the origin";
    // From inside near's (and twin's) sphere: those two are skipped, far is next.
    EXPECT_EQ(world.pick({{0, 1, -10}, {0, 0, -1}}, 100), far);
    // A sphere of radius max(height / 2, radius): a wide unit is hit off its axis.
    far->body_radius = 3;
    // The ray passes 2.5 to the side of far, inside its radius of 3, while near and twin keep
    // their narrower spheres and are missed.
    EXPECT_EQ(world.pick({{2.5f, 1, 0}, {0, 0, -1}}, 100), far);
    // Narrowed again for the rays at x 1.5 below: with a radius of 3, far at z -20 would be met
    // before the human at z -30.
    far->body_radius = 0.6f;
    // The fallen human: radius at least 1 around 0.4 m above its feet (y -0.8 here).
    EXPECT_EQ(world.pick({{1.5f, -0.8f + 0.99f, 0}, {0, 0, -1}}, 100), dead_human);
    // 0.99 above the centre hits and 1.01 misses, which pins the radius to 1 within a hundredth.
    // Unlike the dead monster, a dead human can be picked.
    EXPECT_FALSE(world.pick({{1.5f, -0.8f + 1.01f, 0}, {0, 0, -1}}, 100));
}

TEST(world_units_queries, target_ahead)
{
    world_units world;
    auto caster = make_unit(faction::humans);
    world.add(caster);
    auto behind_close = make_unit(faction::monsters, {0, 0, -0.3f});
    world.add(behind_close);
    EXPECT_EQ(world.target_ahead(*caster, 0, 60), behind_close) << "nearer than 0.5 m counts as in front";

    world.remove(behind_close);
    auto ahead = make_unit(faction::monsters, {0, 0, 10});
    auto behind = make_unit(faction::monsters, {0, 0, -5});
    auto friendly = make_unit(faction::humans, {0, 0, 2});
    auto corpse = make_unit(faction::monsters, {0, 0, 1});
    corpse->set_health(0);
    world.add(behind);
    world.add(ahead);
    world.add(friendly);
    world.add(corpse);
    // Being in front counts before distance: ahead wins at 10 although behind stands at 5. The
    // friend at 2 and the corpse at 1 are nearer still but are no targets.
    EXPECT_EQ(world.target_ahead(*caster, 0, 60), ahead);
    // Angle 0 looks along +z and 180 along -z, so the two monsters swap roles.
    EXPECT_EQ(world.target_ahead(*caster, 180, 60), behind);
    // Both monsters are 90 degrees off this heading, outside the 60 allowed, so distance alone
    // decides: 5 against 10.
    EXPECT_EQ(world.target_ahead(*caster, 90, 60), behind) << "none in front: the nearest";
    EXPECT_EQ(world.target_ahead(*caster, 0, 10), ahead) << "exactly at the range still counts";
    // The largest float below 10 puts ahead just out of range, and the fallback returns behind.
    EXPECT_EQ(world.target_ahead(*caster, 0, std::nextafter(10.0f, 0.0f)), behind);
    // At 4 both monsters are out of range. The friend and the corpse are within it, but the
    // fallback does not offer them either.
    EXPECT_FALSE(world.target_ahead(*caster, 0, 4));

    // 60 degrees either side: 59 is in front, 61 is not.
    world.remove(ahead);
    world.remove(behind);
    // The factor is pi / 180, from degrees to radians.
    const float a59 = 59 * 0.017453292f;
    const float a61 = 61 * 0.017453292f;
    // wide is nearer, 20 against 30, so it would win if 61 degrees counted as in front, or if no
    // cone were applied at all.
    auto wide = make_unit(faction::monsters, {20 * std::sin(a61), 0, 20 * std::cos(a61)});
    auto edge = make_unit(faction::monsters, {30 * std::sin(a59), 0, 30 * std::cos(a59)});
    world.add(wide);
    world.add(edge);
    EXPECT_EQ(world.target_ahead(*caster, 0, 60), edge);
    // Two at one distance: the later in the list wins.
    auto twin = make_unit(faction::monsters, {30 * std::sin(-a59), 0, 30 * std::cos(-a59)});
    // Mirrored in x, it is also 59 degrees off and 30 away, which leaves list order to decide.
    world.add(twin);
    EXPECT_EQ(world.target_ahead(*caster, 0, 60), twin);
}

TEST(world_units_queries, nearest_of_faction_and_sorting)
{
    world_units world;
    // a and b are both 3 from the origin, b straight up, so their tie depends on height being
    // counted. The human at 0.5 is nearer but of another faction.
    auto a = make_unit(faction::monsters, {3, 0, 0});
    auto b = make_unit(faction::monsters, {0, 3, 0});
    auto c = make_unit(faction::monsters, {1, 0, 0});
    auto human = make_unit(faction::humans, {0.5f, 0, 0});
    world.add(a);
    world.add(b);
    world.add(human);
    EXPECT_EQ(world.nearest_of_faction(faction::monsters, {0, 0, 0}, 10), b) << "a later one at equal distance";
    EXPECT_FALSE(world.nearest_of_faction(faction::monsters, {0, 0, 0}, 2.9f));
    world.add(c);
    c->set_health(0);
    EXPECT_EQ(world.nearest_of_faction(faction::monsters, {0, 0, 0}, 10), b) << "the dead are left out";

    std::vector<std::shared_ptr<vessarine::unit>> list{a, nullptr, c, human};
    vessarine::sort_units_by_distance(list, *b); // b stands 3 m up: full 3D distance
    // From (0, 3, 0) the distances are about 3.04 to the human, 3.16 to c and 4.24 to a. The dead
    // c is sorted like the others, and the null entry goes last instead of being dropped.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], human);
    EXPECT_EQ(list[1], c);
    EXPECT_EQ(list[2], a);
    EXPECT_FALSE(list[3]);
}

TEST(world_units_queries, nearest_townsfolk_offering)
{
    vessarine::level level;
    const auto npc = [](const char* id, const char* role, glm::vec3 at, float reach) {
        vessarine::level::npc record;
        record.id = id;
        record.role = role;
        record.position = at;
        record.reach = reach;
        return record;
    };
    // From the origin, market_a and market_b are both 3 away, as the height of 50 is ignored. tiny
    // is nearer at about 1.41 but has a reach of 1, and the record at distance 0 fails because
    // roles are compared with case.
    level.npcs = {npc("far_market", "market", {0, 0, 5}, 6), npc("smith", "upgrade", {1, 0, 0}, 4),
                  npc("market_a", "market", {3, 0, 0}, 4),   npc("market_b", "market", {0, 50, -3}, 4),
                  npc("tiny", "market", {1, 0, 1}, 1),       npc("Market", "Market", {0, 0, 0}, 4)};
    auto player = make_unit(faction::humans);
    const auto* found = vessarine::nearest_townsfolk_offering(&level, player.get(), "market");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "market_a") << "the nearest on the ground; the earlier of equals; tiny is out of reach";
    EXPECT_FALSE(vessarine::nearest_townsfolk_offering(&level, player.get(), "respec"));
    EXPECT_FALSE(vessarine::nearest_townsfolk_offering(&level, nullptr, "market"));
    EXPECT_FALSE(vessarine::nearest_townsfolk_offering(nullptr, player.get(), "market"));
    // From z 9, far_market is 4 away with a reach of 6, while market_a is about 9.5 away with a
    // reach of 4: the limit is each record's own.
    player->place({0, 0, 9});
    found = vessarine::nearest_townsfolk_offering(&level, player.get(), "market");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "far_market");
}

// Ten seconds outlast the updates in these tests, none of which runs an effect for more than two.
status_effect periodic(status_kind kind, float per_second, int source, const char* id)
{
    status_effect effect;
    effect.kind = kind;
    effect.power = per_second;
    effect.seconds_left = 10;
    effect.id = id;
    effect.source = source;
    return effect;
}

using world_units_update = world_fixture;

TEST_F(world_units_update, ticks_strike_from_their_source_or_the_unit_itself)
{
    auto target = make_unit(faction::humans, {4, 0, 0});
    auto caster = make_unit(faction::monsters);
    auto healer = make_unit(faction::humans);
    world.add(target);
    world.add(caster);
    target->take_damage(50);
    // The source is a unit id kept as an int. The caster is in the world's list, but the healer
    // never joins it.
    target->effects().add(periodic(status_kind::affliction, 10, static_cast<int>(caster->id()), "rot"));
    target->effects().add(periodic(status_kind::renewal, 4, static_cast<int>(healer->id()), "mend"));
    events();
    // Drops the spawned events of the setup, so that the events counted below come from the
    // update.
    queue.clear();

    // One second brings 10 damage and then 4 healing, in the order the effects were added: 50 - 10
    // + 4 = 44.
    world.update(1.0f);
    auto seen = dispatched();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, world_event_kind::damaged);
    EXPECT_EQ(seen[0].source, caster->id());
    EXPECT_EQ(seen[0].spell, "rot");
    EXPECT_FLOAT_EQ(seen[0].amount, 10);
    EXPECT_EQ(seen[0].position, glm::vec3(4, 0, 0));
    EXPECT_EQ(seen[1].kind, world_event_kind::healed);
    EXPECT_EQ(seen[1].source, target->id()) << "the healer is not in the world: the unit heals itself";
    EXPECT_FLOAT_EQ(seen[1].amount, 4);
    EXPECT_FLOAT_EQ(target->health(), 44);

    world.remove(caster);
    // Clears away the caster's despawned event, so that index 0 below is the first tick.
    dispatched();
    world.update(1.0f);
    seen = dispatched();
    ASSERT_EQ(seen.size(), 2u);
    // The source is looked up again at each tick: rot still carries the caster's id, but the blow
    // now counts as the target's own.
    EXPECT_EQ(seen[0].source, target->id()) << "a source that left the world";
}

TEST_F(world_units_update, ticks_after_a_death_are_dropped_and_the_dead_lose_their_effects)
{
    auto victim = make_unit(faction::humans, {}, 15);
    auto corpse = make_unit(faction::humans, {}, 15);
    world.add(victim);
    world.add(corpse);
    // rot alone exceeds the 15 health, so mend and plague, which follow it, must neither revive
    // the victim nor strike it again.
    victim->effects().add(periodic(status_kind::affliction, 20, 0, "rot"));
    victim->effects().add(periodic(status_kind::renewal, 20, 0, "mend"));
    victim->effects().add(periodic(status_kind::affliction, 20, 0, "plague"));
    corpse->set_health(0);
    corpse->effects().add(periodic(status_kind::affliction, 20, 0, "rot"));
    // The victim leaves the world as it dies, so the list no longer holds it while
    // the walk is still striking it.
    std::weak_ptr<vessarine::unit> watch = victim;
    // The hook is stored in the unit itself. Capturing a shared pointer would make the unit own
    // itself, and the expiry check below could not pass.
    victim->on_death_do = [this, watch] {
        if (auto self = watch.lock())
            world.remove(self);
    };
    // The world's list now holds the last lasting reference. Once the hook removes that entry,
    // only a reference held by the walk keeps the unit alive until the blow is finished.
    victim.reset();
    queue.clear();

    world.update(1.0f);
    EXPECT_TRUE(watch.expired()) << "the walk lets go of its references at the end";
    EXPECT_TRUE(corpse->effects().empty());

    const auto seen = dispatched();
    // All three events stem from rot on the victim; the corpse loses its own rot without a tick.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, world_event_kind::despawned) << "posted by the death hook, inside the blow";
    EXPECT_EQ(seen[1].kind, world_event_kind::damaged);
    // The 20 due for one second is cut to the 15 health that was left.
    EXPECT_FLOAT_EQ(seen[1].amount, 15);
    EXPECT_EQ(seen[2].kind, world_event_kind::died);
    EXPECT_EQ(seen[2].spell, "rot");
}

} // namespace
