// vessarine::held_item: the model of one worn item (a weapon or an off-hand item) in
// the hand of an animated character. It hangs the item's glTF model on a bone of the
// character's rig, poses it from that bone every frame, tints it by the item's element,
// rarity and level, and owns the item's point light and the particle emitters of its
// level effects. Every character that shows gear owns two: one for the weapon slot,
// one for the off hand.
//
// Each held item keeps its own model cache (a failed load is cached too), so showing
// an item seen before reads no file, and destroying the held item releases every GPU
// object it made. show() is called every frame and costs one string compare when
// nothing changed. Not copyable. Main thread only.
#pragma once

#include "game/items/bag.h"
#include "game/items/item_def.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorl {
class gltf_instance_3d;
class material;
class model_gltf;
class particle_emitter;
class point_light;
class render_object_3d;
class scene_3d;
} // namespace zorl

namespace vessarine {

struct hand_rig;

// translate(offset) x rotate x, y, z (degrees) x scale; a scale of 0 or less leaves
// the matrix unscaled.
glm::mat4 grip_pad_matrix(const item_hold& hold);

// The body sheen of worn armour: the armour's element colour at the sheen strength of
// its level (0 for a common armour). A skin whose sheen amount is greater wins with
// its own colour; a character without a skin passes amount 0.
void apply_item_glow(zorl::render_object_3d& body, std::uint8_t level, const std::string& armour_id,
                     float skin_sheen_amount = 0, const glm::vec3& skin_sheen_colour = glm::vec3(1.0f));

class held_item {
public:
    // Light range in world units.
    static constexpr float light_range = 14;

    held_item(std::shared_ptr<zorl::scene_3d> scene, std::string assets_folder);
    ~held_item();
    held_item(const held_item&) = delete;
    held_item& operator=(const held_item&) = delete;

    // Hangs on the rig's joint named bone, else fallback (a red console line when the
    // rig has neither). The rig's node named bone is hidden, so that a weapon built into
    // the character model does not show beside the held one. Orientation back to
    // identity, bone normalising off.
    void hang_on(std::shared_ptr<zorl::gltf_instance_3d> rig, const std::string& bone, const std::string& fallback,
                 const item_hold& grip_pad);
    // hang_on, then the wardrobe's correction between the rig's bone and the grip: a
    // rotation, and whether the bone's own scale is taken out of its matrix.
    void hang_on_rig(std::shared_ptr<zorl::gltf_instance_3d> rig, const std::string& bone, const std::string& fallback,
                     const item_hold& grip_pad, const glm::quat& orientation, bool normalise_bone);
    // The same with a dressed character's rig for one hand: its node first, its bone as
    // the fallback.
    void hang_on_rig(std::shared_ptr<zorl::gltf_instance_3d> rig, const hand_rig& hand);

    // Shows the item of a worn slot. Rebuilds only on a change of id, level, bound, or
    // of whether the count is above 0.
    void show(const bag_slot& slot);
    // Poses the model, its emitters and its light from the bone; after show.
    void update(float dt);
    // Given to the model now and to every model shown later.
    void set_render_resource(std::shared_ptr<zorl::material> material);
    // The light switch (the worn skin's weapon light).
    void set_effects_shown(bool on);
    bool effects_shown() const { return light_switch_; }
    // The stone look of a statue's item: no effects, no outline, a strong sheen.
    void set_plain_glow(const glm::vec3& colour);
    // Takes the model out of the scene and forgets the shown item; rig and grip stay.
    void detach();

    // The grip point and the tip once the model has been placed.
    std::optional<glm::vec3> grip_position() const;
    std::optional<glm::vec3> tip_position() const;
    bool is_bow() const;

    const bag_slot& shown_item() const { return shown_; }
    const std::shared_ptr<zorl::gltf_instance_3d>& item_model() const { return item_model_; }
    const std::shared_ptr<zorl::gltf_instance_3d>& rig() const { return rig_; }
    int joint_index() const { return joint_; }
    const glm::mat4& item_matrix() const { return item_matrix_; }
    bool placed() const { return placed_; }
    float tip_length() const { return tip_length_; }
    const std::shared_ptr<zorl::point_light>& light() const { return light_; }
    const std::shared_ptr<zorl::particle_emitter>& main_emitter() const { return main_emitter_; }
    const std::shared_ptr<zorl::particle_emitter>& arc_emitter() const { return arc_emitter_; }
    const std::shared_ptr<zorl::particle_emitter>& cloud_emitter() const { return cloud_emitter_; }
    std::size_t cached_models() const { return model_cache_.size(); }

private:
    std::shared_ptr<zorl::model_gltf> load_model(const std::string& name);
    void remove_model();
    void clear_effects();
    void make_light(const item_def& item, std::uint8_t level);
    void build_level_effects(const item_def& item, std::uint8_t level);
    void place_level_effects(const item_def* item);

    std::shared_ptr<zorl::scene_3d> scene_;
    std::string assets_folder_;
    std::shared_ptr<zorl::gltf_instance_3d> rig_;
    std::string bone_;
    int joint_ = -1;
    item_hold grip_pad_;
    glm::mat4 orientation_{1.0f};
    bool normalise_bone_ = false;
    bag_slot shown_;
    glm::mat4 item_matrix_{1.0f};
    bool placed_ = false;
    std::shared_ptr<zorl::gltf_instance_3d> item_model_;
    std::shared_ptr<zorl::point_light> light_;
    bool light_switch_ = false;
    std::shared_ptr<zorl::particle_emitter> main_emitter_;
    std::shared_ptr<zorl::particle_emitter> arc_emitter_;
    std::shared_ptr<zorl::particle_emitter> cloud_emitter_;
    float tip_length_ = 0;
    std::map<std::string, std::shared_ptr<zorl::model_gltf>> model_cache_; // null: did not load
    std::vector<glm::vec3> path_points_;                                   // world directions from the grip, this frame
    float light_clock_ = 0;                                                // seconds, runs only while a light exists
    std::shared_ptr<zorl::material> material_;
};

} // namespace vessarine
