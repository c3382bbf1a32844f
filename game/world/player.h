// vessarine::player: the unit that the person at the keyboard controls. It carries a
// body made from the class's glTF model, a copy of its character class, the caster with
// its eight action slots, and the local character's moves on the terrain (slope limit
// and slides), turning, resting, mana regeneration and clip choice. It never talks to
// the server: the game hears it through its three listeners (resting, casting and the
// release of a completed cast).
//
// Made by play when the character enters the world and held through std::shared_ptr.
// A player made from an empty model has no body; its rules work the same. Main thread
// only.
#pragma once

#include "game/world/caster.h"
#include "game/world/character_class.h"
#include "game/world/unit.h"

#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace zorl {
class gltf_instance_3d;
class model_gltf;
struct skeleton;
class terrain_3d;
} // namespace zorl

namespace vessarine {

// The joint from which upper-body clips play: "mixamorig:Spine", else the first joint
// whose name has at least 5 characters and ends in "Spine"; -1 when none.
int spine_bone_index(const zorl::skeleton& bones);

class player : public unit {
public:
    // The definition may be null: the built-in class of the id is used. Health and name
    // always come from the built-in class of the id.
    player(character_class_id id, std::shared_ptr<zorl::model_gltf> model, vessarine::faction side,
           const vessarine::character_class* definition);
    ~player() override;

    std::function<void(bool)> resting_listener;
    std::function<void(const spell&, const spell_target&)> release_listener;
    // The cast time when a cast starts, 0 when it ends.
    std::function<void(const spell&, float)> casting_listener;

    // A new body for new gear, skin or side; keeps the class's default spells, position,
    // facing, target, caster, effects and health. Returns the previous body.
    std::shared_ptr<zorl::gltf_instance_3d> change_body(std::shared_ptr<zorl::model_gltf> model,
                                                        const vessarine::character_class& definition);

    const vessarine::character_class& character_class() const { return class_; }
    std::shared_ptr<zorl::gltf_instance_3d> instance() const { return instance_; }
    vessarine::caster& caster() { return caster_; }
    const vessarine::caster& caster_const() const { return caster_; }
    bool is_resting() const { return resting_; }
    bool is_moving() const;
    bool is_dead() const { return dead_; }
    std::shared_ptr<unit> target() const { return target_; }
    void set_target(std::shared_ptr<unit> target) { target_ = std::move(target); }

    void set_speed(float multiplier); // at least 0.1
    void set_yaw(float degrees);
    void set_move_keys(bool forward, bool back, bool left, bool right);
    void set_walking(bool walking) { walking_ = walking; }
    // Pushes a body of that radius (metres) out of the level's solid scenery.
    void set_blocker_query(std::function<glm::vec3(const glm::vec3&, float)> query);
    void set_friend_test(std::function<bool(const unit&)> test);
    void set_max_climb_slope(float degrees); // 0..90
    // Re-seats the player on the new ground.
    void set_terrain(std::shared_ptr<zorl::terrain_3d> terrain);
    void move_to(const glm::vec3& point);
    // Seated only when alive, not moving and not casting; returns the new flag.
    bool set_resting(bool want);
    void stand_up() { set_resting(false); }
    // The per-frame update; dt in seconds.
    void advance(float dt);
    cast_result try_cast(std::size_t n, const glm::vec3& ground_point);

    float yaw() const { return yaw_; }
    float speed() const { return speed_multiplier_; }
    float max_climb_slope() const { return climb_limit_; }
    float facing_timer() const { return face_timer_; }
    glm::vec3 velocity() const { return velocity_; }
    float hold_timer() const { return hold_timer_; }
    const std::string& current_clip() const { return current_clip_; }
    bool overlay_playing() const { return overlay_playing_; }
    float cast_clip_speed() const { return cast_clip_speed_; }

    void revive(float fraction) override;
    glm::vec3 position() const override { return position_; }
    float facing() const override { return facing_; }
    void place(const glm::vec3& point) override { move_to(point); }
    // Walks in steps of at most 0.4 m; returns how far the last step fell short.
    float walk_to(const glm::vec3& point) override;
    void turn_to(float degrees) override;
    float radius() const override { return 0.45f; }
    float height() const override { return 1.9f; }
    void on_damaged(float amount) override;
    void on_death() override;

    // The clip for the current state (stunned, resting, moving, standing).
    void play_base_clip();
    // Never restarts the clip that plays; falls back to the casting clip.
    void play_clip(const std::string& name, bool loop);
    // The cast clip on the upper body from time t (seconds); false when it cannot play.
    bool start_cast_overlay(float t);
    void stop_cast_overlay();

private:
    void update_velocity();
    void make_body(const std::shared_ptr<zorl::model_gltf>& model);
    void on_cast_started(const spell& s);
    void on_cast_cancelled(const spell& s);
    void on_cast_finished(const spell& s, const spell_target& target);
    // Prints the line once per clip name and body.
    bool first_warning(const std::string& name);

    vessarine::character_class class_;
    std::shared_ptr<zorl::gltf_instance_3d> instance_;
    std::shared_ptr<zorl::terrain_3d> terrain_;
    std::function<glm::vec3(const glm::vec3&, float)> blocker_query_;
    std::function<bool(const unit&)> friend_test_;
    std::shared_ptr<unit> target_;
    vessarine::caster caster_;
    glm::vec3 position_{0.0f};        // feet, world metres
    glm::vec3 input_direction_{0.0f}; // x right, z backwards; unit length or zero
    glm::vec3 velocity_{0.0f};        // the input turned by the yaw; unit length or zero
    float speed_multiplier_ = 1;
    float yaw_ = 0;         // degrees
    float facing_ = 180;    // degrees, 0..360
    float turn_rate_ = 540; // degrees per second
    std::shared_ptr<unit> face_unit_;
    glm::vec3 face_point_{0.0f};
    float face_timer_ = 0;   // seconds
    float climb_limit_ = 50; // degrees
    bool walking_ = false;
    float hold_timer_ = 0; // seconds a one-shot clip is held
    std::string cast_clip_;
    float cast_clip_speed_ = 1;
    bool upper_body_cast_ = false;
    bool overlay_playing_ = false;
    int spine_bone_ = -2; // -2: not looked up yet; -1: none
    std::string current_clip_;
    bool dead_ = false;
    bool resting_ = false;
    bool stunned_ = false;
    bool placed_ = false;
    std::set<std::string> warned_clips_;
};

} // namespace vessarine
