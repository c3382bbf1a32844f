// The runtime spell that casting, cast resolution and the combat rules work on, built
// from a skill's spell data or written directly by the class definitions; and the
// lookups by skill id through which the spell visuals and sounds decide whether a
// spell flies, how fast, and which special impact it has. Main thread only.
#pragma once

#include "game/world/status_kind.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace vessarine {

struct skill;

// The spell's element. Skills data: "fire", "frost", "shadow", "holy", "nature",
// "physical"; any other text is arcane.
enum class spell_school : std::int32_t {
    arcane = 0,
    fire = 1,
    frost = 2,
    shadow = 3,
    holy = 4,
    nature = 5,
    physical = 6
};

// Skills data: "self", "ground_area"; any other text is single_target.
enum class spell_targeting : std::int32_t { self = 0, single_target = 1, ground_area = 2 };

// Skills data: the names below; any other text is damage.
enum class spell_effect : std::int32_t {
    damage = 0,
    healing = 1,
    status = 2,
    dispel = 3,
    leap = 4,
    fetch = 5,
    close = 6,
    drain = 7,
    exchange = 8,
    revive = 9,
};

// The defaults are the ones a spell written directly starts from; a spell built from a
// skill takes every value from the skill.
struct spell {
    std::string id; // the skill id
    std::string name;
    spell_school school = spell_school::arcane;
    spell_targeting targeting = spell_targeting::single_target;
    spell_effect effect = spell_effect::damage;
    // Points of damage or healing; a share of the caster's attack (scales) or of the
    // target's health (share_of_their_health); a status's strength; how many effects a
    // dispel removes; a leap's distance in metres (negative: backwards); the share of
    // mana an exchange spends.
    float power = 0;
    bool scales = false;
    bool share_of_their_health = false;
    float only_below = 0; // works only on a target below this share of health; 0: always
    float keeps = 0;      // drain: the share of the damage returned as health
    bool players_only = false;
    bool needs_arrow = false;
    bool two_blades = false;
    std::string weapon; // weapon kind needed in hand; empty: any
    std::int32_t strikes = 1;
    float status_chance = 1;
    // For a status spell the status it gives; for a hit, the status the hit may also
    // give (with status_chance). A hit gives none when status_seconds is 0.
    status_kind status = status_kind::might;
    float status_seconds = 10;
    float radius = 0;      // metres, of a ground-area spell
    float range = 25;      // metres
    float cast_time = 0;   // seconds; 0 or less: instant
    float cooldown = 1.5f; // seconds
    float mana_cost = 0;
    std::string animation = "Interact"; // the caster's clip
    float animation_speed = 1;
    bool fit_animation = true;   // the clip's speed is fitted to the cast time
    float animation_from = 0;    // seconds into the clip where playback starts
    float animation_release = 0; // seconds into the clip where the spell is let go; 0: not set
    bool roots = true;           // the caster stands still while casting
    bool whole_body = false;
    glm::vec3 colour{0.6f, 0.6f, 1.0f};
};

// Empty when the skill has no spell. A status spell whose status names no kind gives
// power 0. A hit carries the skill's own secondary status ("status" and
// "status_seconds"), and none (status_seconds 0) when the skill names no status kind.
std::optional<spell> spell_of_skill(const skill& source);

// 1 lightning, 2 smite, 3 holy light, 4 incineration, 5 mind flay, 6 vampiric touch,
// 7 arrow (a skill that needs arrows, or any id on an "archery" ladder), 0 none.
int impact_kind_of(const std::string& skill_id);

// Metres per second of the spell's projectile; 0 when it does not fly. Only skills
// whose targeting text is exactly "single_target" fly.
float flight_speed_of(const std::string& skill_id);

// (stretch, flight speed): the stretch is max(1, 2.5 x range / speed) for a spell that
// flies, else 0.
std::pair<float, float> flight_stretch_of(const std::string& skill_id);

// Seconds the projectile needs for the distance in metres; 0 within 2.5 metres or
// when nothing flies.
float flight_time_of(const std::string& skill_id, float distance);

// The id of the first school, in file order, whose ladder holds the skill; empty when
// none does. Valid until the skills are loaded again.
const std::string& school_of(const skill& source);

} // namespace vessarine
