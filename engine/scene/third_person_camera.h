// zorl::third_person_camera: a camera that orbits a target at a distance, with yaw
// and pitch in degrees. It keeps itself and its line of sight above a terrain,
// lets a caller's obstruction test shorten the distance where scenery is in the
// way, pulls in at once when blocked and eases back out at the zoom rate.
//
// None of the setters moves the camera: only the constructor, update and snap do.
// Main thread only; the terrain and the obstruction test run inside update and snap.
#pragma once

#include "engine/scene/camera.h"

#include <functional>
#include <memory>

namespace zorl {

class terrain_3d;

class third_person_camera : public camera {
public:
    // Given the ray from the look-at point outwards, the greatest distance wanted
    // and an out value that starts at that distance: true when scenery is in the
    // way, with out set to the distance that is still clear.
    using obstruction_test = std::function<bool(const ray& ray, float max_distance, float& out)>;

    // Stands in place at once (snap).
    third_person_camera();
    ~third_person_camera() override;

    void set_target(const glm::vec3& target) { target_ = target; }
    glm::vec3 target() const { return target_; }
    // Added to the target's y to give the look-at point.
    void set_target_height(float height) { target_height_ = height; }
    float target_height() const { return target_height_; }
    // Kept in [0, 360).
    void set_yaw(float degrees);
    float yaw() const { return yaw_; }
    // Kept within the pitch limits; positive puts the camera above the look-at point.
    void set_pitch(float degrees);
    float pitch() const { return pitch_; }
    // In either order; the current pitch is clamped into the new limits.
    void set_pitch_limits(float a, float b);
    float min_pitch() const { return min_pitch_; }
    float max_pitch() const { return max_pitch_; }
    // A positive dx lowers the yaw; dy raises the pitch unless inverted.
    void turn(float dx, float dy);
    void set_invert_pitch(bool invert) { invert_pitch_ = invert; }
    bool invert_pitch() const { return invert_pitch_; }
    // Degrees per unit of turn input.
    void set_turn_rate(float rate) { turn_rate_ = rate; }
    float turn_rate() const { return turn_rate_; }
    // The wanted distance, never below the min distance.
    void set_distance(float distance);
    float distance() const { return distance_; }
    // At least 0; raises the wanted distance to it. Ground behind the target never
    // brings the eye nearer; the obstruction test may, for an eye held at the min
    // distance would stand inside the scenery it found.
    void set_min_distance(float distance);
    // The distance in use after obstruction and easing.
    float current_distance() const { return current_distance_; }
    // Units per second at which the current distance grows back; at least 0.
    void set_zoom_rate(float rate);
    // Shared; an empty pointer switches the ground checks off.
    void set_terrain(const std::shared_ptr<terrain_3d>& terrain) { terrain_ = terrain; }
    // Height kept above the terrain; at least 0.
    void set_ground_clearance(float clearance);
    float ground_clearance() const { return ground_clearance_; }
    // An empty function switches the test off.
    void set_obstruction_test(obstruction_test&& test) { obstruction_test_ = std::move(test); }

    glm::vec3 look_at_point() const;
    // Unit vector from the look-at point towards the eye.
    glm::vec3 back_direction() const;
    // How far out along back from look_at the eye may stand.
    float allowed_distance(const glm::vec3& look_at, const glm::vec3& back) const;
    // Puts the eye there and turns it towards the look-at point.
    void place(const glm::vec3& eye);

    void update(float dt); // seconds
    void snap();

private:
    bool under_ground(const glm::vec3& p) const;
    // The back direction, or, when it points down and the wanted eye would be under
    // the ground, the direction to that eye lifted to the clearance.
    glm::vec3 sight_direction(const glm::vec3& look_at) const;
    void follow(float dt, bool easing);

    glm::vec3 target_{0.0f};
    float target_height_ = 1.0f;
    float yaw_ = 0.0f;         // degrees
    float pitch_ = 35.0f;      // degrees
    float min_pitch_ = -80.0f; // degrees
    float max_pitch_ = 80.0f;  // degrees
    float turn_rate_ = 0.25f;
    bool invert_pitch_ = false;
    float distance_ = 16.0f;
    float min_distance_ = 1.5f;
    float current_distance_ = 16.0f;
    float zoom_rate_ = 12.0f; // units per second
    std::shared_ptr<terrain_3d> terrain_;
    float ground_clearance_ = 0.6f;
    obstruction_test obstruction_test_;
};

} // namespace zorl
