/*
 * Pins, word for word, the sentence describe_spell builds from a skill, along with the number,
 * seconds, percent and power texts. Spells are written as JSON object text and go through skill_of
 * into spell_data::from_json, so a key left out of a case is filled in by the parser, and many
 * expected sentences rest on those defaults. Two tables cover whole sentences and status phrases.
 * The last test also loads the skill table with read_skills, because the name of a replaced skill
 * is looked up there.
 */
#include "game/world/skills.h"
#include "game/world/spell_description.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// Builds a skill around the text of one spell object. The note and the replaced skill stay unset,
// so the description ends with the spell's own sentence and the tables need no suffix for them.
// Text that is not valid JSON makes the parse throw, which fails the test that passed it.
vessarine::skill skill_of(const char* spell_object)
{
    vessarine::skill s;
    s.id = "s";
    s.name = "S";
    // from_json is handed the object that holds the "spell" key, not the spell itself: {"power":
    // 40} becomes {"spell": {"power": 40}} here.
    s.spell =
        vessarine::spell_data::from_json(nlohmann::json::parse(std::string(R"({"spell": )") + spell_object + "}"));
    return s;
}

TEST(describe, number_formats)
{
    // Two decimals at most, with trailing zeros dropped and no exponent for large values. 0.125 is
    // exact in binary, so it is a true tie and goes to the even digit, 0.12. 1.005f is stored
    // slightly below 1.005, so it rounds to 1.00 and is trimmed to 1. -0.001 rounds to zero but
    // keeps its sign.
    const std::pair<float, const char*> numbers[] = {
        {12.5f, "12.5"}, {3, "3"},        {100, "100"},    {0.25f, "0.25"},  {0.125f, "0.12"},  {0, "0"},
        {1.005f, "1"},   {-0.001f, "-0"}, {-2.5f, "-2.5"}, {10.10f, "10.1"}, {1e6f, "1000000"},
    };
    // The raw value is streamed so that a failure names the row, not just the two texts.
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(vessarine::number_text(value), text) << value;
    // Infinity has no decimals to trim and must come through whole.
    EXPECT_EQ(vessarine::number_text(INFINITY), "inf");
    EXPECT_EQ(vessarine::seconds_text(1.5f), "1.5s");
    // Percentages are stored as fractions: 0.25 reads as 25% and 1 as 100%.
    EXPECT_EQ(vessarine::percent_text(0.25f), "25%");
    EXPECT_EQ(vessarine::percent_text(1), "100%");
    // The first flag means a share of attack and the second a share of their health. With both
    // set, health wins; with neither, the power is a flat amount.
    EXPECT_EQ(vessarine::power_text(0.3f, true, true), "30% of their health");
    EXPECT_EQ(vessarine::power_text(0.8f, true, false), "80% of attack");
    EXPECT_EQ(vessarine::power_text(40, false, false), "40 damage");
}

// The parts come in a fixed order: what the spell does, any limits on its target, cast time,
// cooldown, then mana.
TEST(describe, sentences)
{
    struct sentence_case {
        // Keys missing here take the parser's defaults, which read as "instant", "1.5s cooldown"
        // and "free". A cooldown written as 0 is different from a missing one and reads "no
        // cooldown".
        const char* spell;
        const char* text;
    };
    // Range 0 centres an area on the caster ("of you"), any other range on "where it lands", and
    // radius 0 drops the area phrase. A status added to a damage spell names its chance only below
    // 1, and is left out when it lasts 0 seconds or is might or affliction. The sign of a leap's
    // power picks the direction: -6 gives 6 units back. A ward worth a full share of health reads
    // "your whole health" instead of 100%. An effect without a phrase, such as teleport, shows its
    // own name.
    const sentence_case cases[] = {
        {R"({"power": 40, "cast_time": 1.5, "cooldown": 0, "mana_cost": 20})",
         "40 damage, 1.5s cast, no cooldown, 20 mana"},
        {R"({"targeting": "ground_area", "power": 0.8, "scales": true, "radius": 6, "range": 30, "strikes": 3,
             "cooldown": 12, "mana_cost": 35})",
         "80% of attack in 3 blows to everything within 6m of where it lands, instant, 12s cooldown, 35 mana"},
        {R"({"targeting": "ground_area", "power": 0.8, "scales": true, "radius": 6, "range": 0, "strikes": 3,
             "cooldown": 12, "mana_cost": 35})",
         "80% of attack in 3 blows to everything within 6m of you, instant, 12s cooldown, 35 mana"},
        {R"({"targeting": "ground_area", "power": 10, "radius": 0, "range": 30})",
         "10 damage, instant, 1.5s cooldown, free"},
        {R"({"targeting": "self", "effect": "healing", "share_of_their_health": true, "power": 0.3, "cooldown": 30})",
         "restores 30% of your health, instant, 30s cooldown, free"},
        {R"({"effect": "healing", "share_of_their_health": true, "power": 0.3})",
         "restores 30% of their health, instant, 1.5s cooldown, free"},
        {R"({"effect": "healing", "scales": true, "power": 1.5})",
         "restores health equal to 150% of attack, instant, 1.5s cooldown, free"},
        {R"({"effect": "healing", "power": 35, "targeting": "ground_area", "radius": 7, "range": 24})",
         "restores 35 health to everybody of yours within 7m of where it lands, instant, 1.5s cooldown, free"},
        {R"({"effect": "status", "status": "hobbled", "power": 0.5, "targeting": "ground_area", "radius": 8,
             "range": 0, "status_seconds": 4})",
         "slows everything within 8m of you by 50%, for 4s, instant, 1.5s cooldown, free"},
        {R"({"effect": "status", "status": "ward", "share_of_their_health": true, "power": 1, "status_seconds": 10})",
         "a barrier as strong as your whole health, for 10s, instant, 1.5s cooldown, free"},
        {R"({"effect": "status", "status": "ward", "share_of_their_health": true, "power": 0.4, "status_seconds": 10})",
         "a barrier of 40% of your health, for 10s, instant, 1.5s cooldown, free"},
        {R"({"effect": "status", "status": "ward", "power": 200, "status_seconds": 10})",
         "absorbs 200 damage, for 10s, instant, 1.5s cooldown, free"},
        {R"({"power": 20, "status": "stunned", "status_chance": 0.25, "status_seconds": 2})",
         "20 damage and, 25% of the time, stuns for 2s, instant, 1.5s cooldown, free"},
        {R"({"power": 20, "status": "stunned", "status_chance": 1, "status_seconds": 2})",
         "20 damage and stuns for 2s, instant, 1.5s cooldown, free"},
        {R"({"power": 20, "status": "might", "status_chance": 0.5, "status_seconds": 2})",
         "20 damage, instant, 1.5s cooldown, free"},
        {R"({"power": 20, "status": "stunned", "status_seconds": 0})", "20 damage, instant, 1.5s cooldown, free"},
        {R"({"power": 20, "status": "hobbled", "status_power": 0.3, "status_seconds": 3})",
         "20 damage and slows by 30% for 3s, instant, 1.5s cooldown, free"},
        {R"({"power": 20, "status": "frailty", "status_power": 0.2, "status_seconds": 5, "status_chance": 0.5})",
         "20 damage and, 50% of the time, they take 20% more for 5s, instant, 1.5s cooldown, free"},
        {R"({"power": 20, "status": "affliction", "status_seconds": 5})", "20 damage, instant, 1.5s cooldown, free"},
        {R"({"effect": "dispel", "power": 2, "status": "stunned", "status_seconds": 2})",
         "removes up to 2 harmful effects, instant, 1.5s cooldown, free"},
        {R"({"effect": "dispel", "power": 3, "targeting": "ground_area", "radius": 5, "range": 1})",
         "removes up to 3 harmful effects from everybody of yours within 5m of where it lands, instant, 1.5s cooldown, "
         "free"},
        {R"({"effect": "drain", "power": 30, "keeps": 0.5})",
         "30 damage, and you keep 50% of it as health, instant, 1.5s cooldown, free"},
        {R"({"effect": "leap", "power": -6, "cooldown": 8})", "6 units back, instant, 8s cooldown, free"},
        {R"({"effect": "leap", "power": 10})", "10 units forward, instant, 1.5s cooldown, free"},
        {R"({"effect": "close", "power": 18, "range": 24})",
         "leaps to them from up to 24 units, then 18 damage, instant, 1.5s cooldown, free"},
        {R"({"effect": "fetch"})", "brings a party member to you, instant, 1.5s cooldown, free"},
        {R"({"effect": "exchange", "power": 0.5})",
         "spends 50% of your mana, restores all your health, instant, 1.5s cooldown, free"},
        {R"({"effect": "revive"})", "offers to raise the dead, instant, 1.5s cooldown, free"},
        {R"({"effect": "teleport"})", "teleport, instant, 1.5s cooldown, free"},
        {R"({"power": 50, "only_below": 0.2, "players_only": true})",
         "50 damage, only below 20% health, players only, instant, 1.5s cooldown, free"},
    };
    // The spell's JSON is streamed as well, since many rows expect nearly the same sentence.
    for (const sentence_case& c : cases)
        EXPECT_EQ(vessarine::describe_spell(skill_of(c.spell)), c.text) << c.spell;
}

// Each status is described twice, once with no targeting key and once over a ground area, because
// some phrases change their word order for an area.
TEST(describe, status_phrases)
{
    struct status_case {
        const char* status;
        // Starts with a comma when not empty, because it is spliced in right after the closing
        // quote of the status value.
        const char* extra; // more keys of the spell object
        const char* alone;
        // Expected when the same status is cast on a ground area of radius 4 at range 20.
        const char* in_area;
    };
    // Power is 0.25 in every row, so fractions read as 25% while an unscaled affliction or renewal
    // reads as a flat 0.25 a second. A share of health wins over scaling when both are set.
    // Hobbled, stunned and taunted work the area into their phrase; the others append "to
    // everything within 4m of where it lands". A status name with no phrase, like Sleepy, is shown
    // as written.
    const status_case cases[] = {
        {"might", "", "+25% attack", "+25% attack to everything within 4m of where it lands"},
        {"hastened", "", "+25% speed", "+25% speed to everything within 4m of where it lands"},
        {"guarded", "", "takes 25% less damage", "takes 25% less damage to everything within 4m of where it lands"},
        {"frailty", "", "takes 25% more damage", "takes 25% more damage to everything within 4m of where it lands"},
        {"hobbled", "", "slows by 25%", "slows everything within 4m of where it lands by 25%"},
        {"stunned", "", "stuns", "stuns everything within 4m of where it lands"},
        {"hidden", "", "hidden", "hidden to everything within 4m of where it lands"},
        {"seeing", "", "reveals the hidden", "reveals the hidden to everything within 4m of where it lands"},
        {"encased", "", "sealed in ice", "sealed in ice to everything within 4m of where it lands"},
        {"taunted", "", "monsters fight only you", "monsters within 4m of where it lands fight only you"},
        {"unfaltering", "", "cannot fall below 1 health",
         "cannot fall below 1 health to everything within 4m of where it lands"},
        {"evasive", "", "25% of blows miss", "25% of blows miss to everything within 4m of where it lands"},
        {"affliction", "", "0.25 damage every second",
         "0.25 damage every second to everything within 4m of where it lands"},
        {"affliction", R"(, "scales": true)", "25% of attack every second",
         "25% of attack every second to everything within 4m of where it lands"},
        {"affliction", R"(, "share_of_their_health": true, "scales": true)", "25% of their health every second",
         "25% of their health every second to everything within 4m of where it lands"},
        {"renewal", "", "0.25 health back every second",
         "0.25 health back every second to everything within 4m of where it lands"},
        {"renewal", R"(, "scales": true)", "25% of attack back every second",
         "25% of attack back every second to everything within 4m of where it lands"},
        {"renewal", R"(, "share_of_their_health": true)", "25% of their health back every second",
         "25% of their health back every second to everything within 4m of where it lands"},
        {"Sleepy", "", "Sleepy", "Sleepy to everything within 4m of where it lands"},
    };
    // Neither spell text gives a duration, so it reads as 0s. A spell whose whole effect is a
    // status still states that, unlike a damage spell, which drops a status of 0 seconds.
    const std::string tail = ", for 0s, instant, 1.5s cooldown, free";
    for (const status_case& c : cases) {
        // With the scaled affliction row this gives {"effect": "status", "power": 0.25, "status":
        // "affliction", "scales": true}.
        const std::string alone =
            std::string(R"({"effect": "status", "power": 0.25, "status": ")") + c.status + "\"" + c.extra + "}";
        EXPECT_EQ(vessarine::describe_spell(skill_of(alone.c_str())), c.alone + tail) << alone;
        // The line break inside the raw string falls between two keys, where JSON ignores
        // whitespace. The range must not be 0, or the phrases would end in "of you".
        const std::string area = std::string(R"({"effect": "status", "power": 0.25, "targeting": "ground_area",
            "radius": 4, "range": 20, "status": ")") +
            c.status + "\"" + c.extra + "}";
        EXPECT_EQ(vessarine::describe_spell(skill_of(area.c_str())), c.in_area + tail) << area;
    }
}

TEST(describe, notes_replacements_and_skills_without_a_spell)
{
    // describe_spell turns the id of a replaced skill into a name through this table, so it must
    // be loaded before the first check.
    vessarine::read_skills(R"({"skills": [{"id": "bolt", "name": "Old Bolt"}]})");
    vessarine::skill s = skill_of(R"({"power": 40})");
    s.replaces = "bolt";
    EXPECT_EQ(vessarine::describe_spell(s), "40 damage, instant, 1.5s cooldown, free -- in place of Old Bolt");
    // No skill has this id, so the id itself stands in for the name.
    s.replaces = "gone";
    // The note comes last, after the replacement, each set off by its own dashes.
    s.note = "Loud.";
    EXPECT_EQ(vessarine::describe_spell(s), "40 damage, instant, 1.5s cooldown, free -- in place of gone -- Loud.");
    vessarine::read_skills("");

    // A skill that never got a spell is described by its note alone, or by "not yet written" while
    // it has none. The replaced skill is not mentioned on this path.
    vessarine::skill quiet;
    quiet.id = "quiet";
    EXPECT_EQ(vessarine::describe_spell(quiet), "not yet written");
    quiet.note = "A passive knack.";
    quiet.replaces = "ignored";
    EXPECT_EQ(vessarine::describe_spell(quiet), "A passive knack.");
}

} // namespace
