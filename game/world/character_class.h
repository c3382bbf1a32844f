// The four character classes and their built-in definitions: how a character of the
// class is drawn (body model, weapon node and bones, scale, clip names, colour), how it
// starts (health, run speed) and the eight spells it starts with. The table is built
// once, on first use, and never changes; units and the class looks take copies.
#pragma once

#include "game/world/spell.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace vessarine {

enum class character_class_id : std::int32_t { magician = 0, rogue = 1, warrior = 2, priest = 3 };

// The eight clips of a class, in the order of the clip keys of the class looks.
enum class class_clip : std::size_t { idle = 0, walk, run, death, hit, casting, rest, stunned };

struct character_class {
    character_class_id id = character_class_id::magician;
    std::string display_name;
    std::string model_path;  // the glTF body model
    std::string weapon_node; // node of the body model that draws the class's own weapon
    std::string weapon_bone = "Weapon.R";
    std::string offhand_bone = "Fist.L";
    float scale = 1;             // uniform scale of the model instance
    float starting_health = 100; // health and maximum health of a new unit
    float run_speed = 4.5f;      // metres per second, before the movement code's factors
    glm::vec3 colour{1, 1, 1};   // the party panel draws members of the class in it
    // Indexed by class_clip. "RecieveHit" and "Stunned2" are the clip names the
    // character models carry; the rest clip is empty (no rest clip).
    std::array<std::string, 8> clips = {"Idle", "Walk", "Run", "Death", "RecieveHit", "Spell1", "", "Stunned2"};
    std::array<std::optional<spell>, 8> spells; // the default action slots, slot 0 first

    const std::string& clip(class_clip which) const { return clips[static_cast<std::size_t>(which)]; }
    // Every field of source into destination, the eight spells included (an empty
    // source slot empties the destination's).
    static void assign(character_class& destination, const character_class& source) { destination = source; }
    // How many of the eight default spells are present.
    int spell_count() const;
};

inline constexpr std::array<character_class_id, 4> all_character_classes = {
    character_class_id::magician, character_class_id::rogue, character_class_id::warrior, character_class_id::priest};

// "magician", "rogue", "warrior", "priest"; "unknown" for any other value.
const char* character_class_name(character_class_id id);

// The class whose text form equals the text exactly; otherwise false, out untouched.
bool parse_character_class(const std::string& text, character_class_id& out);

// The table of built-in definitions, built on the first call (thread-safe) and kept
// until exit.
const std::unordered_map<character_class_id, character_class>& character_classes();

// The built-in definition; an id without one gets the magician's.
const character_class& character_class_for(character_class_id id);

// The built-in spell with this id (the first, walking the classes and their slots), or
// null. Valid until exit.
const spell* find_class_spell(const std::string& id);

// A built-in spell with the given values and the record's defaults for the rest,
// single_target included.
spell make_class_spell(const std::string& id, const std::string& name, spell_school school, spell_effect effect,
                       const std::string& animation, float power, float cooldown, float cast_time, float range,
                       float radius, glm::vec3 colour);

} // namespace vessarine
