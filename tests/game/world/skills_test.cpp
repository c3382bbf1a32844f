/*
 * Checks how skill data in JSON text becomes the tables of skills, basic skills and schools, and
 * how malformed input is treated on the way. The plain tests turn one spell fragment into a
 * spell_data and look at its fields, without filling the tables. The fixture tests go through
 * read_skills or load_skills, which replace tables shared by the whole process, and then query
 * them. Because those tables outlive a test, the fixture empties them afterwards.
 */
#include "game/world/skills.h"

#include "tests/support/data_test_support.h"
#include "tests/support/console_capture.h"
#include "tests/support/cuts.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

using vessarine::spell_data;

// Splices the fragment into a skill object as text before parsing, so from_json sees a whole skill
// and the fragment may be any JSON value: 5 becomes {"id": "s", "spell": 5}. A fragment that is
// not valid JSON makes the parse throw before from_json runs.
spell_data spell_of(const char* spell_object)
{
    return spell_data::from_json(nlohmann::json::parse(std::string(R"({"id": "s", "spell": )") + spell_object + "}"));
}

struct skills_test : vessarine::test::data_layer_test {
    void TearDown() override
    {
        // Reading an empty text clears the tables; without it, skills from one test could still be
        // found by the next one in the same process.
        vessarine::read_skills("");
        data_layer_test::TearDown();
    }
};

TEST(skills, an_empty_spell_object_takes_every_default)
{
    const spell_data s = spell_of("{}");
    EXPECT_TRUE(s.has_spell);
    EXPECT_EQ(s.school, "arcane");
    EXPECT_EQ(s.targeting, "single_target");
    EXPECT_EQ(s.effect, "damage");
    EXPECT_EQ(s.power, 0);
    EXPECT_FLOAT_EQ(s.cooldown, 1.5f);
    EXPECT_EQ(s.range, 28);
    EXPECT_EQ(s.animation, "Spell1");
    EXPECT_FLOAT_EQ(s.colour[0], 0.6f);
    EXPECT_FLOAT_EQ(s.colour[1], 0.6f);
    EXPECT_FLOAT_EQ(s.colour[2], 1.0f);
    EXPECT_EQ(s.strikes, 1);
    EXPECT_EQ(s.status_power, 1);
    EXPECT_EQ(s.status_chance, 1);
    EXPECT_EQ(s.animation_speed, 1);
    EXPECT_TRUE(s.fit_animation);
    EXPECT_TRUE(s.while_moving) << "instant spells may be cast on the move";
    EXPECT_EQ(s.weapon, "");

    for (const char* not_a_spell : {"5", "[]", "null", "\"fire\""}) {
        const spell_data none = spell_of(not_a_spell);
        EXPECT_FALSE(none.has_spell) << not_a_spell;
        // The fields keep their defaults when there is no spell, so has_spell is what tells the
        // two cases apart.
        EXPECT_EQ(none.range, 28) << not_a_spell;
    }
    EXPECT_FALSE(spell_data::from_json(nlohmann::json::parse(R"({"id": "s"})")).has_spell);
    EXPECT_FALSE(spell_data::from_json(nlohmann::json::parse("7")).has_spell);
}

TEST(skills, clamps_and_dependent_defaults)
{
    struct clamp_case {
        const char* spell;
        // A pointer to member lets one table check different float fields through the .* below.
        float spell_data::*field;
        float expected;
    };
    // Numbers outside a field's range are pulled to the nearest end: animation_speed stays within
    // 0.1 to 5 and lands_after within 0 to 3, while a flight_speed of 30 passes unchanged. A power
    // that is not a number falls back to 0 instead of raising an error. 1e300 does not fit a
    // float, so the expected range is the largest finite float.
    const clamp_case cases[] = {
        {R"({"animation_speed": 0})", &spell_data::animation_speed, 0.1f},
        {R"({"animation_speed": 12})", &spell_data::animation_speed, 5},
        {R"({"lands_after": -1})", &spell_data::lands_after, 0},
        {R"({"lands_after": 10})", &spell_data::lands_after, 3},
        {R"({"flight_speed": -5})", &spell_data::flight_speed, 0},
        {R"({"flight_speed": 30})", &spell_data::flight_speed, 30},
        {R"({"animation_from": -1})", &spell_data::animation_from, 0},
        {R"({"animation_release": -0.5})", &spell_data::animation_release, 0},
        {R"({"power": true})", &spell_data::power, 0},
        {R"({"power": "3"})", &spell_data::power, 0},
        {R"({"power": null})", &spell_data::power, 0},
        {R"({"power": 2.5})", &spell_data::power, 2.5f},
        {R"({"range": 1e300})", &spell_data::range, 3.4028234663852886e38f},
    };
    for (const clamp_case& c : cases)
        EXPECT_FLOAT_EQ(spell_of(c.spell).*c.field, c.expected) << c.spell;

    // Strikes are cut to a whole number and held within 1 to 5, so 2.9 gives 2 and -7.5 gives 1.
    // The limit has to be applied before the conversion to int, since converting 1e30 to an int is
    // undefined behaviour in C++.
    const std::pair<const char*, int> strikes[] = {
        {R"({"strikes": 0})", 1},    {R"({"strikes": 9})", 5},     {R"({"strikes": 2.9})", 2},
        {R"({"strikes": true})", 1}, {R"({"strikes": false})", 1}, {R"({"strikes": -7.5})", 1},
        {R"({"strikes": 1e30})", 5},
    };
    for (const auto& [spell, count] : strikes)
        EXPECT_EQ(spell_of(spell).strikes, count) << spell;

    // Without a while_moving entry the answer follows from cast_time: 1.2 seconds means standing
    // still. An explicit entry wins in both directions.
    EXPECT_FALSE(spell_of(R"({"cast_time": 1.2})").while_moving);
    EXPECT_FALSE(spell_of(R"({"cast_time": 0, "while_moving": false})").while_moving);
    EXPECT_TRUE(spell_of(R"({"cast_time": 2, "while_moving": true})").while_moving);
    // An arrow implies a bow unless the data names another weapon; a weapon that is not text
    // counts as not named.
    EXPECT_EQ(spell_of(R"({"needs_arrow": true})").weapon, "bow");
    EXPECT_EQ(spell_of(R"({"needs_arrow": true, "weapon": "sword"})").weapon, "sword");
    EXPECT_EQ(spell_of(R"({"needs_arrow": true, "weapon": 3})").weapon, "bow");
}

TEST(skills, colour)
{
    struct colour_case {
        const char* spell;
        float r, g, b;
    };
    // The list must hold exactly three entries, or the whole colour falls back to the default.
    // Within a list of three, an entry that is not a number is replaced by the default of its own
    // channel alone, so [1, "x", 0] becomes 1, 0.6, 0.
    const colour_case cases[] = {
        {R"({"colour": [1, 0.5]})", 0.6f, 0.6f, 1.0f},
        {R"({"colour": [1, "x", 0]})", 1, 0.6f, 0},
        {R"({"colour": [1, true, 0]})", 1, 0.6f, 0},
        {R"({"colour": "red"})", 0.6f, 0.6f, 1.0f},
        {R"({"colour": [0.1, 0.2, 0.3, 0.4]})", 0.6f, 0.6f, 1.0f},
        {R"({"colour": [0.1, 0.2, 0.3]})", 0.1f, 0.2f, 0.3f},
    };
    for (const colour_case& c : cases) {
        const spell_data s = spell_of(c.spell);
        EXPECT_FLOAT_EQ(s.colour[0], c.r) << c.spell;
        EXPECT_FLOAT_EQ(s.colour[1], c.g) << c.spell;
        EXPECT_FLOAT_EQ(s.colour[2], c.b) << c.spell;
    }
}

// Unlike power, these fields refuse a wrong type. The error has to be a std::runtime_error with
// exactly this text; the JSON library's own exceptions do not derive from that class, so one that
// escaped would fail the test.
TEST(skills, mistyped_flags_and_strikes_are_type_errors)
{
    struct error_case {
        const char* spell;
        const char* message;
    };
    const error_case cases[] = {
        {R"({"scales": 1})", "type must be boolean, but is number"},
        {R"({"fit_animation": "yes"})", "type must be boolean, but is string"},
        {R"({"whole_body": null})", "type must be boolean, but is null"},
        {R"({"two_blades": []})", "type must be boolean, but is array"},
        {R"({"strikes": "2"})", "type must be number, but is string"},
        {R"({"strikes": {}})", "type must be number, but is object"},
    };
    for (const error_case& c : cases) {
        try {
            spell_of(c.spell);
            // Reached only when the call did not throw; the failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.spell << " read without an error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message) << c.spell;
        }
    }
}

TEST_F(skills_test, reads_the_three_tables)
{
    // Four of the eight skills entries survive: both with id x, bolt and quiet. Entries that are
    // not objects, or whose id is absent or empty, are dropped without disturbing the order of the
    // rest.
    vessarine::read_skills(R"({
        "skills": [
            {"id": "x"},
            {"name": "no id"}, {"id": ""}, 5, "text",
            {"id": "bolt", "name": "Bolt", "description": "Zap.", "note": "Hurts.", "icon": "bolt.png",
             "replaces": "spark", "spell": {"school": "fire", "cast_time": 1.5}},
            {"id": "x", "name": "second x"},
            {"id": "quiet", "note": 7, "name": ["n"]}
        ],
        "basics": [
            {"class": "warrior", "skills": ["a"]},
            {"class": "warrior", "skills": ["b", 3, "c"]},
            {"class": "", "skills": ["lost"]},
            {"class": "priest"},
            {"class": "rogue", "skills": "a"},
            7
        ],
        "schools": [
            {"id": "fire", "name": "Fire", "class": "magician", "ladder": ["a", 7, "b"]},
            {"id": "all"},
            {"name": "nameless"},
            {"id": "flat", "ladder": "a"}
        ]
    })");

    const auto& skills = vessarine::skills();
    ASSERT_EQ(skills.size(), 4u);
    EXPECT_EQ(skills[0].name, "x");
    EXPECT_EQ(skills[0].description, "");
    EXPECT_EQ(skills[0].note, "");
    EXPECT_EQ(skills[0].icon, "");
    EXPECT_EQ(skills[0].replaces, "");
    EXPECT_FALSE(skills[0].spell.has_spell);
    EXPECT_EQ(skills[1].name, "Bolt");
    EXPECT_EQ(skills[1].description, "Zap.");
    EXPECT_EQ(skills[1].note, "Hurts.");
    EXPECT_EQ(skills[1].icon, "bolt.png");
    EXPECT_EQ(skills[1].replaces, "spark");
    EXPECT_EQ(skills[1].spell.school, "fire");
    EXPECT_FALSE(skills[1].spell.while_moving);
    EXPECT_EQ(skills[3].note, "");
    // A name that is absent or not text is replaced by the id, whereas a mistyped note just
    // becomes empty.
    EXPECT_EQ(skills[3].name, "quiet");

    ASSERT_NE(vessarine::find_skill("x"), nullptr);
    // Both entries with id x stay in the table, at indexes 0 and 2. Comparing addresses shows
    // which one is found, and that the finder points into the table itself.
    EXPECT_EQ(vessarine::find_skill("x"), &skills[0]) << "the first of two with the same id";
    EXPECT_EQ(vessarine::find_skill("X"), nullptr);
    EXPECT_EQ(vessarine::find_skill(""), nullptr);

    // Two entries for the same class are joined in file order, and the 3 among the names is
    // skipped.
    EXPECT_EQ(vessarine::basic_skills_of("warrior"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(vessarine::basic_skills_of("priest").empty());
    EXPECT_TRUE(vessarine::basic_skills_of("magician").empty());
    EXPECT_EQ(vessarine::basics().size(), 1u) << "entries without a class or a skills list add nothing";

    const auto& schools = vessarine::schools();
    ASSERT_EQ(schools.size(), 3u);
    EXPECT_EQ(schools[0].ladder, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(schools[0].class_name, "magician");
    EXPECT_EQ(schools[1].name, "all");
    EXPECT_EQ(schools[1].class_name, "");
    // A ladder that is not a list costs the school its ladder, not its place in the table.
    EXPECT_TRUE(schools[2].ladder.empty());
    ASSERT_NE(vessarine::find_school("all"), nullptr);
    EXPECT_EQ(vessarine::find_school("all")->id, "all");
    EXPECT_EQ(vessarine::find_school("nameless"), nullptr);
}

TEST_F(skills_test, broken_documents_leave_the_tables_empty)
{
    const char* documents[] = {
        R"({"skills": [{"id": "a"},]})",
        R"({"skills": [{"id": "a"}]} // note)",
        R"({"skills": [{"id": "a"}]} extra)",
        R"([{"id": "a"}])",
        "",
    };
    for (const char* document : documents) {
        // Fills the table first, so that an empty one afterwards proves the failed read discarded
        // the old contents.
        vessarine::read_skills(R"({"skills": [{"id": "stale"}]})");
        ASSERT_EQ(vessarine::skills().size(), 1u);
        vessarine::read_skills(document);
        EXPECT_TRUE(vessarine::skills().empty()) << document;
    }

    vessarine::read_skills(R"({"skills": 5, "basics": [{"class": "rogue", "skills": ["a"]}], "schools": {}})");
    EXPECT_TRUE(vessarine::skills().empty());
    EXPECT_EQ(vessarine::basic_skills_of("rogue").size(), 1u) << "a bad part does not stop the others";
}

TEST_F(skills_test, a_type_error_leaves_out_that_skill_alone_and_is_reported)
{
    // Must exist before the read, or the messages printed by read_skills would not be captured.
    zorl::test::console_capture console;
    vessarine::read_skills(R"({
        "skills": [{"id": "first"}, {"id": "bad", "spell": {"scales": 1}}, {"id": "after"},
                   {"id": "worse", "spell": {"strikes": "2"}}, {"id": "last", "spell": {"strikes": 1e300}}],
        "basics": [{"class": "warrior", "skills": ["a"]}],
        "schools": [{"id": "s"}]
    })");
    const std::string printed = console.text();
    // The two skills with type errors are gone and the rest close up, so last moves from index 4
    // to index 2.
    ASSERT_EQ(vessarine::skills().size(), 3u);
    EXPECT_EQ(vessarine::skills()[0].id, "first");
    EXPECT_EQ(vessarine::skills()[1].id, "after");
    EXPECT_EQ(vessarine::skills()[2].id, "last");
    EXPECT_EQ(vessarine::skills()[2].spell.strikes, 5) << "clamped before it is narrowed";
    EXPECT_EQ(vessarine::find_skill("bad"), nullptr);
    EXPECT_EQ(vessarine::find_skill("last"), &vessarine::skills()[2]);
    EXPECT_EQ(vessarine::basic_skills_of("warrior").size(), 1u);
    EXPECT_EQ(vessarine::schools().size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the output begins with the terminal code for red.
    EXPECT_EQ(printed.rfind("\x1b[31m", 0), 0u) << printed;
    EXPECT_NE(printed.find("skill bad,type must be boolean, but is number"), std::string::npos) << printed;
    EXPECT_NE(printed.find("skill worse,type must be number, but is string"), std::string::npos) << printed;
}

TEST_F(skills_test, a_document_cut_short_leaves_the_tables_empty)
{
    std::ifstream file(zorl::test::source_dir() / "tests/game/world/fixtures/skills.json");
    std::stringstream whole;
    whole << file.rdbuf();
    std::string document = whole.str();
    // Trailing blanks have to go, because a cut that removed nothing but a final newline would
    // leave a complete document, which reads without error.
    while (!document.empty() && document.back() != '}')
        document.pop_back(); // the whole object, no blank after it
    vessarine::read_skills(document);
    // Proves that the uncut document fills the tables; otherwise the empty tables below would show
    // nothing. A fixture file that cannot be opened also stops here.
    ASSERT_GT(vessarine::skills().size(), 10u);
    ASSERT_FALSE(vessarine::schools().empty());
    zorl::test::for_each_cut(document, [](std::string_view view) {
        const std::string cut(view);
        vessarine::read_skills(cut);
        EXPECT_TRUE(vessarine::skills().empty()) << cut.size();
        EXPECT_TRUE(vessarine::schools().empty()) << cut.size();
    });
}

TEST_F(skills_test, load_reads_the_data_folder)
{
    zorl::test::temp_dir dir;
    dir.write("skills/skills.json", R"({"skills": [{"id": "on_disk"}]})");
    vessarine::load_skills(dir.path());
    ASSERT_NE(vessarine::find_skill("on_disk"), nullptr);

    // The second folder holds no skills file, so loading from it must also remove what the first
    // load left behind.
    zorl::test::temp_dir empty;
    vessarine::load_skills(empty.path());
    EXPECT_TRUE(vessarine::skills().empty());
}

} // namespace
