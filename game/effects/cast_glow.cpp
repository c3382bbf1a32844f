/*
 * Turns a skill id into the list of particle emitters and the ground circle colour shown during
 * its cast. The skill and its spell are looked up first, and instant, close single-target and
 * impact kind 7 skills are turned away. A skill without a visual element gets a single swirl built
 * on its own particle look. One with an element gets a gathering emitter at the hand, followed by
 * the table rows of that element, coloured from the element's colour set.
 */
#include "game/effects/cast_glow.h"

#include "game/effects/spell_elements.h"
#include "game/world/skills.h"
#include "game/world/spell.h"

#include <string_view>

namespace vessarine {

namespace {

// Which element colour a glow emitter takes, or a fixed one.
enum class tone : std::uint8_t { bright, mid, deep, fixed };

// One table emitter. The rows are filled by position, so a field moved or inserted here shifts the
// values of every row. The two fixed colours are read only where the matching tone is fixed.
struct glow_row {
    std::string_view element; // empty: the rows of every other element
    tone born_tone, dying_tone;
    glm::vec3 born_fixed, dying_fixed;
    std::int32_t style;
    std::uint64_t count;
    float size, speed, radius, lifetime, height, intensity;
    bool at_hand, dark;
};

constexpr glm::vec3 none{0.0f};

// Emitters are added in row order, so the order within an element is also the starting order. The
// rows with an empty element serve elements that have no row of their own.
const glow_row glow_rows[] = {
    {"fire", tone::bright, tone::deep, none, none, 0, 40, 0.26f, 0.7f, 0.07f, 0.35f, 0, 2.0f, true, false},
    {"fire", tone::mid, tone::deep, none, none, 0, 70, 0.13f, 1.5f, 0.9f, 1.0f, 0, 2.0f, false, false},
    {"ice", tone::mid, tone::deep, none, none, 9, 30, 0.22f, 1.8f, 0.12f, 0.9f, 0, 1.3f, true, false},
    {"ice", tone::bright, tone::mid, none, none, 3, 60, 0.09f, 1.5f, 1.1f, 1.1f, 0, 2.0f, false, false},
    {"lightning", tone::bright, tone::mid, none, none, 6, 70, 0.08f, 0.55f, 0.35f, 0.12f, 0, 3.2f, true, false},
    {"lightning", tone::bright, tone::deep, none, none, 6, 90, 0.07f, 0.35f, 0.8f, 0.16f, 0, 2.6f, false, false},
    {"holy", tone::bright, tone::mid, none, none, 0, 60, 0.12f, 1.3f, 0.85f, 1.3f, 0, 1.8f, false, false},
    {"shadow",
     tone::fixed,
     tone::fixed,
     {0.12f, 0.02f, 0.18f},
     {0.04f, 0.0f, 0.07f},
     1,
     26,
     0.9f,
     0.35f,
     0.7f,
     1.4f,
     0,
     0.45f,
     false,
     true},
    {"shadow", tone::mid, tone::deep, none, none, 0, 40, 0.16f, 0.9f, 0.8f, 1.0f, 0, 1.6f, false, false},
    {"nature", tone::bright, tone::deep, none, none, 0, 50, 0.14f, 1.1f, 0.85f, 1.1f, 0, 1.8f, false, false},
    {"", tone::bright, tone::mid, none, none, 7, 9, 0.22f, 2.0f, 0.95f, 1.0f, 0.9f, 2.6f, false, false},
    {"", tone::mid, tone::deep, none, none, 0, 40, 0.11f, 1.4f, 0.8f, 0.9f, 0, 1.8f, false, false},
};

// The fixed tone leaves the switch by break, so the final return also answers a value outside the
// enum.
glm::vec3 colour_of(tone t, const glm::vec3& fixed, const element_colour_set& c)
{
    switch (t) {
    case tone::bright:
        return c.bright;
    case tone::mid:
        return c.mid;
    case tone::deep:
        return c.deep;
    case tone::fixed:
        break;
    }
    return fixed;
}

// What every element emitter shares: no rise, born continuously, and a duration that
// the cast time overrules.
cast_emitter element_emitter()
{
    cast_emitter e;
    e.rise = 0;
    e.once = false;
    e.births = 0;
    e.duration = 0.7f;
    e.dark = false;
    return e;
}

} // namespace

bool cast_particles_look_into(const std::string& skill_id, cast_particles_look& look)
{
    // Both results are reset before the first check, so each false return below leaves look empty
    // even when the caller reuses it. Clearing the vector keeps its storage.
    look.emitters.clear();
    look.circle_colour = glm::vec3(0.0f);
    const skill* found = find_skill(skill_id);
    if (!found)
        return false;
    const std::optional<spell> cast = spell_of_skill(*found);
    if (!cast || cast->cast_time <= 0)
        return false;
    // Both conditions must hold: a single-target spell with range 6 has no glow, while one with
    // range 7, or another targeting with range 3, goes on.
    if (found->spell.targeting == "single_target" && found->spell.range <= 6)
        return false;
    if (impact_kind_of(skill_id) == 7)
        return false;

    const std::string element = visual_element_of(skill_id);
    if (element.empty()) {
        cast_emitter swirl;
        // Copies the base part alone, since particle_look knows nothing of at_hand. It has to come
        // before the assignments below, which would otherwise be overwritten; fields not set below
        // keep the skill's values. The circle colour stays zero here, so no circle is shown.
        static_cast<particle_look&>(swirl) = particle_look_of(*found);
        swirl.style = 4;
        swirl.count = 220;
        swirl.size = 0.3f;
        swirl.speed = 2.0f;
        swirl.radius = 0.95f;
        swirl.lifetime = 0.8f;
        swirl.rise = 2.1f;
        swirl.height = 0.15f;
        swirl.intensity = 3.4f;
        swirl.once = false;
        swirl.at_hand = false;
        look.emitters.push_back(swirl);
        return true;
    }

    const element_colour_set c = element_colours(element);
    look.circle_colour = 0.85f * c.mid;

    cast_emitter gather = element_emitter();
    gather.style = 10;
    gather.born = c.bright;
    gather.dying = c.mid;
    gather.count = 64;
    gather.size = 0.15f;
    gather.speed = 2.2f;
    gather.radius = 1.0f;
    gather.lifetime = 0.6f;
    gather.height = 0;
    gather.intensity = 2.4f;
    gather.at_hand = true;
    look.emitters.push_back(gather);

    // The element is not empty here, so it can't match the fallback rows directly. A first pass
    // finds out whether it has rows; if not, the key becomes empty and selects the fallback rows.
    // Fire matches two rows and ends with three emitters including the gathering one; holy matches
    // one and ends with two.
    bool named = false;
    for (const glow_row& row : glow_rows)
        if (row.element == element)
            named = true;
    const std::string_view key = named ? std::string_view(element) : std::string_view();
    for (const glow_row& row : glow_rows) {
        if (row.element != key)
            continue;
        cast_emitter e = element_emitter();
        e.style = row.style;
        e.born = colour_of(row.born_tone, row.born_fixed, c);
        e.dying = colour_of(row.dying_tone, row.dying_fixed, c);
        e.count = row.count;
        e.size = row.size;
        e.speed = row.speed;
        e.radius = row.radius;
        e.lifetime = row.lifetime;
        e.height = row.height;
        e.intensity = row.intensity;
        e.dark = row.dark;
        e.at_hand = row.at_hand;
        look.emitters.push_back(e);
    }
    return true;
}

// Builds a fresh look on each call; a caller that wants to reuse the emitter storage calls
// cast_particles_look_into directly.
std::optional<cast_particles_look> cast_particles_look_for(const std::string& skill_id)
{
    cast_particles_look look;
    if (!cast_particles_look_into(skill_id, look))
        return std::nullopt;
    return look;
}

} // namespace vessarine
