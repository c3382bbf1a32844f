/*
 * Turns a skill into the numbers that describe its particle burst. particle_look_of works in
 * layers: school and ladder colours, a shape profile chosen by targeting, strength from power,
 * frost changes, then a table of hand-tuned values. The order matters, because a later layer
 * overwrites or scales what an earlier one left. particle_look_for reaches it by skill id and has
 * a plain orange look for unknown ids. The flash, lasting and impact looks are built from
 * constants and element colours instead, without profiles or table. Nothing here keeps state
 * between calls.
 */
#include "game/effects/particle_look.h"

#include "game/effects/spell_elements.h"
#include "game/world/skills.h"
#include "game/world/spell.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vessarine {

namespace {

// ---------------------------------------------------------------- colours by ladder

struct ladder_colours {
    // Compared with the result of school_of; the first equal row wins. A ladder without a row
    // keeps the colours and style of the spell's school.
    std::string_view ladder;
    std::int32_t style; // -1: the spell school's style
    glm::vec3 born, dying;
};

constexpr ladder_colours ladder_rows[] = {
    {"fire", 0, {1.0f, 0.58f, 0.16f}, {0.45f, 0.07f, 0.0f}},
    {"ice", 1, {0.3f, 0.62f, 1.0f}, {0.78f, 0.92f, 1.0f}},
    {"lightning", 2, {0.55f, 0.68f, 1.0f}, {0.06f, 0.14f, 0.7f}},
    {"holy", 0, {1.0f, 0.96f, 0.55f}, {1.0f, 0.74f, 0.12f}},
    {"shadow", 1, {0.88f, 0.42f, 1.0f}, {0.34f, 0.04f, 0.46f}},
    {"assassination", -1, {0.85f, 0.12f, 0.16f}, {0.3f, 0.0f, 0.03f}},
    {"archery", -1, {1.0f, 0.62f, 0.86f}, {0.78f, 0.24f, 0.56f}},
    {"berserker", -1, {1.0f, 0.28f, 0.16f}, {0.52f, 0.03f, 0.0f}},
    {"tank", -1, {0.86f, 0.88f, 0.92f}, {0.4f, 0.42f, 0.47f}},
};

// ---------------------------------------------------------------- shape profiles

struct profile {
    // Kept as float because the strength multiplies it before the cut to a whole number. The frost
    // count is about 1.8 times the plain one and the frost speed 0.85 times, so retune them in
    // pairs.
    float base_count, frost_base_count;
    float base_size;
    float speed, frost_speed;
    float radius; // for ground area: a share of the spell's radius
    float lifetime, duration, rise;
    bool once;
    float births;
    // Lower bound of the strength; the upper bound is 2.6 for all profiles.
    float least_strength;
    float long_a, long_b; // the long durations the overrides name A and B
};

// The values are positional and nearly all floats, so a field added in the middle of profile would
// shift the rest, mostly without a compile error.
constexpr profile single_profile = {48, 86, 0.36f, 2.6f, 2.21f, 0.35f, 0.5f, 0.6f, 0, true, 0.05f, 0.8f, 0.9f, 0.96f};
constexpr profile self_profile = {280, 504, 0.68f, 2.6f, 2.21f, 1.3f, 0.55f, 0.8f, 0, false, 0, 0.8f, 1.2f, 1.28f};
constexpr profile area_profile = {560,  1008,  0.95f, 4.5f, 3.825f, 0.85f, 0.9f,
                                  2.6f, 0.35f, false, 0,    1.6f,   3.9f,  4.16f};
// Equal to single_profile except for the least strength, 1.6 instead of 0.8.
constexpr profile point_profile = {48, 86, 0.36f, 2.6f, 2.21f, 0.35f, 0.5f, 0.6f, 0, true, 0.05f, 1.6f, 0.9f, 0.96f};

// ---------------------------------------------------------------- per-skill overrides

// One cell of the override table: keep the value worked out so far, take a number,
// take one of the profile's long durations, or take the profile radius R x a / b.
struct cell {
    enum kind_t : std::uint8_t { keep, value, long_a, long_b, radius_ratio } kind = keep;
    float a = 0, b = 1;
};
// Keeps whatever the earlier steps left, which for a frost spell is the frost value and not the
// plain profile one.
constexpr cell k{};
constexpr cell v(float x) { return {cell::value, x, 1}; }
constexpr cell A{cell::long_a, 0, 1};
constexpr cell B{cell::long_b, 0, 1};
// In the speed column, R(1.5f, 1.7f) on a ground area of radius 10 has a profile radius of 8.5 and
// gives 8.5 * 1.5 / 1.7 = 7.5, so the speed grows with the area.
constexpr cell R(float a, float b) { return {cell::radius_ratio, a, b}; }

// The flag is needed because every colour, black included, is a valid value and could not mark an
// empty cell.
struct colour_cell {
    bool set = false;
    glm::vec3 born{0.0f}, dying{0.0f};
};
constexpr colour_cell keep_colours{};
constexpr colour_cell c(glm::vec3 born, glm::vec3 dying) { return {true, born, dying}; }

struct override_row {
    // Up to three skills share a row; unused places hold empty views.
    std::array<std::string_view, 3> ids;
    std::int32_t style; // -1 keeps
    colour_cell colours;
    cell base_count, size, speed, radius, lifetime, duration, rise, factor;
    bool once; // true sets once; false keeps it
};

using v3 = glm::vec3;
constexpr bool yes = true;
constexpr bool no = false;

// style, colours, base count, size, speed, radius, lifetime, duration, rise, factor t, once
const override_row override_rows[] = {
    {{"fire_staff", "ice_staff", "lightning_staff"},
     4,
     keep_colours,
     v(300),
     v(0.62f),
     v(8.5f),
     v(1.5f),
     v(0.32f),
     v(0.38f),
     v(0.6f),
     v(3.2f),
     no},
    {{"incineration"}, -1, keep_colours, v(340), v(0.42f), v(7), v(0.7f), v(0.85f), v(0.9f), v(4.5f), v(3.4f), no},
    {{"supernova"}, 4, keep_colours, v(480), v(0.95f), k, k, v(0.75f), v(1), v(0), v(3.2f), no},
    {{"abyssal_meteor"}, 4, keep_colours, v(620), v(0.95f), k, k, v(0.75f), v(1), v(0), v(3.2f), no},
    {{"plasma_field"},
     2,
     c(v3(0.92f, 0.85f, 1), v3(0.45f, 0.2f, 0.9f)),
     v(300),
     v(0.22f),
     v(1.4f),
     k,
     v(0.45f),
     k,
     v(0),
     v(2),
     no},
    {{"thunderstorm"},
     1,
     c(v3(0.16f, 0.15f, 0.26f), v3(0.05f, 0.05f, 0.1f)),
     v(220),
     v(1.6f),
     v(0.55f),
     k,
     v(2.6f),
     A,
     v(0.15f),
     v(0.9f),
     no},
    {{"ice_age"}, 1, keep_colours, v(220), v(0.7f), v(1.2f), k, v(1.6f), B, v(-0.3f), v(1.3f), no},
    {{"blizzard"}, 3, keep_colours, v(420), v(0.45f), R(1.5f, 1.7f), k, v(1.7f), B, v(0), v(1.3f), no},
    {{"lightning_strike", "synapse_surge"},
     2,
     keep_colours,
     v(40),
     v(0.2f),
     v(4),
     v(0.2f),
     v(0.35f),
     v(0.45f),
     k,
     v(1.6f),
     yes},
    {{"flash_heal", "basic_heal"},
     4,
     c(v3(1, 0.98f, 0.82f), v3(1, 0.78f, 0.25f)),
     v(200),
     v(0.3f),
     v(2.4f),
     v(0.8f),
     v(0.7f),
     v(0.9f),
     v(1.8f),
     k,
     no},
    {{"greater_heal"},
     3,
     c(v3(1, 0.95f, 0.7f), v3(1, 0.8f, 0.35f)),
     v(260),
     v(0.22f),
     v(1.375f),
     v(1.1f),
     v(1.2f),
     v(1.3f),
     k,
     v(2.8f),
     no},
    {{"purify"}, 2, c(v3(1, 1, 1), v3(0.62f, 0.92f, 1)), v(200), v(0.25f), v(6), v(1.2f), v(0.45f), v(0.55f), k, k, no},
    {{"resurrect"},
     4,
     c(v3(1, 0.92f, 0.55f), v3(1, 1, 0.92f)),
     v(420),
     v(0.32f),
     v(2.2f),
     v(1.1f),
     v(1.2f),
     v(2.2f),
     v(2.4f),
     k,
     no},
    {{"aegis_barrier"},
     4,
     c(v3(1, 0.9f, 0.5f), v3(1, 1, 0.9f)),
     v(260),
     v(0.28f),
     v(3.2f),
     v(1.4f),
     v(0.8f),
     v(1),
     v(0.2f),
     k,
     no},
    {{"prayer_of_healing"},
     3,
     c(v3(1, 0.97f, 0.78f), v3(1, 0.82f, 0.4f)),
     v(380),
     v(0.22f),
     R(1.5f, 1.6f),
     k,
     v(1.6f),
     k,
     v(0),
     v(1.8f),
     no},
    {{"circle_of_healing"},
     4,
     c(v3(0.85f, 1, 0.6f), v3(1, 0.86f, 0.35f)),
     v(440),
     v(0.5f),
     v(2),
     k,
     v(1.2f),
     k,
     v(1.4f),
     k,
     no},
    {{"holy_smite", "basic_smite"},
     2,
     c(v3(1, 0.92f, 0.62f), v3(1, 0.62f, 0.1f)),
     v(56),
     v(0.28f),
     v(5),
     v(0.3f),
     v(0.45f),
     v(0.5f),
     k,
     k,
     yes},
    {{"word_of_pain"},
     1,
     c(v3(0.85f, 0.15f, 0.4f), v3(0.25f, 0, 0.18f)),
     v(220),
     v(0.45f),
     v(1.2f),
     v(0.7f),
     v(1),
     v(1.2f),
     v(-0.6f),
     k,
     no},
    {{"mind_flay"},
     10,
     c(v3(0.85f, 0.55f, 1), v3(0.45f, 0.1f, 0.7f)),
     v(60),
     v(0.2f),
     v(2.5f),
     v(1.1f),
     v(0.45f),
     v(0.9f),
     k,
     k,
     no},
    {{"vampiric_touch"},
     1,
     c(v3(1, 0.22f, 0.32f), v3(0.35f, 0, 0.06f)),
     v(200),
     v(0.4f),
     v(1.6f),
     v(0.75f),
     v(0.8f),
     v(0.9f),
     k,
     k,
     no},
    {{"psychic_scream"}, 4, keep_colours, v(420), v(0.5f), v(9), k, v(0.6f), v(0.8f), v(0), k, no},
    {{"void_tendrils"},
     1,
     c(v3(0.45f, 0.12f, 0.62f), v3(0.1f, 0, 0.16f)),
     v(240),
     v(0.8f),
     v(0.8f),
     k,
     v(1.4f),
     k,
     v(-0.2f),
     k,
     no},
    {{"void_eruption"}, 4, keep_colours, v(520), v(0.9f), k, k, v(0.75f), v(1.1f), v(0.6f), v(3), no},
    {{"cleave"},
     2,
     c(v3(1, 0.55f, 0.22f), v3(0.55f, 0.02f, 0)),
     v(44),
     v(0.2f),
     v(5),
     v(0.3f),
     v(0.4f),
     v(0.45f),
     v(0),
     v(2),
     yes},
    {{"whirlwind"},
     4,
     c(v3(0.55f, 0.42f, 0.3f), v3(0.22f, 0.08f, 0.05f)),
     v(240),
     v(0.45f),
     k,
     k,
     v(0.8f),
     v(1),
     v(0.1f),
     v(0.9f),
     no},
    {{"undying_rage"},
     0,
     c(v3(1, 0.55f, 0.18f), v3(0.7f, 0.04f, 0)),
     v(420),
     v(0.55f),
     v(5.5f),
     v(1.1f),
     v(0.6f),
     v(0.8f),
     v(0.6f),
     v(3),
     no},
    {{"shadowform"},
     4,
     c(v3(0.7f, 0.3f, 0.95f), v3(0.1f, 0, 0.18f)),
     v(300),
     k,
     v(2.6f),
     v(1.2f),
     v(1),
     v(1.2f),
     v(0.8f),
     k,
     no},
    {{"shot", "basic_shot"},
     2,
     c(v3(1, 0.78f, 0.45f), v3(0.45f, 0.2f, 0.06f)),
     v(30),
     v(0.17f),
     v(3.4f),
     v(0.15f),
     v(0.32f),
     v(0.4f),
     k,
     v(1.8f),
     yes},
    {{"critical_strike"},
     2,
     c(v3(1, 0.45f, 0.25f), v3(0.5f, 0.02f, 0)),
     v(46),
     v(0.2f),
     v(4.5f),
     v(0.15f),
     v(0.32f),
     v(0.4f),
     k,
     v(1.8f),
     yes},
    {{"ice_shot"},
     2,
     c(v3(0.7f, 0.9f, 1), v3(0.25f, 0.55f, 1)),
     v(34),
     v(0.17f),
     v(3.8f),
     v(0.2f),
     v(0.38f),
     v(0.45f),
     k,
     v(2),
     yes},
    {{"lightning_shot"},
     2,
     c(v3(0.62f, 0.75f, 1), v3(0.1f, 0.18f, 0.85f)),
     v(34),
     v(0.17f),
     v(3.8f),
     v(0.2f),
     v(0.38f),
     v(0.45f),
     k,
     v(2),
     yes},
};

// First matching row, or null for a skill without hand tuning. The pointer leads into the static
// table, so it stays valid and must not be freed.
const override_row* override_of(const std::string& id)
{
    // Without the test for empty names, an empty id would match the unused places of the first row
    // that names fewer than three skills.
    for (const override_row& row : override_rows)
        for (std::string_view name : row.ids)
            if (!name.empty() && name == id)
                return &row;
    return nullptr;
}

// Writes one cell over target, which already holds the result of the earlier steps. The long
// durations belong to the profile in use: A is 3.9 for a ground area but 0.9 for a single target.
// The ratio works on the radius already scaled by the spell, which is why it is passed beside the
// profile.
void apply(const cell& at, float& target, const profile& p, float profile_radius)
{
    switch (at.kind) {
    case cell::keep:
        break;
    case cell::value:
        target = at.a;
        break;
    case cell::long_a:
        target = p.long_a;
        break;
    case cell::long_b:
        target = p.long_b;
        break;
    case cell::radius_ratio:
        target = profile_radius * at.a / at.b;
        break;
    }
}

} // namespace

// Example without frost or a table row: a scaling single-target spell of power 1.5 has strength
// 1.5, size 0.36 * 1.15 = 0.414, count 48 * 1.5 = 72 and intensity 1.55 * 2.4 = 3.72.
particle_look particle_look_of(const skill& source)
{
    const spell_data& spell = source.spell;
    particle_look look;

    // 1. Colours and style by the ladder that holds the skill.
    const std::string& ladder = school_of(source);
    // Set first as the fallback, both for ladders missing from the table and for rows whose style
    // is -1.
    const school_colour_set from_school = school_colours(spell.school);
    look.style = from_school.style;
    look.born = from_school.born;
    look.dying = from_school.dying;
    for (const ladder_colours& row : ladder_rows) {
        if (row.ladder != ladder)
            continue;
        if (row.style >= 0)
            look.style = row.style;
        look.born = row.born;
        look.dying = row.dying;
        break;
    }

    // 2. Shape profile.
    const profile* p = &single_profile;
    // A ground spell without a radius takes the point burst, since a share of 0 would put all
    // particles on one spot. Targeting other than the two names tested here stays with
    // single_profile.
    if (spell.targeting == "ground_area")
        p = spell.radius > 0 ? &area_profile : &point_profile;
    else if (spell.targeting == "self")
        p = &self_profile;
    // Profiles are told apart by address. A ground area of radius 6 gets 5.1; the other profiles
    // use their fixed radius whatever the spell's own is.
    const float profile_radius = p == &area_profile ? 0.85f * spell.radius : p->radius;
    float base_count = p->base_count;
    look.speed = p->speed;
    look.radius = profile_radius;
    look.lifetime = p->lifetime;
    look.duration = p->duration;
    look.rise = p->rise;
    look.once = p->once;
    look.births = p->births;

    // 3. Strength: power is already a share of attack when the spell scales.
    const float l = spell.scales ? spell.power : spell.power / 40.0f;
    // Flat power is divided by 40 to reach the same scale: 60 becomes 1.5, while 200 becomes 5 and
    // is cut to 2.6. A weak ground spell is lifted to 1.6, so its burst still fills the area.
    const float u = std::clamp(l, p->least_strength, 2.6f);
    // The factor is 1 at strength 1 and 1.48 at 2.6, so size grows much more slowly than count,
    // which is proportional to strength.
    look.size = p->base_size * (0.3f * u + 0.7f);

    // 4. Frost.
    float t = 2.4f;
    // Decided by the spell's school, not by the ladder that gave the colours. This must stay
    // before the table lookup, so that a hand-tuned value has the last word.
    if (spell.school == "frost") {
        look.rise = -0.5f;
        base_count = p->frost_base_count;
        look.speed = p->frost_speed;
        look.size *= 1.15f;
        // 1.4 times the usual 2.4; it reaches the look only through the intensity at the end.
        t = 3.36f;
    }

    // 5. The hand-tuned skills.
    if (const override_row* row = override_of(source.id)) {
        // Values in a row replace the frost results outright: a size of 0.7 stays 0.7 for a frost
        // spell, without the 1.15.
        if (row->style >= 0)
            look.style = row->style;
        if (row->colours.set) {
            look.born = row->colours.born;
            look.dying = row->colours.dying;
        }
        // The count cell is a base, still to be multiplied by the strength: 300 at strength 1.6
        // ends as 480. Speed, radius and the times are final as written.
        apply(row->base_count, base_count, *p, profile_radius);
        apply(row->size, look.size, *p, profile_radius);
        apply(row->speed, look.speed, *p, profile_radius);
        apply(row->radius, look.radius, *p, profile_radius);
        apply(row->lifetime, look.lifetime, *p, profile_radius);
        apply(row->duration, look.duration, *p, profile_radius);
        apply(row->rise, look.rise, *p, profile_radius);
        apply(row->factor, t, *p, profile_radius);
        if (row->once)
            look.once = true;
    }

    // 6. Count (truncated towards zero, worked out in float) and intensity.
    look.count = static_cast<std::uint64_t>(base_count * u);
    // The 0.8 is there at any strength, so weak spells keep a good part of their glow: strength
    // 0.8 gives 1.2 * t, strength 2.6 gives 2.1 * t.
    look.intensity = (0.5f * u + 0.8f) * t;
    return look;
}

// area_radius counts only for an id that find_skill does not know; a known skill uses the radius
// in its own spell data.
particle_look particle_look_for(const std::string& skill_id, float area_radius)
{
    if (const skill* found = find_skill(skill_id))
        return particle_look_of(*found);
    // Fields not set below, such as rise, births and once, keep the defaults of particle_look, so
    // changing those defaults changes this look too.
    particle_look look;
    look.style = 0;
    look.born = {1.0f, 0.6f, 0.2f};
    look.dying = {0.45f, 0.08f, 0.0f};
    look.count = area_radius > 1.5f ? 300 : 120;
    look.size = 0.34f;
    look.speed = 3.2f;
    // The same 0.85 share as for ground areas: a radius of 4 gives 3.4 and, being above 1.5, 300
    // particles. Zero or less gives the small burst of 120 within 0.6.
    look.radius = area_radius > 0 ? 0.85f * area_radius : 0.6f;
    look.lifetime = 0.55f;
    look.duration = 0.7f;
    look.intensity = 2.4f;
    return look;
}

// A flash made of four particles with no speed, almost on one spot, that dim to 60 % of the
// colour. Size 0.9 and lifetime 0.2 give a radius of 0.072 and a duration of 0.25.
particle_look flash_burst_look(const glm::vec3& colour, float size, float lifetime)
{
    particle_look look;
    look.style = 4;
    look.born = colour;
    look.dying = 0.6f * colour;
    look.count = 4;
    look.size = size;
    look.speed = 0;
    look.radius = 0.08f * size;
    look.lifetime = lifetime;
    look.duration = lifetime + 0.05f;
    look.intensity = 1.3f;
    look.once = true;
    return look;
}

// Empty for every id but the two named here, so callers must test the result. Both skills also
// have a row in the override table; the two looks are separate, and tuning one leaves the other as
// it was.
std::optional<particle_look> lasting_look_for(const std::string& skill_id)
{
    particle_look look;
    if (skill_id == "whirlwind") {
        look.style = 8;
        look.born = {1.0f, 0.72f, 0.55f};
        look.dying = {0.8f, 0.16f, 0.08f};
        look.count = 320;
        look.size = 0.26f;
        look.speed = 9;
        look.radius = 2.4f;
        look.lifetime = 0.75f;
        look.duration = 0.7f;
        look.intensity = 1.6f;
        return look;
    }
    if (skill_id == "undying_rage") {
        look.style = 0;
        look.born = {1.0f, 0.48f, 0.12f};
        look.dying = {0.6f, 0.02f, 0.0f};
        look.count = 300;
        look.size = 0.42f;
        look.speed = 2.4f;
        look.radius = 0.6f;
        look.lifetime = 0.8f;
        look.duration = 0.7f;
        look.intensity = 2.4f;
        return look;
    }
    return std::nullopt;
}

// Fills the caller's vector, so that repeated calls can reuse its storage. The result is either
// empty or exactly two looks, the flash before the sparks.
void impact_particles_into(const std::string& skill_id, std::vector<particle_look>& out)
{
    // Cleared before the early returns, so that a skill without an impact does not leave the looks
    // of the previous call behind.
    out.clear();
    const skill* found = find_skill(skill_id);
    if (!found)
        return;
    const std::string element = visual_element_of(skill_id);
    if (element.empty())
        return;
    // Single-target skills with a range up to and including 6 get no impact burst. Skills with
    // other targeting pass at any range.
    if (found->spell.targeting == "single_target" && found->spell.range <= 6)
        return;

    const element_colour_set colours = element_colours(element);
    const bool fire = element == "fire";
    particle_look sparks;
    // Fire sparks share style 0 with the fire ladder and fly slower; all other elements use style
    // 2.
    sparks.style = fire ? 0 : 2;
    sparks.born = colours.bright;
    sparks.dying = colours.deep;
    sparks.count = 18;
    sparks.size = 0.12f;
    sparks.speed = fire ? 2.0f : 3.0f;
    sparks.radius = 0.08f;
    sparks.lifetime = 0.3f;
    sparks.duration = 0.35f;
    sparks.intensity = 2.2f;
    sparks.once = true;
    // The flash takes the middle colour and is gone after 0.2, while the sparks run from bright to
    // deep and live 0.3, so they outlast it.
    out.push_back(flash_burst_look(colours.mid, 0.9f, 0.2f));
    out.push_back(sparks);
}

// The same looks in a new vector for each call; use impact_particles_into where calls are
// frequent.
std::vector<particle_look> impact_particles_for(const std::string& skill_id)
{
    std::vector<particle_look> looks;
    impact_particles_into(skill_id, looks);
    return looks;
}

} // namespace vessarine
