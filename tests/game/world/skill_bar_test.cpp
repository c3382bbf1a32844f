/*
 * Tests of the skill bar and of the school points that decide which skills a character knows. Both
 * travel as comma-separated text, so the tests read it, write it back and feed in broken or
 * cut-off forms. The skill tests then load small JSON tables, work out the known skills from
 * basics and open ladder rungs, and bring a bar in line with such a list. Those tables are shared
 * state, which is why the tests that load them sit on a fixture that resets them.
 */
#include "game/world/skill_bar.h"
#include "game/world/skills.h"

#include "game/items/item_defs.h"
#include "tests/support/cuts.h"

#include <gtest/gtest.h>

namespace {

using vessarine::parse_skill_bar;
using vessarine::school_points;
using vessarine::skill_bar;
using strings = std::vector<std::string>;

strings free_slots(std::size_t count) { return strings(count); }

strings concat(strings a, const strings& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Skills and item definitions are global to the program, so whatever one test loads would
// otherwise still be there for the next.
struct bar_with_skills : ::testing::Test {
    void TearDown() override
    {
        vessarine::read_skills("");
        vessarine::item_defs().clear();
    }
};

TEST(bar, reading_and_writing_the_bar_text)
{
    struct bar_case {
        std::string text;
        strings slots;
    };
    // Forty numbered entries, of which the bar may keep only the first 32.
    std::string forty;
    strings thirty_two;
    for (int i = 0; i < 40; ++i) {
        forty += (i ? "," : "") + std::to_string(i);
        if (i < 32)
            thirty_two.push_back(std::to_string(i));
    }
    // Reading always yields 32 slots: short texts are filled up with free slots and long ones cut.
    // Spaces belong to the id and are not trimmed.
    const bar_case cases[] = {
        {"", free_slots(32)},
        {"a,,b", concat({"a", "", "b"}, free_slots(29))},
        {"a,", concat({"a"}, free_slots(31))},
        {",a", concat({"", "a"}, free_slots(30))},
        {" a , b", concat({" a ", " b"}, free_slots(30))},
        {forty, thirty_two},
        {std::string(31, ','), free_slots(32)},
    };
    for (const bar_case& c : cases) {
        const skill_bar bar = parse_skill_bar(c.text);
        EXPECT_EQ(bar.slots, c.slots) << c.text;
    }

    EXPECT_EQ(skill_bar{}.to_text(), std::string(31, ','));
    skill_bar bar = parse_skill_bar("fireball,,potion");
    EXPECT_EQ(parse_skill_bar(bar.to_text()).slots, bar.slots);
    // The 32 slots need 31 separators. Two are already in "fireball,,potion", so 29 follow.
    EXPECT_EQ(bar.to_text(), "fireball,,potion" + std::string(29, ','));
    // Writing does not pad: a bar whose slots were changed by hand gives just as many entries as
    // it has.
    bar.slots.clear();
    EXPECT_EQ(bar.to_text(), "");
    bar.slots = {"only"};
    EXPECT_EQ(bar.to_text(), "only");
}

TEST(bar, editing_slots)
{
    skill_bar bar;
    EXPECT_FALSE(bar.any());
    EXPECT_FALSE(bar.contains("")) << "a free slot does not hold the empty id";
    bar.set(3, "fireball");
    // Slots run from 0 to 31. Setting, swapping or clearing outside that range does nothing, and
    // the bar neither grows nor loses what it holds.
    bar.set(32, "lost");
    bar.set(-1, "lost");
    EXPECT_TRUE(bar.any());
    EXPECT_TRUE(bar.contains("fireball"));
    EXPECT_FALSE(bar.contains("lost"));
    EXPECT_FALSE(bar.contains("Fireball"));
    EXPECT_EQ(bar.slots.size(), 32u);

    bar.swap(3, 40);
    bar.swap(3, 3);
    EXPECT_EQ(bar.slots[3], "fireball");
    bar.set(9, "potion");
    bar.swap(3, 9);
    EXPECT_EQ(bar.slots[3], "potion");
    EXPECT_EQ(bar.slots[9], "fireball");

    bar.clear(9);
    bar.clear(99);
    EXPECT_FALSE(bar.contains("fireball"));
    bar.clear(3);
    EXPECT_FALSE(bar.any());
}

TEST(bar, school_points_text)
{
    // An entry counts only with an id, a colon and a number above zero, which drops all but the
    // two for fire. Of those the later one wins, so 12 becomes 7.
    const school_points parsed = vessarine::parse_school_points("fire:12,frost:x,holy:0,:5,nature,shadow:-3,fire:7");
    EXPECT_EQ(parsed, (school_points{{"fire", 7}}));

    struct points_case {
        const char* text;
        school_points points;
    };
    // Reading stops at the first character that is no longer part of the number, so "4abc" and
    // "4:9" both give 4. A value beyond 2147483647 drops the entry instead of being cut down, and
    // a dropped entry leaves an earlier one for the same school in place.
    const points_case cases[] = {
        {" fire:3", {{" fire", 3}}},
        {"fire: 4", {{"fire", 4}}},
        {"fire:4abc", {{"fire", 4}}},
        {"fire:+4", {{"fire", 4}}},
        {"fire:4:9", {{"fire", 4}}},
        {"fire:2147483647", {{"fire", 2147483647}}},
        {"fire:2147483648", {}},
        {"fire:99999999999999999999", {}},
        {"fire:5,fire:0", {{"fire", 5}}},
        {"fire:,,,", {}},
        {"", {}},
    };
    for (const points_case& c : cases)
        EXPECT_EQ(vessarine::parse_school_points(c.text), c.points) << c.text;

    const school_points points{{"holy", 10}, {"fire", 5}, {"arcane", 1}};
    // The text comes out in order of id, whatever order the points were given in.
    EXPECT_EQ(vessarine::school_points_text(points), "arcane:1,fire:5,holy:10");
    EXPECT_EQ(vessarine::parse_school_points(vessarine::school_points_text(points)), points);
    // Writing does not filter, so -3 appears although reading would drop it.
    EXPECT_EQ(vessarine::school_points_text({{"odd", -3}}), "odd:-3");
    EXPECT_EQ(vessarine::school_points_text({}), "");
    EXPECT_EQ(vessarine::school_points_total(points), 16);
    EXPECT_EQ(vessarine::school_points_total({}), 0);
    EXPECT_EQ(vessarine::school_points_total({{"a", INT32_MAX}, {"b", INT32_MAX}}), INT32_MAX)
        << "a huge total does not wrap negative";
}

TEST(bar, ladder_arithmetic)
{
    // A rung opens for every 5 full points: 14 gives 2 and 40 gives 8. Negative points open none.
    const std::pair<int, int> open[] = {{4, 0}, {5, 1}, {14, 2}, {-7, 0}, {0, 0}, {40, 8}};
    for (const auto& [points, rungs] : open)
        EXPECT_EQ(vessarine::rungs_open(points), rungs) << points;
    EXPECT_EQ(vessarine::points_for_rungs(3), 15);
    EXPECT_EQ(vessarine::points_for_rungs(-2), 0);
    // Multiplying by 5 would overflow here; the result stops at the largest int.
    EXPECT_EQ(vessarine::points_for_rungs(INT32_MAX), INT32_MAX);
    const std::pair<int, int> clamp[] = {{0, 1}, {-5, 1}, {1, 1}, {40, 40}, {41, 40}, {17, 17}};
    for (const auto& [level, clamped] : clamp)
        EXPECT_EQ(vessarine::clamp_level(level), clamped) << level;
    // Rung n, counted from 0, belongs to level (n + 1) × 5, with the rung held to 0 through 7:
    // rung 1 gives 10 and rung 7 gives 40. The largest int must be held back before 1 is added.
    const std::pair<int, int> rung_levels[] = {{-1, 5}, {0, 5}, {1, 10}, {7, 40}, {8, 40}, {INT32_MAX, 40}};
    for (const auto& [rung, level] : rung_levels)
        EXPECT_EQ(vessarine::level_of_rung(rung), level) << rung;
}

TEST_F(bar_with_skills, known_skills_from_basics_and_open_rungs)
{
    // The ladder ids "e", "w" and "x" have no entry in the skills list, and "e" still becomes
    // known below. The last school differs from the first only in capitals, which is enough to
    // keep it away from the priest.
    vessarine::read_skills(R"({
        "skills": [{"id": "a"}, {"id": "b"}, {"id": "c"}, {"id": "d"}],
        "basics": [{"class": "priest", "skills": ["a", "b"]}],
        "schools": [
            {"id": "light", "class": "priest", "ladder": ["b", "c", "d"]},
            {"id": "short", "ladder": ["e"]},
            {"id": "blades", "class": "warrior", "ladder": ["w"]},
            {"id": "Light", "class": "Priest", "ladder": ["x"]}
        ]
    })");
    const auto mine = vessarine::schools_of_class("priest");
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0]->id, "light");
    EXPECT_EQ(mine[1]->id, "short") << "a school of no class belongs to every class";
    EXPECT_EQ(vessarine::points_in_school({{"light", 9}}, *mine[0]), 9);
    EXPECT_EQ(vessarine::points_in_school({{"light", 9}}, *mine[1]), 0);

    // Ten points open two rungs, b and c. The basics come first in the list, and b is already
    // among them.
    EXPECT_EQ(vessarine::skills_known_by("priest", {{"light", 10}}), (strings{"a", "b", "c"})) << "b only once";
    EXPECT_EQ(vessarine::skills_known_by("priest", {{"light", 40}, {"short", 99}}), (strings{"a", "b", "c", "d", "e"}))
        << "never more rungs than the ladder holds";
    EXPECT_EQ(vessarine::skills_known_by("priest", {{"light", 9}}), (strings{"a", "b"}));
    // The rogue has no basics, and points in a school of another class open nothing, so only the
    // classless school adds a skill.
    EXPECT_EQ(vessarine::skills_known_by("rogue", {{"light", 40}, {"short", 5}}), (strings{"e"}));
    EXPECT_EQ(vessarine::known_skill_set("priest", {{"light", 40}}), (std::set<std::string>{"a", "b", "c", "d"}));
}

TEST_F(bar_with_skills, replacements_in_the_list_and_in_the_set)
{
    // The skills x, y and z form a chain in which each replaces the next. The two classes list
    // them in opposite order, to show whether the order matters.
    vessarine::read_skills(R"({
        "skills": [
            {"id": "strike"}, {"id": "heavy_strike", "replaces": "strike"},
            {"id": "x", "replaces": "y"}, {"id": "y", "replaces": "z"}, {"id": "z"}
        ],
        "basics": [
            {"class": "warrior", "skills": ["strike", "heavy_strike"]},
            {"class": "forward", "skills": ["x", "y", "z"]},
            {"class": "backward", "skills": ["z", "y", "x"]}
        ]
    })");
    EXPECT_EQ(vessarine::skills_known_by("warrior", {}), (strings{"heavy_strike"}));
    EXPECT_EQ(vessarine::skills_known_by("forward", {}), (strings{"x", "z"})) << "y goes before its turn, so z stays";
    // Here y takes out z on its turn, and x then takes out y.
    EXPECT_EQ(vessarine::skills_known_by("backward", {}), (strings{"x"}));
    // The set differs from the list: y still counts as the replacer of z although x replaces y, so
    // only x remains in either order.
    EXPECT_EQ(vessarine::known_skill_set("forward", {}), (std::set<std::string>{"x"}));
    EXPECT_EQ(vessarine::known_skill_set("backward", {}), (std::set<std::string>{"x"}));
}

TEST_F(bar_with_skills, bringing_the_bar_in_line)
{
    vessarine::read_skills(R"({
        "skills": [
            {"id": "strike"}, {"id": "heavy_strike", "replaces": "strike"},
            {"id": "old_bolt"}, {"id": "bolt_a", "replaces": "old_bolt"}, {"id": "bolt_b", "replaces": "old_bolt"}
        ]
    })");
    vessarine::item_def potion;
    potion.id = "potion";
    // The id has to be a defined item, or the bar would drop it as an unknown skill.
    vessarine::item_defs().push_back(potion);

    // The order counts: bolt_a and bolt_b both replace old_bolt, and the later one is chosen.
    const strings known{"heavy_strike", "bolt_a", "bolt_b"};
    skill_bar bar;
    bar.slots = {"strike", "potion", "forgotten", "", "old_bolt", "bolt_a"};
    bar.upgrade_or_drop(known);
    ASSERT_EQ(bar.slots.size(), 32u);
    EXPECT_EQ(bar.slots[0], "heavy_strike");
    EXPECT_EQ(bar.slots[1], "potion") << "an item stays";
    EXPECT_EQ(bar.slots[2], "") << "neither known, an item nor replaced";
    EXPECT_EQ(bar.slots[4], "bolt_b") << "the last known skill that replaces it";
    EXPECT_EQ(bar.slots[5], "bolt_a");

    skill_bar taken = parse_skill_bar("strike,heavy_strike");
    taken.upgrade_or_drop(known);
    // An upgrade must not put the same skill on the bar twice, so the old skill's slot is freed
    // instead.
    EXPECT_EQ(taken.slots[0], "") << "the upgrade is on the bar already";
    EXPECT_EQ(taken.slots[1], "heavy_strike");

    skill_bar long_bar;
    long_bar.slots = strings(40, "potion");
    long_bar.upgrade_or_drop(known);
    EXPECT_EQ(long_bar.slots.size(), 32u);
}

TEST(bar, server_texts_cut_at_every_length)
{
    const std::string bar_text = "fireball,,potion_small,heavy_strike,,,,,frost_nova";
    zorl::test::for_each_cut(bar_text, [&](std::string_view view) {
        const std::string cut(view);
        const skill_bar bar = parse_skill_bar(cut);
        ASSERT_EQ(bar.slots.size(), 32u) << cut;
        // Every slot but the one the cut ran through holds what the whole text has there.
        const skill_bar whole = parse_skill_bar(bar_text);
        // The number of commas before the cut is the index of the slot it ran through.
        // "fireball,,pot" has two, so slot 2 may hold half an id, slots 0 and 1 must be whole, and
        // those after it free.
        const std::size_t cut_slot = std::count(cut.begin(), cut.end(), ',');
        for (std::size_t i = 0; i < cut_slot; ++i)
            EXPECT_EQ(bar.slots[i], whole.slots[i]) << cut;
        for (std::size_t i = cut_slot + 1; i < 32; ++i)
            EXPECT_EQ(bar.slots[i], "") << cut;
    });

    const std::string points_text = "fire:12,frost:7,holy:25";
    zorl::test::for_each_cut(points_text, [&](std::string_view view) {
        const std::string cut(view);
        const school_points points = vessarine::parse_school_points(cut);
        // A cut can shorten a number, as "fire:12" to "fire:1", but must not produce a zero count
        // or half an id: without its colon the entry is dropped.
        for (const auto& [id, count] : points) {
            EXPECT_GT(count, 0) << cut;
            EXPECT_NE(points_text.find(id + ":"), std::string::npos) << cut;
        }
    });
}

TEST(bar, filling_the_first_page)
{
    strings known;
    for (int i = 0; i < 10; ++i)
        known.push_back("s" + std::to_string(i));
    skill_bar bar;
    // Starts from a bar without any slots, so the filling also has to bring it to 32.
    bar.slots.clear();
    bar.add_missing(known);
    ASSERT_EQ(bar.slots.size(), 32u);
    // The first page is the first 8 slots. Skills that find no room there are left out and do not
    // move on to the next page.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bar.slots[i], known[i]);
    EXPECT_FALSE(bar.contains("s8"));
    EXPECT_FALSE(bar.contains("s9"));
    for (int i = 8; i < 32; ++i)
        EXPECT_EQ(bar.slots[i], "") << i;

    // s1 sits in slot 1 and s0 in slot 8, on the second page. Both count as present, so only s2
    // and s3 are added, in the first free slots, 0 and 2.
    skill_bar partly = parse_skill_bar(",s1,,,,,,,s0");
    partly.add_missing({"s0", "s1", "s2", "s3"});
    EXPECT_EQ(partly.to_text().substr(0, 23), "s2,s1,s3,,,,,,s0,,,,,,,");
}

} // namespace
