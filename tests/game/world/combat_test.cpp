/*
 * Checks what a blow, a heal or a spell does to units, and which events it leaves behind. Tests
 * build units with make_unit, act through world_units, then compare the returned amount with the
 * unit's health and with the queued events. Strikes and single-target spells work on units that
 * were never added to the world, while area spells find just those in its list. The dice come from
 * one engine shared by the whole process, so the tests that depend on rolls seed it first.
 */
#include "game/world/combat_roll.h"
#include "game/world/remote_avatar.h"
#include "game/world/spell.h"
#include "game/world/spell_target.h"
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"
#include "test_unit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vessarine::faction;
using vessarine::spell;
using vessarine::spell_effect;
using vessarine::spell_target;
using vessarine::spell_targeting;
using vessarine::status_effect;
using vessarine::status_kind;
using vessarine::world_event;
using vessarine::world_event_kind;
using vessarine::world_event_queue;
using vessarine::world_units;
using vessarine::test::make_unit;
using vessarine::test::test_unit;

// Puts a 30 second effect straight on the unit, without a spell or a source. Without an id the
// effect is named after its kind; the dispel test passes different ids so that three effects of
// one kind stand side by side and add up.
void give(vessarine::unit& u, status_kind kind, float power, const char* id = "")
{
    status_effect effect;
    effect.kind = kind;
    effect.power = power;
    effect.seconds_left = 30;
    effect.id = id[0] ? id : vessarine::status_kind_name(kind);
    u.effects().add(effect);
}

// The test framework builds a new fixture for each test, so units and events never leak from one
// into the next.
struct combat : testing::Test {
    combat()
    {
        world.set_events(&queue);
        queue.listen([this](const world_event& e) { heard.push_back(e); });
    }
    // Events reach the listener only when the queue is dispatched, so this delivers them and hands
    // over those since the last call. Tests also call it just to discard what an earlier step
    // posted.
    std::vector<world_event> dispatched()
    {
        queue.dispatch();
        std::vector<world_event> seen;
        // Swapping empties the member in the same step, so the next call starts from nothing.
        seen.swap(heard);
        return seen;
    }

    // Declared before the world that is given its address, so it is destroyed after it: members go
    // in reverse order.
    world_event_queue queue;
    world_units world;
    std::vector<world_event> heard;
};

TEST(combat_roll, draws_are_below_one)
{
    EXPECT_FLOAT_EQ(vessarine::combat_roll_of(0), 0);
    // The draw is scaled by 2 to the power 32: 0x80000000 is half of that, hence 0.5.
    EXPECT_FLOAT_EQ(vessarine::combat_roll_of(0x80000000u), 0.5f);
    // As a float the largest draw rounds up to 2 to the 32, which would give exactly 1. The result
    // is held to the largest float below 1, because a roll of 1 would break the rule that rolls
    // are under 1.
    EXPECT_EQ(vessarine::combat_roll_of(0xFFFFFFFFu), 0.99999994f) << "a product that rounds to 1";
    // Floats just under 2 to the 32 lie 256 apart, so this draw is the last one that rounds down,
    // to 0xFFFFFF00.
    EXPECT_LT(vessarine::combat_roll_of(0xFFFFFF7Fu), 1.0f);
    vessarine::combat_roll_engine().seed(7);
    // A twin generator with the same seed stays in step for 1000 rolls, which shows that one roll
    // uses exactly one draw.
    std::mt19937 same(7);
    for (int i = 0; i < 1000; ++i) {
        const float roll = vessarine::combat_roll();
        EXPECT_EQ(roll, vessarine::combat_roll_of(static_cast<std::uint32_t>(same())));
        ASSERT_GE(roll, 0.0f);
        ASSERT_LT(roll, 1.0f);
    }
}

TEST_F(combat, blow_arithmetic)
{
    // A zero column means the effect is not given at all. Might and frailty multiply, 100 x 1.2 x
    // 1.1 = 132, and defence then halves that to 66. Guarded 2 counts as 0.75, so a quarter of the
    // blow still lands. The last limit is the target's health: 100 against 40 reports 40, the
    // health really lost.
    const struct {
        const char* what;
        float might, frailty, guarded, defence, ward, amount, health, taken;
    } cases[] = {
        {"might and frailty", 0.2f, 0.1f, 0, 0, 0, 100, 500, 132},
        {"and defence 110 halves it", 0.2f, 0.1f, 0, 110, 0, 100, 500, 66},
        {"guarded a quarter", 0, 0, 0.25f, 0, 0, 100, 500, 75},
        {"guard held to three quarters", 0, 0, 2, 0, 0, 100, 500, 25},
        {"a ward soaks part", 0, 0, 0, 0, 30, 100, 500, 70},
        {"a ward soaks it all", 0, 0, 0, 0, 300, 100, 500, 0},
        {"more than the health", 0, 0, 0, 0, 0, 100, 40, 40},
        {"nothing", 0, 0, 0, 0, 0, 0, 100, 0},
    };
    for (const auto& c : cases) {
        // Fresh units for each row keep effects and lost health from carrying over.
        auto source = make_unit(faction::monsters);
        auto target = make_unit(faction::humans, {}, c.health);
        if (c.might)
            give(*source, status_kind::might, c.might);
        if (c.frailty)
            give(*target, status_kind::frailty, c.frailty);
        if (c.guarded)
            give(*target, status_kind::guarded, c.guarded);
        if (c.ward)
            give(*target, status_kind::ward, c.ward);
        target->set_defence(c.defence);
        // A small tolerance is needed, since products such as 1.2 x 1.1 are not exact in floats.
        EXPECT_NEAR(world.strike(*target, *source, "claw", false, c.amount), c.taken, 1e-3f) << c.what;
        EXPECT_NEAR(target->health(), c.health - c.taken, 1e-3f) << c.what;
        const auto seen = dispatched();
        EXPECT_EQ(seen.empty(), c.taken == 0) << c.what << ": an empty blow posts nothing";
    }
}

TEST_F(combat, encasement_blocks_blows_but_not_healing)
{
    auto source = make_unit(faction::monsters);
    auto target = make_unit(faction::humans);
    // Makes room for the heal, as a unit at full health would take 0 from it. Damage dealt
    // directly on the unit posts no event, which the count at the end relies on.
    target->take_damage(50);
    give(*target, status_kind::encased, 1);
    EXPECT_FLOAT_EQ(world.strike(*target, *source, "claw", false, 30), 0);
    EXPECT_FLOAT_EQ(world.strike(*target, *source, "mend", true, 30), 30);
    // Cleared first, so the next refusal can come only from the attacker's own encasement.
    target->effects().clear();
    give(*source, status_kind::encased, 1);
    EXPECT_FLOAT_EQ(world.strike(*target, *source, "claw", false, 30), 0);
    EXPECT_FLOAT_EQ(world.strike(*source, *target, "mend", true, 30), 0) << "full already";
    EXPECT_FLOAT_EQ(world.strike(*target, *source, "mend", true, 5), 5) << "an encased healer still heals";
    const auto seen = dispatched();
    // Five strikes, two events: the heals of 30 and 5. The two blocked blows and the heal on a
    // full unit changed nothing and so posted nothing.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, world_event_kind::healed);
    EXPECT_EQ(seen[0].spell, "mend");
    EXPECT_FLOAT_EQ(seen[0].amount, 30);
}

TEST_F(combat, dodging_rolls_only_with_evasion)
{
    auto source = make_unit(faction::monsters);
    // Enough health to outlast all 65 blows, and still small enough for a float to subtract 1
    // exactly.
    auto target = make_unit(faction::humans, {}, 1e6f);
    auto& engine = vessarine::combat_roll_engine();
    engine.seed(12345);
    // A copy of the generator's whole state; if a strike drew even one number, the comparison
    // below would fail.
    const std::mt19937 before = engine;
    world.strike(*target, *source, "claw", false, 1);
    EXPECT_TRUE(engine == before) << "no evasion: no roll drawn";

    give(*target, status_kind::evasive, 2); // held to 0.75
    int dodged = 0;
    int hit = 0;
    for (int i = 0; i < 64; ++i) {
        // Draws from a copy to learn the coming roll without using it up. The strike then has to
        // draw that same number, and a roll under 0.75 is a dodge.
        std::mt19937 peek = engine;
        const float roll = vessarine::combat_roll_of(static_cast<std::uint32_t>(peek()));
        const float taken = world.strike(*target, *source, "claw", false, 1);
        if (roll < 0.75f) {
            EXPECT_FLOAT_EQ(taken, 0) << "roll " << roll;
            ++dodged;
        } else {
            EXPECT_FLOAT_EQ(taken, 1) << "roll " << roll;
            ++hit;
        }
    }
    // Makes sure both branches ran; otherwise the loop could pass without testing one of them.
    EXPECT_GT(dodged, 0);
    EXPECT_GT(hit, 0);
    // The extra 1 is the blow struck before evasion was given.
    EXPECT_EQ(static_cast<int>(dispatched().size()), 1 + hit) << "a dodged blow posts nothing";
}

TEST_F(combat, unfaltering_holds_at_one_health)
{
    auto source = make_unit(faction::monsters);
    auto target = make_unit(faction::humans);
    give(*target, status_kind::unfaltering, 1);
    target->set_health(50);
    // A blow of 70 would kill at 50 health; the target is left at 1, and the return value is the
    // 49 really lost, not the 70 dealt.
    EXPECT_FLOAT_EQ(world.strike(*target, *source, "claw", false, 70), 49);
    EXPECT_FLOAT_EQ(target->health(), 1);
    dispatched();
    // At 1 health there is nothing left to take, so even a huge blow returns 0 and posts no event.
    EXPECT_FLOAT_EQ(world.strike(*target, *source, "claw", false, 1000), 0);
    EXPECT_TRUE(target->is_alive());
    EXPECT_TRUE(dispatched().empty());
}

TEST_F(combat, a_killing_blow_posts_damaged_then_died)
{
    auto source = make_unit(faction::monsters, {});
    auto target = make_unit(faction::humans, {3, 0, 4}, 20);
    // The blow of 25 is cut to the 20 health left, and the event below carries that same figure.
    EXPECT_FLOAT_EQ(world.strike(*target, *source, "claw", false, 25), 20);
    EXPECT_FLOAT_EQ(world.strike(*target, *source, "claw", false, 25), 0) << "the dead take nothing";
    const auto seen = dispatched();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, world_event_kind::damaged);
    EXPECT_FLOAT_EQ(seen[0].amount, 20);
    EXPECT_EQ(seen[1].kind, world_event_kind::died);
    // Both events name the attacker as source and the victim as subject, and take the victim's
    // position; the attacker stands elsewhere, so a mix-up would show.
    for (const auto& e : seen) {
        EXPECT_EQ(e.source, source->id());
        EXPECT_EQ(e.subject, target->id());
        EXPECT_EQ(e.spell, "claw");
        EXPECT_EQ(e.position, glm::vec3(3, 0, 4));
    }
}

TEST_F(combat, attack_only_between_living_foes)
{
    auto monster = make_unit(faction::monsters);
    auto player = make_unit(faction::humans);
    auto other = make_unit(faction::monsters);
    EXPECT_FLOAT_EQ(world.attack(*monster, *other, "claw", 10), 0) << "same side";
    EXPECT_FLOAT_EQ(world.attack(*monster, *player, "claw", 10), 10);
    // Setting health directly kills without a strike; the dispatch after it drops the event of the
    // blow that landed, so the final check sees just the refused attacks.
    player->set_health(0);
    dispatched();
    EXPECT_FLOAT_EQ(world.attack(*monster, *player, "claw", 10), 0);
    // A living foe is needed here, so that the dead attacker is the only reason left to refuse.
    auto alive = make_unit(faction::humans);
    monster->set_health(0);
    EXPECT_FLOAT_EQ(world.attack(*monster, *alive, "claw", 10), 0) << "a dead attacker";
    EXPECT_TRUE(dispatched().empty());
}

// Sets only what the tests share. Range, radius, status and the flags keep the record's defaults
// until a test changes them.
spell combat_spell(spell_effect effect, spell_targeting targeting, float power)
{
    spell s;
    s.id = "test_spell";
    s.name = "Test Spell";
    s.effect = effect;
    s.targeting = targeting;
    s.power = power;
    return s;
}

// The position is read at the moment of the call, so a unit has to be placed before it is aimed
// at.
spell_target aimed_at(const std::shared_ptr<vessarine::unit>& u) { return {u->position(), u, true}; }

TEST_F(combat, leap_and_close_move_the_caster)
{
    auto caster = make_unit(faction::humans, {1, 0.5f, 2});
    // Facing 90 degrees points along +x, so the leap of 8 goes from x 1 to x 9 and leaves z alone.
    caster->turn_to(90);
    const auto leap = combat_spell(spell_effect::leap, spell_targeting::self, 8);
    EXPECT_EQ(world.apply_spell(leap, {}, *caster).hits, 1);
    EXPECT_NEAR(caster->position().x, 9, 1e-5f);
    EXPECT_NEAR(caster->position().z, 2, 1e-5f);

    auto close = combat_spell(spell_effect::close, spell_targeting::single_target, 0);
    close.range = 24;
    caster->place({0, 0, 0});
    auto foe = make_unit(faction::monsters, {6, 3, 8}); // 10 m away on the ground
    auto outcome = world.apply_spell(close, aimed_at(foe), *caster);
    EXPECT_EQ(outcome.hits, 1);
    // The caster stops 1.6 m short of the foe. The offset (6, 8) is 10 m long on the ground, so it
    // covers 8.4 m, or 0.84 of the way; the foe's height of 3 plays no part.
    EXPECT_NEAR(glm::length(caster->position() - glm::vec3(6, 0, 8) * 0.84f), 0, 1e-4f) << "8.4 m, height kept";
    // Facing is measured from +z towards +x, hence x before z in atan2; 57.29578 turns radians
    // into degrees, giving about 36.87.
    EXPECT_NEAR(caster->facing(), std::atan2(6.0f, 8.0f) * 57.29578f, 1e-4f);

    auto near = make_unit(faction::monsters, {-1, 0, 0});
    caster->place({0, 0, 0});
    // Turning counts as a hit even though the caster does not move.
    EXPECT_EQ(world.apply_spell(close, aimed_at(near), *caster).hits, 1);
    EXPECT_EQ(caster->position(), glm::vec3(0.0f)) << "within 1.6 m it only turns";
    EXPECT_NEAR(caster->facing(), -90, 1e-4f);

    // Half a metre beyond the range of 24.
    auto far = make_unit(faction::monsters, {0, 0, 24.5f});
    EXPECT_EQ(world.apply_spell(close, aimed_at(far), *caster).hits, 0);
    // Well within range, so only the faction can be the reason for refusal.
    auto pal = make_unit(faction::humans, {0, 0, 5});
    EXPECT_EQ(world.apply_spell(close, aimed_at(pal), *caster).hits, 0) << "close goes only at foes";
    EXPECT_EQ(world.apply_spell(close, {}, *caster).hits, 0);
    // None of the three refused casts may have moved the caster.
    EXPECT_EQ(caster->position(), glm::vec3(0.0f));
}

TEST_F(combat, single_target_relations_and_conditions)
{
    auto caster = make_unit(faction::humans);
    auto foe = make_unit(faction::monsters);
    auto pal = make_unit(faction::humans);
    pal->take_damage(50);
    const auto heal = combat_spell(spell_effect::healing, spell_targeting::single_target, 30);
    const auto bolt = combat_spell(spell_effect::damage, spell_targeting::single_target, 30);
    EXPECT_EQ(world.apply_spell(heal, aimed_at(foe), *caster).hits, 0) << "a heal on a foe";
    EXPECT_EQ(world.apply_spell(bolt, aimed_at(pal), *caster).hits, 0) << "a blow on a friend";
    auto healed = world.apply_spell(heal, aimed_at(pal), *caster);
    EXPECT_EQ(healed.hits, 1);
    EXPECT_FLOAT_EQ(healed.total, 30);

    auto execute = bolt;
    execute.only_below = 0.2f;
    foe->set_health(30);
    EXPECT_EQ(world.apply_spell(execute, aimed_at(foe), *caster).hits, 0) << "30 % is not below 20 %";
    // Exactly 20 of 100 passes with a limit of 0.2, as the hit below shows: the limit itself is
    // included, despite the field's name.
    foe->set_health(20);
    caster->set_attack(2);
    auto scaled = execute;
    scaled.scales = true;
    // 7 x attack 2 = 14, which leaves the foe at 6 for the next step.
    scaled.power = 7;
    const auto hit = world.apply_spell(scaled, aimed_at(foe), *caster);
    EXPECT_EQ(hit.hits, 1);
    EXPECT_FLOAT_EQ(hit.total, 14) << "power x the caster's attack";
    EXPECT_FALSE(hit.killed);

    // Power is here a fraction of the target's full health, not of what is left: 0.5 asks for 50,
    // and the 6 remaining cap it.
    auto share = bolt;
    share.share_of_their_health = true;
    share.power = 0.5f;
    const auto finish = world.apply_spell(share, aimed_at(foe), *caster);
    EXPECT_FLOAT_EQ(finish.total, 6) << "half of max health 100, all that was left";
    EXPECT_TRUE(finish.killed);
    EXPECT_EQ(world.apply_spell(bolt, aimed_at(foe), *caster).hits, 0) << "the dead are no target";
}

TEST_F(combat, drain_exchange_and_statuses)
{
    auto caster = make_unit(faction::humans);
    auto foe = make_unit(faction::monsters);
    // Leaves 40 health. Draining 40 and keeping half gives back 20, hence the 60 below.
    caster->take_damage(60);
    auto drain = combat_spell(spell_effect::drain, spell_targeting::single_target, 40);
    drain.keeps = 0.5f;
    EXPECT_FLOAT_EQ(world.apply_spell(drain, aimed_at(foe), *caster).total, 40);
    EXPECT_FLOAT_EQ(caster->health(), 60) << "keeps half of the 40";

    // The trade costs 50 mana, so 40 is refused and stays unspent. With 60 mana the caster pays
    // the 50 in full, though health 60 has room for just 40 of it, and the total reports those 40.
    const auto exchange = combat_spell(spell_effect::exchange, spell_targeting::self, 0.5f);
    caster->set_mana(40);
    EXPECT_EQ(world.apply_spell(exchange, {}, *caster).hits, 0) << "not enough mana";
    EXPECT_FLOAT_EQ(caster->mana(), 40);
    caster->set_mana(60);
    const auto traded = world.apply_spell(exchange, {}, *caster);
    EXPECT_EQ(traded.hits, 1);
    EXPECT_FLOAT_EQ(traded.total, 40);
    EXPECT_FLOAT_EQ(caster->mana(), 10);

    auto curse = combat_spell(spell_effect::status, spell_targeting::single_target, 0.3f);
    curse.status = status_kind::frailty;
    curse.status_seconds = 6;
    // Scaling reaches statuses too: 0.3 x attack 2 is stored as 0.6. The duration of 6 is not
    // scaled.
    curse.scales = true;
    caster->set_attack(2);
    auto pal = make_unit(faction::humans);
    EXPECT_EQ(world.apply_spell(curse, aimed_at(pal), *caster).hits, 0) << "a curse goes at foes";
    EXPECT_EQ(world.apply_spell(curse, aimed_at(foe), *caster).hits, 1);
    // Checked with an assertion that stops the test, since reading entry 0 of an empty list would
    // be undefined.
    ASSERT_EQ(foe->effects().list().size(), 1u);
    const auto& got = foe->effects().list()[0];
    EXPECT_EQ(got.kind, status_kind::frailty);
    EXPECT_FLOAT_EQ(got.power, 0.6f);
    EXPECT_FLOAT_EQ(got.seconds_left, 6);
    EXPECT_EQ(got.id, "test_spell");
    EXPECT_EQ(got.label, "Test Spell");
    EXPECT_EQ(got.source, static_cast<int>(caster->id()));

    auto revive = combat_spell(spell_effect::revive, spell_targeting::single_target, 50);
    // Hurt first, so that neither a heal nor a blow slipping through could hide behind full
    // health.
    pal->take_damage(10);
    EXPECT_EQ(world.apply_spell(revive, aimed_at(pal), *caster).hits, 0);
    EXPECT_FLOAT_EQ(pal->health(), 90) << "a revive does not strike the living friend it reaches";

    // Only the status kind changes, and with it the side the spell may go to.
    auto blessing = curse;
    blessing.status = status_kind::might;
    EXPECT_EQ(world.apply_spell(blessing, aimed_at(foe), *caster).hits, 0) << "a blessing goes at friends";
    EXPECT_EQ(world.apply_spell(blessing, aimed_at(pal), *caster).hits, 1);
}

TEST_F(combat, dispel_removes_at_most_its_power)
{
    auto caster = make_unit(faction::humans);
    auto pal = make_unit(faction::humans);
    auto foe = make_unit(faction::monsters);
    // The friend gets three curses and three blessings and the foe three blessings, so a dispel
    // that took the wrong sort would show in the sums.
    for (const char* id : {"a", "b", "c"}) {
        give(*pal, status_kind::frailty, 0.1f, id);
        give(*pal, status_kind::might, 0.1f, id);
        give(*foe, status_kind::might, 0.1f, id);
    }
    // The count is whole and rounded down: 2.7 removes two effects, not three.
    const auto dispel = combat_spell(spell_effect::dispel, spell_targeting::single_target, 2.7f);
    auto outcome = world.apply_spell(dispel, aimed_at(pal), *caster);
    EXPECT_EQ(outcome.hits, 1);
    EXPECT_FLOAT_EQ(outcome.total, 2);
    // One curse of 0.1 is left and the three blessings still add up to 0.3.
    EXPECT_EQ(pal->effects().sum(status_kind::frailty), 0.1f) << "a friend loses curses";
    EXPECT_FLOAT_EQ(pal->effects().sum(status_kind::might), 0.3f);
    outcome = world.apply_spell(dispel, aimed_at(foe), *caster);
    EXPECT_FLOAT_EQ(outcome.total, 2) << "a foe loses blessings";

    auto area = dispel;
    area.targeting = spell_targeting::ground_area;
    area.radius = 5;
    outcome = world.apply_spell(area, {}, *caster);
    // The single-target casts above worked because the target carries the unit itself; an area has
    // to search the world's list.
    EXPECT_EQ(outcome.hits, 0) << "none of the three is in the world list";
    world.add(pal);
    world.add(foe);
    outcome = world.apply_spell(area, {}, *caster);
    // The friend's last curse goes, while the foe keeps the one blessing the earlier dispel left
    // it.
    EXPECT_EQ(outcome.hits, 1) << "over an area only friends are cleansed";
    EXPECT_EQ(foe->effects().list().size(), 1u);
}

TEST_F(combat, ground_area_and_fetch)
{
    auto caster = make_unit(faction::humans, {0, 2, 0});
    auto inside = make_unit(faction::monsters, {4.5f, 9, 0}); // 4.5 m <= 0.6 + 4 on the ground
    auto edge = make_unit(faction::monsters, {0, 0, 4.6f});   // exactly at 0.6 + 4
    auto outside = make_unit(faction::monsters, {0, 0, 4.7f});
    auto pal = make_unit(faction::humans, {1, 0, 0});
    auto dead = make_unit(faction::monsters, {1, 0, 1});
    dead->set_health(0);
    // The caster stands at the centre and is listed too, so the hit count also shows that the
    // storm spares its own caster and skips the dead.
    for (const auto& u : {caster, inside, edge, outside, pal, dead})
        world.add(u);
    auto storm = combat_spell(spell_effect::damage, spell_targeting::ground_area, 150);
    storm.radius = 4;
    const auto outcome = world.apply_spell(storm, {glm::vec3(0.0f), nullptr, true}, *caster);
    EXPECT_EQ(outcome.hits, 2);
    // Each of the two had 100 health, so the total counts health lost and not the 2 x 150 thrown
    // at them.
    EXPECT_FLOAT_EQ(outcome.total, 200);
    EXPECT_TRUE(outcome.killed);
    EXPECT_FALSE(inside->is_alive());
    EXPECT_FALSE(edge->is_alive());
    EXPECT_TRUE(outside->is_alive());
    EXPECT_TRUE(pal->is_alive());

    auto fetch = combat_spell(spell_effect::fetch, spell_targeting::single_target, 0);
    pal->place({6, 7, 8});
    // The offset on the ground is (6, 8), 10 m long, so its direction is (0.6, 0.8); times 1.5
    // that gives x 0.9 and z 1.2.
    EXPECT_EQ(world.apply_spell(fetch, aimed_at(pal), *caster).hits, 1);
    EXPECT_NEAR(glm::length(pal->position() - glm::vec3(0.9f, 2, 1.2f)), 0, 1e-5f)
        << "1.5 m from the caster toward the unit, at the caster's height";
    // Only 5 mm away, too near to give a reliable direction, so the unit is put right on the
    // caster, height included.
    pal->place({0.005f, 0, 0});
    world.apply_spell(fetch, aimed_at(pal), *caster);
    EXPECT_EQ(pal->position(), caster->position());
    // This foe survived the storm, so it is refused for its side and not for being dead.
    EXPECT_EQ(world.apply_spell(fetch, aimed_at(outside), *caster).hits, 0) << "foes are not fetched";
}

} // namespace
