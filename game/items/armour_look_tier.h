// The look tier of worn armour: which of the four tiers of a class's bodies the armour
// dresses the character in. The player's dressing, the avatars, the character preview and
// the statues turn the worn armour into the tier they hand to the wardrobe with it.
#pragma once

#include "game/items/item_enums.h"

#include <string>

namespace vessarine {

// The armour's "look" when that is exactly one of the four tier names (case matters),
// else its rarity; common for no armour or an id that names no item.
rarity armour_look_tier(const std::string& armour_item_id);

} // namespace vessarine
