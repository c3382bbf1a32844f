// vessarine::monster: a creature of the monsters side as the world shows it (hostile
// monsters, bosses, the townsfolk that levels place): a rigged glTF body, five clip
// roles, combat numbers and a per-frame step. Once the server has reported it, it glides
// to the reported position and yaw; until then (and always offline) a small brain
// chases the player within its aggro radius, strikes with its claw, gives up beyond
// its leash and walks home. After death it sinks and reports itself gone 2.4 seconds
// later, so that the world list drops it.
//
// Made by the level's spawner and by play for the server's monsters; held through
// std::shared_ptr. A monster made from an empty model has no body. Main thread only.
#pragma once

#include "game/world/unit.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace zorl {
class gltf_instance_3d;
class model_gltf;
class terrain_3d;
} // namespace zorl

namespace vessarine {

struct catalogue_entry;
class world_units;

class monster : public unit {
public:
    monster(const std::string& name, std::shared_ptr<zorl::model_gltf> model, const glm::vec3& spawn_point,
            const std::string& idle_clip, const std::string& hit_clip, const std::string& death_clip,
            const std::string& attack_clip, const std::string& walk_clip, float max_health, float scale);
    ~monster() override;

    // Takes the kind's name and its fighting and moving numbers.
    void apply_slot(const catalogue_entry& kind);
    void set_level(std::int32_t level, bool boss);
    std::int32_t level() const { return level_; }
    bool is_boss() const { return boss_; }
    void set_flying(bool flying) { flying_ = flying; }
    bool is_flying() const { return flying_; }
    void set_bob_height(float metres) { bob_height_ = metres < 0 ? 0 : metres; }
    void set_terrain(std::shared_ptr<zorl::terrain_3d> terrain);
    const std::string& slot_id() const { return kind_name_; }
    const glm::vec3& home() const { return home_; }
    std::shared_ptr<zorl::gltf_instance_3d> instance() const { return instance_; }
    bool is_following_server() const { return server_driven_; }
    // The skeleton joint the hit clip plays from as an overlay; -1: as the main clip.
    int hit_joint() const { return hit_joint_; }
    bool engaged() const { return engaged_; }
    float yaw() const { return yaw_; }                 // degrees
    float walk_linger() const { return walk_linger_; } // seconds
    float hold() const { return hold_; }               // seconds
    float attack_cooldown() const { return attack_cooldown_; }
    const glm::vec3& body_position() const { return body_position_; }
    const std::string& current_clip() const { return current_clip_; }

    // The fighting numbers, for spawners and tests.
    float aggro_radius() const { return aggro_radius_; }
    float leash_radius() const { return leash_radius_; }
    float reach() const { return reach_; }
    float blow_damage() const { return damage_; }
    float attack_interval() const { return attack_interval_; }
    float walk_speed() const { return speed_; }

    // A server report: the first snaps, later ones are glided to (a jump over 8 m snaps).
    void follow_server(const glm::vec3& point, float yaw_degrees);
    // Plays the attack clip once and holds it for about one blow.
    void fit_attack_clip();
    // The per-frame step; the player may be empty. dt in seconds.
    void advance(const std::shared_ptr<unit>& player, world_units& units, float dt);
    // Never restarts the clip that plays.
    void play_clip(const std::string& name, bool loop);

    glm::vec3 position() const override { return drawn_position_; }
    float radius() const override;
    // The top of its model at its scale; without a model that has vertices, 2.2 x scale
    // (at least 0.8).
    float height() const override;
    glm::vec3 aim_point() const override;
    bool is_gone() const override { return dead_ && dead_for_ >= 2.4f; }
    void on_damaged(float amount) override;
    void on_death() override;

private:
    void choose_clip();
    void snap_to_server(const glm::vec3& point, float yaw_degrees);

    std::shared_ptr<zorl::gltf_instance_3d> instance_;
    glm::vec3 body_position_;
    glm::vec3 home_;
    glm::vec3 drawn_position_; // the body plus bobbing or sinking
    float scale_;
    float model_top_ = 0; // metres above the feet; 0: the model gave none
    std::string idle_clip_, hit_clip_, death_clip_, attack_clip_, walk_clip_;
    std::shared_ptr<zorl::terrain_3d> terrain_;
    std::string kind_name_;
    std::int32_t level_ = 0;
    bool boss_ = false;
    float aggro_radius_ = 18;      // metres
    float leash_radius_ = 38;      // metres from home
    float reach_ = 2.6f;           // metres
    float damage_ = 9;             // one blow
    float attack_interval_ = 1.8f; // seconds
    float speed_ = 3.2f;           // metres per second
    bool flying_ = true;
    float attack_cooldown_ = 0; // seconds
    glm::vec3 server_target_{0.0f};
    float server_yaw_ = 0; // degrees
    bool server_driven_ = false;
    float walk_linger_ = 0; // seconds
    bool engaged_ = false;
    float yaw_ = 0;            // degrees
    float bob_phase_ = 0;      // radians
    float bob_height_ = 0.35f; // metres
    float hold_ = 0;           // seconds
    int hit_joint_ = -1;
    float overlay_left_ = 0; // seconds
    float dead_for_ = 0;     // seconds
    bool dead_ = false;
    std::string current_clip_;
};

} // namespace vessarine
