/*
 * Derives view and projection matrices from the inherited placement and the camera's own lens
 * values. world_to_screen applies their product and screen_ray inverts it, both taking the aspect
 * from the clamped viewport, so that a pixel and its ray agree. No matrix is stored here, so each
 * call builds them again.
 */
#include "engine/scene/camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace zorl {

camera::camera() : object_3d("") {}

camera::~camera() = default;

glm::mat4 camera::view_matrix() const
{
    // The scene graph's getters are not const; the camera's own values are read.
    auto* self = const_cast<camera*>(this);
    const glm::vec3 eye = self->position();
    return glm::lookAt(eye, eye + self->front(), self->up());
}

glm::mat4 camera::projection_matrix(float aspect) const
{
    if (aspect <= 0.0f)
        aspect = 1.0f;
    const float t = std::tan(0.5f * fov_);
    glm::mat4 m(0.0f);
    m[0][0] = 1.0f / (aspect * t);
    m[1][1] = 1.0f / t;
    // Together with the -1 in the w row, this maps the near plane to depth -1 and the far plane to
    // 1 after the divide.
    m[2][2] = -(far_ + near_) / (far_ - near_);
    m[2][3] = -1.0f;
    m[3][2] = -(2.0f * far_ * near_) / (far_ - near_);
    return m;
}

bool camera::world_to_screen(const glm::vec3& point, const glm::vec2& viewport_size, glm::vec2& out) const
{
    const float w = std::max(1.0f, viewport_size.x);
    const float h = std::max(1.0f, viewport_size.y);
    const glm::vec4 clip = projection_matrix(w / h) * view_matrix() * glm::vec4(point, 1.0f);
    // Clip w is the distance in front of the eye; at 0 the divide would fail, and below it the
    // point would come out mirrored.
    if (clip.w <= 0.0f)
        return false;
    out.x = (clip.x / clip.w * 0.5f + 0.5f) * w;
    out.y = (1.0f - (clip.y / clip.w * 0.5f + 0.5f)) * h;
    return true;
}

ray camera::screen_ray(const glm::vec2& pixel, const glm::vec2& viewport_size) const
{
    const float w = std::max(1.0f, viewport_size.x);
    const float h = std::max(1.0f, viewport_size.y);
    const float x = 2.0f * pixel.x / w - 1.0f;
    const float y = 1.0f - 2.0f * pixel.y / h;
    const glm::mat4 inverse = glm::inverse(projection_matrix(w / h) * view_matrix());
    // Depths -1 and 1 pick the points on the near and far planes under the pixel. Both need their
    // own divide by w before they can be subtracted.
    glm::vec4 a = inverse * glm::vec4(x, y, -1.0f, 1.0f);
    glm::vec4 b = inverse * glm::vec4(x, y, 1.0f, 1.0f);
    a /= a.w;
    b /= b.w;
    return {glm::vec3(a), glm::normalize(glm::vec3(b) - glm::vec3(a))};
}

nlohmann::json camera::to_json()
{
    nlohmann::json out = object_3d::to_json();
    out["turn_speed"] = turn_speed_;
    out["speed"] = camera_speed_;
    out["free_roam"] = free_roam_;
    return out;
}

void camera::from_json(const nlohmann::json& document)
{
    object_3d::from_json(document);
    turn_speed_ = document.at("turn_speed").get<float>();
    camera_speed_ = document.at("speed").get<float>();
    free_roam_ = document.at("free_roam").get<bool>();
}

} // namespace zorl
