/*
 * Checks how a skill from the tables becomes the spell record used at run time, and what the
 * functions that take a skill or its id report about impact, flight and school. Before each test
 * the fixture fills the shared tables from one JSON file, since the lookups by id depend on them,
 * and it empties them again afterwards. Most tests fetch a spell through built, which finds the
 * skill and converts it, and then compare fields.
 */
#include "game/world/skills.h"
#include "game/world/spell.h"

#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using vessarine::spell;
using vessarine::spell_effect;
using vessarine::spell_school;
using vessarine::spell_targeting;
using vessarine::status_kind;

struct spells : ::testing::Test {
    void SetUp() override
    {
        // If the file cannot be opened the text stays empty and so do the tables; the fatal
        // assertion below then keeps the test body from running.
        std::ifstream file(zorl::test::source_dir() / "tests/game/world/fixtures/skills.json");
        std::stringstream text;
        text << file.rdbuf();
        vessarine::read_skills(text.str());
        ASSERT_FALSE(vessarine::skills().empty());
    }
    void TearDown() override { vessarine::read_skills(""); }

    // Throws with the id in the message instead of returning an empty result, so a misspelt id and
    // a skill without a spell can be told apart in the failure output.
    static spell built(const char* id)
    {
        const vessarine::skill* found = vessarine::find_skill(id);
        if (!found)
            throw std::runtime_error(std::string("no skill ") + id);
        auto s = vessarine::spell_of_skill(*found);
        if (!s)
            throw std::runtime_error(std::string("no spell ") + id);
        return *s;
    }
};

// These defaults belong to the bare record and differ from those of spell_data: range is 25 here
// and 28 there, animation Interact here and Spell1 there.
TEST_F(spells, a_fresh_record_has_its_own_defaults)
{
    const spell s;
    EXPECT_EQ(s.school, spell_school::arcane);
    EXPECT_EQ(s.targeting, spell_targeting::single_target);
    EXPECT_EQ(s.effect, spell_effect::damage);
    EXPECT_EQ(s.status, status_kind::might);
    EXPECT_EQ(s.status_seconds, 10);
    EXPECT_EQ(s.range, 25);
    EXPECT_FLOAT_EQ(s.cooldown, 1.5f);
    EXPECT_EQ(s.animation, "Interact");
    EXPECT_TRUE(s.roots);
    EXPECT_TRUE(s.fit_animation);
    EXPECT_EQ(s.strikes, 1);
    EXPECT_EQ(s.status_chance, 1);
    EXPECT_EQ(s.colour, glm::vec3(0.6f, 0.6f, 1.0f));
}

TEST_F(spells, texts_become_enumerations_exactly)
{
    // Texts are matched letter for letter; one that matches nothing gives the default of its own
    // field and leaves the others alone, as spaced_self shows by keeping frost and drain.
    const spell odd = built("capital_fire");
    EXPECT_EQ(odd.id, "capital_fire");
    EXPECT_EQ(odd.name, "Capital Fire");
    EXPECT_EQ(odd.school, spell_school::arcane) << "a capital letter is no school";
    EXPECT_EQ(odd.targeting, spell_targeting::single_target);
    EXPECT_EQ(odd.effect, spell_effect::damage) << "heal is not healing";
    const spell spaced = built("spaced_self");
    EXPECT_EQ(spaced.targeting, spell_targeting::single_target) << "self with a blank";
    EXPECT_EQ(spaced.school, spell_school::frost);
    EXPECT_EQ(spaced.effect, spell_effect::drain);

    EXPECT_FALSE(vessarine::spell_of_skill(*vessarine::find_skill("no_spell")));
    EXPECT_EQ(built("instant").range, 28) << "a built spell takes the skill's values, not the record's";
    EXPECT_EQ(built("instant").animation, "Spell1");
}

TEST_F(spells, every_value_is_carried)
{
    // Nearly all the expected values differ from the defaults, so a field forgotten in the
    // conversion shows up: strikes would be 1 instead of 3, range 28 instead of 12.
    const spell s = built("full");
    EXPECT_EQ(s.school, spell_school::shadow);
    EXPECT_EQ(s.targeting, spell_targeting::ground_area);
    EXPECT_EQ(s.effect, spell_effect::close);
    EXPECT_FLOAT_EQ(s.power, 0.5f);
    EXPECT_TRUE(s.scales);
    EXPECT_TRUE(s.share_of_their_health);
    EXPECT_FLOAT_EQ(s.only_below, 0.3f);
    EXPECT_FLOAT_EQ(s.keeps, 0.2f);
    EXPECT_TRUE(s.players_only);
    EXPECT_FALSE(s.needs_arrow);
    EXPECT_TRUE(s.two_blades);
    EXPECT_EQ(s.weapon, "dagger");
    EXPECT_EQ(s.strikes, 3);
    EXPECT_FLOAT_EQ(s.status_chance, 0.4f);
    EXPECT_FLOAT_EQ(s.cast_time, 1.25f);
    EXPECT_FLOAT_EQ(s.cooldown, 9);
    EXPECT_FLOAT_EQ(s.mana_cost, 15);
    EXPECT_FLOAT_EQ(s.range, 12);
    EXPECT_FLOAT_EQ(s.radius, 3);
    EXPECT_EQ(s.status, status_kind::frailty);
    EXPECT_FLOAT_EQ(s.status_seconds, 6);
    EXPECT_EQ(s.animation, "Cast2");
    EXPECT_FLOAT_EQ(s.animation_speed, 1.5f);
    EXPECT_FALSE(s.fit_animation);
    EXPECT_FLOAT_EQ(s.animation_from, 0.1f);
    EXPECT_FLOAT_EQ(s.animation_release, 0.4f);
    EXPECT_TRUE(s.roots);
    EXPECT_TRUE(s.whole_body);
    EXPECT_EQ(s.colour, glm::vec3(0.1f, 0.2f, 0.3f));
}

// The record stores the opposite of while_moving as roots. An instant spell may be cast on the
// move by default, so its roots is false.
TEST_F(spells, standing_still_follows_while_moving)
{
    EXPECT_FALSE(built("moving").roots);
    EXPECT_TRUE(built("slow_cast").roots);
    EXPECT_FALSE(built("instant").roots);
}

TEST_F(spells, statuses_of_status_spells_and_of_hits)
{
    const spell stun = built("stun_spell");
    EXPECT_EQ(stun.status, status_kind::stunned);
    EXPECT_FLOAT_EQ(stun.status_seconds, 3);
    EXPECT_FLOAT_EQ(stun.power, 1);

    const spell unknown = built("bad_status");
    EXPECT_EQ(unknown.effect, spell_effect::status);
    // Power has to be zeroed because the status field cannot say "none": it still reads might for
    // 10 seconds, the defaults of the record.
    EXPECT_FLOAT_EQ(unknown.power, 0) << "a status that names no kind does nothing";
    EXPECT_EQ(unknown.status, status_kind::might);
    EXPECT_FLOAT_EQ(unknown.status_seconds, 10);

    // A hit carries the status of its own skill, never a borrowed blessing.
    const spell hobble = built("hobble_hit");
    EXPECT_EQ(hobble.status, status_kind::hobbled);
    EXPECT_FLOAT_EQ(hobble.status_seconds, 4);
    EXPECT_FLOAT_EQ(hobble.status_chance, 0.5f);
    const spell plain = built("plain_hit");
    // Zero seconds marks a hit without a status; the record's default of 10 must not remain, as it
    // would read as 10 seconds of might.
    EXPECT_FLOAT_EQ(plain.status_seconds, 0) << "a hit that names no status gives none";
}

TEST_F(spells, impact_kinds)
{
    // The kind is looked up by exact id, so a capital letter is enough to miss. 0 covers an
    // unknown or empty id, a skill without a spell, and also an ordinary spell such as bolt28.
    const std::pair<const char*, int> cases[] = {
        {"lightning_strike", 1}, {"synapse_surge", 1},  {"holy_smite", 2}, {"basic_smite", 2},  {"greater_heal", 3},
        {"resurrect", 3},        {"flash_heal", 3},     {"basic_heal", 3}, {"teleport", 3},     {"mind_flay", 5},
        {"incineration", 4},     {"vampiric_touch", 6}, {"arrow_shot", 7}, {"archer_trick", 7}, {"ghost_arrow", 7},
        {"late_arrow", 7},       {"bolt28", 0},         {"no_spell", 0},   {"nothing", 0},      {"", 0},
        {"Lightning_strike", 0},
    };
    for (const auto& [id, kind] : cases)
        EXPECT_EQ(vessarine::impact_kind_of(id), kind) << id;
}

TEST_F(spells, flight_speed_stretch_and_time)
{
    struct flight_case {
        const char* id;
        float speed;
        float stretch;
    };
    // Stretch is 2.5 x range / speed but at least 1, and both numbers are 0 for a spell that does
    // not fly. For bolt28 that is 70 / 36, about 1.944; for bolt10 it is 25 / 36, which is raised
    // to 1.
    const flight_case cases[] = {
        {"short_bolt", 0, 0}, // range 6 does not fly, flight_speed or not
        {"mid_bolt", 36, 1},  // 2.5 x 6.5 / 36 is below the floor of 1
        {"mid_fast", 50, 1},
        {"arrow_shot", 80, 1}, // arrows fly at any range
        {"archer_trick", 80, 1},
        {"holy_smite", 0, 0},
        {"rain", 0, 0}, // ground-area spells land, they do not fly
        {"bolt28", 36, 2.5f * 28 / 36},
        {"bolt10", 36, 1},
        {"misspelt_target", 0, 0}, // the runtime spell counts it single-target; the projectile does not
        {"capital_fire", 0, 0},    // empty targeting text
        {"no_spell", 0, 0},
        {"lightning_strike", 0, 0},
    };
    for (const flight_case& c : cases) {
        EXPECT_FLOAT_EQ(vessarine::flight_speed_of(c.id), c.speed) << c.id;
        // The pair holds the stretch first and the speed second, the reverse of the order in the
        // table above.
        const auto [stretch, speed] = vessarine::flight_stretch_of(c.id);
        EXPECT_FLOAT_EQ(stretch, c.stretch) << c.id;
        EXPECT_FLOAT_EQ(speed, c.speed) << c.id;
    }
    EXPECT_NEAR(vessarine::flight_stretch_of("bolt28").first, 1.944f, 0.001f);
    EXPECT_EQ(built("misspelt_target").targeting, spell_targeting::single_target);

    // Time is distance divided by flight speed: 36 / 36 gives 1 and 40 / 80 gives 0.5. A distance
    // of 2.5 counts as no flight at all, although the division would give about 0.07. Spells that
    // do not fly have speed 0 and must answer 0 without dividing by it.
    EXPECT_FLOAT_EQ(vessarine::flight_time_of("bolt28", 2.5f), 0);
    EXPECT_FLOAT_EQ(vessarine::flight_time_of("bolt28", 36), 1);
    EXPECT_FLOAT_EQ(vessarine::flight_time_of("arrow_shot", 40), 0.5f);
    EXPECT_FLOAT_EQ(vessarine::flight_time_of("rain", 40), 0);
    EXPECT_FLOAT_EQ(vessarine::flight_time_of("nothing", 40), 0);
}

TEST_F(spells, school_of_a_skill)
{
    EXPECT_EQ(vessarine::school_of(*vessarine::find_skill("bolt10")), "marksman") << "the first ladder in file order";
    EXPECT_EQ(vessarine::school_of(*vessarine::find_skill("bolt28")), "sorcery");
    // A skill that stands on no ladder has no school, which is reported as an empty text.
    EXPECT_EQ(vessarine::school_of(*vessarine::find_skill("rain")), "");
}

} // namespace
