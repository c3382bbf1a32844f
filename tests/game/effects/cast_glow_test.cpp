// Which spells glow while cast, and what each element's glow is made of.
#include "game/effects/cast_glow.h"
#include "game/effects/particle_look.h"
#include "game/effects/spell_elements.h"

#include "tests/game/effects/effect_skills.h"

#include <gtest/gtest.h>

namespace {

using glm::vec3;
using vessarine::cast_particles_look_for;

// Compares the three channels one by one, so that a failure names the colour and the component
// that is off.
void expect_glow_near(const vec3& got, const vec3& want, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " component " << i;
}

using cast_glows = vessarine::test::effect_skills;

// Whether a skill glows is read from the optional that cast_particles_look_for returns: an empty
// one means no glow.
TEST_F(cast_glows, only_timed_spells_out_of_melee_and_not_bows_glow)
{
    struct row {
        const char* id;
        bool glows;
    };
    // Two rows sit on either side of the melee limit: a single target within 6 gives no glow, 6.5
    // does. The self cast has a range of only 2 and still glows, so range alone must not rule a
    // spell out.
    const row rows[] = {
        {"no_such_skill", false}, {"passive", false}, // no spell
        {"fire_instant", false},                      // cast time 0
        {"melee_cast", false},                        // single target within 6
        {"near_cast", true},                          // 6.5
        {"self_cast", true},                          // self, range 2
        {"arrow_cast", false},                        // a bow skill
        {"aimed_shot", false},                        // on the archery ladder
        {"fire_bolt", true},
    };
    for (const row& r : rows)
        EXPECT_EQ(cast_particles_look_for(r.id).has_value(), r.glows) << r.id;
}

// Pins the fire glow to literal numbers, while the table for the other elements takes most of its
// colours from element_colours.
TEST_F(cast_glows, a_fire_glow_gathers_at_the_hand_and_burns_at_hand_and_body)
{
    const auto look = cast_particles_look_for("fire_bolt");
    ASSERT_TRUE(look);
    // The circle is 0.85 of the element's mid colour: 0.85 * (1.0, 0.46, 0.08) = (0.85, 0.391,
    // 0.068). The gathering emitter dies in that same mid colour.
    expect_glow_near(look->circle_colour, {0.85f, 0.391f, 0.068f}, "circle");
    ASSERT_EQ(look->emitters.size(), 3u);
    // The order of the emitters matters to these tests: the gathering one comes first, then the
    // second one at the hand, then the one at the body.
    const auto& gather = look->emitters[0];
    EXPECT_EQ(gather.style, 10);
    EXPECT_EQ(gather.count, 64u);
    EXPECT_TRUE(gather.at_hand);
    expect_glow_near(gather.born, {1.0f, 0.82f, 0.42f}, "gather born");
    expect_glow_near(gather.dying, {1.0f, 0.46f, 0.08f}, "gather dying");
    EXPECT_TRUE(look->emitters[1].at_hand);
    EXPECT_EQ(look->emitters[1].count, 40u);
    EXPECT_FALSE(look->emitters[2].at_hand);
    EXPECT_EQ(look->emitters[2].count, 70u);
    // Holds for all three emitters. The zero rise sets them apart from the swirl of a spell
    // without an element, which rises by 2.1.
    for (const auto& e : look->emitters) {
        EXPECT_FALSE(e.once);
        EXPECT_EQ(e.rise, 0.0f);
        EXPECT_FLOAT_EQ(e.duration, 0.7f);
        EXPECT_FALSE(e.dark);
    }
}

TEST_F(cast_glows, each_element_has_its_rows)
{
    // The fields stand in the order in which the braces below fill them. The first ice row reads:
    // style 9, 30 particles, size 0.22, speed 1.8, radius 0.12, lifetime 0.9, height 0, intensity
    // 1.3, at the hand, not dark.
    struct emitter_row {
        int style;
        std::uint64_t count;
        float size, speed, radius, lifetime, height, intensity;
        bool at_hand, dark;
    };
    struct row {
        const char* id;
        const char* element;
        std::vector<emitter_row> rows; // after the gathering emitter
    };
    // Fire is left out because it has a test of its own. A new element needs a row here with its
    // emitters in the order the look lists them, since they are matched by position.
    const row rows[] = {
        {"ice_lance",
         "ice",
         {{9, 30, 0.22f, 1.8f, 0.12f, 0.9f, 0, 1.3f, true, false},
          {3, 60, 0.09f, 1.5f, 1.1f, 1.1f, 0, 2.0f, false, false}}},
        {"spark",
         "lightning",
         {{6, 70, 0.08f, 0.55f, 0.35f, 0.12f, 0, 3.2f, true, false},
          {6, 90, 0.07f, 0.35f, 0.8f, 0.16f, 0, 2.6f, false, false}}},
        {"holy_light", "holy", {{0, 60, 0.12f, 1.3f, 0.85f, 1.3f, 0, 1.8f, false, false}}},
        {"shadow_bolt",
         "shadow",
         {{1, 26, 0.9f, 0.35f, 0.7f, 1.4f, 0, 0.45f, false, true},
          {0, 40, 0.16f, 0.9f, 0.8f, 1.0f, 0, 1.6f, false, false}}},
        {"thorns", "nature", {{0, 50, 0.14f, 1.1f, 0.85f, 1.1f, 0, 1.8f, false, false}}},
        {"missile",
         "arcane",
         {{7, 9, 0.22f, 2.0f, 0.95f, 1.0f, 0.9f, 2.6f, false, false},
          {0, 40, 0.11f, 1.4f, 0.8f, 0.9f, 0, 1.8f, false, false}}},
    };
    for (const row& r : rows) {
        const auto look = cast_particles_look_for(r.id);
        ASSERT_TRUE(look) << r.id;
        // Expected colours come from the palette itself, so a changed palette needs no edit in
        // this loop; only the 0.85 factor and the choice of mid and bright are fixed here.
        const auto c = vessarine::element_colours(r.element);
        expect_glow_near(look->circle_colour, 0.85f * c.mid, std::string(r.id) + " circle");
        // One more than the rows, for the gathering emitter: ice has two rows and so three
        // emitters. This must be an ASSERT, because the loop below indexes the emitters by row and
        // would run past the end of a shorter list.
        ASSERT_EQ(look->emitters.size(), r.rows.size() + 1) << r.id;
        EXPECT_EQ(look->emitters[0].style, 10) << r.id;
        expect_glow_near(look->emitters[0].born, c.bright, std::string(r.id) + " gather");
        for (std::size_t i = 0; i < r.rows.size(); ++i) {
            // Skips the gathering emitter at index 0, so row 0 is checked against emitter 1.
            const auto& e = look->emitters[i + 1];
            const emitter_row& w = r.rows[i];
            EXPECT_EQ(e.style, w.style) << r.id << " " << i;
            EXPECT_EQ(e.count, w.count) << r.id << " " << i;
            EXPECT_FLOAT_EQ(e.size, w.size) << r.id << " " << i;
            EXPECT_FLOAT_EQ(e.speed, w.speed) << r.id << " " << i;
            EXPECT_FLOAT_EQ(e.radius, w.radius) << r.id << " " << i;
            EXPECT_FLOAT_EQ(e.lifetime, w.lifetime) << r.id << " " << i;
            EXPECT_FLOAT_EQ(e.height, w.height) << r.id << " " << i;
            EXPECT_FLOAT_EQ(e.intensity, w.intensity) << r.id << " " << i;
            EXPECT_EQ(e.at_hand, w.at_hand) << r.id << " " << i;
            EXPECT_EQ(e.dark, w.dark) << r.id << " " << i;
        }
    }
    // The dark shadow smoke has colours of its own; the ice mist takes mid and deep.
    const auto shadow = cast_particles_look_for("shadow_bolt");
    // Index 1 is the first table row, the one marked dark. These colours are literals because they
    // are not taken from the shadow palette.
    expect_glow_near(shadow->emitters[1].born, {0.12f, 0.02f, 0.18f}, "smoke born");
    expect_glow_near(shadow->emitters[1].dying, {0.04f, 0.0f, 0.07f}, "smoke dying");
    const auto ice = cast_particles_look_for("ice_lance");
    expect_glow_near(ice->emitters[1].born, vessarine::element_colours("ice").mid, "mist born");
    expect_glow_near(ice->emitters[1].dying, vessarine::element_colours("ice").deep, "mist dying");
}

// With no element there is no gathering emitter either: the look holds a single emitter, placed at
// the body and not at the hand.
TEST_F(cast_glows, a_spell_without_an_element_swirls_in_its_own_colours_with_no_circle)
{
    const auto look = cast_particles_look_for("brawl");
    ASSERT_TRUE(look);
    EXPECT_EQ(look->circle_colour, vec3(0.0f));
    ASSERT_EQ(look->emitters.size(), 1u);
    const auto& e = look->emitters[0];
    // The spell's own look, from which the cast swirl takes its colours, duration and births. The
    // size, speed and other numbers checked below are the swirl's own.
    const vessarine::particle_look base = vessarine::particle_look_for("brawl", 0);
    EXPECT_EQ(e.style, 4);
    EXPECT_EQ(e.count, 220u);
    EXPECT_FLOAT_EQ(e.size, 0.3f);
    EXPECT_FLOAT_EQ(e.speed, 2.0f);
    EXPECT_FLOAT_EQ(e.radius, 0.95f);
    EXPECT_FLOAT_EQ(e.lifetime, 0.8f);
    EXPECT_FLOAT_EQ(e.rise, 2.1f);
    EXPECT_FLOAT_EQ(e.height, 0.15f);
    EXPECT_FLOAT_EQ(e.intensity, 3.4f);
    EXPECT_FALSE(e.once);
    EXPECT_FALSE(e.at_hand);
    // Compared exactly, without a tolerance, because the values should be carried over from the
    // base look unchanged.
    EXPECT_EQ(e.born, base.born);
    EXPECT_EQ(e.dying, base.dying);
    EXPECT_EQ(e.duration, base.duration);
    EXPECT_EQ(e.births, base.births); // 0.05 of the single profile, kept
}

} // namespace
