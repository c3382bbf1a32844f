// vessarine::statues: the statues a level places, built into a scene as frozen, stone-
// tinted character figures dressed like players and holding their weapon and off-hand
// item. play makes one for the world scene; the warchief code rebuilds its figures
// whenever a level is entered or a side's leader changes.
//
// The dressing comes through vessarine::statue_dresser, which the game's wardrobe
// provides (one for the run, not owned here); tests give a stand-in. Main thread only.
#pragma once

#include "game/items/held_item.h"
#include "game/level/level.h"
#include "game/world/character_class.h"
#include "game/world/faction.h"

#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

namespace zorl {
class gltf_instance_3d;
class model_gltf;
class scene_3d;
class terrain_3d;
} // namespace zorl

namespace vessarine {

// How one hand holds one item: the rig's bone (else its fallback), the item's grip pad,
// and the wardrobe's correction between that bone and the grip.
struct statue_grip {
    std::string bone;
    std::string fallback;
    item_hold pad;
    glm::quat orientation{1.0f, 0.0f, 0.0f, 0.0f};
    bool normalise_bone = false;
};

// A character dressed for a statue: its model (empty: no figure), scale, idle clip, and
// the grips of its two hands for the statue's weapon and off-hand item.
struct statue_dressing {
    std::shared_ptr<zorl::model_gltf> model;
    float scale = 1.0f;
    std::string idle_clip;
    statue_grip weapon_grip;
    statue_grip offhand_grip;
};

class statue_dresser {
public:
    virtual ~statue_dresser() = default;
    // The character of the class and side in the armour's look tier (no skin body), with
    // the grips for the weapon (hand 1) and the off-hand item (hand 2).
    virtual statue_dressing dress(character_class_id id, faction side, const std::string& armour,
                                  const std::string& weapon, const std::string& offhand) = 0;
};

// One figure now in the scene. Destroying it drops the off-hand item, then the weapon
// (each taking its model off the figure), then the instance.
struct statue_figure {
    statue_figure(std::shared_ptr<zorl::gltf_instance_3d> figure, std::unique_ptr<held_item> weapon_item,
                  std::unique_ptr<held_item> offhand_item);
    ~statue_figure();
    statue_figure(statue_figure&&) noexcept = default;
    statue_figure& operator=(statue_figure&&) noexcept = default;

    std::shared_ptr<zorl::gltf_instance_3d> instance;
    std::unique_ptr<held_item> weapon;
    std::unique_ptr<held_item> offhand;
};

// The heading (degrees) and the x and z (model units) of the pose's reference joint,
// "mixamorig:Spine2", else "mixamorig:Hips"; (0, 0, 0) with neither or without an animator.
struct pose_reference_point {
    float heading = 0;
    float x = 0;
    float z = 0;
};
pose_reference_point pose_reference(const zorl::gltf_instance_3d& instance);

class statues {
public:
    statues(std::shared_ptr<zorl::scene_3d> scene, statue_dresser* wardrobe, std::string asset_folder);
    ~statues();
    statues(const statues&) = delete;
    statues& operator=(const statues&) = delete;

    // Replaces the figures by one per statue that can be made, in list order. A statue of
    // a class or side that does not parse prints one red line and is skipped; one the
    // wardrobe gives no model for is skipped silently. terrain may be empty.
    void build(const std::vector<struct level::statue>& list, const std::shared_ptr<zorl::terrain_3d>& terrain);
    // Both held items detached and every figure out of the scene.
    void clear();

    std::shared_ptr<zorl::scene_3d> scene;
    statue_dresser* wardrobe; // not owned
    std::string asset_folder; // held items find their models under it
    std::vector<statue_figure> figures;
};

} // namespace vessarine
