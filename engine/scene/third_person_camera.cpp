#include "engine/scene/third_person_camera.h"

#include "engine/terrain/terrain_3d.h"

#include <algorithm>
#include <cmath>

namespace zorl {

third_person_camera::third_person_camera() { snap(); }

third_person_camera::~third_person_camera() = default;

void third_person_camera::set_yaw(float degrees) { yaw_ = std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f); }

void third_person_camera::set_pitch(float degrees)
{
    pitch_ = degrees < min_pitch_ ? min_pitch_ : std::min(max_pitch_, degrees);
}

void third_person_camera::set_pitch_limits(float a, float b)
{
    min_pitch_ = std::min(a, b);
    max_pitch_ = std::max(a, b);
    set_pitch(pitch_);
}

void third_person_camera::turn(float dx, float dy)
{
    set_yaw(yaw_ - dx * turn_rate_);
    if (invert_pitch_)
        dy = -dy;
    set_pitch(pitch_ + dy * turn_rate_);
}

void third_person_camera::set_distance(float distance) { distance_ = std::max(min_distance_, distance); }

void third_person_camera::set_min_distance(float distance)
{
    min_distance_ = std::max(0.0f, distance);
    distance_ = std::max(min_distance_, distance_);
}

void third_person_camera::set_zoom_rate(float rate) { zoom_rate_ = std::max(0.0f, rate); }

void third_person_camera::set_ground_clearance(float clearance) { ground_clearance_ = std::max(0.0f, clearance); }

glm::vec3 third_person_camera::look_at_point() const { return {target_.x, target_.y + target_height_, target_.z}; }

glm::vec3 third_person_camera::back_direction() const
{
    const float yaw = yaw_ * radians_per_degree, pitch = pitch_ * radians_per_degree;
    return {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

bool third_person_camera::under_ground(const glm::vec3& p) const
{
    return terrain_->height_at(p.x, p.z) + ground_clearance_ > p.y;
}

float third_person_camera::allowed_distance(const glm::vec3& look_at, const glm::vec3& back) const
{
    const float wanted = distance_;
    float result = wanted;
    if (terrain_) {
        if (under_ground(look_at)) {
            result = min_distance_;
        } else if (wanted >= 0.25f) {
            // March out in quarter steps; at the first point under ground, halve
            // the gap to the last clear point twelve times.
            float clear = 0.0f;
            for (int k = 1; static_cast<float>(k) * 0.25f <= wanted; ++k) {
                const float t = static_cast<float>(k) * 0.25f;
                if (!under_ground(look_at + back * t)) {
                    clear = t;
                    continue;
                }
                float lo = clear, hi = t;
                for (int step = 0; step < 12; ++step) {
                    const float mid = (lo + hi) * 0.5f;
                    if (under_ground(look_at + back * mid))
                        hi = mid;
                    else
                        lo = mid;
                }
                result = lo;
                break;
            }
        }
    }
    if (result < min_distance_)
        result = min_distance_;
    // Scenery in the way holds the eye short of it even nearer than the min distance:
    // held there, the eye stood inside a roof or a wall, which filled the screen.
    if (obstruction_test_) {
        float out = result;
        if (obstruction_test_(ray{look_at, back}, result, out))
            result = std::min(out, result);
    }
    return std::min(wanted, result);
}

glm::vec3 third_person_camera::sight_direction(const glm::vec3& look_at) const
{
    const glm::vec3 back = back_direction();
    if (!terrain_ || back.y >= 0.0f || under_ground(look_at))
        return back;
    glm::vec3 wanted = look_at + back * distance_;
    if (!under_ground(wanted))
        return back;
    // Tilted down under the ground, the eye keeps its wanted place on the map and is
    // lifted to the clearance, as the eye's own clamp lifts it; only ground rising
    // between it and the look-at point pulls it in. Marching straight down the tilted
    // line met the ground within a step or two instead, and the minimum distance then
    // put the eye under the ground inside the target's body, looking up at the
    // undersides of everything.
    wanted.y = terrain_->height_at(wanted.x, wanted.z) + ground_clearance_;
    const glm::vec3 d = wanted - look_at;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return length < 0.00001f ? back : d / length;
}

void third_person_camera::follow(float dt, bool easing)
{
    const glm::vec3 look_at = look_at_point();
    const glm::vec3 back = sight_direction(look_at);
    const float allowed = allowed_distance(look_at, back);
    if (!easing || current_distance_ > allowed)
        current_distance_ = allowed;
    else
        current_distance_ = std::min(current_distance_ + dt * zoom_rate_, allowed);
    glm::vec3 eye = look_at + back * current_distance_;
    if (terrain_)
        eye.y = std::max(terrain_->height_at(eye.x, eye.z) + ground_clearance_, eye.y);
    place(eye);
}

void third_person_camera::update(float dt) { follow(dt, true); }

void third_person_camera::snap() { follow(0.0f, false); }

void third_person_camera::place(const glm::vec3& eye)
{
    set_position(eye);
    const glm::vec3 d = look_at_point() - eye;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length < 0.00001f)
        return;
    const glm::vec3 n = d / length;
    set_rotation({std::asin(std::clamp(n.y, -1.0f, 1.0f)) * degrees_per_radian,
                  std::atan2(-n.x, -n.z) * degrees_per_radian, 0.0f});
}

} // namespace zorl
