// Skills and schools from skills/skills.json: the skills (each with optional spell
// data), the basic skills every class has from the first day, and the schools, each
// a ladder of skills opened rung by rung. Three process-wide tables, loaded once at
// start-up on the main thread and read afterwards without a lock; lookups stay valid
// until the next load. Distances are in world units, times in seconds, shares are
// fractions (1 is 100 %).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vessarine {

// A skill's "spell" object as read, with its defaults and clamps applied.
struct spell_data {
    bool has_spell = false; // the entry's "spell" is an object
    std::string school = "arcane";
    std::string targeting = "single_target";
    std::string effect = "damage";
    float power = 0;
    bool scales = false;
    float only_below = 0;
    float keeps = 0;
    bool players_only = false;
    bool needs_arrow = false;
    bool two_blades = false;
    std::string weapon;       // "bow" by default for a skill that needs arrows
    std::int32_t strikes = 1; // 1..5
    float status_chance = 1;
    bool share_of_their_health = false;
    float cast_time = 0; // 0 or less: instant
    float cooldown = 1.5f;
    float mana_cost = 0;
    float range = 28;
    float radius = 0;
    std::string status;
    float status_seconds = 0;
    float status_power = 1;
    std::string animation = "Spell1";
    float animation_speed = 1; // 0.1..5
    bool fit_animation = true;
    float animation_from = 0;    // seconds into the clip, at least 0
    float animation_release = 0; // seconds into the clip, at least 0; 0 means not set
    bool while_moving = true;    // by default only for instant spells
    bool whole_body = false;
    float flight_speed = 0;               // at least 0
    float lands_after = 0;                // 0..3
    float colour[3] = {0.6f, 0.6f, 1.0f}; // r, g, b, each 0..1

    // The spell data of a skill entry. A text or number key of another JSON type gives
    // its default silently; a flag key that is not true or false, or a "strikes" that
    // is neither a number nor a flag, throws std::runtime_error ("type must be
    // boolean, but is number").
    static spell_data from_json(const nlohmann::json& entry);
};

struct skill {
    std::string id; // never empty
    std::string name;
    std::string description;
    std::string note;
    spell_data spell;
    std::string icon;
    std::string replaces; // the id of a skill this one takes the place of
};

struct school {
    std::string id; // never empty
    std::string name;
    std::string class_name;          // "class" in the file; empty for every class
    std::vector<std::string> ladder; // skill ids, first rung first
};

const std::vector<skill>& skills();
const std::vector<school>& schools();
// Class name to its basic skill ids, in file order.
const std::map<std::string, std::vector<std::string>>& basics();

// The first entry, in file order, with exactly this id; null when none.
const skill* find_skill(const std::string& id);
const school* find_school(const std::string& id);
// The class's basic skill ids; one shared empty list for a class without any.
const std::vector<std::string>& basic_skills_of(const std::string& class_name);

// Changes with every load, so that tables derived from the skills know when to be
// built again.
std::uint64_t skills_generation();

// Empties the three tables and fills them from a skills.json document. A document
// that does not parse, or whose top level is not an object, leaves them empty. A
// skill whose flag or "strikes" has the wrong JSON type is left out with a red console
// line that tells which skill and why; the rest of the document is read as usual.
void read_skills(const std::string& document);

// read_skills of <data folder>/skills/skills.json, read through the data pack first;
// a missing document leaves the tables empty.
void load_skills(const std::filesystem::path& data_folder);

} // namespace vessarine
