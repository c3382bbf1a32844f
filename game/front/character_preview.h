// vessarine::character_preview: one character shown as its class, side and outfit give
// it (the dressed or skinned body, the held items and the skin's worn effects). Either
// with its own small scene, camera and lights, drawn into an offscreen target and shown
// in the interface as an image the player turns by dragging (or rendered once into a
// square head portrait), or placed into a scene another owner draws, where it is only
// turned and animated.
//
// set_look is called every frame by its users and costs only a comparison while the
// look is unchanged; a portrait is rendered on the three calls after a change and then
// reused. A preview is used for draw or for portraits, not both: a portrait moves the
// own camera for good. Main thread only, inside the interface frame.
#pragma once

#include "engine/gpu/texture.h"
#include "game/front/outfit.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace zorl {
class gltf_instance_3d;
class renderer_3d;
class scene_3d;
class shader;
class third_person_camera;
} // namespace zorl

namespace vessarine {

class preview_hands;
class preview_wardrobe;
class skin_effects;

class character_preview {
public:
    // Its own scene, drawn with the shader by the renderer. The wardrobe is not owned
    // and may be null (nothing is then shown).
    character_preview(std::shared_ptr<zorl::renderer_3d> renderer, std::shared_ptr<zorl::shader> shader,
                      preview_wardrobe* wardrobe, const std::string& asset_folder);
    // Standing in a scene drawn by its owner, at position, facing in degrees.
    character_preview(std::shared_ptr<zorl::scene_3d> scene, preview_wardrobe* wardrobe,
                      const std::string& asset_folder, glm::vec3 position, float facing);
    ~character_preview();
    character_preview(const character_preview&) = delete;
    character_preview& operator=(const character_preview&) = delete;

    // Shows that look; nothing when it is the look already shown (also one that gave no model).
    void set_look(const std::string& class_name, const std::string& side_name, const outfit& worn);
    // One interface frame at the cursor: an invisible button of the size (pixels) that
    // turns the character while held, and in the own scene the rendered image on it.
    void draw(glm::vec2 size);
    // The head portrait's GL texture, size x size pixels (at least 8); 0 with no
    // character or no renderer.
    std::uint32_t render_portrait(int size);
    // Takes the character away; the next set_look rebuilds.
    void clear();

    std::shared_ptr<zorl::gltf_instance_3d> instance() const { return instance_; }
    std::shared_ptr<zorl::scene_3d> scene() const { return scene_; }
    skin_effects& effects() { return *effects_; }
    float yaw() const { return yaw_; }
    void set_yaw(float degrees) { yaw_ = degrees; }
    // How many renders the portrait has left before it is reused.
    int portrait_renders_left() const { return portrait_renders_left_; }
    const zorl::render_texture& target() const { return target_; }

private:
    void make_parts(const std::string& asset_folder);

    std::shared_ptr<zorl::renderer_3d> renderer_;
    std::shared_ptr<zorl::scene_3d> scene_;
    std::shared_ptr<zorl::third_person_camera> camera_;
    preview_wardrobe* wardrobe_ = nullptr; // not owned
    std::shared_ptr<zorl::gltf_instance_3d> instance_;
    std::unique_ptr<preview_hands> hands_; // the weapon and the off hand
    std::unique_ptr<skin_effects> effects_;
    outfit shown_;
    zorl::render_texture target_;
    std::string shown_class_;
    std::string shown_side_;
    float yaw_ = 0.0f;           // degrees, from dragging
    float portrait_turn_ = 0.0f; // degrees, from the class look
    bool in_scene_ = false;
    glm::vec3 position_{0.0f};
    float facing_ = 0.0f; // degrees
    std::int32_t portrait_renders_left_ = 0;
    std::int32_t portrait_size_ = 0; // pixels
    // A portrait size whose target could not be made: not retried every frame.
    std::int32_t failed_portrait_size_ = 0;
};

// The yaw after one frame of turning back to the front: the turn is taken to -180..180
// and eased by 2.5 x dt of itself, or snapped to 0 when that reaches 1. Degrees, seconds.
float spring_back_yaw(float yaw, float dt);

} // namespace vessarine
