// zorl::camera: a perspective camera placed like any scene object (its position is
// the eye, its front and up vectors the view). It gives the view and projection
// matrices, projects world points to pixels and turns pixels into world rays.
//
// The field of view is taken as radians: the default 45 is 45 radians, which the
// projection sees as about 58.3 degrees. The renderer builds its projection with
// the same formula, so the game's look depends on it.
#pragma once

#include "engine/scene/object_3d.h"

namespace zorl {

struct ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f}; // unit length where a camera makes it
};

class camera : public object_3d {
public:
    camera();
    ~camera() override;

    void set_turn_speed(float speed) { turn_speed_ = speed; }
    float turn_speed() const { return turn_speed_; }
    void set_free_roam(bool free_roam) { free_roam_ = free_roam; }
    bool free_roam() const { return free_roam_; }
    // Vertical field of view, radians.
    void set_fov(float fov) { fov_ = fov; }
    float fov() const { return fov_; }
    void set_near_plane(float distance) { near_ = distance; }
    float near_plane() const { return near_; }
    void set_far_plane(float distance) { far_ = distance; }
    float far_plane() const { return far_; }

    glm::mat4 view_matrix() const;
    // An aspect of 0 or less counts as 1. Clip depth -1 to 1.
    glm::mat4 projection_matrix(float aspect) const;
    // Pixels from the top-left corner, y downwards. False (out untouched) for a point
    // behind the eye; points off screen or beyond the far plane still give true.
    bool world_to_screen(const glm::vec3& point, const glm::vec2& viewport_size, glm::vec2& out) const;
    // From the near plane through the pixel; a viewport side below 1 counts as 1.
    ray screen_ray(const glm::vec2& pixel, const glm::vec2& viewport_size) const;

    // object_3d's form plus "turn_speed", "speed" (the camera's own value, not the
    // movement speed) and "free_roam". The field of view and planes are not kept.
    nlohmann::json to_json() override;
    // Throws nlohmann::json::exception on a wrong type or missing key, after the
    // object_3d part has been applied.
    void from_json(const nlohmann::json& document) override;

private:
    float camera_speed_ = 1.0f;
    float turn_speed_ = 1.0f;
    float fov_ = 45.0f;
    float near_ = 0.1f;
    float far_ = 1000.0f;
    bool free_roam_ = false;
};

} // namespace zorl
