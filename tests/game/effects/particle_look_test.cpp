// The per-spell particle looks: strength, shape profiles and frost worked through the
// edge figures, the ladder colours, the 37 hand-tuned ids checked against their rows,
// and the default, flash, lasting, impact and beam looks.
#include "game/effects/beam_look.h"
#include "game/effects/particle_look.h"

#include "tests/game/effects/effect_skills.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using glm::vec3;
using vessarine::particle_look;
using vessarine::particle_look_for;

// Names the failing component in the message, since a colour that is off in one channel is
// otherwise hard to spot in a table of rows.
void expect_particle_look_near(const vec3& got, const vec3& want, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " component " << i;
}

using particle_looks = vessarine::test::effect_skills;

TEST_F(particle_looks, strength_shape_and_frost_give_the_edge_figures)
{
    // Each row gives the finished look, after strength and any frost change have been applied to
    // the figures of the skill's shape.
    struct row {
        const char* id;
        int style;
        std::uint64_t count;
        float size, speed, radius, lifetime, duration, rise, intensity;
        bool once;
    };
    // With strength s, count is base x s cut to a whole number, size is base x (0.7 + 0.3 s) and
    // intensity is (0.8 + 0.5 s) x 2.4. At s = 2.6 the single shape gives 48 x 2.6 = 124.8 -> 124,
    // 0.36 x 1.48 = 0.5328 and 2.1 x 2.4 = 5.04. The row area0 keeps the single shape at s = 1.6:
    // 76.8 -> 76. Frost then multiplies: 280 x 0.8 x 1.8 = 403.2 -> 403, speed 2.6 x 0.85 = 2.21
    // and intensity 2.88 x 1.4 = 4.032.
    const row rows[] = {
        // 48 x 0.8 = 38.4 -> 38; size 0.36 x 0.94; (0.4 + 0.8) x 2.4
        {"single0", 0, 38, 0.3384f, 2.6f, 0.35f, 0.5f, 0.6f, 0.0f, 2.88f, true},
        {"single80", 0, 96, 0.36f * 1.3f, 2.6f, 0.35f, 0.5f, 0.6f, 0.0f, 4.32f, true},
        {"single200", 0, 124, 0.5328f, 2.6f, 0.35f, 0.5f, 0.6f, 0.0f, 5.04f, true},
        {"scaled2", 0, 96, 0.36f * 1.3f, 2.6f, 0.35f, 0.5f, 0.6f, 0.0f, 4.32f, true},
        {"area4", 0, 896, 1.121f, 4.5f, 3.4f, 0.9f, 2.6f, 0.35f, 3.84f, false},
        {"area0", 0, 76, 0.4248f, 2.6f, 0.35f, 0.5f, 0.6f, 0.0f, 3.84f, true},
        {"frost_self", 1, 403, 0.73508f, 2.21f, 1.3f, 0.55f, 0.8f, -0.5f, 4.032f, false},
    };
    for (const row& r : rows) {
        // The radius of 99 is a trap: a known skill must take its size from its own spell, so
        // area4 stays at 3.4 = 0.85 x 4.
        const particle_look look = particle_look_for(r.id, 99.0f);
        EXPECT_EQ(look.style, r.style) << r.id;
        EXPECT_EQ(look.count, r.count) << r.id;
        EXPECT_NEAR(look.size, r.size, 1e-4f) << r.id;
        EXPECT_NEAR(look.speed, r.speed, 1e-5f) << r.id;
        EXPECT_NEAR(look.radius, r.radius, 1e-5f) << r.id;
        EXPECT_NEAR(look.lifetime, r.lifetime, 1e-6f) << r.id;
        EXPECT_NEAR(look.duration, r.duration, 1e-6f) << r.id;
        EXPECT_NEAR(look.rise, r.rise, 1e-6f) << r.id;
        EXPECT_NEAR(look.intensity, r.intensity, 1e-4f) << r.id;
        EXPECT_EQ(look.once, r.once) << r.id;
        // A burst that plays once gives birth to its particles within 0.05 s; a look that keeps
        // going has 0 here.
        EXPECT_NEAR(look.births, r.once ? 0.05f : 0.0f, 1e-6f) << r.id;
        EXPECT_EQ(look.height, 0.0f) << r.id;
        EXPECT_FALSE(look.dark) << r.id;
    }
}

TEST_F(particle_looks, ladders_colour_the_look_and_some_keep_the_spell_schools_style)
{
    // Only the style and the two colours are checked here; the counts and sizes belong to the test
    // above.
    struct row {
        const char* id;
        int style;
        vec3 born, dying;
    };
    // Repeated values carry meaning. The row frost_rung must come out the same as ice_lance,
    // though it gets there through its school and not its ladder. The row capital_frost must come
    // out with the style and colours of fire_bolt, not with those of frost.
    const row rows[] = {
        {"fire_bolt", 0, {1.0f, 0.58f, 0.16f}, {0.45f, 0.07f, 0.0f}},
        {"ice_lance", 1, {0.3f, 0.62f, 1.0f}, {0.78f, 0.92f, 1.0f}},
        {"spark", 2, {0.55f, 0.68f, 1.0f}, {0.06f, 0.14f, 0.7f}},
        {"holy_light", 0, {1.0f, 0.96f, 0.55f}, {1.0f, 0.74f, 0.12f}},
        {"shadow_bolt", 1, {0.88f, 0.42f, 1.0f}, {0.34f, 0.04f, 0.46f}},
        // "from the spell school": physical is style 2, holy 0, nature 1.
        {"stab", 2, {0.85f, 0.12f, 0.16f}, {0.3f, 0.0f, 0.03f}},
        {"aimed_shot", 2, {1.0f, 0.62f, 0.86f}, {0.78f, 0.24f, 0.56f}},
        {"berserk_hit", 0, {1.0f, 0.28f, 0.16f}, {0.52f, 0.03f, 0.0f}},
        {"shield_bash", 1, {0.86f, 0.88f, 0.92f}, {0.4f, 0.42f, 0.47f}},
        // Any other ladder, or none: the spell school's whole set.
        {"frost_rung", 1, {0.3f, 0.62f, 1.0f}, {0.78f, 0.92f, 1.0f}},
        {"thorns", 1, {0.55f, 0.92f, 0.42f}, {0.14f, 0.38f, 0.1f}},
        {"missile", 4, {0.78f, 0.62f, 1.0f}, {0.36f, 0.18f, 0.9f}},
        {"capital_frost", 0, {1.0f, 0.58f, 0.16f}, {0.45f, 0.07f, 0.0f}},
    };
    for (const row& r : rows) {
        const particle_look look = particle_look_for(r.id, 0);
        EXPECT_EQ(look.style, r.style) << r.id;
        expect_particle_look_near(look.born, r.born, std::string(r.id) + " born");
        expect_particle_look_near(look.dying, r.dying, std::string(r.id) + " dying");
    }
}

// Every hand-tuned id as a self-targeted fire spell of power 0 on no ladder, so that
// each kept cell shows the self profile: style 0, fire colours, base count 280, size
// 0.6392, speed 2.6, radius R = 1.3, lifetime 0.55, duration 0.8 (A 1.2, B 1.28), rise
// 0, factor 2.4, once no. Strength is 0.8: count = base x 0.8, intensity = 1.2 x t.
TEST(particle_look_overrides, every_tuned_id_matches_its_row)
{
    // Zero and negative numbers are real values in this table, for example a rise of 0 or -0.6, so
    // neither could mark a kept cell. NaN can, but it equals nothing, not even itself, and has to
    // be tested with isnan.
    constexpr float keep = std::numeric_limits<float>::quiet_NaN();
    const vec3 fire_born(1.0f, 0.58f, 0.16f), fire_dying(0.45f, 0.07f, 0.0f);
    // The numbers are the raw cells, before strength: base_count and factor are scaled in the
    // checks below, while size, speed and the times are compared as they stand. The once column
    // has no mark for keeping, because the self profile's own value is false and a kept cell looks
    // the same.
    struct row {
        const char* id;
        int style;        // -1 keeps
        vec3 born, dying; // born.r < 0 keeps both
        float base_count, size, speed, radius, lifetime, duration, rise, factor;
        bool once;
    };
    // No colour has a negative red, so -1 can mark a kept pair. The two colours are kept or
    // replaced together, and red of born alone decides for both.
    const vec3 k(-1.0f);
    // Cells written with these letters are tied to the profile and are not fixed numbers. B is 1.6
    // times the profile's duration, here 0.8 x 1.6 = 1.28; the next test shows the same cell
    // giving other values for other shapes.
    const float A = 1.2f, B = 1.28f, R = 1.3f;
    // As an example, fire_staff must give 300 x 0.8 = 240 particles, an intensity of 1.2 x 3.2 =
    // 3.84 and its own radius of 1.5. The row flash_heal keeps the factor, so its intensity is 1.2
    // x 2.4 = 2.88. The last two rows differ from a tuned id by one letter or its case and must
    // fall back to the profile: 280 x 0.8 = 224 particles, not the 24 that shot gets.
    const row rows[] = {
        {"fire_staff", 4, k, k, 300, 0.62f, 8.5f, 1.5f, 0.32f, 0.38f, 0.6f, 3.2f, false},
        {"ice_staff", 4, k, k, 300, 0.62f, 8.5f, 1.5f, 0.32f, 0.38f, 0.6f, 3.2f, false},
        {"lightning_staff", 4, k, k, 300, 0.62f, 8.5f, 1.5f, 0.32f, 0.38f, 0.6f, 3.2f, false},
        {"incineration", -1, k, k, 340, 0.42f, 7, 0.7f, 0.85f, 0.9f, 4.5f, 3.4f, false},
        {"supernova", 4, k, k, 480, 0.95f, keep, keep, 0.75f, 1, 0, 3.2f, false},
        {"abyssal_meteor", 4, k, k, 620, 0.95f, keep, keep, 0.75f, 1, 0, 3.2f, false},
        {"plasma_field", 2, {0.92f, 0.85f, 1}, {0.45f, 0.2f, 0.9f}, 300, 0.22f, 1.4f, keep, 0.45f, keep, 0, 2, false},
        {"thunderstorm",
         1,
         {0.16f, 0.15f, 0.26f},
         {0.05f, 0.05f, 0.1f},
         220,
         1.6f,
         0.55f,
         keep,
         2.6f,
         A,
         0.15f,
         0.9f,
         false},
        {"ice_age", 1, k, k, 220, 0.7f, 1.2f, keep, 1.6f, B, -0.3f, 1.3f, false},
        {"blizzard", 3, k, k, 420, 0.45f, R * 1.5f / 1.7f, keep, 1.7f, B, 0, 1.3f, false},
        {"lightning_strike", 2, k, k, 40, 0.2f, 4, 0.2f, 0.35f, 0.45f, keep, 1.6f, true},
        {"synapse_surge", 2, k, k, 40, 0.2f, 4, 0.2f, 0.35f, 0.45f, keep, 1.6f, true},
        {"flash_heal", 4, {1, 0.98f, 0.82f}, {1, 0.78f, 0.25f}, 200, 0.3f, 2.4f, 0.8f, 0.7f, 0.9f, 1.8f, keep, false},
        {"basic_heal", 4, {1, 0.98f, 0.82f}, {1, 0.78f, 0.25f}, 200, 0.3f, 2.4f, 0.8f, 0.7f, 0.9f, 1.8f, keep, false},
        {"greater_heal",
         3,
         {1, 0.95f, 0.7f},
         {1, 0.8f, 0.35f},
         260,
         0.22f,
         1.375f,
         1.1f,
         1.2f,
         1.3f,
         keep,
         2.8f,
         false},
        {"purify", 2, {1, 1, 1}, {0.62f, 0.92f, 1}, 200, 0.25f, 6, 1.2f, 0.45f, 0.55f, keep, keep, false},
        {"resurrect", 4, {1, 0.92f, 0.55f}, {1, 1, 0.92f}, 420, 0.32f, 2.2f, 1.1f, 1.2f, 2.2f, 2.4f, keep, false},
        {"aegis_barrier", 4, {1, 0.9f, 0.5f}, {1, 1, 0.9f}, 260, 0.28f, 3.2f, 1.4f, 0.8f, 1, 0.2f, keep, false},
        {"prayer_of_healing",
         3,
         {1, 0.97f, 0.78f},
         {1, 0.82f, 0.4f},
         380,
         0.22f,
         R * 1.5f / 1.6f,
         keep,
         1.6f,
         keep,
         0,
         1.8f,
         false},
        {"circle_of_healing",
         4,
         {0.85f, 1, 0.6f},
         {1, 0.86f, 0.35f},
         440,
         0.5f,
         2,
         keep,
         1.2f,
         keep,
         1.4f,
         keep,
         false},
        {"holy_smite", 2, {1, 0.92f, 0.62f}, {1, 0.62f, 0.1f}, 56, 0.28f, 5, 0.3f, 0.45f, 0.5f, keep, keep, true},
        {"basic_smite", 2, {1, 0.92f, 0.62f}, {1, 0.62f, 0.1f}, 56, 0.28f, 5, 0.3f, 0.45f, 0.5f, keep, keep, true},
        {"word_of_pain",
         1,
         {0.85f, 0.15f, 0.4f},
         {0.25f, 0, 0.18f},
         220,
         0.45f,
         1.2f,
         0.7f,
         1,
         1.2f,
         -0.6f,
         keep,
         false},
        {"mind_flay", 10, {0.85f, 0.55f, 1}, {0.45f, 0.1f, 0.7f}, 60, 0.2f, 2.5f, 1.1f, 0.45f, 0.9f, keep, keep, false},
        {"vampiric_touch",
         1,
         {1, 0.22f, 0.32f},
         {0.35f, 0, 0.06f},
         200,
         0.4f,
         1.6f,
         0.75f,
         0.8f,
         0.9f,
         keep,
         keep,
         false},
        {"psychic_scream", 4, k, k, 420, 0.5f, 9, keep, 0.6f, 0.8f, 0, keep, false},
        {"void_tendrils",
         1,
         {0.45f, 0.12f, 0.62f},
         {0.1f, 0, 0.16f},
         240,
         0.8f,
         0.8f,
         keep,
         1.4f,
         keep,
         -0.2f,
         keep,
         false},
        {"void_eruption", 4, k, k, 520, 0.9f, keep, keep, 0.75f, 1.1f, 0.6f, 3, false},
        {"cleave", 2, {1, 0.55f, 0.22f}, {0.55f, 0.02f, 0}, 44, 0.2f, 5, 0.3f, 0.4f, 0.45f, 0, 2, true},
        {"whirlwind",
         4,
         {0.55f, 0.42f, 0.3f},
         {0.22f, 0.08f, 0.05f},
         240,
         0.45f,
         keep,
         keep,
         0.8f,
         1,
         0.1f,
         0.9f,
         false},
        {"undying_rage", 0, {1, 0.55f, 0.18f}, {0.7f, 0.04f, 0}, 420, 0.55f, 5.5f, 1.1f, 0.6f, 0.8f, 0.6f, 3, false},
        {"shadowform", 4, {0.7f, 0.3f, 0.95f}, {0.1f, 0, 0.18f}, 300, keep, 2.6f, 1.2f, 1, 1.2f, 0.8f, keep, false},
        {"shot", 2, {1, 0.78f, 0.45f}, {0.45f, 0.2f, 0.06f}, 30, 0.17f, 3.4f, 0.15f, 0.32f, 0.4f, keep, 1.8f, true},
        {"basic_shot",
         2,
         {1, 0.78f, 0.45f},
         {0.45f, 0.2f, 0.06f},
         30,
         0.17f,
         3.4f,
         0.15f,
         0.32f,
         0.4f,
         keep,
         1.8f,
         true},
        {"critical_strike",
         2,
         {1, 0.45f, 0.25f},
         {0.5f, 0.02f, 0},
         46,
         0.2f,
         4.5f,
         0.15f,
         0.32f,
         0.4f,
         keep,
         1.8f,
         true},
        {"ice_shot", 2, {0.7f, 0.9f, 1}, {0.25f, 0.55f, 1}, 34, 0.17f, 3.8f, 0.2f, 0.38f, 0.45f, keep, 2, true},
        {"lightning_shot",
         2,
         {0.62f, 0.75f, 1},
         {0.1f, 0.18f, 0.85f},
         34,
         0.17f,
         3.8f,
         0.2f,
         0.38f,
         0.45f,
         keep,
         2,
         true},
        // Ids are compared whole.
        {"shots", -1, k, k, keep, keep, keep, keep, keep, keep, keep, keep, false},
        {"Shot", -1, k, k, keep, keep, keep, keep, keep, keep, keep, keep, false},
    };
    // The skill table is made from the rows themselves, so a new row is tested without a second
    // list to keep in step. Every skill gets the same spell, which makes the id the one thing that
    // can set two looks apart.
    std::string document = R"({"skills": [)";
    for (const row& r : rows) {
        // Puts a comma before each entry but the first, which still finds the opening bracket at
        // the end of the text.
        if (document.back() != '[')
            document += ",";
        document += std::string(R"({"id": ")") + r.id + R"(", "spell": {"school": "fire", "targeting": "self"}})";
    }
    document += "]}";
    vessarine::read_skills(document);
    // If an entry were refused or merged with another, its id would be unknown and get the default
    // burst, and the checks would fail with misleading numbers. The count catches that first.
    ASSERT_EQ(vessarine::skills().size(), std::size(rows));

    // Turns a kept cell into the profile's figure, so each check below can be written once for
    // both cases.
    auto pick = [](float cell, float kept) { return std::isnan(cell) ? kept : cell; };
    for (const row& r : rows) {
        const particle_look look = particle_look_for(r.id, 0);
        EXPECT_EQ(look.style, r.style < 0 ? 0 : r.style) << r.id;
        expect_particle_look_near(look.born, r.born.r < 0 ? fire_born : r.born, std::string(r.id) + " born");
        expect_particle_look_near(look.dying, r.born.r < 0 ? fire_dying : r.dying, std::string(r.id) + " dying");
        const float base = pick(r.base_count, 280);
        // The product is cut towards zero, as in the look itself: critical_strike has 46 x 0.8 =
        // 36.8, which makes 36.
        EXPECT_EQ(look.count, static_cast<std::uint64_t>(base * 0.8f)) << r.id;
        // The self profile's size of 0.68 times the size factor at strength 0.8, which is 0.7 +
        // 0.3 x 0.8 = 0.94.
        EXPECT_NEAR(look.size, pick(r.size, 0.68f * 0.94f), 1e-5f) << r.id;
        EXPECT_NEAR(look.speed, pick(r.speed, 2.6f), 1e-5f) << r.id;
        EXPECT_NEAR(look.radius, pick(r.radius, R), 1e-6f) << r.id;
        EXPECT_NEAR(look.lifetime, pick(r.lifetime, 0.55f), 1e-6f) << r.id;
        EXPECT_NEAR(look.duration, pick(r.duration, 0.8f), 1e-6f) << r.id;
        EXPECT_NEAR(look.rise, pick(r.rise, 0.0f), 1e-6f) << r.id;
        // The 1.2 is the brightness term at strength 0.8: 0.8 + 0.5 x 0.8.
        EXPECT_NEAR(look.intensity, 1.2f * pick(r.factor, 2.4f), 1e-5f) << r.id;
        EXPECT_EQ(look.once, r.once) << r.id;
    }
    // The table is shared by the whole process and this test has no fixture to renew it, so it
    // does so itself.
    vessarine::read_skills("");
}

TEST(particle_look_overrides, a_cells_reference_to_the_profile_follows_the_skills_shape)
{
    // Blizzard's speed is R x 1.5 / 1.7 and its duration B, whatever the profile.
    vessarine::read_skills(R"({"skills": [{"id": "blizzard", "spell": {"targeting": "ground_area", "radius": 4}}]})");
    particle_look look = particle_look_for("blizzard", 0);
    EXPECT_NEAR(look.speed, 3.0f, 1e-5f);
    EXPECT_NEAR(look.duration, 4.16f, 1e-6f);
    EXPECT_NEAR(look.radius, 3.4f, 1e-6f);
    // The same id with an empty spell falls into the single shape, with R = 0.35 and a duration of
    // 0.6: speed 0.35 x 1.5 / 1.7 = 0.30882 and duration 0.6 x 1.6 = 0.96. A tuned row that stored
    // plain numbers would fail one of the two halves.
    vessarine::read_skills(R"({"skills": [{"id": "blizzard", "spell": {}}]})");
    look = particle_look_for("blizzard", 0);
    EXPECT_NEAR(look.speed, 0.30882f, 1e-4f);
    EXPECT_NEAR(look.duration, 0.96f, 1e-6f);
    EXPECT_TRUE(look.once); // the single profile's, kept
    // fire_staff takes 300 x u whatever the profile: strength 1.6 on a ground point.
    vessarine::read_skills(R"({"skills": [{"id": "fire_staff", "spell": {"targeting": "ground_area"}}]})");
    // 300 x 1.6 = 480. No radius is given, so the strength follows from the targeting alone.
    EXPECT_EQ(particle_look_for("fire_staff", 0).count, 480u);
    vessarine::read_skills("");
}

TEST_F(particle_looks, an_unknown_id_gets_the_default_fire_burst_sized_by_the_area)
{
    // An id without a skill has no spell to take a size from, so here the radius argument counts:
    // 2.0 x 0.85 = 1.7, and the wide area raises the count to 300.
    particle_look look = particle_look_for("no_such_skill", 2.0f);
    EXPECT_EQ(look.count, 300u);
    EXPECT_NEAR(look.radius, 1.7f, 1e-6f);
    EXPECT_EQ(look.style, 0);
    expect_particle_look_near(look.born, {1.0f, 0.6f, 0.2f}, "born");
    expect_particle_look_near(look.dying, {0.45f, 0.08f, 0.0f}, "dying");
    EXPECT_FLOAT_EQ(look.size, 0.34f);
    EXPECT_FLOAT_EQ(look.speed, 3.2f);
    EXPECT_FLOAT_EQ(look.lifetime, 0.55f);
    EXPECT_FLOAT_EQ(look.duration, 0.7f);
    EXPECT_FLOAT_EQ(look.intensity, 2.4f);
    EXPECT_FALSE(look.once);

    // With no area the radius does not shrink to nothing but is 0.6. The calls after it pin down
    // the rest: at 1.5 the count is still the small 120, and at 1.0 the radius is already 0.85 x
    // 1.0.
    look = particle_look_for("no_such_skill", 0.0f);
    EXPECT_EQ(look.count, 120u);
    EXPECT_NEAR(look.radius, 0.6f, 1e-6f);
    EXPECT_EQ(particle_look_for("no_such_skill", 1.5f).count, 120u);
    EXPECT_NEAR(particle_look_for("no_such_skill", 1.0f).radius, 0.85f, 1e-6f);
    // A known id ignores the radius.
    EXPECT_EQ(particle_look_for("single0", 2.0f), particle_look_for("single0", 0.0f));
}

TEST(particle_look_shapes, flash_and_lasting_looks)
{
    // The dying colour is 0.6 of the born one in every channel: (1, 0.5, 0.25) becomes (0.6, 0.3,
    // 0.15). The speed is 0, so the few particles glow where they are and do not spread.
    const particle_look flash = vessarine::flash_burst_look({1.0f, 0.5f, 0.25f}, 2.0f, 0.3f);
    EXPECT_EQ(flash.style, 4);
    expect_particle_look_near(flash.dying, {0.6f, 0.3f, 0.15f}, "flash dying");
    EXPECT_EQ(flash.count, 4u);
    EXPECT_FLOAT_EQ(flash.radius, 0.16f);
    EXPECT_FLOAT_EQ(flash.duration, 0.35f);
    EXPECT_FLOAT_EQ(flash.intensity, 1.3f);
    EXPECT_EQ(flash.speed, 0.0f);
    EXPECT_TRUE(flash.once);

    // Lasting looks are a set of their own, apart from the burst of the same id: whirlwind has
    // style 8 and 320 particles here, against style 4 and a base count of 240 in the tuned rows. A
    // change to one does not carry over to the other.
    const auto whirl = vessarine::lasting_look_for("whirlwind");
    ASSERT_TRUE(whirl);
    EXPECT_EQ(whirl->style, 8);
    EXPECT_EQ(whirl->count, 320u);
    EXPECT_FLOAT_EQ(whirl->radius, 2.4f);
    EXPECT_FLOAT_EQ(whirl->speed, 9.0f);
    const auto rage = vessarine::lasting_look_for("undying_rage");
    ASSERT_TRUE(rage);
    EXPECT_EQ(rage->style, 0);
    EXPECT_EQ(rage->count, 300u);
    EXPECT_FLOAT_EQ(rage->intensity, 2.4f);
    expect_particle_look_near(rage->born, {1.0f, 0.48f, 0.12f}, "rage born");
    // The result is empty for an id that is not in the set, and case counts, so callers have to
    // test it before use.
    EXPECT_FALSE(vessarine::lasting_look_for("Whirlwind"));
    EXPECT_FALSE(vessarine::lasting_look_for(""));
}

TEST_F(particle_looks, impacts_need_an_element_and_a_reach_beyond_melee)
{
    // Replaces the fixture's table with skills that sit on both sides of each rule. A range of 6
    // gives no impact and 6.5 does, so the limit itself is still melee. The self-targeted skill
    // reaches just 2 and yet has one, as the range rule does not hold for it. The physical one has
    // reach enough but no element.
    vessarine::read_skills(R"({"skills": [
        {"id": "reach6", "spell": {"school": "fire", "range": 6}},
        {"id": "reach65", "spell": {"school": "fire", "range": 6.5}},
        {"id": "ice65", "spell": {"school": "frost", "range": 6.5}},
        {"id": "self_near", "spell": {"school": "holy", "targeting": "self", "range": 2}},
        {"id": "plain", "spell": {"school": "physical", "range": 28}}]})");
    EXPECT_TRUE(vessarine::impact_particles_for("reach6").empty());
    EXPECT_TRUE(vessarine::impact_particles_for("plain").empty());
    EXPECT_TRUE(vessarine::impact_particles_for("no_such_skill").empty());
    EXPECT_EQ(vessarine::impact_particles_for("self_near").size(), 2u);

    // The order of the pair is part of the contract: the flash comes first, the sparks second. The
    // size is asserted because the checks index both.
    const auto fire = vessarine::impact_particles_for("reach65");
    ASSERT_EQ(fire.size(), 2u);
    // The expected flash is built with the same function the look uses, so this checks which
    // colour, size and time are passed in; the function's own figures are covered by the test
    // above.
    EXPECT_EQ(fire[0], vessarine::flash_burst_look({1.0f, 0.46f, 0.08f}, 0.9f, 0.2f));
    EXPECT_EQ(fire[1].style, 0);
    EXPECT_FLOAT_EQ(fire[1].speed, 2.0f);
    expect_particle_look_near(fire[1].born, {1.0f, 0.82f, 0.42f}, "fire sparks born");
    expect_particle_look_near(fire[1].dying, {0.5f, 0.06f, 0.0f}, "fire sparks dying");
    EXPECT_EQ(fire[1].count, 18u);
    EXPECT_FLOAT_EQ(fire[1].duration, 0.35f);
    EXPECT_TRUE(fire[1].once);

    // Frost sparks differ from fire in more than colour: they have style 2 in place of 0 and fly
    // at 3.0 in place of 2.0.
    const auto ice = vessarine::impact_particles_for("ice65");
    ASSERT_EQ(ice.size(), 2u);
    EXPECT_EQ(ice[1].style, 2);
    EXPECT_FLOAT_EQ(ice[1].speed, 3.0f);
    expect_particle_look_near(ice[0].born, {0.35f, 0.66f, 1.0f}, "ice flash");
}

TEST(beam_looks, every_row_and_the_plain_beam)
{
    using vessarine::beam_look;
    // The look is filled by position, and most of its fields are floats. Moving a field within
    // beam_look would still compile but put these numbers in the wrong places, so the rows must
    // change along with it.
    struct row {
        const char* id;
        beam_look look;
    };
    // The last two rows hold the same values on purpose: an id without a beam of its own, be it a
    // named spell or an empty string, gets the plain beam. Several ids share a look, such as
    // holy_smite and basic_smite, and each is listed so that none can drop out unnoticed.
    const row rows[] = {
        {"lightning_strike",
         {{0.95f, 0.97f, 1}, {0.3f, 0.48f, 1}, 0.14f, 0.9f, 1, 0.35f, 0.07f, 3, 0.45f, true, 9, 18}},
        {"synapse_surge", {{0.95f, 0.97f, 1}, {0.55f, 0.35f, 1}, 0.18f, 1.2f, 1, 0.35f, 0.07f, 4, 0.45f, true, 9, 18}},
        {"holy_smite", {{1, 0.97f, 0.8f}, {1, 0.78f, 0.28f}, 0.45f, 1.8f, 1, 0.3f, 0, 0, 0.55f, false, 6, 14}},
        {"basic_smite", {{1, 0.97f, 0.8f}, {1, 0.78f, 0.28f}, 0.45f, 1.8f, 1, 0.3f, 0, 0, 0.55f, false, 6, 14}},
        {"greater_heal", {{1, 0.95f, 0.7f}, {1, 0.85f, 0.45f}, 1.1f, 2.6f, 0.28f, 0.12f, 0, 0, 1.3f, false, 3, 14}},
        {"resurrect", {{1, 0.95f, 0.7f}, {1, 0.85f, 0.45f}, 1.4f, 3.2f, 0.28f, 0.12f, 0, 0, 2.4f, false, 3, 14}},
        {"flash_heal", {{1, 0.96f, 0.74f}, {1, 0.84f, 0.4f}, 0.6f, 1.6f, 0.32f, 0.14f, 0, 0, 0.75f, false, 2.5f, 14}},
        {"basic_heal", {{1, 0.96f, 0.74f}, {1, 0.84f, 0.4f}, 0.6f, 1.6f, 0.32f, 0.14f, 0, 0, 0.75f, false, 2.5f, 14}},
        {"teleport", {{0.88f, 0.8f, 1}, {0.55f, 0.36f, 1}, 0.9f, 2.4f, 0.32f, 0.14f, 0, 0, 1.6f, false, 3, 14}},
        {"mind_flay", {{0.85f, 0.55f, 1}, {0.45f, 0.05f, 0.7f}, 0.07f, 0.35f, 1, 0.4f, 0.04f, 0, 0.9f, false, 0, 14}},
        {"vampiric_touch", {{1, 0.35f, 0.45f}, {0.55f, 0, 0.1f}, 0.07f, 0.35f, 1, 0.4f, 0.04f, 0, 0.9f, false, 0, 14}},
        {"fireball", {{0.92f, 0.95f, 1}, {0.3f, 0.45f, 1}, 0.16f, 0.7f, 1, 0.35f, 0, 0, 0.4f, false, 0, 14}},
        {"", {{0.92f, 0.95f, 1}, {0.3f, 0.45f, 1}, 0.16f, 0.7f, 1, 0.35f, 0, 0, 0.4f, false, 0, 14}},
    };
    for (const row& r : rows)
        EXPECT_EQ(vessarine::beam_look_for(r.id), r.look) << r.id;
}

} // namespace
