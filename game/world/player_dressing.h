// The local player's dressed body: what play keeps around the player for it (the player,
// its body model, the current character model, the armour tier and body path it was last
// dressed for, the chosen class and skin, the bag, the scene and the unit list), and the
// three operations on it: making the player from a dressed model, re-dressing it when
// gear, skin or side change, and re-hanging what its two hands hold.
//
// The dressing itself, the skin's body lookup and the held items come in as callbacks,
// so that this layer needs neither the wardrobe, the skins catalogue nor the held items
// themselves; play points them at the real ones. Main thread only.
#pragma once

#include "game/items/bag.h"
#include "game/items/item_enums.h"
#include "game/world/character_class.h"
#include "game/world/character_model.h"
#include "game/world/faction.h"

#include <functional>
#include <memory>
#include <string>

namespace zorl {
class gltf_instance_3d;
class model_gltf;
class object_3d;
} // namespace zorl

namespace vessarine {

class player;
class world_units;

struct player_dressing {
    // (class, side, tier, skin body path) -> dressed model: the wardrobe's dress.
    std::function<character_model(character_class_id, faction, rarity, const std::string&)> dress;
    // (skin id, class name, side name) -> the skin's body model path, empty for none.
    std::function<std::string(const std::string&, const std::string&, const std::string&)> skin_body;
    // Hangs what one hand wears (hand 1 weapon, 2 off hand) on the owner's instance by the
    // rig; an empty slot takes the hand's item away. Play points it at its held items.
    std::function<void(int hand, const std::shared_ptr<zorl::gltf_instance_3d>& owner, const hand_rig& rig,
                       const bag_slot& worn)>
        hang;

    std::shared_ptr<zorl::object_3d> scene; // the player's instance becomes its child
    world_units* units = nullptr;           // for the friend test; may be null
    vessarine::bag* gear = nullptr;         // never null once load_player runs
    character_class_id class_id = character_class_id::magician;
    std::string skin_id;

    std::shared_ptr<vessarine::player> user;
    std::shared_ptr<zorl::model_gltf> body;
    character_model dressed;
    rarity armour_tier = rarity::common; // what the body was last dressed for
    std::string body_path;               // the skin body asked for then; empty for none
    std::string weapon_kind;             // kind names of what the two hands hold, empty for nothing
    std::string offhand_kind;
};

// Makes the local player dressed for its gear and skin; false, with one red line, when no
// body could be loaded (the previous player stays).
bool load_player(player_dressing& state, faction side);
// Re-dresses only when the armour's look tier or the skin body changed. A failed dressing
// keeps the old body but remembers the new tier and path, so it is not retried at once.
void redress_player(player_dressing& state);
// Re-reads what the two hands hold and hangs both again.
void refresh_player_weapon(player_dressing& state);

} // namespace vessarine
