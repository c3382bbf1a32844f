// The flight looks: which row each spell id gets (bow first, then the meteor, then the
// element), the meshes, light and emitters each row carries, and the plain look's colour.
#include "game/effects/flight_look.h"

#include "game/effects/spell_elements.h"

#include "tests/game/effects/flight_skills.h"

#include <gtest/gtest.h>

namespace {

using glm::vec3;
using vessarine::element_colours;
using vessarine::flight_look;
using vessarine::flight_look_for;

// Compares component by component within 1e-5, because the wanted colours are written as short
// decimals while a look may hold a float product such as 1.3 x 0.2. A failure names the component:
// 0, 1 or 2 for red, green or blue.
void expect_look_near(const vec3& got, const vec3& want, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " component " << i;
}

// Which parts a look has, to tell the rows apart.
struct shape {
    // The table below fills this by position, so the order of the fields matters: {false, true,
    // true, true, 1, 0, 0} reads as no core, an arrow, a streak, a light, one emitter layer and no
    // core size.
    bool core, arrow, streak, light;
    std::size_t layers;
    float core_length, core_width;
};

shape shape_of(const flight_look& look)
{
    // A streak or light counts as absent when its colour is black. The core's sizes are read only
    // when there is a core and are 0 otherwise, which is what the rows without a core expect.
    return {look.core.has_value(),
            look.arrow_colour.has_value(),
            look.streak_colour != vec3(0.0f),
            look.light_colour != vec3(0.0f),
            look.layers.size(),
            look.core ? look.core->length : 0.0f,
            look.core ? look.core->width : 0.0f};
}

using flight_looks = vessarine::test::flight_skills;

TEST_F(flight_looks, each_spell_gets_the_row_of_its_kind_and_element)
{
    struct row {
        const char* id;
        shape want;
        float light_range;
    };
    // The school alone does not settle the row. In the fixture ice_shot is of the fire school and
    // chain_spark of the arcane one, and fire_arrow stands on the fire ladder but needs an arrow,
    // so it is expected among the bow skills.
    const row rows[] = {
        // bow skills: arrow and streak, no core, whatever their element
        {"shot", {false, true, true, false, 0, 0, 0}, 7},
        {"fire_arrow", {false, true, true, false, 0, 0, 0}, 7},
        {"critical_strike", {false, true, true, true, 0, 0, 0}, 5},
        {"ice_shot", {false, true, true, true, 1, 0, 0}, 5},
        {"lightning_shot", {false, true, true, true, 1, 0, 0}, 5},
        // element rows: a core, no arrow or streak
        {"ignition", {true, false, false, true, 2, 0.3f, 0.27f}, 6},
        {"fire_bolt", {true, false, false, true, 2, 0.44f, 0.4f}, 9},
        {"ice_shard", {true, false, false, true, 1, 1.1f, 0.22f}, 5},
        {"ice_cube", {true, false, false, true, 1, 0.55f, 0.5f}, 5},
        {"frostbolt", {true, false, false, true, 1, 0.75f, 0.16f}, 5},
        {"chain_spark", {true, false, false, true, 2, 0.28f, 0.28f}, 6},
        {"shadow_bolt", {true, false, false, true, 2, 0.46f, 0.42f}, 5},
        {"mind_blast", {true, false, false, true, 2, 0.36f, 0.34f}, 5},
        {"arcane_orb", {true, false, false, true, 1, 0.4f, 0.4f}, 6},
        // holy, nature, unknown: the plain look, two emitters only
        {"renew", {false, false, false, false, 2, 0, 0}, 7},
        {"thorns", {false, false, false, false, 2, 0, 0}, 7},
        {"no_such_spell", {false, false, false, false, 2, 0, 0}, 7},
    };
    for (const row& r : rows) {
        const flight_look look = flight_look_for(r.id);
        const shape got = shape_of(look);
        EXPECT_EQ(look.spell_id, r.id);
        // EXPECT rather than ASSERT, so one run reports each wrong field of each row, with the
        // spell id to tell them apart.
        EXPECT_EQ(got.core, r.want.core) << r.id;
        EXPECT_EQ(got.arrow, r.want.arrow) << r.id;
        EXPECT_EQ(got.streak, r.want.streak) << r.id;
        EXPECT_EQ(got.light, r.want.light) << r.id;
        EXPECT_EQ(got.layers, r.want.layers) << r.id;
        EXPECT_FLOAT_EQ(got.core_length, r.want.core_length) << r.id;
        EXPECT_FLOAT_EQ(got.core_width, r.want.core_width) << r.id;
        EXPECT_FLOAT_EQ(look.light_range, r.light_range) << r.id;
        // A puff is required of the other rows; for shot and fire_arrow this passes with or
        // without one.
        EXPECT_TRUE(look.puff.has_value() || std::string(r.id) == "shot" || std::string(r.id) == "fire_arrow") << r.id;
    }
}

TEST_F(flight_looks, layers_and_puffs_carry_their_fixed_fields)
{
    // A sample across the kinds of row: four with a core, the plain look (thorns) and a bow skill
    // with an emitter (ice_shot).
    for (const char* id : {"fire_bolt", "frostbolt", "chain_spark", "mind_blast", "thorns", "ice_shot"}) {
        const flight_look look = flight_look_for(id);
        for (const auto& layer : look.layers) {
            EXPECT_FLOAT_EQ(layer.duration, 0.7f) << id;
            EXPECT_FALSE(layer.once) << id;
            EXPECT_EQ(layer.births, 0.0f) << id;
        }
        // ASSERT, because the next lines dereference the puff and an empty optional must end the
        // test first.
        ASSERT_TRUE(look.puff) << id;
        EXPECT_TRUE(look.puff->once) << id;
        // Ties the two fields to each other instead of to a number, so a row may choose its own
        // lifetime as long as the duration follows it.
        EXPECT_FLOAT_EQ(look.puff->duration, look.puff->lifetime) << id;
    }
    // The fire row: a flame that keeps its axes, then a coil that turns with the flight.
    const flight_look fire = flight_look_for("fire_bolt");
    // The order of the layers is fixed too: index 0 must be the flame and index 1 the coil, so
    // swapping them in the row fails here.
    EXPECT_EQ(fire.layers[0].style, 0);
    EXPECT_FALSE(fire.layers[0].oriented);
    EXPECT_EQ(fire.layers[1].style, 11);
    EXPECT_TRUE(fire.layers[1].oriented);
    EXPECT_EQ(fire.layers[0].count, 70u);
    expect_look_near(fire.layers[1].born, element_colours("fire").mid, "fire coil");
    // Shadow smoke is dark.
    const flight_look shadow = flight_look_for("shadow_bolt");
    EXPECT_TRUE(shadow.layers[0].dark);
    EXPECT_TRUE(shadow.puff->dark);
}

TEST_F(flight_looks, bow_rows_take_their_own_elements_colours)
{
    const flight_look ice = flight_look_for("ice_shot"); // its skill is of the fire school
    // The share of the mid colour differs by row: the ice streak takes 0.8 of it and the ice light
    // all of it, while the lightning streak further down takes it undimmed.
    expect_look_near(ice.streak_colour, 0.8f * element_colours("ice").mid, "ice_shot streak");
    expect_look_near(ice.light_colour, element_colours("ice").mid, "ice_shot light");
    expect_look_near(ice.layers[0].born, element_colours("ice").bright, "ice_shot coil");
    const flight_look bolt = flight_look_for("lightning_shot");
    expect_look_near(bolt.streak_colour, element_colours("lightning").mid, "lightning_shot streak");
    expect_look_near(bolt.puff->dying, element_colours("lightning").deep, "lightning_shot puff");
    const flight_look plain = flight_look_for("shot");
    expect_look_near(*plain.arrow_colour, {0.95f, 0.9f, 0.8f}, "arrow");
    EXPECT_FLOAT_EQ(plain.arrow_length, 1.1f);
    EXPECT_FLOAT_EQ(plain.streak_length, 5.0f);
    EXPECT_FLOAT_EQ(plain.streak_width, 0.05f);
    EXPECT_FLOAT_EQ(plain.streak_opacity, 0.7f);
}

TEST_F(flight_looks, the_plain_look_is_in_the_spells_colour)
{
    // With a colour of its own.
    const flight_look coloured = flight_look_for("thorns");
    // P is the spell's own colour, (0.2, 0.9, 0.3) for thorns in the fixture. The first emitter is
    // born at 1.3 P: 0.26, 1.17 and 0.39, where green is capped at 1. The dying colours are plain
    // fractions of P and need no cap.
    expect_look_near(coloured.layers[0].born, {0.26f, 1.0f, 0.39f}, "min(1, 1.3 P)");
    expect_look_near(coloured.layers[0].dying, {0.1f, 0.45f, 0.15f}, "0.5 P");
    expect_look_near(coloured.layers[1].born, {0.2f, 0.9f, 0.3f}, "P");
    expect_look_near(coloured.puff->dying, {0.08f, 0.36f, 0.12f}, "0.4 P");
    // Without one: the spell record's default colour.
    expect_look_near(flight_look_for("grasp").layers[1].born, {0.6f, 0.6f, 1.0f}, "default colour");
    // No skill at all: the mid colour of the empty element.
    expect_look_near(flight_look_for("no_such_spell").layers[1].born, element_colours("").mid, "no skill");
}

TEST_F(flight_looks, only_the_ice_cores_are_translucent_and_shaded)
{
    // These are the ids of the first table that have a core and are not ice; a new core row
    // belongs in one of the two lists here.
    for (const char* id : {"ignition", "fire_bolt", "chain_spark", "shadow_bolt", "mind_blast", "arcane_orb"}) {
        const auto core = flight_look_for(id).core;
        ASSERT_TRUE(core) << id;
        EXPECT_EQ(core->opacity, 1.0f) << id;
        EXPECT_TRUE(core->evenly_lit) << id;
    }
    for (const char* id : {"ice_shard", "ice_cube", "frostbolt"}) {
        const flight_look look = flight_look_for(id);
        EXPECT_FLOAT_EQ(look.core->opacity, 0.85f) << id;
        EXPECT_FALSE(look.core->evenly_lit) << id;
        EXPECT_FLOAT_EQ(look.spin, 540.0f) << id;
    }
}

TEST(flight_look, an_unknown_meteor_gets_the_meteor_row)
{
    // Starts from empty tables, without the fixture, so the id is all that can lead to the meteor
    // row.
    vessarine::read_skills("");
    const flight_look meteor = flight_look_for("abyssal_meteor");
    ASSERT_TRUE(meteor.core);
    EXPECT_FALSE(meteor.arrow_colour);
    EXPECT_FLOAT_EQ(meteor.core->length, 1.5f);
    EXPECT_FLOAT_EQ(meteor.core->width, 1.3f);
    expect_look_near(meteor.streak_colour, {1, 0.36f, 0.06f}, "meteor streak");
    EXPECT_FLOAT_EQ(meteor.streak_length, 10.0f);
    EXPECT_FLOAT_EQ(meteor.spin, 120.0f);
    EXPECT_FLOAT_EQ(meteor.puff_interval, 0.03f);
    EXPECT_FLOAT_EQ(meteor.light_range, 24.0f);
    EXPECT_FLOAT_EQ(meteor.light_intensity, 5.0f);
    EXPECT_EQ(meteor.layers.size(), 2u);
    EXPECT_TRUE(meteor.puff->dark);
    // Any other unknown id: plain, and the same id always gives the same look.
    EXPECT_FALSE(flight_look_for("abyssal").core);
    // Compares the whole look, which needs the copy in meteor to equal a freshly built one in each
    // field that the comparison covers.
    EXPECT_EQ(flight_look_for("abyssal_meteor"), meteor);
    // A bow skill of that id gets the plain bow row.
    vessarine::read_skills(R"({"skills": [{"id": "abyssal_meteor", "spell": {"needs_arrow": true}}]})");
    // The same id now has a skill that needs an arrow, and the core disappears: the bow check must
    // come before the meteor check, or this would still be a meteor.
    const flight_look bow = flight_look_for("abyssal_meteor");
    EXPECT_FALSE(bow.core);
    ASSERT_TRUE(bow.arrow_colour);
    expect_look_near(*bow.arrow_colour, {0.95f, 0.9f, 0.8f}, "bow arrow");
    // The skill tables are shared by the whole program, so they are emptied again for whichever
    // test runs next.
    vessarine::read_skills("");
}

} // namespace
