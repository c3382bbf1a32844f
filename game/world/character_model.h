// vessarine::character_model: a character as the wardrobe dresses it: the shared body
// model, the class definition as dressed for that body, the armour tier, and for each
// hand the rig a held item hangs on (one per hand plus one per item kind). A value:
// the player, avatars, previews and statues each hold their own copy and make drawn
// instances from its model. hand_placement turns a rig into the matrix at which a held
// item sits on a posed instance.
#pragma once

#include "game/items/item_def.h"
#include "game/world/character_class.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zorl {
class gltf_instance_3d;
class model_gltf;
} // namespace zorl

namespace vessarine {

// What a held item needs to hang on one hand.
struct hand_rig {
    std::string node; // joint to hang from first, when the model has it (a built-in weapon joint)
    std::string bone; // joint to hang from otherwise (the hand bone)
    vessarine::grip grip;
    // Applied with the grip: makes up for the turn between the body's rig and the rig the
    // grip was authored on. glm order (w, x, y, z) in the constructor.
    glm::quat orientation{1.0f, 0.0f, 0.0f, 0.0f};
    bool strip_bone_scale = false; // use the joint's matrix with its axes normalised
};

struct character_model {
    std::shared_ptr<zorl::model_gltf> model; // empty when no body could be loaded
    character_class definition;
    std::uint8_t armour_tier = 0; // a rarity, 0..3
    hand_rig weapon_rig;
    hand_rig offhand_rig;
    std::map<std::string, hand_rig> weapon_rigs;  // item kind name -> rig
    std::map<std::string, hand_rig> offhand_rigs; // item kind name -> rig

    // hand 2 is the off hand, any other value the weapon hand. An id that names no item,
    // or an item whose kind has no rig of its own, gives the hand's own rig.
    const hand_rig& grip(int hand, const std::string& item_id) const;
    // Every field; the model is shared, not duplicated.
    void assign(const character_model& other) { *this = other; }
};

// The joint a rig hangs from on this instance: its node when the model has it, else its
// bone; -1 when neither.
int hand_joint(const zorl::gltf_instance_3d& owner, const hand_rig& rig);

// Where a held item sits, in the owner instance's model space, for the instance's
// current pose: joint matrix (axes normalised with strip_bone_scale) x offset x
// orientation x rotation about x, y, z (degrees) x scale. Empty when the joint is missing.
std::optional<glm::mat4> hand_placement(const zorl::gltf_instance_3d& owner, const hand_rig& rig);

} // namespace vessarine
