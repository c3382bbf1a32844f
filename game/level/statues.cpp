/*
 * Turns a level's statue list into posed figures with both hands filled. For each entry the
 * wardrobe supplies model, scale, clip and grips; the instance is posed, corrected for how the
 * pose moves the body, placed, added to the scene and then given its items. The scene and the
 * figure list share the instances, so clearing has to take them out of the scene as well as empty
 * the list. Building starts by clearing, so it can be repeated.
 */
#include "game/level/statues.h"

#include "engine/console.h"
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/items/bag.h"

#include <glm/trigonometric.hpp>

#include <cmath>
#include <utility>

namespace vessarine {

namespace {

// The stone look: a strong sheen of the statue's colour.
constexpr float stone_sheen_strength = 0.12f;
constexpr float stone_sheen_tint = 9.0f;

// Poses the instance at a time of a clip, frozen; returns the reference joint then.
pose_reference_point pose_at(zorl::gltf_instance_3d& instance, zorl::animator& animator, const std::string& clip,
                             float seconds, bool pause)
{
    // A clip the model lacks is refused, and the current one is posed in its place.
    animator.play(clip, false);
    animator.set_time(seconds);
    if (pause)
        animator.pause();
    // A step of zero seconds, taken before the joint is read, so that the pose belongs to the time
    // set above.
    animator.advance(0.0f);
    return pose_reference(instance);
}

// Makes the holder for one hand, used alike for weapon and off-hand. The order is to hang it on
// the rig, choose what it shows, tint it with the statue's colour, then update it once with no
// time passing.
std::unique_ptr<held_item> hold_item(const std::shared_ptr<zorl::scene_3d>& scene, const std::string& asset_folder,
                                     const std::shared_ptr<zorl::gltf_instance_3d>& figure, const statue_grip& grip,
                                     const std::string& item, std::uint8_t level, const glm::vec3& colour)
{
    auto held = std::make_unique<held_item>(scene, asset_folder);
    held->hang_on_rig(figure, grip.bone, grip.fallback, grip.pad, grip.orientation, grip.normalise_bone);
    // Shown even when the hand is empty: an empty id is simply not present.
    bag_slot shown;
    shown.id = item;
    // An empty id gets count 0, which makes the slot an empty one.
    shown.count = item.empty() ? 0 : 1;
    shown.level = level;
    held->show(shown);
    held->set_plain_glow(colour);
    held->update(0.0f);
    return held;
}

} // namespace

statue_figure::statue_figure(std::shared_ptr<zorl::gltf_instance_3d> figure, std::unique_ptr<held_item> weapon_item,
                             std::unique_ptr<held_item> offhand_item)
    : instance(std::move(figure))
    , weapon(std::move(weapon_item))
    , offhand(std::move(offhand_item))
{
}

// The resets spell out the order, items before the figure they hang on, so it does not depend on
// how the members are declared. In a moved-from figure the pointers are already null and the
// resets do nothing.
statue_figure::~statue_figure()
{
    offhand.reset();
    weapon.reset();
    instance.reset();
}

pose_reference_point pose_reference(const zorl::gltf_instance_3d& instance)
{
    const std::shared_ptr<zorl::animator> animator = instance.animator();
    int joint = instance.find_joint("mixamorig:Spine2");
    // A negative index means the rig has no such joint.
    if (joint < 0)
        joint = instance.find_joint("mixamorig:Hips");
    if (joint < 0 || !animator)
        return {};
    const glm::mat4& m = animator->joint_matrix(joint);
    // The heading is the direction of the joint's z axis seen from above: along +z it is 0
    // degrees, along +x it is 90. Column 3 holds the joint's position; 57.29578 converts radians
    // to degrees.
    return {std::atan2(m[2].x, m[2].z) * 57.29578f, m[3].x, m[3].z};
}

statues::statues(std::shared_ptr<zorl::scene_3d> scene_, statue_dresser* wardrobe_, std::string asset_folder_)
    : scene(std::move(scene_))
    , wardrobe(wardrobe_)
    , asset_folder(std::move(asset_folder_))
{
}

statues::~statues() { clear(); }

void statues::clear()
{
    // Items come off while their figure still exists, and the figure leaves the scene before the
    // list drops its reference. A second call finds an empty list and does nothing.
    for (statue_figure& figure : figures) {
        if (figure.weapon)
            figure.weapon->detach();
        if (figure.offhand)
            figure.offhand->detach();
        if (scene && figure.instance)
            scene->remove_child(figure.instance);
    }
    figures.clear();
}

void statues::build(const std::vector<struct level::statue>& list, const std::shared_ptr<zorl::terrain_3d>& terrain)
{
    clear();
    for (const struct level::statue& q : list) {
        character_class_id class_id{};
        faction side{};
        if (!parse_character_class(q.class_name, class_id) || !parse_faction(q.side, side)) {
            zorl::console_red({"statues:", q.id, "is of no class or side this game has"});
            continue;
        }
        // Checked after the names, so a bad class or side is reported even when there is no
        // wardrobe.
        if (!wardrobe)
            continue;
        const statue_dressing dressed = wardrobe->dress(class_id, side, q.armour, q.weapon, q.offhand);
        if (!dressed.model)
            continue;
        const std::shared_ptr<zorl::gltf_instance_3d> figure = dressed.model->make_gltf_instance();
        if (!figure)
            continue;
        // The same factor later converts the pose's shift from model units to world units.
        const float s = dressed.scale * q.scale;
        figure->set_scale(glm::vec3(s));

        float y = q.position.y;
        // With a terrain the statue's y is a height above the ground; without one it is used as it
        // stands.
        if (terrain)
            y += terrain->height_at(q.position.x, q.position.z);

        // The pose may turn and shift the body against its root; the figure is turned
        // and moved back so that the reference joint faces `facing` over the statue's spot.
        float turn = q.facing;
        float x = q.position.x;
        float z = q.position.z;
        if (const std::shared_ptr<zorl::animator> animator = figure->animator()) {
            // The idle clip's start is the reference for what the pose changes. The statue's own
            // clip must come second, because the pose set last is the one the figure keeps.
            const pose_reference_point rest = pose_at(*figure, *animator, dressed.idle_clip, 0.0f, false);
            const std::string& clip = q.clip.empty() ? dressed.idle_clip : q.clip;
            const pose_reference_point posed = pose_at(*figure, *animator, clip, q.time, true);
            // If the pose turns the body 30 degrees further than the idle clip and the statue
            // should face 90, the root is turned to 60.
            turn = q.facing - (posed.heading - rest.heading);
            const float dx = (posed.x - rest.x) * s;
            const float dz = (posed.z - rest.z) * s;
            const float r = glm::radians(turn);
            // The shift is rotated by the root's turn before it is subtracted. At a turn of 90
            // degrees a shift of 1 along z becomes 1 along x, so the root goes 1 lower in x and z
            // stays.
            x = q.position.x - (dx * std::cos(r) + dz * std::sin(r));
            z = q.position.z - (dz * std::cos(r) - dx * std::sin(r));
        }

        figure->set_position(glm::vec3(x, y, z));
        figure->set_rotation(glm::vec3(0.0f, turn, 0.0f));
        if (scene)
            scene->add_child(figure);
        figure->set_animating(false);
        figure->set_sheen(q.colour, stone_sheen_strength, stone_sheen_tint);

        auto weapon = hold_item(scene, asset_folder, figure, dressed.weapon_grip, q.weapon, q.weapon_level, q.colour);
        auto offhand =
            hold_item(scene, asset_folder, figure, dressed.offhand_grip, q.offhand, q.offhand_level, q.colour);
        // The entry owns both items but shares the instance with the scene.
        figures.emplace_back(figure, std::move(weapon), std::move(offhand));
    }
}

} // namespace vessarine
