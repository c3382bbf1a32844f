// zorl::scene_3d: the root of a drawable tree and the holder of what a frame needs
// besides the drawables: the camera, the directional light, the point lights, the
// sky, the fog and the size of the viewport it is drawn into. The 3D renderer draws
// one scene at a time; the game builds one for play and one per character stage.
//
// Made with std::make_shared only: adding a drawable child and setting the sky hand
// the scene itself to them as their container (a strong link, so a scene with
// drawable children or a sky lives until those are removed). Main thread only.
#pragma once

#include "engine/scene/fog.h"
#include "engine/scene/light.h"
#include "engine/scene/render_object_3d.h"

#include <memory>
#include <vector>

namespace zorl {

class camera;
class sky;
class frustum;

class scene_3d : public render_object_3d, public std::enable_shared_from_this<scene_3d> {
public:
    scene_3d();
    // Takes every drawable child still present through remove_child first, which
    // empties its container.
    ~scene_3d() override;

    // An empty pointer falls back to the default camera.
    void set_camera(const std::shared_ptr<::zorl::camera>& camera);
    // The active camera, else the default one.
    std::shared_ptr<::zorl::camera> camera() const;
    std::shared_ptr<::zorl::camera> default_camera() const { return default_camera_; }

    // An empty pointer falls back to the default light.
    void set_light(const std::shared_ptr<::zorl::light>& light);
    std::shared_ptr<::zorl::light> light() const;

    // An empty pointer, or a light already listed, is ignored.
    void add_point_light(const std::shared_ptr<point_light>& light);
    // Removes every entry holding that light, keeping the order of the rest.
    void remove_point_light(const std::shared_ptr<point_light>& light);
    std::vector<std::shared_ptr<point_light>>& point_lights() { return point_lights_; }
    // The enabled lights whose range sphere touches the frustum, nearest to point
    // first, at most max_point_lights, written into out (cleared first, capacity
    // kept) with the scene's own kept room for the candidates: once warm, a frame's
    // choice allocates nothing.
    void nearest_point_lights(const glm::vec3& point, const ::zorl::frustum& frustum,
                              std::vector<point_light_data>& out) const;

    // The backdrop, drawn after the solid objects and centred on the eye. The scene
    // becomes its container and hands it its own shader. An empty pointer clears the
    // slot.
    void set_sky(const std::shared_ptr<::zorl::sky>& sky);
    std::shared_ptr<::zorl::sky> sky() const { return sky_; }

    // Copies the whole record, banks included.
    void set_fog(const fog_settings& fog) { fog_ = fog; }
    fog_settings& fog() { return fog_; }

    // Pixels; the renderer sets it before every render. It gives the camera's aspect.
    void set_viewport_size(glm::vec2 size) { viewport_size_ = size; }
    glm::vec2 viewport_size() const { return viewport_size_; }

    // A drawable child also gets the scene as its container; a point light child
    // joins the point lights. Throws std::bad_weak_ptr for a drawable child when the
    // scene is not held by a shared pointer (the child has joined by then).
    void add_child(std::shared_ptr<object_3d> child) override;
    // A drawable child's container is emptied (its descendants keep theirs); a point
    // light leaves the point lights.
    void remove_child(std::shared_ptr<object_3d> child) override;
    // Scenes are built by code, never stored: both always throw std::runtime_error,
    // from_json after applying the object part.
    nlohmann::json to_json() override;
    void from_json(const nlohmann::json& document) override;
    // Draws every direct drawable child, with no visibility test.
    void draw(draw_list& list, const draw_context& context) override;

    // The direct drawable children in the set's order, written into out (cleared
    // first, capacity kept): the renderer's per-frame snapshot without allocating.
    void drawables_into(std::vector<std::shared_ptr<render_object_3d>>& out) const;

private:
    std::shared_ptr<::zorl::camera> default_camera_;
    std::shared_ptr<::zorl::camera> camera_;
    std::shared_ptr<::zorl::light> default_light_;
    std::shared_ptr<::zorl::light> light_;
    std::vector<std::shared_ptr<point_light>> point_lights_;
    // The enabled point lights in view with their distances, kept for the next choice.
    struct light_candidate {
        float distance;
        point_light_data data;
    };
    mutable std::vector<light_candidate> light_candidates_;
    std::shared_ptr<::zorl::sky> sky_;
    fog_settings fog_{};
    glm::vec2 viewport_size_{1.0f, 1.0f};
};

// Takes every child out of the scene and clears its sky. Its drawables and its sky
// hold the scene as their container, so a scene let go with them still in it lives
// on, and all it holds with it: an owner done with a scene empties it first.
void empty_scene(scene_3d& scene);

} // namespace zorl
