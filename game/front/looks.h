// The character looks of characters/looks.json: for each class the body model per side
// and armour tier, the eight clip names, the hand bones and the grips by which held items
// sit in them, the model files that lend the body their clips, the model scale and the
// portrait turn. Loaded once at start-up by play; read afterwards by the wardrobe and the
// character preview. The table lives on the main thread only and has no lock.
#pragma once

#include "game/items/armour_look_tier.h"
#include "game/items/item_def.h"
#include "game/items/item_enums.h"
#include "game/world/character_class.h"
#include "game/world/faction.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace vessarine {

// vessarine::grip (item_def.h) is how a held item sits on the bone that holds it;
// looks.json reads and writes only its offset, rotation and scale.

struct bone_grip {
    std::string bone;
    vessarine::grip grip;
};

struct class_look {
    std::string name; // "magician", "rogue", "warrior" or "priest"
    // Model files, relative to the asset folder, that lend the body their clips; the first
    // is also the rig the grips were authored on.
    std::vector<std::string> animations;
    // [side][tier]: side 0 humans, 1 smorcs; tier indexes rarity 0..3.
    std::array<std::array<std::string, 4>, 2> models;
    float scale = 1.0f;
    float portrait_turn = 0.0f; // degrees
    // In the slot order of class_clip; "rest" is empty unless the file names one.
    std::array<std::string, 8> clips = {"Idle", "Walk", "Run", "Death", "RecieveHit", "Spell1", "", "Stunned2"};
    std::string weapon_bone = "mixamorig:RightHand";
    std::string offhand_bone = "mixamorig:LeftHand";
    vessarine::grip weapon_grip;
    vessarine::grip offhand_grip;
    std::map<std::string, bone_grip> weapon_grips;  // item kind name -> grip
    std::map<std::string, bone_grip> offhand_grips; // item kind name -> grip

    // The first non-empty of: own side at the tier, own side at common, the other side at
    // the tier, the other side at common; then the first animations file; else empty.
    // Side 1 is the smorcs, every other side the humans. The reference outlives the call.
    const std::string& body_model(faction side, rarity tier) const;
    // hand 2 is the off hand, any other value the weapon hand.
    bone_grip grip(int hand, item_kind kind) const;
    // The animations joined with ", ".
    std::string animations_text() const;
};

namespace looks {

// Empties the table, then fills it from <folder>/characters/looks.json (through the
// data pack when one is loaded). No file leaves it empty silently; a file that is not
// JSON leaves it empty with one red line.
void load(const std::string& assets_folder);
// Writes the whole table to <folder>/characters/looks.json through the file layer's
// replace_file; false when nothing could be written (the old file then stays as it was).
bool save(const std::string& assets_folder);
std::vector<class_look>& all();
// The first look of exactly that name; valid until the next load.
const class_look* find(const std::string& name);
// The built-in class definition with the look's body, scale, clips and bones applied.
character_class setup_for(character_class_id id, faction side, rarity tier);

// The reader and writer, key by key.
vessarine::grip read_grip(const nlohmann::json& value);
void read_grips(const nlohmann::json& value, const std::string& default_bone, std::map<std::string, bone_grip>& out);
void read_models(const nlohmann::json& value, std::array<std::string, 4>& out);
nlohmann::json write_grip(const vessarine::grip& g);
nlohmann::json write_grips(const std::map<std::string, bone_grip>& grips);
nlohmann::json write_models(const std::array<std::string, 4>& models);
// One class object as it stands in the file.
class_look read_look(const std::string& name, const nlohmann::json& value);
nlohmann::json write_look(const class_look& look);
// Parses a whole document into the table (what load does after reading the file); a
// parse failure prints the red line naming path.
void load_text(const std::string& text, const std::string& path);
// The document save writes, newline included; empty when it cannot be serialised.
std::string save_text();

} // namespace looks

} // namespace vessarine
