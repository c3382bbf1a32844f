/*
 * Converts the four item enumerations to names and back. An enumerator's numeric value is its
 * index into a name table, so writing a name is an indexed lookup and reading one is a search
 * whose found index is cast back. Worn slots are read another way, by comparing the text with the
 * written name of the slots in scan order. That order and the slot an item kind belongs in are
 * settled here too.
 */
#include "game/items/item_enums.h"

#include "game/data/name_table.h"

namespace vessarine {

namespace {

// In all four tables the position is the enumerator's value, so a new enumerator needs its name at
// the same index or reading and writing both go wrong.
constexpr const char* rarity_names[] = {"common", "rare", "epic", "legendary"};
constexpr const char* kind_names[] = {"misc", "sword",  "axe",   "hammer", "dagger",   "bow",        "staff",
                                      "book", "shield", "armor", "ring",   "necklace", "consumable", "material"};
constexpr const char* slot_names[] = {"none", "weapon", "offhand", "armor", "ring_left", "ring_right", "necklace"};
constexpr const char* element_names[] = {"none", "ice", "fire", "lightning", "holy", "shadow"};

using name_table::name_of;

// The index of the exact name, or 0 when none matches.
template <std::size_t count>
std::uint8_t index_of(const char* const (&names)[count], const std::string& text)
{
    // An unknown kind text becomes misc and cannot be told apart from a real "misc".
    return name_table::find(names, text).value_or(0);
}

} // namespace

const char* rarity_name(rarity value) { return name_of(rarity_names, static_cast<std::uint8_t>(value)); }
const char* item_kind_name(item_kind value) { return name_of(kind_names, static_cast<std::uint8_t>(value)); }
const char* worn_slot_name(worn_slot value) { return name_of(slot_names, static_cast<std::uint8_t>(value)); }
const char* element_name(element value) { return name_of(element_names, static_cast<std::uint8_t>(value)); }

bool parse_rarity_name(const std::string& text, rarity& out)
{
    const auto index = name_table::find(rarity_names, text);
    // Keeps the empty result instead of falling back to 0, so a caller can tell "common" from a
    // text that names nothing.
    if (!index)
        return false;
    out = static_cast<rarity>(*index);
    return true;
}

rarity rarity_from_string(const std::string& text) { return static_cast<rarity>(index_of(rarity_names, text)); }
item_kind item_kind_from_string(const std::string& text) { return static_cast<item_kind>(index_of(kind_names, text)); }
element element_from_string(const std::string& text) { return static_cast<element>(index_of(element_names, text)); }

worn_slot worn_slot_from_string(const std::string& text)
{
    // none is not in the scan order, so the text "none" reaches its value through the fallback
    // below.
    for (worn_slot slot : worn_slot_order()) {
        if (text == worn_slot_name(slot))
            return slot;
    }
    return worn_slot::none;
}

const std::vector<worn_slot>& worn_slot_order()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<worn_slot> order = {worn_slot::weapon,   worn_slot::offhand,   worn_slot::armor,
                                                 worn_slot::necklace, worn_slot::ring_left, worn_slot::ring_right};
    return order;
}

worn_slot worn_slot_of_kind(item_kind kind)
{
    switch (kind) {
    case item_kind::sword:
    case item_kind::axe:
    case item_kind::hammer:
    case item_kind::dagger:
    case item_kind::bow:
    case item_kind::staff:
        return worn_slot::weapon;
    case item_kind::book:
    case item_kind::shield:
        return worn_slot::offhand;
    case item_kind::armor:
        return worn_slot::armor;
    case item_kind::ring:
        return worn_slot::ring_left;
    case item_kind::necklace:
        return worn_slot::necklace;
    // misc, consumable, material and values outside the enumeration are not worn.
    default:
        return worn_slot::none;
    }
}

} // namespace vessarine
