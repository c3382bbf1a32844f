/*
 * Builds a dressed character from a look and shows it turning in the interface, as a head
 * portrait, or inside a scene drawn elsewhere. set_look replaces the model instance and binds the
 * held items, skin effects and glow to it; draw and render_portrait then only turn, update and
 * render that instance, and do nothing visible until one exists. Both render into the same target,
 * and in_scene_ decides whether draw renders at all. clear undoes set_look and makes the next look
 * count as new.
 */
#include "game/front/character_preview.h"

#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/light.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/third_person_camera.h"
#include "game/front/preview_wardrobe.h"
#include "game/front/skin_catalogue.h"
#include "game/front/skin_effects.h"
#include "game/world/character_class.h"
#include "game/world/faction.h"

#include <imgui.h>

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vessarine {

namespace {

// A drag of 100 pixels turns the character by 45 degrees.
constexpr float degrees_per_pixel = 0.45f;
constexpr float turn_back_rate = 2.5f; // of the turn, per second
constexpr float shown_turn = -20.0f;   // degrees: the character stands a little to the side
constexpr int portrait_renders = 3;
constexpr int smallest_portrait = 8;        // pixels
constexpr float portrait_pose_time = 0.35f; // seconds into the current clip

} // namespace

float spring_back_yaw(float yaw, float dt)
{
    // A yaw of 350 becomes -10, so the character goes back the short way and extra full turns are
    // dropped. With dt = 0.1, k is 0.25 and -10 eases to -7.5; from dt = 0.4 on it snaps to 0, as
    // a larger k would swing it past the front.
    const float turn = std::remainderf(yaw, 360.0f);
    const float k = turn_back_rate * dt;
    return k < 1.0f ? turn * (1.0f - k) : 0.0f;
}

character_preview::character_preview(std::shared_ptr<zorl::renderer_3d> renderer, std::shared_ptr<zorl::shader> shader,
                                     preview_wardrobe* wardrobe, const std::string& asset_folder)
    : renderer_(std::move(renderer))
    , scene_(std::make_shared<zorl::scene_3d>())
    , wardrobe_(wardrobe)
{
    // The scene must exist before make_parts, which hands it to the held items and the effects.
    scene_->set_shader(std::move(shader));
    make_parts(asset_folder);

    camera_ = std::make_shared<zorl::third_person_camera>();
    camera_->set_fov(45.0f);
    camera_->set_near_plane(0.05f);
    camera_->set_far_plane(50.0f);
    camera_->set_min_distance(0.5f);
    // The camera looks at a point 0.9 above the target, which is the origin where the character
    // stands, so the feet and the head both fit around the middle of the image.
    camera_->set_target_height(0.9f);
    camera_->set_distance(2.6f);
    camera_->set_yaw(20.0f);
    camera_->set_pitch(4.0f);
    camera_->set_zoom_rate(400.0f);
    camera_->set_target(glm::vec3(0.0f));
    scene_->set_camera(camera_);

    const std::shared_ptr<zorl::light> sun = scene_->light();
    sun->set_rotation(glm::vec3(40.0f, 160.0f, 0.0f));
    sun->set_ambient(glm::vec3(1.25f));
    sun->set_diffuse(glm::vec3(1.0f, 0.93f, 0.8f));
    sun->set_specular(glm::vec3(0.3f));
    sun->set_colour(glm::vec3(1.0f, 0.95f, 0.88f));
}

character_preview::character_preview(std::shared_ptr<zorl::scene_3d> scene, preview_wardrobe* wardrobe,
                                     const std::string& asset_folder, glm::vec3 position, float facing)
    : scene_(std::move(scene))
    , wardrobe_(wardrobe)
    , in_scene_(true)
    , position_(position)
    , facing_(facing)
{
    // This form has no renderer and no camera of its own, so render_portrait gives 0 and draw
    // leaves the rendering to the scene's owner.
    make_parts(asset_folder);
}

character_preview::~character_preview()
{
    // The instance leaves the scene while the hands and effects can still let go of it; both are
    // then released before the scene pointer. The destructor stands here because the header only
    // forward-declares their types, and unique_ptr needs them complete.
    clear();
    effects_.reset();
    hands_.reset();
}

void character_preview::make_parts(const std::string& asset_folder)
{
    // hands_ stays empty without a wardrobe, hence the checks before each use; effects_ is made in
    // either case.
    if (wardrobe_)
        hands_ = wardrobe_->make_hands(scene_, asset_folder);
    effects_ = std::make_unique<skin_effects>(scene_);
}

void character_preview::set_look(const std::string& class_name, const std::string& side_name, const outfit& worn)
{
    if (class_name == shown_class_ && side_name == shown_side_ && worn == shown_)
        return;
    // Must come before the new look is stored below, since it wipes the remembered one.
    clear();
    character_class_id class_id{};
    faction side{};
    if (!parse_character_class(class_name, class_id) || !parse_faction(side_name, side))
        return;

    dressed_character character;
    if (wardrobe_)
        character =
            wardrobe_->dress(class_id, side, worn.armour, skin_catalogue::body_model(worn.skin, class_name, side_name));
    // Remembered also when nothing can be shown, so that the same look is not tried again.
    shown_class_ = class_name;
    shown_side_ = side_name;
    shown_ = worn;
    // Only dress fills in the model, so past this point the wardrobe is known to be set and is
    // used unchecked.
    if (!character.model)
        return;

    instance_ = character.model->make_gltf_instance();
    instance_->set_scale(glm::vec3(character.scale));
    scene_->add_child(instance_);
    // In the own scene the instance stays at the origin, where the camera is aimed.
    if (in_scene_)
        instance_->set_position(position_);
    if (const auto animator = instance_->animator())
        animator->play(character.idle_clip, true);

    if (hands_)
        hands_->hold(instance_, character, worn);
    // Null when the catalogue has no such skin for this class and side; the weapon's effects are
    // then switched off below.
    const skin* worn_skin = skin_catalogue::find_for_side(worn.skin, class_name, side_name);
    effects_->set(instance_, worn_skin);
    wardrobe_->apply_glow(*instance_, worn.armour, worn_skin);
    if (hands_)
        hands_->set_effects_shown(worn_skin && worn_skin->weapon_light);

    // A new character starts facing front, even when the last one was being dragged.
    yaw_ = 0.0f;
    portrait_turn_ = wardrobe_->portrait_turn(class_name);
    portrait_renders_left_ = portrait_renders;
}

void character_preview::draw(glm::vec2 size)
{
    // Taken before the button moves the cursor on; the image is laid over the button from this
    // corner.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // ImGui refuses a button without area; a collapsed panel may ask for one.
    ImGui::InvisibleButton("##character_preview", ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
    const float dt = ImGui::GetIO().DeltaTime;
    // The item stays active while the mouse button is held, even outside its rectangle, so a drag
    // may go on past the edge. The yaw grows freely meanwhile and is wrapped on release.
    if (ImGui::IsItemActive())
        yaw_ += degrees_per_pixel * ImGui::GetIO().MouseDelta.x;
    else
        yaw_ = spring_back_yaw(yaw_, dt);

    if (in_scene_) {
        if (!instance_)
            return;
        // Facing 90, with no class turn and a drag of 45 degrees, gives 90 - 20 + 0 + 45 = 115.
        instance_->set_rotation(glm::vec3(0.0f, facing_ + shown_turn + portrait_turn_ + yaw_, 0.0f));
        if (hands_)
            hands_->update(dt);
        effects_->update(dt);
        return;
    }
    // The button is already laid out by now, so the panel keeps its layout even when there is
    // nothing to render.
    if (!instance_ || !renderer_)
        return;
    const int width = std::max(1, static_cast<int>(size.x));
    const int height = std::max(1, static_cast<int>(size.y));
    if (!target_.resize(width, height))
        return;
    instance_->set_rotation(glm::vec3(0.0f, portrait_turn_ + shown_turn + yaw_, 0.0f));
    camera_->set_target(glm::vec3(0.0f));
    camera_->update(dt);
    // The hands and effects are updated after the turn and before the render, so that the image
    // shows them as of this frame.
    if (hands_)
        hands_->update(dt);
    effects_->update(dt);
    renderer_->render_to_texture(scene_, target_, glm::vec4(0.0f));
    // The target's rows run bottom-up: the image is flipped.
    const ImTextureID texture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(target_.texture_id()));
    ImGui::GetWindowDrawList()->AddImage(texture, at, ImVec2(at.x + size.x, at.y + size.y), ImVec2(0, 1), ImVec2(1, 0),
                                         IM_COL32(255, 255, 255, 255));
}

std::uint32_t character_preview::render_portrait(int size)
{
    if (!instance_ || !renderer_)
        return 0;
    size = std::max(size, smallest_portrait);
    // After a size change the target is new, so at least three renders are due again even if the
    // look stayed the same. A first call with size 4 makes an 8 pixel target, calls one to three
    // render, and the fourth returns the finished texture.
    if (size != portrait_size_) {
        // A size whose target cannot be made is tried once, not on every frame.
        if (size == failed_portrait_size_ || !target_.resize(size, size)) {
            failed_portrait_size_ = size;
            return 0;
        }
        failed_portrait_size_ = 0;
        portrait_renders_left_ = std::max(portrait_renders_left_, portrait_renders);
        portrait_size_ = size;
    }
    if (portrait_renders_left_ <= 0)
        return target_.texture_id();

    // The dragged yaw is left out, so the portrait has the same angle whatever the player did. The
    // rotation is set before the head is located, because the model matrix below depends on it.
    instance_->set_rotation(glm::vec3(0.0f, portrait_turn_ + shown_turn, 0.0f));
    const auto animator = instance_->animator();
    if (animator) {
        // Pinning the clip's time gives every portrait of a look the same pose, wherever the idle
        // clip had got to.
        animator->set_time(portrait_pose_time);
        animator->advance(0.0f);
    }
    glm::vec3 head(0.0f, 1.65f, 0.0f);
    int joint = instance_->find_joint("mixamorig:Head");
    if (joint < 0)
        joint = instance_->find_joint("mixamorig:Neck");
    // The joint matrix's last column is the joint's position in the model; the model matrix takes
    // it into the scene. Without a head or neck joint, or without an animator, the fixed height of
    // 1.65 stands.
    if (joint >= 0 && animator)
        head = glm::vec3(instance_->model_matrix() * animator->joint_matrix(joint)[3]);

    // The target is now the head itself, so no height is added: a head at 1.65 is aimed at 1.61,
    // from 0.8 away.
    camera_->set_target_height(0.0f);
    camera_->set_distance(0.8f);
    camera_->set_pitch(6.0f);
    camera_->set_target(glm::vec3(head.x, head.y - 0.04f, head.z));
    camera_->update(1.0f);
    if (hands_)
        hands_->update(0.0f);
    renderer_->render_to_texture(scene_, target_, glm::vec4(0.0f));
    --portrait_renders_left_;
    return target_.texture_id();
}

void character_preview::clear()
{
    // The held items and effects let go first, while the instance is still in the scene.
    if (hands_)
        hands_->detach();
    if (effects_)
        effects_->clear();
    if (instance_) {
        scene_->remove_child(instance_);
        instance_.reset();
    }
    // With the names emptied, the same look no longer matches and is rebuilt. The target and
    // portrait size are kept, so a portrait of the same size renders again into the same texture.
    shown_class_.clear();
    shown_side_.clear();
    shown_ = outfit{};
    portrait_renders_left_ = portrait_renders;
}

} // namespace vessarine
