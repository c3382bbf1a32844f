// The seam by which a dressed character's two hands get their held items: a function
// that hangs the weapon-hand or off-hand item on the owner's rig and shows what that
// hand wears. Play points the local player's dressing (player_dressing::hang) at it with
// its two held items. Main thread only.
#pragma once

#include "game/items/bag.h"

#include <functional>
#include <memory>

namespace zorl {
class gltf_instance_3d;
} // namespace zorl

namespace vessarine {

class held_item;
struct hand_rig;

using hang_function = std::function<void(int hand, const std::shared_ptr<zorl::gltf_instance_3d>& owner,
                                         const hand_rig& rig, const bag_slot& worn)>;

// Hand 2 goes to the off-hand item, any other to the weapon; an empty slot shows nothing.
// Both items must outlive the function.
hang_function hang_in_hands(held_item& weapon, held_item& offhand);

} // namespace vessarine
