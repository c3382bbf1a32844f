// The colour vocabulary: the school and element tables row by row, and where a
// skill's element comes from (its ladder first, then its spell's school).
#include "game/effects/spell_elements.h"

#include "tests/game/effects/effect_skills.h"

#include <gtest/gtest.h>

namespace {

using glm::vec3;
using vessarine::element_colours;
using vessarine::school_colours;
using vessarine::visual_element_of;

// Pins the colour tables and the lookup that names a skill's element. Two tests feed literal names
// to school_colours and element_colours and compare each colour through the helper here, whose
// label names the row and colour that failed. The last test runs skill ids from the effect_skills
// fixture through visual_element_of and checks the element's name, not its colours. Schools and
// elements are separate vocabularies: "frost" is a school, while its element is "ice".
void expect_element_near(const vec3& got, const vec3& want, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6f) << what << " component " << i;
}

TEST(spell_colours, school_sets_follow_the_table_and_every_other_text_is_fire)
{
    struct row {
        const char* school;
        int style;
        vec3 born, dying;
    };
    // Shared by the four rows that must give the same set: "fire" itself, the empty text and the
    // two misspelt ones.
    const vec3 fire_born(1.0f, 0.58f, 0.16f), fire_dying(0.45f, 0.07f, 0.0f);
    // The last two rows show that names match exactly: a capital or a trailing space is enough to
    // turn frost into fire. Style doesn't identify a school, since frost, shadow and nature share
    // 1 and holy and fire share 0, so the colours are checked as well.
    const row rows[] = {
        {"frost", 1, {0.3f, 0.62f, 1.0f}, {0.78f, 0.92f, 1.0f}},
        {"arcane", 4, {0.78f, 0.62f, 1.0f}, {0.36f, 0.18f, 0.9f}},
        {"shadow", 1, {0.55f, 0.28f, 0.78f}, {0.07f, 0.02f, 0.12f}},
        {"holy", 0, {1.0f, 0.97f, 0.75f}, {1.0f, 0.8f, 0.35f}},
        {"nature", 1, {0.55f, 0.92f, 0.42f}, {0.14f, 0.38f, 0.1f}},
        {"physical", 2, {1.0f, 0.8f, 0.5f}, {0.55f, 0.22f, 0.06f}},
        {"fire", 0, fire_born, fire_dying},
        {"", 0, fire_born, fire_dying},
        {"Frost", 0, fire_born, fire_dying},
        {"frost ", 0, fire_born, fire_dying},
    };
    for (const row& r : rows) {
        const vessarine::school_colour_set set = school_colours(r.school);
        EXPECT_EQ(set.style, r.style) << r.school;
        expect_element_near(set.born, r.born, std::string("born of '") + r.school + "'");
        expect_element_near(set.dying, r.dying, std::string("dying of '") + r.school + "'");
    }
    // Frost fades from saturated to pale.
    EXPECT_GT(school_colours("frost").dying.r, school_colours("frost").born.r);
}

TEST(spell_colours, element_sets_follow_the_table_and_every_other_text_is_arcane)
{
    struct row {
        const char* element;
        vec3 bright, mid, deep;
    };
    const vec3 ab(0.82f, 0.7f, 1.0f), am(0.55f, 0.38f, 1.0f), ad(0.22f, 0.1f, 0.62f);
    // "frost" has a row of its own among the schools but is unknown here, so it gets the arcane
    // colours. Passing a school name straight to element_colours would therefore lose the ice
    // blue.
    const row rows[] = {
        {"fire", {1.0f, 0.82f, 0.42f}, {1.0f, 0.46f, 0.08f}, {0.5f, 0.06f, 0.0f}},
        {"ice", {0.7f, 0.9f, 1.0f}, {0.35f, 0.66f, 1.0f}, {0.12f, 0.3f, 0.8f}},
        {"lightning", {0.72f, 0.82f, 1.0f}, {0.32f, 0.48f, 1.0f}, {0.08f, 0.14f, 0.72f}},
        {"holy", {1.0f, 0.94f, 0.66f}, {1.0f, 0.8f, 0.3f}, {0.8f, 0.48f, 0.08f}},
        {"shadow", {0.86f, 0.55f, 1.0f}, {0.56f, 0.2f, 0.88f}, {0.2f, 0.02f, 0.34f}},
        {"nature", {0.78f, 1.0f, 0.55f}, {0.4f, 0.85f, 0.28f}, {0.1f, 0.36f, 0.08f}},
        {"arcane", ab, am, ad},
        {"", ab, am, ad},
        {"Fire", ab, am, ad},
        {"frost", ab, am, ad},
    };
    for (const row& r : rows) {
        const vessarine::element_colour_set set = element_colours(r.element);
        expect_element_near(set.bright, r.bright, std::string("bright of '") + r.element + "'");
        expect_element_near(set.mid, r.mid, std::string("mid of '") + r.element + "'");
        expect_element_near(set.deep, r.deep, std::string("deep of '") + r.element + "'");
    }
}

using spell_elements = vessarine::test::effect_skills;

// A ladder, once present, settles the answer even when it isn't an element. berserk_hit has a holy
// spell but yields "", because the school is read only for skills off every ladder. That is how
// frosty becomes "ice" and thorns "nature", although a ladder named "nature" gives nothing.
TEST_F(spell_elements, the_ladder_decides_first_and_only_five_ladders_are_elements)
{
    struct row {
        const char* id;
        const char* element;
    };
    const row rows[] = {
        {"no_such_skill", ""},  {"fire_bolt", "fire"},
        {"ice_lance", "ice"},   // its spell's school is fire
        {"spark", "lightning"}, // its spell's school is arcane
        {"holy_light", "holy"}, {"shadow_bolt", "shadow"},
        {"frost_rung", ""}, // "frost", "nature" and "arcane" ladders have no element
        {"nature_rung", ""},    {"arcane_rung", ""},
        {"stab", ""},           {"berserk_hit", ""}, // a holy spell on another ladder
        {"frosty", "ice"},                           // off every ladder: the spell school decides
        {"brawl", ""},          {"thorns", "nature"},
        {"missile", "arcane"}, // the record's default school
        {"passive", "arcane"}, // no spell at all: the same default
        {"capital_frost", ""},  {"single0", "fire"},
    };
    // Names are compared because colours would hide a mistake: element_colours gives "" and
    // "arcane" the same set, so brawl and missile would look alike there.
    for (const row& r : rows)
        EXPECT_EQ(visual_element_of(r.id), r.element) << r.id;
}

} // namespace
