/*
 * Turns skill ids and school names into elements and colours by walking small constant tables.
 * visual_element_of finds the skill, lets its ladder decide if it has one, and otherwise maps its
 * spell's school; its result is a text that element_colours understands. school_colours stands
 * apart and works from the school text alone. Both colour functions end in a fallback set, so an
 * unknown text still gets colours.
 */
#include "game/effects/spell_elements.h"

#include "game/world/skills.h"
#include "game/world/spell.h"

#include <string_view>

namespace vessarine {

namespace {

struct named_school_set {
    std::string_view school;
    school_colour_set set;
};

// The last row stands for every other text, fire included.
constexpr named_school_set school_rows[] = {
    {"frost", {1, {0.3f, 0.62f, 1.0f}, {0.78f, 0.92f, 1.0f}}},
    {"arcane", {4, {0.78f, 0.62f, 1.0f}, {0.36f, 0.18f, 0.9f}}},
    {"shadow", {1, {0.55f, 0.28f, 0.78f}, {0.07f, 0.02f, 0.12f}}},
    {"holy", {0, {1.0f, 0.97f, 0.75f}, {1.0f, 0.8f, 0.35f}}},
    {"nature", {1, {0.55f, 0.92f, 0.42f}, {0.14f, 0.38f, 0.1f}}},
    {"physical", {2, {1.0f, 0.8f, 0.5f}, {0.55f, 0.22f, 0.06f}}},
};
// Returned when no row matches. "fire" has no row and arrives here that way, and so does a
// misspelt school, which therefore shows as fire instead of failing.
constexpr school_colour_set fire_school = {0, {1.0f, 0.58f, 0.16f}, {0.45f, 0.07f, 0.0f}};

struct named_element_set {
    std::string_view element;
    element_colour_set set;
};

constexpr named_element_set element_rows[] = {
    {"fire", {{1.0f, 0.82f, 0.42f}, {1.0f, 0.46f, 0.08f}, {0.5f, 0.06f, 0.0f}}},
    {"ice", {{0.7f, 0.9f, 1.0f}, {0.35f, 0.66f, 1.0f}, {0.12f, 0.3f, 0.8f}}},
    {"lightning", {{0.72f, 0.82f, 1.0f}, {0.32f, 0.48f, 1.0f}, {0.08f, 0.14f, 0.72f}}},
    {"holy", {{1.0f, 0.94f, 0.66f}, {1.0f, 0.8f, 0.3f}, {0.8f, 0.48f, 0.08f}}},
    {"shadow", {{0.86f, 0.55f, 1.0f}, {0.56f, 0.2f, 0.88f}, {0.2f, 0.02f, 0.34f}}},
    {"nature", {{0.78f, 1.0f, 0.55f}, {0.4f, 0.85f, 0.28f}, {0.1f, 0.36f, 0.08f}}},
};
constexpr element_colour_set arcane_element = {{0.82f, 0.7f, 1.0f}, {0.55f, 0.38f, 1.0f}, {0.22f, 0.1f, 0.62f}};

// The ladders whose id is itself an element.
constexpr std::string_view element_ladders[] = {"fire", "ice", "lightning", "holy", "shadow"};

struct school_element {
    std::string_view school;
    std::string_view element;
};
// "frost" changes its name to "ice" here. A school without a row, such as "physical", ends in the
// empty text.
constexpr school_element school_elements[] = {
    {"fire", "fire"},     {"frost", "ice"}, {"arcane", "arcane"},
    {"shadow", "shadow"}, {"holy", "holy"}, {"nature", "nature"},
};

} // namespace

school_colour_set school_colours(const std::string& school)
{
    for (const named_school_set& row : school_rows)
        if (row.school == school)
            return row.set;
    return fire_school;
}

std::string visual_element_of(const std::string& skill_id)
{
    const skill* found = find_skill(skill_id);
    if (!found)
        return {};
    const std::string& ladder = school_of(*found);
    // The ladder outranks the school: a skill on the "ice" ladder shows ice even if its spell's
    // school is "fire". "nature" and "arcane" are reached through the school alone, for a skill on
    // no ladder.
    if (!ladder.empty()) {
        for (std::string_view element : element_ladders)
            if (ladder == element)
                return ladder;
        // Any other ladder has no element, whatever its spell's school says.
        return {};
    }
    // A skill without a spell still carries the record's default school ("arcane").
    for (const school_element& row : school_elements)
        if (row.school == found->spell.school)
            return std::string(row.element);
    return {};
}

element_colour_set element_colours(const std::string& element)
{
    for (const named_element_set& row : element_rows)
        if (row.element == element)
            return row.set;
    return arcane_element;
}

} // namespace vessarine
