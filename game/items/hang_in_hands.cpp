/*
 * Builds a callback that picks one of two held items by hand number, hangs it on the given rig and
 * then shows the worn slot.
 */
#include "game/items/hang_in_hands.h"

#include "game/items/held_item.h"
#include "game/world/character_model.h"

namespace vessarine {

hang_function hang_in_hands(held_item& weapon, held_item& offhand)
{
    return [&weapon, &offhand](int hand, const std::shared_ptr<zorl::gltf_instance_3d>& owner, const hand_rig& rig,
                               const bag_slot& worn) {
        held_item& item = hand == 2 ? offhand : weapon;
        item.hang_on_rig(owner, rig);
        item.show(worn);
    };
}

} // namespace vessarine
