// One item definition from items.json, with the two records it carries (what
// drinking it does, how its model sits on a grip) and the rules computed from a
// definition at an upgrade level. Levels are item upgrade levels, 0 to 3 in play.
#pragma once

#include "game/items/item_enums.h"
#include "game/world/attributes.h"
#include "game/world/status_kind.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vessarine {

struct item_drink {
    float health = 0; // share of the maximum health restored, 0..1
    float mana = 0;   // share of the maximum mana restored, 0..1
    bool has_status = false;
    status_kind status = status_kind::might; // counts only while has_status is set
    float magnitude = 0;
    float seconds = 0;
};

// In the item model's own units; rotation in degrees about x, y and z.
struct item_hold {
    glm::vec3 offset{0.0f};
    glm::vec3 rotation{0.0f};
    float scale = 1;
    float tip = 0;               // grip to tip along the item's own axis
    std::vector<glm::vec3> body; // points along the item, in file order
};

// The grip record of the class looks is the same record as an item's hold.
using grip = item_hold;

struct item_def {
    std::string id; // never empty in the table
    std::string name;
    std::string model; // relative to the data folder; empty for no model
    std::string icon;  // relative to the data folder; empty for the placeholder
    item_kind kind = item_kind::misc;
    vessarine::rarity rarity = vessarine::rarity::common;
    std::string look; // for armour: the rarity whose look the body shows; empty for the item's own
    vessarine::element element = vessarine::element::none;
    bool two_handed = false;
    std::int64_t value = 10;    // shop value in coins at level 0
    std::int32_t stack_max = 1; // at least 1
    attributes requires_;       // what the wearer needs ("requires" in items.json)
    attributes grants;          // at level 0
    std::int32_t defence = 0;   // at level 0, at least 0
    bool upgradeable = false;
    bool bound = false;
    bool junk = false;
    bool retired = false;             // still found by lookups, never handed out or offered
    std::vector<std::string> classes; // empty: every class
    item_drink drink;
    item_hold hold;

    // The grants scaled by scale_by_item_level (unchanged at level 0).
    attributes grants_at(std::uint8_t level) const;
    std::int32_t defence_at(std::uint8_t level) const;
    // value x 3 to the power level; saturates instead of overflowing.
    std::int64_t value_at(std::uint8_t level) const;
    // The damage factor a worn item gives a spell of the school: 1.25 when the item's
    // element is the school's, and for every school that names no element; 1.0 for
    // another element's school, an item without element, or no item.
    static float element_bonus(const item_def* item, const std::string& school);
    bool is_one_handed_weapon() const;
    bool is_two_handed() const;
    // The kind's own slot; a ring also fits ring_right; a one-handed weapon also offhand.
    bool fits_slot(worn_slot slot) const;
};

// The grip pad the wardrobe hangs weapons on.
const item_hold& default_weapon_grip();

} // namespace vessarine
