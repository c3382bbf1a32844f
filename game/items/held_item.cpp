/*
 * Carries a worn item from its bag slot to a posed model in a character's hand. Hanging stores the
 * rig, the joint and the grip corrections; show rebuilds the model, tint and effects when the slot
 * changes; update then multiplies rig, bone and grip into one matrix, which also places the light
 * and answers the grip and tip queries. Posing needs a model, a found joint and an animator, so
 * hanging and showing come before update. Models, lights and emitters are taken out of the scene
 * before their pointers are dropped.
 */
#include "game/items/held_item.h"

#include "engine/console.h"
#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"
#include "game/data/asset_path.h"
#include "game/items/item_colours.h"
#include "game/items/item_defs.h"
#include "game/items/item_rules.h"
#include "game/world/character_model.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <exception>
#include <utility>

namespace vessarine {

namespace {

// How far along the grip-to-tip vector the light sits, doubled: 2 puts it at the tip.
float light_factor(const item_def* item)
{
    // update halves this factor: a sword's 1.42 puts the light 0.71 of the way from grip to tip,
    // and a bow's 0 keeps it at the grip.
    if (!item)
        return 2.0f;
    switch (item->kind) {
    case item_kind::sword:
        return 1.42f;
    case item_kind::axe:
    case item_kind::hammer:
        return 1.72f;
    case item_kind::dagger:
        return 1.3f;
    case item_kind::bow:
        return 0.0f;
    default:
        return 2.0f;
    }
}

// Strength 0 still gives light, at 1.1; strength 1 gives 2.2.
float light_intensity(float strength) { return 1.1f * strength + 1.1f; }

} // namespace

glm::mat4 grip_pad_matrix(const item_hold& hold)
{
    constexpr float degrees = 3.14159265358979f / 180.0f;
    // Each step multiplies on the right, so a point is scaled first, then turned about z, y and x,
    // and moved last. The offset is therefore not affected by the scale or the rotation.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), hold.offset);
    m = glm::rotate(m, hold.rotation.x * degrees, glm::vec3(1, 0, 0));
    m = glm::rotate(m, hold.rotation.y * degrees, glm::vec3(0, 1, 0));
    m = glm::rotate(m, hold.rotation.z * degrees, glm::vec3(0, 0, 1));
    if (hold.scale > 0)
        m = glm::scale(m, glm::vec3(hold.scale));
    return m;
}

void apply_item_glow(zorl::render_object_3d& body, std::uint8_t level, const std::string& armour_id,
                     float skin_sheen_amount, const glm::vec3& skin_sheen_colour)
{
    const item_def* armour = find_item_def(armour_id);
    // Only an armour known to be common drops to level 0; an id without a definition keeps its
    // level.
    const std::uint8_t shown_level = armour && armour->rarity == rarity::common ? 0 : level;
    float strength = item_sheen_strength(shown_level);
    glm::vec3 colour = item_element_colour(armour_id);
    if (skin_sheen_amount > strength) {
        strength = skin_sheen_amount;
        colour = skin_sheen_colour;
    }
    body.set_sheen(colour, strength, 0.0f);
}

held_item::held_item(std::shared_ptr<zorl::scene_3d> scene, std::string assets_folder)
    : scene_(std::move(scene))
    , assets_folder_(std::move(assets_folder))
{
}

held_item::~held_item() { detach(); }

void held_item::hang_on(std::shared_ptr<zorl::gltf_instance_3d> rig, const std::string& bone,
                        const std::string& fallback, const item_hold& grip_pad)
{
    rig_ = std::move(rig);
    bone_ = bone;
    grip_pad_ = grip_pad;
    // The state of an earlier rig is reset before the null check, so hanging on a null rig leaves
    // no joint and update poses nothing.
    joint_ = -1;
    orientation_ = glm::mat4(1.0f);
    normalise_bone_ = false;
    if (!rig_)
        return;
    if (!bone_.empty())
        joint_ = rig_->find_joint(bone_);
    if (joint_ < 0 || bone_.empty())
        joint_ = rig_->find_joint(fallback);
    if (joint_ < 0)
        zorl::console_red({"held item: this model has no", fallback, "to hang anything from"});
    // Hidden whether or not it was found: a weapon built into the body must not show.
    if (!bone_.empty())
        rig_->set_node_visible(bone_, false);
}

void held_item::hang_on_rig(std::shared_ptr<zorl::gltf_instance_3d> rig, const std::string& bone,
                            const std::string& fallback, const item_hold& grip_pad, const glm::quat& orientation,
                            bool normalise_bone)
{
    // hang_on resets the orientation and the normalising flag, so both must be set after it.
    hang_on(std::move(rig), bone, fallback, grip_pad);
    orientation_ = glm::mat4_cast(orientation);
    normalise_bone_ = normalise_bone;
}

void held_item::hang_on_rig(std::shared_ptr<zorl::gltf_instance_3d> rig, const hand_rig& hand)
{
    hang_on_rig(std::move(rig), hand.node, hand.bone, hand.grip, hand.orientation, hand.strip_bone_scale);
}

std::shared_ptr<zorl::model_gltf> held_item::load_model(const std::string& name)
{
    if (name.empty())
        return nullptr;
    if (auto found = model_cache_.find(name); found != model_cache_.end())
        return found->second;
    std::shared_ptr<zorl::model_gltf> model;
    if (!is_safe_asset_path(name)) {
        // A model named by items.json never leaves the assets folder.
        zorl::console_red({"held item: could not load", name, ":", "not a relative path inside the data folder"});
    } else {
        try {
            model = std::make_shared<zorl::model_gltf>(asset_file_path(assets_folder_, name));
        } catch (const std::exception& error) {
            zorl::console_red({"held item: could not load", name, ":", error.what()});
        }
    }
    // A failure is kept too, so that a broken file is not read again every show.
    model_cache_.emplace(name, model);
    return model;
}

void held_item::remove_model()
{
    if (!item_model_)
        return;
    if (scene_)
        scene_->remove_child(item_model_);
    // Only this instance is released; the loaded model stays in the cache for the next show.
    item_model_.reset();
}

void held_item::show(const bag_slot& slot)
{
    // Only whether the count is above 0 matters: going from 5 to 4 keeps the model, going from 1
    // to 0 removes it. Two empty ids match whatever their counts, as long as level and bound
    // agree.
    const bool same_presence = (slot.count <= 0) == (shown_.count <= 0);
    const bool both_empty = slot.id.empty() && shown_.id.empty();
    if (slot.level == shown_.level && slot.bound == shown_.bound &&
        (both_empty || (same_presence && slot.id == shown_.id)))
        return;

    // Stored before the early returns below, so a slot whose item has no definition or no loadable
    // model is not tried again on every call.
    shown_ = slot;
    remove_model();
    clear_effects();
    if (slot.id.empty() || slot.count <= 0)
        return;
    const item_def* item = find_item_def(slot.id);
    if (!item || item->model.empty())
        return;
    std::shared_ptr<zorl::model_gltf> model = load_model(item->model);
    if (!model)
        return;

    item_model_ = model->make_instance();
    if (!item_model_)
        return;
    if (scene_)
        scene_->add_child(item_model_);
    item_model_->set_material(material_);
    item_model_->set_render_layer(1);

    const float s = item_glow_strength(item, slot.level);
    const bool has_element = item->element != element::none;
    const bool legendary = item->rarity == rarity::legendary;
    const glm::vec3 colour = has_element ? element_colour(item->element) : rarity_colour(item->rarity);
    // Strength 0 gives half the colour and strength 1 the full colour. Only a legendary item gets
    // an outline, 0.0022 wide at strength 0 and 0.0046 at strength 1.
    item_model_->set_glow(colour * (0.5f * s + 0.5f), legendary ? 0.0024f * s + 0.0022f : 0.0f);
    item_model_->set_sheen(item_element_colour(slot.id),
                           item_sheen_strength(item->rarity == rarity::common ? 0 : slot.level),
                           has_element ? 0.4f : 0.0f);
    tip_length_ = item->hold.tip;
    // Level effects need an element; a legendary item with one gets them even at strength 0.
    if ((s > 0 || legendary) && has_element)
        build_level_effects(*item, slot.level);
}

void held_item::update(float dt)
{
    if (!item_model_ || !rig_ || joint_ < 0)
        return;
    const std::shared_ptr<zorl::animator> animator = rig_->animator();
    if (!animator)
        return;

    glm::mat4 bone = animator->joint_matrix(joint_);
    // Dividing the three axis columns by their lengths removes the bone's scale but keeps its
    // rotation; the fourth column, the position, is left alone. An axis of length 0 is skipped to
    // avoid dividing by zero.
    if (normalise_bone_) {
        for (int c = 0; c < 3; ++c) {
            const float length = glm::length(glm::vec3(bone[c]));
            if (length > 0)
                bone[c] /= length; // all four components of the column
        }
    }
    const item_def* item = find_item_def(shown_.id);
    const glm::mat4 hold = grip_pad_matrix(item ? item->hold : item_hold{});
    const glm::mat4 pad = grip_pad_matrix(grip_pad_);
    // Read from right to left: the item's own hold, the character's grip pad, the wardrobe
    // rotation, the joint, and last the rig's place in the world.
    const glm::mat4 s = rig_->model_matrix() * bone * orientation_ * pad * hold;

    item_model_->set_position(glm::vec3(s[3]));
    item_model_->set_model_matrix(s);
    placed_ = true;
    item_matrix_ = s;

    if (main_emitter_)
        place_level_effects(item);
    if (light_) {
        light_clock_ += dt;
        const float strength = item_glow_strength(item, shown_.level);
        // The sine makes the light pulse between 0.82 and 1.18 of its base about every 2.6 s; at
        // strength 1 that is roughly 1.80 to 2.60.
        light_->set_intensity(light_intensity(strength) * (1.0f + 0.18f * std::sin(2.41661f * light_clock_)));
        // Column 1 is the item's y axis in the world and carries its scale, so with a total scale
        // of 0.5 a tip length of 1.2 reaches 0.6 units.
        const glm::vec3 to_tip = glm::vec3(s[1]) * tip_length_;
        light_->set_position(glm::vec3(s[3]) + to_tip * light_factor(item) * 0.5f);
    }
}

void held_item::set_render_resource(std::shared_ptr<zorl::material> material)
{
    if (material == material_)
        return;
    material_ = std::move(material);
    if (item_model_)
        item_model_->set_material(material_);
}

void held_item::make_light(const item_def& item, std::uint8_t level)
{
    // An existing light is kept, so repeated calls never add a second one to the scene.
    if (!light_switch_ || light_ || item.element == element::none)
        return;
    light_ = std::make_shared<zorl::point_light>(element_colour(item.element), light_range);
    light_->set_intensity(light_intensity(item_glow_strength(&item, level)));
    if (scene_)
        scene_->add_point_light(light_);
}

void held_item::set_effects_shown(bool on)
{
    if (on == light_switch_)
        return;
    light_switch_ = on;
    if (on) {
        // Switching on makes a light only while the main emitter exists, so an item without one
        // stays unlit. Switching off removes the light alone and leaves the emitters running.
        if (main_emitter_) {
            if (const item_def* item = find_item_def(shown_.id))
                make_light(*item, shown_.level);
        }
    } else if (light_) {
        if (scene_)
            scene_->remove_point_light(light_);
        light_.reset();
    }
}

void held_item::set_plain_glow(const glm::vec3& colour)
{
    // This changes only the model in the hand now. The next rebuild in show sets the usual tint
    // again, so the plain look has to be applied after show.
    clear_effects();
    if (!item_model_)
        return;
    item_model_->set_glow(glm::vec3(1.0f), 0.0f);
    item_model_->set_sheen(colour, 0.12f, 9.0f);
}

void held_item::detach()
{
    remove_model();
    placed_ = false;
    clear_effects();
    // Forgetting the slot lets a later show of the same item build it again instead of returning
    // early as unchanged.
    shown_ = bag_slot{};
}

void held_item::clear_effects()
{
    if (light_) {
        if (scene_)
            scene_->remove_point_light(light_);
        light_.reset();
    }
    // The loop takes the members' addresses so that reset empties the members themselves and not
    // copies.
    for (std::shared_ptr<zorl::particle_emitter>* emitter : {&main_emitter_, &arc_emitter_, &cloud_emitter_}) {
        if (!*emitter)
            continue;
        if (scene_)
            scene_->remove_child(*emitter);
        emitter->reset();
    }
}

std::optional<glm::vec3> held_item::grip_position() const
{
    if (!item_model_ || !placed_)
        return std::nullopt;
    return glm::vec3(item_matrix_[3]);
}

std::optional<glm::vec3> held_item::tip_position() const
{
    if (!item_model_ || !placed_)
        return std::nullopt;
    return glm::vec3(item_matrix_[3]) + glm::vec3(item_matrix_[1]) * tip_length_;
}

bool held_item::is_bow() const
{
    // The answer is about the model in the hand, so a worn bow whose model did not load counts as
    // no bow.
    if (!item_model_)
        return false;
    const item_def* item = find_item_def(shown_.id);
    return item && item->kind == item_kind::bow;
}

} // namespace vessarine
