/*
 * Pins down how a list of timed effects merges newcomers, ages them, soaks damage and turns their
 * powers into factors. Most tests build their own list with the small helper, feed it through add
 * and then read it back through its queries or the stored entries. Time moves only through tick,
 * which ages the entries, drops those that are finished and refills the caller's report vector on
 * each call. Steps inside a test depend on the ones before them, since they share one list, its
 * order and its report clock.
 */
#include "game/world/status_effects.h"

#include <gtest/gtest.h>

namespace {

using vessarine::status_effect;
using vessarine::status_effects;
using vessarine::status_kind;
using vessarine::status_tick;

// Fills only the fields most tests need; source, cause, pending and by_id_only keep their defaults
// and are set by hand where they matter. The empty default label is deliberate in effect: an empty
// label matches nothing, so entries made with distinct ids stay separate.
status_effect effect(status_kind kind, float power, float seconds, const char* id = "", const char* label = "")
{
    status_effect e;
    e.kind = kind;
    e.power = power;
    e.seconds_left = seconds;
    e.id = id;
    e.label = label;
    return e;
}

TEST(status_effects, kinds_classes)
{
    const status_kind harmful[] = {status_kind::frailty, status_kind::affliction, status_kind::hobbled,
                                   status_kind::stunned, status_kind::encased,    status_kind::taunted};
    int count = 0;
    // Walks every value from 0 to 255 rather than the named kinds alone, so a value outside the
    // six listed above must come back as not harmful.
    for (int value = 0; value < 256; ++value) {
        const auto kind = static_cast<status_kind>(value);
        const bool expected = std::find(std::begin(harmful), std::end(harmful), kind) != std::end(harmful);
        EXPECT_EQ(vessarine::is_harmful(kind), expected) << value;
        // The bool adds 0 or 1. The total of 6 also proves that the six names stand for six
        // different values, which the comparison in the loop would not notice.
        count += vessarine::is_harmful(kind);
    }
    EXPECT_EQ(count, 6);
    EXPECT_TRUE(vessarine::is_periodic(status_kind::renewal));
    EXPECT_TRUE(vessarine::is_periodic(status_kind::affliction));
    EXPECT_FALSE(vessarine::is_periodic(status_kind::ward));
    // The cast fixes the number behind ward as well as its name, so reordering the kinds breaks
    // this line.
    EXPECT_STREQ(vessarine::status_kind_name(static_cast<status_kind>(15)), "ward");
    // Starts at a kind other than ward, so the last check can pass only if the successful parse
    // wrote its output.
    status_kind kind = status_kind::taunted;
    EXPECT_FALSE(vessarine::parse_status_kind("Might", kind));
    EXPECT_TRUE(vessarine::parse_status_kind("ward", kind));
    EXPECT_EQ(kind, status_kind::ward);
}

TEST(status_effects, harmful_matches_refresh_and_blessings_do_not)
{
    status_effects list;
    auto first = effect(status_kind::frailty, 0.5f, 4, "curse", "Curse");
    first.source = 7;
    // A non-zero gathered amount, there to show that a refresh keeps what the effect has already
    // built up.
    first.pending = 2;
    EXPECT_TRUE(list.add(first));
    // Weaker but longer than the first, so one refresh shows both maxima at once: power max(0.5,
    // 0.2) = 0.5 and time max(4, 9) = 9. Source, label and cause are taken from the newcomer
    // whichever is stronger.
    auto again = effect(status_kind::frailty, 0.2f, 9, "curse", "Curse again");
    again.source = 8;
    again.cause = "curse";
    EXPECT_FALSE(list.add(again));
    ASSERT_EQ(list.list().size(), 1u);
    // This reference is last read before the next add, so growth of the list cannot leave it
    // dangling.
    const status_effect& kept = list.list()[0];
    EXPECT_FLOAT_EQ(kept.power, 0.5f) << "the stronger power stays";
    EXPECT_FLOAT_EQ(kept.seconds_left, 9) << "the longer time wins";
    EXPECT_EQ(kept.source, 8);
    EXPECT_EQ(kept.label, "Curse again");
    EXPECT_EQ(kept.cause, "curse");
    EXPECT_EQ(kept.id, "curse");
    EXPECT_FLOAT_EQ(kept.pending, 2);

    EXPECT_TRUE(list.add(effect(status_kind::might, 0.2f, 10, "bless", "Bless")));
    // The newcomer is better in both power and time, yet the stored 0.2 and 10 s stay. That is the
    // difference from a harmful effect, where the same match would have raised both.
    EXPECT_FALSE(list.add(effect(status_kind::might, 0.9f, 60, "bless", "Bless")));
    EXPECT_FLOAT_EQ(list.sum(status_kind::might), 0.2f) << "a blessing is never refreshed or stacked";
    EXPECT_FLOAT_EQ(list.list()[1].seconds_left, 10);

    // Same kind, other id, same label: one effect, unless the newcomer matches by id only.
    EXPECT_FALSE(list.add(effect(status_kind::might, 0.3f, 10, "other", "Bless")));
    // The previous add was refused, so no entry has the id "other" yet. With the label left out of
    // the comparison nothing matches, and the effect goes in as a second blessing labelled
    // "Bless".
    auto by_id = effect(status_kind::might, 0.3f, 10, "other", "Bless");
    by_id.by_id_only = true;
    EXPECT_TRUE(list.add(by_id));
    EXPECT_TRUE(list.list().back().by_id_only);
    // An empty label never matches, and another kind never matches.
    EXPECT_TRUE(list.add(effect(status_kind::might, 0.1f, 10, "third", "")));
    EXPECT_TRUE(list.add(effect(status_kind::hastened, 0.1f, 10, "bless", "Bless")));
    // The five are the curse, "bless", the id-only "other", "third" and the hastened effect, which
    // shares id and label with "bless" but not its kind.
    EXPECT_EQ(list.list().size(), 5u);
}

TEST(status_effects, renewal_reports_once_a_second_and_when_it_runs_out)
{
    status_effects list;
    // Power is an amount per second, so each half-second frame gathers 5.
    auto renewal = effect(status_kind::renewal, 10, 2.5f, "renew");
    renewal.source = 3;
    list.add(renewal);
    std::vector<status_tick> ticks;
    // Frames 1 and 3 complete a second and report 5 + 5 = 10. Frame 4 uses up the last half second
    // and reports its 5 at once, because an effect that ends does not wait for the clock.
    const float expected[] = {0, 10, 0, 10, 5};
    for (int frame = 0; frame < 5; ++frame) {
        list.tick(ticks, 0.5f);
        // Zero stands for a frame without any report, not for a report with amount 0.
        if (expected[frame] == 0) {
            EXPECT_TRUE(ticks.empty()) << frame;
            continue;
        }
        ASSERT_EQ(ticks.size(), 1u) << frame;
        EXPECT_EQ(ticks[0].kind, status_kind::renewal);
        EXPECT_FLOAT_EQ(ticks[0].amount, expected[frame]) << frame;
        EXPECT_EQ(ticks[0].effect_id, "renew");
        EXPECT_EQ(ticks[0].source, 3);
    }
    EXPECT_TRUE(list.empty());
    list.tick(ticks, 0.5f);
    EXPECT_EQ(list.running_total(), 0) << "no periodic effect is left to count for";
}

TEST(status_effects, periodic_reports_share_one_clock)
{
    status_effects list;
    // Not periodic, so the 0.7 s that pass with it alone must not count towards the next report.
    // Had they counted, the affliction's first 0.7 s would reach 1.4 s and report too early.
    list.add(effect(status_kind::stunned, 1, 5, "stun"));
    std::vector<status_tick> ticks;
    list.tick(ticks, 0.7f);
    EXPECT_EQ(list.running_total(), 0) << "the clock runs only while a periodic effect does";

    list.add(effect(status_kind::affliction, 4, 10, "dot_a"));
    list.tick(ticks, 0.7f);
    EXPECT_TRUE(ticks.empty());
    // Joins when the clock already stands at 0.7 s, so it reports after only 0.3 s of its own: 2 *
    // 0.3 = 0.6. The affliction has 4 * 0.7 + 4 * 0.3 = 4. Reports come in list order.
    list.add(effect(status_kind::renewal, 2, 10, "hot_b"));
    list.tick(ticks, 0.3f); // 1.0 s gathered: both report together, each with what it gathered
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_FLOAT_EQ(ticks[0].amount, 4);
    EXPECT_FLOAT_EQ(ticks[1].amount, 0.6f);
    EXPECT_EQ(list.running_total(), 0);

    // A frame far longer than the effect counts only the seconds it still had.
    status_effects brief;
    // Only 0.25 s of the 3 s frame count, giving 10 * 0.25 = 2.5 instead of 30. Ending and passing
    // the one-second mark in the same frame still yields a single report.
    brief.add(effect(status_kind::affliction, 10, 0.25f, "brief"));
    brief.tick(ticks, 3);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_FLOAT_EQ(ticks[0].amount, 2.5f);
    EXPECT_TRUE(brief.empty());

    // Ten frames of 0.1 s fall short of 1 in floating point; they still report.
    status_effects tenths;
    tenths.add(effect(status_kind::renewal, 1, 30, "slow"));
    int reports = 0;
    for (int frame = 0; frame < 10; ++frame) {
        tenths.tick(ticks, 0.1f);
        // Each tick replaces the contents of the vector, so adding its size every frame counts the
        // reports over all ten.
        reports += int(ticks.size());
    }
    EXPECT_EQ(reports, 1);
}

TEST(status_effects, wards_soak_and_go_at_the_next_tick)
{
    status_effects list;
    // Wards are used in list order and the might effect between them is passed over. A blow of 40
    // takes all 30 of the first ward and the remaining 10 from the second, leaving 40 there.
    list.add(effect(status_kind::ward, 30, 10, "w1"));
    list.add(effect(status_kind::might, 0.1f, 10, "m"));
    list.add(effect(status_kind::ward, 50, 10, "w2"));
    EXPECT_FLOAT_EQ(list.absorb(40), 0);
    EXPECT_FLOAT_EQ(list.list()[0].power, 0);
    EXPECT_FLOAT_EQ(list.list()[2].power, 40);
    EXPECT_EQ(list.list().size(), 3u) << "a spent ward stays until the tick";
    std::vector<status_tick> ticks;
    // The spent ward still has nearly 10 s left, so it is its zero power, not its age, that makes
    // the tick drop it.
    list.tick(ticks, 0.1f);
    ASSERT_EQ(list.list().size(), 2u);
    EXPECT_EQ(list.list()[0].id, "m");
    // The return value is the part of the blow that gets through: 55 - 40 = 15. The next call
    // meets an empty ward and gets its whole 5 back.
    EXPECT_FLOAT_EQ(list.absorb(55), 15);
    EXPECT_FLOAT_EQ(list.absorb(5), 5) << "nothing left to soak with";

    status_effects odd;
    // The negative ward is skipped and left untouched, and the good one soaks 10 of 30. Plain
    // subtraction would have turned the blow into 50 before the good ward was reached.
    odd.add(effect(status_kind::ward, -20, 10, "broken"));
    odd.add(effect(status_kind::ward, 10, 10, "good"));
    EXPECT_FLOAT_EQ(odd.absorb(30), 20) << "a negative ward does not add to the blow";
    EXPECT_FLOAT_EQ(odd.list()[0].power, -20);
}

TEST(status_effects, factors_and_their_limits)
{
    status_effects list;
    // With no effects each query gives its neutral value: factors of 1, shares of 0 and a taunter
    // id of 0.
    EXPECT_FLOAT_EQ(list.damage_factor(), 1);
    EXPECT_FLOAT_EQ(list.speed_factor(), 1);
    EXPECT_FLOAT_EQ(list.evasion(), 0);
    EXPECT_EQ(list.taken_factor(), std::make_pair(1.0f, 0.0f));
    EXPECT_EQ(list.taunter(), 0);

    list.add(effect(status_kind::might, 0.2f, 5, "a"));
    list.add(effect(status_kind::might, 0.3f, 5, "b"));
    // Frailty raises the damage taken and not the damage dealt: the dealt factor is 1 + 0.2 + 0.3
    // = 1.5 with no part from this entry.
    list.add(effect(status_kind::frailty, 0.5f, 5, "c"));
    list.add(effect(status_kind::guarded, 0.6f, 5, "d"));
    list.add(effect(status_kind::guarded, 0.6f, 5, "e"));
    list.add(effect(status_kind::evasive, 0.5f, 5, "f"));
    list.add(effect(status_kind::evasive, 0.5f, 5, "g"));
    // Three times the full speed, which would make the factor negative if it were not held at its
    // floor of 0.35.
    list.add(effect(status_kind::hobbled, 3, 5, "h"));
    EXPECT_FLOAT_EQ(list.damage_factor(), 1.5f);
    EXPECT_FLOAT_EQ(list.evasion(), 0.75f);
    const auto [factor, share] = list.taken_factor();
    EXPECT_FLOAT_EQ(share, 0.75f);
    // Frailty gives 1 + 0.5 and the two guards of 0.6 are held to a share of 0.75, so a quarter of
    // the damage remains: 1.5 * 0.25 = 0.375.
    EXPECT_FLOAT_EQ(factor, 1.5f * 0.25f);
    EXPECT_FLOAT_EQ(list.speed_factor(), 0.35f);
    // The slowing effect has to go first, so that haste is seen alone as 1 + 0.4.
    list.remove_kind(status_kind::hobbled);
    list.add(effect(status_kind::hastened, 0.4f, 5, "i"));
    EXPECT_FLOAT_EQ(list.speed_factor(), 1.4f);

    // A negative evasion or guard counts as none.
    status_effects odd;
    odd.add(effect(status_kind::evasive, -0.5f, 5, "x"));
    odd.add(effect(status_kind::guarded, -0.5f, 5, "y"));
    EXPECT_FLOAT_EQ(odd.evasion(), 0);
    EXPECT_EQ(odd.taken_factor(), std::make_pair(1.0f, 0.0f));

    status_effects taunts;
    // The three taunts need different ids. Taunting is harmful, so equal ids would refresh one
    // entry instead of leaving three to compare.
    auto t = effect(status_kind::taunted, 1, 4, "t1");
    t.source = 11;
    taunts.add(t);
    t = effect(status_kind::taunted, 1, 6, "t2");
    t.source = 12;
    taunts.add(t);
    t = effect(status_kind::taunted, 1, 6, "t3");
    t.source = 13;
    taunts.add(t);
    EXPECT_EQ(taunts.taunter(), 12) << "the longest, the first of equals";
}

TEST(status_effects, presence_questions)
{
    // Each row names one kind and the answers expected while it is the only effect present, so a
    // query that reacts to the wrong kind fails here. Stunned and encased both prevent acting; the
    // taunted row is the control, harmful but answering none of the questions.
    struct presence_case {
        status_kind kind;
        bool cannot_act, hidden, seeing, encased, unfaltering;
    };
    const presence_case cases[] = {
        {status_kind::stunned, true, false, false, false, false},
        {status_kind::encased, true, false, false, true, false},
        {status_kind::hidden, false, true, false, false, false},
        {status_kind::seeing, false, false, true, false, false},
        {status_kind::unfaltering, false, false, false, false, true},
        {status_kind::taunted, false, false, false, false, false},
    };
    for (const presence_case& c : cases) {
        status_effects list;
        list.add(effect(c.kind, 1, 1, "x"));
        EXPECT_TRUE(list.has(c.kind));
        EXPECT_EQ(list.cannot_act(), c.cannot_act) << vessarine::status_kind_name(c.kind);
        EXPECT_EQ(list.is_hidden(), c.hidden) << vessarine::status_kind_name(c.kind);
        EXPECT_EQ(list.is_seeing(), c.seeing) << vessarine::status_kind_name(c.kind);
        EXPECT_EQ(list.is_encased(), c.encased) << vessarine::status_kind_name(c.kind);
        EXPECT_EQ(list.is_unfaltering(), c.unfaltering) << vessarine::status_kind_name(c.kind);
    }
}

TEST(status_effects, removals)
{
    status_effects list;
    list.add(effect(status_kind::stunned, 1, 5, "s"));
    list.add(effect(status_kind::might, 2, 5, "m", "Might"));
    list.add(effect(status_kind::frailty, 0.3f, 5, "f"));
    list.add(effect(status_kind::hobbled, 0.5f, 5, "h"));
    list.add(effect(status_kind::hastened, 0.5f, 5, "potion", "Quick Draught"));

    EXPECT_EQ(list.dispel(true, 0), 0);
    // Frailty stands before hobbled in the list and still stays, so the choice among harmful
    // effects is not simply the list order.
    EXPECT_EQ(list.dispel(true, 2), 2);
    ASSERT_EQ(list.list().size(), 3u);
    EXPECT_EQ(list.list()[0].id, "m");
    EXPECT_EQ(list.list()[1].id, "f") << "stunned and hobbled went; the rest keep their order";
    // A count above what is there is allowed, and the result is the number really removed. With
    // false as the first argument the two blessings go instead.
    EXPECT_EQ(list.dispel(true, 5), 1);
    EXPECT_EQ(list.dispel(false, 5), 2);
    EXPECT_TRUE(list.empty());

    list.add(effect(status_kind::frailty, 1, 5, "curse", "Curse"));
    // Two blessings share the id "potion" but differ in kind, so both are stored. Their labels
    // tell afterwards which one was taken.
    list.add(effect(status_kind::might, 1, 5, "potion", "Strength"));
    list.add(effect(status_kind::hastened, 1, 5, "potion", "Haste"));
    EXPECT_FALSE(list.has_blessing("Curse")) << "a curse is no blessing";
    // The id matches, but the entry is harmful, so take_off leaves it. has_blessing is asked by
    // label, while take_off here is given an id.
    EXPECT_FALSE(list.take_off("curse"));
    EXPECT_TRUE(list.has_blessing("Haste"));
    EXPECT_TRUE(list.take_off("potion"));
    ASSERT_EQ(list.list().size(), 2u);
    EXPECT_EQ(list.list()[1].label, "Haste") << "only the first blessing of that name";
    EXPECT_FALSE(list.take_off("nothing"));

    // Its own id and empty label keep it apart from the first curse, so remove_kind has two
    // entries to take in one call.
    list.add(effect(status_kind::frailty, 1, 5, "curse2"));
    list.remove_kind(status_kind::frailty);
    ASSERT_EQ(list.list().size(), 1u);
    EXPECT_EQ(list.list()[0].label, "Haste");
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.running_total(), 0);
}

TEST(status_effects, element_statuses)
{
    status_effects list;
    // Zero and negative damage create no stack at all.
    vessarine::apply_burning(list, 4, "fireball", 0);
    vessarine::apply_burning(list, 4, "fireball", -3);
    EXPECT_TRUE(list.empty());

    std::vector<status_tick> ticks;
    for (int i = 0; i < 3; ++i) {
        // Each stack lasts 10 s and burns for a hundredth of the hit per second, here 1. Numbered
        // ids together with by_id_only let stacks sit side by side although all carry the label
        // "Burning". After three rounds they have 7, 8 and 9 s left.
        vessarine::apply_burning(list, 4, "fireball", 100);
        list.tick(ticks, 1); // each stack has a second less than the one after it
    }
    ASSERT_EQ(list.burning_count(), 3);
    EXPECT_EQ(list.list()[0].id, "burning_0");
    EXPECT_EQ(list.list()[2].id, "burning_2");
    const status_effect& first = list.list()[0];
    EXPECT_EQ(first.kind, status_kind::affliction);
    EXPECT_FLOAT_EQ(first.power, 1);
    EXPECT_EQ(first.label, "Burning");
    EXPECT_EQ(first.cause, "fireball");
    EXPECT_TRUE(first.by_id_only);
    EXPECT_EQ(first.source, 4);
    EXPECT_FLOAT_EQ(list.list()[0].seconds_left, 7);
    EXPECT_FLOAT_EQ(list.list()[2].seconds_left, 9);

    // Three stacks are already present, so a fourth hit adds none. It takes over the one with 7 s
    // left, giving it 10 s, power 300 / 100 = 3 and the new cause, while its neighbour keeps 8 s.
    vessarine::apply_burning(list, 5, "ember", 300);
    ASSERT_EQ(list.burning_count(), 3);
    EXPECT_FLOAT_EQ(list.list()[0].seconds_left, 10) << "the shortest stack is refreshed";
    EXPECT_FLOAT_EQ(list.list()[0].power, 3);
    EXPECT_EQ(list.list()[0].cause, "ember");
    EXPECT_FLOAT_EQ(list.list()[1].seconds_left, 8);

    status_effects cold;
    vessarine::apply_frostbite(cold, 2);
    cold.tick(ticks, 3);
    // By now 5 s are left; the second application brings the same entry back to 8 s and hands it
    // to source 9.
    vessarine::apply_frostbite(cold, 9);
    ASSERT_EQ(cold.list().size(), 1u);
    EXPECT_EQ(cold.list()[0].kind, status_kind::hobbled);
    EXPECT_FLOAT_EQ(cold.list()[0].power, 0.35f);
    EXPECT_FLOAT_EQ(cold.list()[0].seconds_left, 8);
    EXPECT_EQ(cold.list()[0].id, "Frostbite");
    EXPECT_EQ(cold.list()[0].cause, "freeze");
    EXPECT_EQ(cold.list()[0].source, 9);

    status_effects shocked;
    vessarine::apply_shock(shocked, 3);
    ASSERT_EQ(shocked.list().size(), 1u);
    EXPECT_EQ(shocked.list()[0].id, "Shocked");
    EXPECT_EQ(shocked.list()[0].cause, "spark");
    EXPECT_FLOAT_EQ(shocked.list()[0].seconds_left, 1);
    status_effects stunned;
    // A different id from the one a shock uses, and less time than its 1 s. The shock still
    // neither adds an entry nor extends this one, so any stun already present blocks it.
    stunned.add(effect(status_kind::stunned, 1, 0.2f, "bash"));
    vessarine::apply_shock(stunned, 3);
    ASSERT_EQ(stunned.list().size(), 1u);
    EXPECT_EQ(stunned.list()[0].id, "bash");
    EXPECT_FLOAT_EQ(stunned.list()[0].seconds_left, 0.2f) << "an existing stun is left as it was";
}

} // namespace
