/*
 * Turns skills as read from the skills data into spells, and answers by skill id how a spell flies
 * and which special impact it shows. spell_of_skill copies the spell data into a fresh value,
 * turns its text names into enums and settles the status last. The impact and flight lookups go
 * through one cached table, which flight_row_of rebuilds on the first call after a load, so
 * visuals can ask every frame without searching the skills. The cache has no lock, which ties
 * these lookups to one thread.
 */
#include "game/world/spell.h"

#include "game/world/skills.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace vessarine {

namespace {

// The match is exact, capitals included: "Fire" gives arcane.
spell_school school_of_text(const std::string& text)
{
    if (text == "fire")
        return spell_school::fire;
    if (text == "frost")
        return spell_school::frost;
    if (text == "shadow")
        return spell_school::shadow;
    if (text == "holy")
        return spell_school::holy;
    if (text == "nature")
        return spell_school::nature;
    if (text == "physical")
        return spell_school::physical;
    return spell_school::arcane;
}

spell_targeting targeting_of_text(const std::string& text)
{
    if (text == "self")
        return spell_targeting::self;
    if (text == "ground_area")
        return spell_targeting::ground_area;
    return spell_targeting::single_target;
}

spell_effect effect_of_text(const std::string& text)
{
    struct named {
        std::string_view text;
        spell_effect effect;
    };
    // "damage" needs no row, since the fallback below gives it to that text as well as to unknown
    // ones.
    static constexpr named effects[] = {
        {"healing", spell_effect::healing}, {"status", spell_effect::status},     {"dispel", spell_effect::dispel},
        {"leap", spell_effect::leap},       {"fetch", spell_effect::fetch},       {"close", spell_effect::close},
        {"drain", spell_effect::drain},     {"exchange", spell_effect::exchange}, {"revive", spell_effect::revive},
    };
    for (const named& entry : effects) {
        if (entry.text == text)
            return entry.effect;
    }
    return spell_effect::damage;
}

// The skills whose impact is chosen by their id alone, tested in this order.
struct named_impact {
    std::string_view id;
    int kind;
};
constexpr named_impact named_impacts[] = {
    {"lightning_strike", 1}, {"synapse_surge", 1}, {"holy_smite", 2},   {"basic_smite", 2},
    {"greater_heal", 3},     {"resurrect", 3},     {"flash_heal", 3},   {"basic_heal", 3},
    {"teleport", 3},         {"mind_flay", 5},     {"incineration", 4}, {"vampiric_touch", 6},
};
constexpr int arrow_impact = 7;

// Searches every school with the id "archery", where find_school would stop at the first, so a
// second ladder under the same id counts too.
bool on_an_archery_ladder(const std::string& id)
{
    for (const school& entry : schools()) {
        if (entry.id != "archery")
            continue;
        if (std::find(entry.ladder.begin(), entry.ladder.end(), id) != entry.ladder.end())
            return true;
    }
    return false;
}

// The projectile speed of a skill already found, by its impact kind.
float flight_speed_of_skill(const skill* found, int impact)
{
    // A null entry gives 0 here, so a caller that sees a speed above 0 may read the skill without
    // testing it again.
    if (!found || !found->spell.has_spell || found->spell.targeting != "single_target")
        return 0;
    float speed = 0;
    // The range must be above 6: a single-target spell of range 6 gets no projectile, one of range
    // 7 flies at 36.
    if (impact == 0 && found->spell.range > 6)
        speed = 36;
    if (impact == arrow_impact)
        speed = 80;
    // The skill's own flight_speed replaces the 36 or 80 but cannot make a spell fly by itself:
    // with impact 0, range 5 and flight_speed 50 the result stays 0.
    if (speed > 0 && found->spell.flight_speed > 0)
        speed = found->spell.flight_speed;
    return speed;
}

int impact_of(const std::string& id, const skill* found)
{
    const std::string_view text = id;
    // The table goes before the arrow rules, so an id listed in it keeps its impact even when the
    // skill needs arrows. Its kinds are neither 0 nor 7, so such a skill gets no projectile speed
    // either.
    for (const named_impact& entry : named_impacts) {
        if (entry.id == text)
            return entry.kind;
    }
    if (found && found->spell.needs_arrow)
        return arrow_impact;
    if (on_an_archery_ladder(id))
        return arrow_impact;
    return 0;
}

// What the visuals ask of a skill id every frame, worked out once per load of the
// skills: every skill id (its first entry), every id on an "archery" ladder and every
// id named in the impact table has a row; any other id has impact 0 and does not fly.
struct flight_row {
    int impact = 0;
    float speed = 0;
    float stretch = 0;
};

// Returns the cached row of an id, or null when it has none. A rebuild clears the rows, so the
// pointer must be read at once and not kept across a load of the skills.
const flight_row* flight_row_of(const std::string& id)
{
    // The largest 64-bit value marks a table that was not built yet, so the first call fills it.
    static std::uint64_t built_for = ~std::uint64_t(0);
    static std::unordered_map<std::string, flight_row> rows;
    if (built_for != skills_generation()) {
        rows.clear();
        const auto add = [](const std::string& row_id) {
            // An id can come up several times, as a skill, on a ladder and in the impact table.
            // The first row stays, and as each row is worked out from the id alone, the order of
            // the loops below does not change the result.
            if (rows.contains(row_id))
                return;
            const skill* found = find_skill(row_id);
            flight_row row;
            row.impact = impact_of(row_id, found);
            row.speed = flight_speed_of_skill(found, row.impact);
            // With range 28 at speed 36 the sum is 70 / 36, about 1.94; with range 8 it is 20 /
            // 36, which is raised to 1. A speed above 0 also proves that found is not null.
            if (row.speed > 0)
                row.stretch = std::max(1.0f, 2.5f * found->spell.range / row.speed);
            rows.emplace(row_id, row);
        };
        for (const skill& entry : skills())
            add(entry.id);
        for (const school& entry : schools()) {
            if (entry.id == "archery") {
                for (const std::string& rung : entry.ladder)
                    add(rung);
            }
        }
        for (const named_impact& entry : named_impacts)
            add(std::string(entry.id));
        // Set only once all rows are in: if building throws, the next call clears the half-filled
        // table and starts again.
        built_for = skills_generation();
    }
    const auto found = rows.find(id);
    return found == rows.end() ? nullptr : &found->second;
}

} // namespace

std::optional<spell> spell_of_skill(const skill& source)
{
    const spell_data& data = source.spell;
    if (!data.has_spell)
        return std::nullopt;

    spell s;
    s.id = source.id;
    s.name = source.name;
    s.school = school_of_text(data.school);
    s.targeting = targeting_of_text(data.targeting);
    s.effect = effect_of_text(data.effect);
    s.power = data.power;
    s.scales = data.scales;
    s.share_of_their_health = data.share_of_their_health;
    s.only_below = data.only_below;
    s.keeps = data.keeps;
    s.players_only = data.players_only;
    s.needs_arrow = data.needs_arrow;
    s.two_blades = data.two_blades;
    s.weapon = data.weapon;
    s.strikes = data.strikes;
    s.status_chance = data.status_chance;
    s.radius = data.radius;
    s.range = data.range;
    s.cast_time = data.cast_time;
    s.cooldown = data.cooldown;
    s.mana_cost = data.mana_cost;
    s.animation = data.animation;
    s.animation_speed = data.animation_speed;
    s.fit_animation = data.fit_animation;
    s.animation_from = data.animation_from;
    s.animation_release = data.animation_release;
    // The meaning is turned round: a skill that may be cast while moving does not root its caster.
    s.roots = !data.while_moving;
    s.whole_body = data.whole_body;
    s.colour = {data.colour[0], data.colour[1], data.colour[2]};

    // kind counts only when named is true, and the branches below read it only then.
    status_kind kind{};
    const bool named = parse_status_kind(data.status, kind);
    if (s.effect == spell_effect::status) {
        if (named) {
            s.status = kind;
            s.status_seconds = data.status_seconds;
        } else {
            // The status and its seconds keep the defaults of a new spell here, might for 10
            // seconds, so the power is cleared to leave that might without strength.
            s.power = 0;
        }
    } else if (named) {
        // A hit carries the status its skill names. Keeping the record's might for
        // 10 seconds here would put a blessing on every target the hit lands on.
        s.status = kind;
        s.status_seconds = data.status_seconds;
    } else {
        s.status_seconds = 0;
    }
    return s;
}

int impact_kind_of(const std::string& skill_id)
{
    const flight_row* row = flight_row_of(skill_id);
    return row ? row->impact : 0;
}

float flight_speed_of(const std::string& skill_id)
{
    const flight_row* row = flight_row_of(skill_id);
    return row ? row->speed : 0;
}

std::pair<float, float> flight_stretch_of(const std::string& skill_id)
{
    const flight_row* row = flight_row_of(skill_id);
    return row ? std::pair{row->stretch, row->speed} : std::pair{0.0f, 0.0f};
}

// At speed 36 a target 18 metres away is reached in 0.5 seconds, while one at 2.5 metres counts as
// hit at once, whatever the speed.
float flight_time_of(const std::string& skill_id, float distance)
{
    if (distance <= 2.5f)
        return 0;
    const float speed = flight_speed_of(skill_id);
    return speed > 0 ? distance / speed : 0;
}

const std::string& school_of(const skill& source)
{
    // Static, because the function returns a reference and the empty id must outlive the call.
    static const std::string none;
    for (const school& entry : schools()) {
        if (std::find(entry.ladder.begin(), entry.ladder.end(), source.id) != entry.ladder.end())
            return entry.id;
    }
    return none;
}

} // namespace vessarine
