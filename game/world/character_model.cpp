/*
 * Finds where a held item sits on a posed character. grip picks the rig for the hand and the
 * item's kind, hand_joint finds the joint that rig hangs from, and hand_placement multiplies that
 * joint's matrix by the rig's own adjustments. A missing item, kind or node falls back to the next
 * choice; a missing joint or animator gives no placement.
 */
#include "game/world/character_model.h"

#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "game/items/item_defs.h"

#include <glm/gtc/matrix_transform.hpp>

namespace vessarine {

const hand_rig& character_model::grip(int hand, const std::string& item_id) const
{
    const bool off = hand == 2;
    const hand_rig& own = off ? offhand_rig : weapon_rig;
    const auto& rigs = off ? offhand_rigs : weapon_rigs;
    const item_def* item = find_item_def(item_id);
    if (!item)
        return own;
    const auto it = rigs.find(item_kind_name(item->kind));
    return it != rigs.end() ? it->second : own;
}

int hand_joint(const zorl::gltf_instance_3d& owner, const hand_rig& rig)
{
    if (!rig.node.empty()) {
        if (const int joint = owner.find_joint(rig.node); joint >= 0)
            return joint;
    }
    if (rig.bone.empty())
        return -1;
    return owner.find_joint(rig.bone);
}

std::optional<glm::mat4> hand_placement(const zorl::gltf_instance_3d& owner, const hand_rig& rig)
{
    const int joint = hand_joint(owner, rig);
    const auto animator = owner.animator();
    if (joint < 0 || !animator)
        return std::nullopt;
    glm::mat4 bone = animator->joint_matrix(joint);
    if (rig.strip_bone_scale) {
        for (int axis = 0; axis < 3; ++axis) {
            const glm::vec3 column(bone[axis]);
            const float length = glm::length(column);
            // A bone axis (0, 2, 0) becomes (0, 1, 0), so the bone's scale no longer sizes the
            // item or its offset; a zero axis is left alone to avoid dividing by zero.
            if (length > 0.0f)
                bone[axis] = glm::vec4(column / length, 0.0f);
        }
    }
    // Each factor goes on the right, so a point of the item is scaled first, then turned about z,
    // y and x, then by the orientation, and moved last.
    glm::mat4 pad = glm::translate(glm::mat4(1.0f), rig.grip.offset) * glm::mat4_cast(rig.orientation);
    pad = glm::rotate(pad, glm::radians(rig.grip.rotation.x), glm::vec3(1, 0, 0));
    pad = glm::rotate(pad, glm::radians(rig.grip.rotation.y), glm::vec3(0, 1, 0));
    pad = glm::rotate(pad, glm::radians(rig.grip.rotation.z), glm::vec3(0, 0, 1));
    pad = glm::scale(pad, glm::vec3(rig.grip.scale));
    return bone * pad;
}

} // namespace vessarine
