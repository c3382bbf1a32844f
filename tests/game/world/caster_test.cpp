/*
 * Puts a caster through refusals, instant and timed casts, cancels and cooldowns, and checks the
 * returned result, the callbacks and the time left. Spells come from make_spell and targets from
 * at_unit, and a recorder notes the callbacks in the order they arrive. try_cast begins a cast,
 * and update moves time on, checks the target again and finishes or cancels. No real clock is
 * involved: time passes only by the seconds given to update.
 */
#include "game/world/caster.h"

#include "tests/game/world/test_unit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vessarine {
namespace {

using test::make_unit;

// The defaults suit the units used below: with a range of 10, one at 5 m is in reach and one at 12
// m is not.
spell make_spell(const std::string& id, spell_targeting targeting, spell_effect effect, float cast_time = 1,
                 float cooldown = 3, float range = 10)
{
    spell s;
    s.id = id;
    s.name = id;
    s.targeting = targeting;
    s.effect = effect;
    s.cast_time = cast_time;
    s.cooldown = cooldown;
    s.range = range;
    return s;
}

// Records the callbacks in order.
struct recorder {
    std::vector<std::string> calls;
    spell_target released;

    // The callbacks are set in the order finished, started, cancelled. They capture this recorder,
    // so it must stay in place for as long as the caster may call them.
    void attach(caster& c)
    {
        c.set_callbacks(
            [this](const spell& s, const spell_target& t) {
                calls.push_back("finished " + s.id);
                // A copy, because the caster drops its own target once the cast is over.
                released = t;
            },
            [this](const spell& s) { calls.push_back("started " + s.id); },
            [this](const spell& s) { calls.push_back("cancelled " + s.id); });
    }
};

// The point is only the unit's position at this moment; the caster refreshes it during the cast.
spell_target at_unit(const std::shared_ptr<unit>& u)
{
    spell_target t;
    t.unit = u;
    t.point = u->position();
    t.aimed = true;
    return t;
}

TEST(caster, results_in_their_order)
{
    const glm::vec3 here(0.0f);
    auto foe = make_unit(faction::monsters, {5, 0, 0});
    auto dead_foe = make_unit(faction::monsters, {5, 0, 0});
    dead_foe->set_health(0);
    auto far_foe = make_unit(faction::monsters, {12, 40, 0});  // 12 m away on the ground
    auto near_high = make_unit(faction::monsters, {3, 40, 4}); // 5 m on the ground, high up
    auto person = make_unit(faction::smorcs, {2, 0, 0});

    const spell bolt = make_spell("bolt", spell_targeting::single_target, spell_effect::damage);
    spell revive = make_spell("revive", spell_targeting::single_target, spell_effect::revive);
    spell duel = bolt;
    duel.id = "duel";
    duel.players_only = true;
    const spell rain = make_spell("rain", spell_targeting::ground_area, spell_effect::damage);
    const spell ward = make_spell("ward", spell_targeting::self, spell_effect::status, 1, 3, 0);

    // The first row fixes the order of the checks: slot 7 is empty as well, but a dead caster is
    // reported first. Slot 12 is past the end of the bar and must give the same answer as an empty
    // slot.
    struct row {
        const char* name;
        std::size_t slot;
        spell_target aim;
        bool alive;
        cast_result expected;
    } const rows[] = {
        {"a dead caster, before the slot", 7, {}, false, cast_result::caster_dead},
        {"an empty slot", 7, {}, true, cast_result::empty_slot},
        {"a slot past the bar", 12, {}, true, cast_result::empty_slot},
        {"damage without a target", 0, {}, true, cast_result::needs_target},
        {"damage at the dead", 0, at_unit(dead_foe), true, cast_result::target_dead},
        {"revive at the living", 1, at_unit(foe), true, cast_result::wrong_target},
        {"players only, at a monster", 2, at_unit(foe), true, cast_result::players_only},
        {"out of range on the ground", 0, at_unit(far_foe), true, cast_result::out_of_range},
        {"height is ignored", 0, at_unit(near_high), true, cast_result::started},
        {"revive at the dead", 1, at_unit(dead_foe), true, cast_result::started},
        {"revive without a target goes to oneself", 1, {}, true, cast_result::started},
        {"players only, at a person", 2, at_unit(person), true, cast_result::started},
        {"a ground spell needs its point", 3, {}, true, cast_result::needs_target},
        {"a self spell has no range", 4, {}, true, cast_result::started},
    };
    for (const row& r : rows) {
        // A new caster for each row, since a started cast would make every later try_cast answer
        // already_casting.
        caster c;
        c.set_slot(0, bolt);
        c.set_slot(1, revive);
        c.set_slot(2, duel);
        c.set_slot(3, rain);
        c.set_slot(4, ward);
        recorder seen;
        seen.attach(c);
        EXPECT_EQ(c.try_cast(r.slot, r.aim, here, r.alive), r.expected) << r.name;
        EXPECT_EQ(c.is_casting(), r.expected == cast_result::started) << r.name;
        // A refusal calls nothing. A start gives exactly one call, since these spells take 1 s and
        // no time passes here.
        EXPECT_EQ(seen.calls.size(), r.expected == cast_result::started ? 1u : 0u) << r.name;
        if (r.expected == cast_result::started) {
            // The target and slot are good ones, so only the running cast can be the reason for
            // the refusal.
            EXPECT_EQ(c.try_cast(0, at_unit(foe), here, true), cast_result::already_casting) << r.name;
        }
    }
}

TEST(caster, a_friendly_spell_without_a_unit_goes_to_the_caster)
{
    caster c;
    c.set_slot(0, make_spell("mend", spell_targeting::single_target, spell_effect::healing, 0));
    recorder seen;
    seen.attach(c);
    // The cast time is 0, so the recorder has the target before try_cast returns. The unit stays
    // null, and the caster's own position becomes the point.
    EXPECT_EQ(c.try_cast(0, {}, {3, 1, 4}, true), cast_result::started);
    EXPECT_TRUE(seen.released.aimed);
    EXPECT_EQ(seen.released.point, glm::vec3(3, 1, 4));
    EXPECT_EQ(seen.released.unit, nullptr);
}

TEST(caster, cooldowns_follow_the_spell_and_the_global_one_blocks_every_slot)
{
    caster c;
    const spell nova = make_spell("nova", spell_targeting::self, spell_effect::damage, 0, 3);
    c.set_slot(2, nova);
    c.set_slot(5, nova);
    c.set_slot(6, make_spell("other", spell_targeting::self, spell_effect::damage, 0, 3));
    recorder seen;
    seen.attach(c);

    EXPECT_EQ(c.try_cast(2, {}, {}, true), cast_result::started);
    EXPECT_FLOAT_EQ(c.cooldown_left(2), 3);
    EXPECT_FLOAT_EQ(c.cooldown_left(5), 3) << "the same spell elsewhere on the bar";
    EXPECT_FLOAT_EQ(c.cooldown_left(6), 0);
    EXPECT_FLOAT_EQ(c.cooldown_fraction(5), 1);
    // Slot 6 holds another spell with no cooldown of its own, so cooldown_left is 0 and yet the
    // cast is refused. The global wait is over after the 0.11 s step below.
    EXPECT_EQ(c.try_cast(6, {}, {}, true), cast_result::cooling_down) << "global cooldown";
    c.update({}, false, 0.11f);
    EXPECT_EQ(c.try_cast(6, {}, {}, true), cast_result::started);

    // Off the bar for a second, the spell still counts down.
    c.clear_slot(2);
    // Both slots with nova have to go, or the spell would still be on the bar and nothing would
    // test the remembered cooldown.
    c.clear_slot(5);
    EXPECT_EQ(c.cooldown_left(2), 0);
    c.update({}, false, 1.0f);
    c.set_slot(5, nova);
    // 0.11 s and 1.0 s have passed since the cast, the second with nova off the bar: 3 - 1.11 =
    // 1.89 s are left.
    EXPECT_NEAR(c.cooldown_left(5), 3 - 1.11f, 1e-4f);
    // Cooldowns stop at 0 and remembered ones go.
    c.update({}, false, 10.0f);
    EXPECT_EQ(c.cooldown_left(5), 0);
    EXPECT_TRUE(c.remembered_cooldowns().empty());
    EXPECT_TRUE(c.slot_ready(5));

    // A remembered cooldown alone refuses.
    caster fresh;
    fresh.set_slot(0, nova);
    // Remembered cooldowns are kept by spell id. try_cast looks at them too, so a slot that shows
    // 0 can still refuse.
    fresh.remembered_cooldowns()["nova"] = 1;
    EXPECT_EQ(fresh.cooldown_left(0), 0);
    EXPECT_EQ(fresh.try_cast(0, {}, {}, true), cast_result::cooling_down);
}

TEST(caster, an_instant_cast_runs_both_callbacks_before_it_returns)
{
    caster c;
    c.set_slot(0, make_spell("blink", spell_targeting::self, spell_effect::leap, 0, 4));
    std::vector<std::string> calls;
    float cooldown_seen = -1;
    c.set_callbacks(
        [&](const spell& s, const spell_target&) {
            calls.push_back("finished");
            // Read while try_cast is still running: a finished callback that asks for the cooldown
            // must already see the full 4 s.
            cooldown_seen = c.cooldown_left(0);
        },
        [&](const spell&) { calls.push_back("started"); }, [&](const spell&) { calls.push_back("cancelled"); });
    EXPECT_EQ(c.try_cast(0, {}, {}, true), cast_result::started);
    EXPECT_EQ(calls, (std::vector<std::string>{"started", "finished"}));
    EXPECT_FLOAT_EQ(cooldown_seen, 4) << "cooldowns are set before the finished callback";
    EXPECT_FALSE(c.is_casting());
}

TEST(caster, a_timed_cast_completes_or_is_cancelled)
{
    auto foe = make_unit(faction::monsters, {5, 0, 0});
    const spell bolt = make_spell("bolt", spell_targeting::single_target, spell_effect::damage, 1.0f);
    spell mobile = bolt;
    mobile.id = "mobile";
    mobile.roots = false;

    // A running cast follows what is in its slot: clearing the slot cancels bolt, and putting
    // mobile there makes mobile the spell that finishes.
    struct row {
        const char* name;
        spell cast;
        std::function<void(caster&)> during; // after the first update
        bool moved;
        std::string ending;
    } const rows[] = {
        {"runs its time", bolt, nullptr, false, "finished bolt"},
        {"walking during a rooted cast", bolt, nullptr, true, "cancelled bolt"},
        {"walking during a cast that does not root", mobile, nullptr, true, "finished mobile"},
        {"the target dies", bolt, [&](caster&) { foe->set_health(0); }, false, "cancelled bolt"},
        {"the target leaves the range", bolt,
         [&](caster&) {
             foe->place({20, 0, 0});
         },
         false, "cancelled bolt"},
        {"the slot is cleared", bolt, [](caster& c) { c.clear_slot(0); }, false, "cancelled bolt"},
        {"the slot is replaced: the new spell completes", bolt, [&](caster& c) { c.set_slot(0, mobile); }, false,
         "finished mobile"},
    };
    for (const row& r : rows) {
        // The foe is shared by all rows and some of them kill it or move it away, so each row
        // first restores its life and its place.
        foe->revive(1);
        foe->place({5, 0, 0});
        caster c;
        c.set_slot(0, r.cast);
        recorder seen;
        seen.attach(c);
        ASSERT_EQ(c.try_cast(0, at_unit(foe), {}, true), cast_result::started) << r.name;
        c.update({}, false, 0.5f);
        EXPECT_NEAR(c.cast_progress(), 0.5f, 1e-6f) << r.name;
        if (r.during)
            r.during(c);
        // 0.5 s of the cast are left, and six steps of 0.1 s leave one spare for rounding.
        // Stopping as soon as the cast ends matters, because further steps would run down the
        // short global cooldown checked below.
        for (int frame = 0; frame < 6 && c.is_casting(); ++frame)
            c.update({}, r.moved, 0.1f);
        EXPECT_FALSE(c.is_casting()) << r.name;
        ASSERT_EQ(seen.calls.size(), 2u) << r.name;
        EXPECT_EQ(seen.calls.back(), r.ending) << r.name;
        const bool finished = r.ending.starts_with("finished");
        // Cooldowns start when a cast completes, not when it begins, so a cancelled one costs
        // nothing and can be tried again at once.
        EXPECT_EQ(c.cooldown_left(0) > 0, finished) << r.name << ": no cooldown after a cancel";
        EXPECT_EQ(c.global_cooldown() > 0, finished) << r.name;
    }
}

TEST(caster, the_target_point_follows_the_unit_until_release)
{
    auto foe = make_unit(faction::monsters, {5, 0, 0});
    caster c;
    c.set_slot(0, make_spell("bolt", spell_targeting::single_target, spell_effect::damage, 0.3f));
    recorder seen;
    seen.attach(c);
    c.try_cast(0, at_unit(foe), {}, true);
    foe->place({6, 0, 1});
    // Three steps add up to the cast time of 0.3 s; the fourth covers float rounding.
    for (int i = 0; i < 4; ++i)
        c.update({}, false, 0.1f);
    EXPECT_EQ(seen.released.unit, foe);
    // The foe moved from (5, 0, 0) to (6, 0, 1) during the cast, and the release must use the new
    // place.
    EXPECT_EQ(seen.released.point, glm::vec3(6, 0, 1));
    EXPECT_EQ(c.target().unit, nullptr) << "the cast state lets go of the target";
}

TEST(caster, texts_of_the_results)
{
    EXPECT_STREQ(cast_result_text(cast_result::started), "started");
    EXPECT_STREQ(cast_result_text(cast_result::cannot_act), "you cannot move");
    EXPECT_STREQ(cast_result_text(cast_result::already_have), "already have that -- take it off first");
    // 13 stands for a value with no text of its own; it must give "unknown" and not a null
    // pointer.
    EXPECT_STREQ(cast_result_text(static_cast<cast_result>(13)), "unknown");
}

} // namespace
} // namespace vessarine
