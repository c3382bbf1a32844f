/*
 * Dresses a statue through the same wardrobe as players and flattens the result into the plain
 * statue_dressing its caller takes. The grips are looked up per item from the dressed model.
 */
#include "game/front/wardrobe_statues.h"

#include "game/front/wardrobe.h"
#include "game/items/armour_look_tier.h"
#include "game/world/character_model.h"

namespace vessarine {

namespace {

// The names shift here: the rig's node becomes the grip's bone, and the rig's bone becomes the
// fallback.
statue_grip grip_of(const hand_rig& rig)
{
    statue_grip grip;
    grip.bone = rig.node;
    grip.fallback = rig.bone;
    grip.pad = rig.grip;
    grip.orientation = rig.orientation;
    grip.normalise_bone = rig.strip_bone_scale;
    return grip;
}

} // namespace

statue_dressing wardrobe_statues::dress(character_class_id id, faction side, const std::string& armour,
                                        const std::string& weapon, const std::string& offhand)
{
    const character_model dressed = closet_.dress(id, side, armour_look_tier(armour), "");
    statue_dressing out;
    out.model = dressed.model;
    out.scale = dressed.definition.scale;
    out.idle_clip = dressed.definition.clip(class_clip::idle);
    out.weapon_grip = grip_of(dressed.grip(1, weapon));
    out.offhand_grip = grip_of(dressed.grip(2, offhand));
    return out;
}

} // namespace vessarine
