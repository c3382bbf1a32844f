/*
 * Moves, animates and poses one monster per call of advance. Until a server position arrives it
 * decides for itself: it chases a player who comes near, attacks within reach and otherwise walks
 * home. After the first snap_to_server or follow_server, advance only eases towards the last point
 * and yaw received. Both paths share choose_clip, which picks walk or idle once hold_ has run out;
 * hits, attacks and death set or clear that timer so that their clips are seen. body_position_ is
 * the simulated place, drawn_position_ the one with bobbing or sinking added.
 */
#include "game/world/monster.h"

#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/model/posed_bounds.h"
#include "engine/model/skeleton.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/catalogue.h"
#include "game/world/ground_distance.h"
#include "game/world/world_units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace vessarine {

namespace {

// Four bytes of the unseeded standard generator, each taken modulo 255, as a phase in
// [0, 6.28) radians.
float random_bob_phase()
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(std::rand() % 255) << (8 * i);
    return static_cast<float>(static_cast<double>(bits) * 0x1p-32 * 6.28);
}

// The joint that heads the one sub-tree a clip animates, when that sub-tree is not the
// whole skeleton; -1 otherwise.
int single_limb_root(const zorl::skeleton& bones, const zorl::animation_clip& clip)
{
    const std::size_t count = bones.joints.size();
    // Marks each joint the clip has a channel for, then counts the marked joints with no marked
    // ancestor. If an arm and its hand are marked, only the arm counts and is returned; with a leg
    // marked too there are two, and the answer is -1.
    std::vector<char> marked(count, 0);
    for (const zorl::animation_channel& channel : clip.channels) {
        if (channel.joint >= 0 && static_cast<std::size_t>(channel.joint) < count)
            marked[channel.joint] = 1;
    }
    int root = -1;
    int roots = 0;
    for (std::size_t j = 0; j < count; ++j) {
        if (!marked[j])
            continue;
        bool under_marked = false;
        // Walks up at most count steps, so a broken parent chain cannot loop.
        std::int32_t up = bones.joints[j].parent;
        for (std::size_t steps = 0; up >= 0 && static_cast<std::size_t>(up) < count && steps < count; ++steps) {
            if (marked[up]) {
                under_marked = true;
                break;
            }
            up = bones.joints[up].parent;
        }
        if (!under_marked) {
            root = static_cast<int>(j);
            ++roots;
        }
    }
    // The count is tested first because root is still -1 when nothing was marked. A head without a
    // parent is a root of the skeleton, not a limb.
    if (roots != 1 || bones.joints[root].parent < 0)
        return -1;
    return root;
}

} // namespace

monster::monster(const std::string& name, std::shared_ptr<zorl::model_gltf> model, const glm::vec3& spawn_point,
                 const std::string& idle_clip, const std::string& hit_clip, const std::string& death_clip,
                 const std::string& attack_clip, const std::string& walk_clip, float max_health, float scale)
    : unit(name, faction::monsters, max_health)
    , body_position_(spawn_point)
    , home_(spawn_point)
    , drawn_position_(spawn_point)
    , scale_(scale)
    , idle_clip_(idle_clip)
    , hit_clip_(hit_clip)
    , death_clip_(death_clip)
    , attack_clip_(attack_clip)
    , walk_clip_(walk_clip)
{
    if (model)
        instance_ = model->make_gltf_instance();
    if (instance_) {
        instance_->set_scale(glm::vec3(scale_));
        instance_->set_position(spawn_point);
    }
    bob_phase_ = random_bob_phase();
    if (model && model->skeleton()) {
        for (const auto& clip : model->clips()) {
            if (!clip || clip->name != hit_clip_)
                continue;
            const int root = single_limb_root(*model->skeleton(), *clip);
            if (root >= 0)
                hit_joint_ = root;
        }
    }
    // Has to come before the measurement below, which takes the top of the model in its current
    // pose.
    play_clip(idle_clip_, true);
    if (model && instance_) {
        // The top of the model as it first stands, at its scale: the height its plate
        // and floating numbers hang at.
        const std::shared_ptr<zorl::animator> pose = instance_->animator();
        if (pose)
            pose->advance(0.0f);
        const zorl::posed_box box = zorl::posed_bounds(*model, pose.get());
        if (!box.empty && box.max.y > 0.0f)
            model_top_ = box.max.y * scale_;
    }
}

monster::~monster() = default;

void monster::apply_slot(const catalogue_entry& kind)
{
    kind_name_ = kind.name;
    aggro_radius_ = kind.aggro_radius;
    leash_radius_ = kind.leash_radius;
    reach_ = kind.attack_range;
    damage_ = kind.attack_damage;
    attack_interval_ = kind.attack_interval;
    speed_ = kind.move_speed;
    flying_ = kind.flying;
}

void monster::set_level(std::int32_t level, bool boss)
{
    level_ = level;
    boss_ = boss;
}

void monster::set_terrain(std::shared_ptr<zorl::terrain_3d> terrain) { terrain_ = std::move(terrain); }

float monster::radius() const { return std::max(2.0f * scale_, 0.5f); }

float monster::height() const { return model_top_ > 0.0f ? model_top_ : std::max(2.2f * scale_, 0.8f); }

glm::vec3 monster::aim_point() const { return position() + glm::vec3(0, 0.5f * scale_, 0); }

void monster::play_clip(const std::string& name, bool loop)
{
    // A clip already current is not restarted, so choose_clip can ask each frame. current_clip_
    // changes only when play succeeds, so a failed name is tried again at the next request.
    if (name.empty() || name == current_clip_ || !instance_ || !instance_->animator())
        return;
    if (instance_->animator()->play(name, loop))
        current_clip_ = name;
}

void monster::on_damaged(float amount)
{
    if (!is_alive())
        return;
    // With no limb joint the hit clip takes the whole body, and hold_ keeps choose_clip from
    // replacing it for 0.45 seconds. Otherwise it runs as an overlay on that joint, and walking or
    // attacking goes on beneath it.
    if (hit_joint_ < 0) {
        hold_ = 0.45f;
        play_clip(hit_clip_, false);
        return;
    }
    if (!instance_ || !instance_->animator())
        return;
    const auto bones = instance_->animator();
    if (bones->play_overlay(hit_clip_, hit_joint_, false))
        overlay_left_ = bones->overlay_duration();
}

void monster::on_death()
{
    dead_ = true;
    hold_ = 0;
    overlay_left_ = 0;
    dead_for_ = 0;
    // advance returns early for the dead and no longer counts overlay_left_ down, so a running
    // overlay has to be stopped here.
    if (instance_ && instance_->animator())
        instance_->animator()->stop_overlay();
    play_clip(death_clip_, false);
}

void monster::fit_attack_clip()
{
    if (dead_ || attack_clip_.empty())
        return;
    play_clip(attack_clip_, false);
    if (current_clip_ == attack_clip_ && instance_ && instance_->animator()) {
        const float d = instance_->animator()->current_duration();
        // Holds for the clip's length, at least 0.6 seconds and otherwise at most 0.9 of the
        // attack interval. With an interval of 2, a clip of 2.5 is cut to 1.8, so idle returns
        // before the next blow and play_clip can start the attack clip afresh.
        hold_ = d < 0.6f ? 0.6f : std::min(d, std::max(0.6f, 0.9f * attack_interval_));
    } else {
        hold_ = 0.6f;
    }
}

void monster::snap_to_server(const glm::vec3& point, float yaw_degrees)
{
    server_target_ = point;
    server_yaw_ = yaw_degrees;
    body_position_ = point;
    drawn_position_ = point;
    yaw_ = yaw_degrees;
    server_driven_ = true;
}

void monster::follow_server(const glm::vec3& point, float yaw_degrees)
{
    if (!server_driven_) {
        snap_to_server(point, yaw_degrees);
        return;
    }
    // Compared with the previous target, so it must come before that is overwritten; a moving
    // target keeps the walk clip going between messages.
    if (ground_distance(server_target_, point) > 0.01f)
        walk_linger_ = 0.3f;
    if (ground_distance(body_position_, point) > 8.0f) {
        snap_to_server(point, yaw_degrees);
        return;
    }
    server_target_ = point;
    server_yaw_ = yaw_degrees;
}

void monster::choose_clip()
{
    if (hold_ > 0)
        return;
    if (!walk_clip_.empty() && walk_linger_ > 0) {
        play_clip(walk_clip_, true);
    } else {
        play_clip(idle_clip_, true);
    }
}

void monster::advance(const std::shared_ptr<unit>& player, world_units& units, float dt)
{
    if (dead_) {
        dead_for_ += dt;
        // Stays at its height for 1.2 seconds, then sinks 1.5 per second: at 2.2 seconds it is 1.5
        // below body_position_, which itself stays put.
        drawn_position_.y = body_position_.y - std::max(0.0f, dead_for_ - 1.2f) * 1.5f;
        if (instance_)
            instance_->set_position(drawn_position_);
        return;
    }

    const auto bones = instance_ ? instance_->animator() : nullptr;
    if (overlay_left_ > 0) {
        overlay_left_ -= dt;
        if (overlay_left_ <= 0 && bones)
            bones->stop_overlay();
    }
    if (hold_ > 0) {
        hold_ -= dt;
        if (hold_ <= 0)
            play_clip(idle_clip_, true);
    }
    attack_cooldown_ = std::max(0.0f, attack_cooldown_ - dt);

    if (server_driven_) {
        if (ground_distance(body_position_, server_target_) > 0.05f) {
            walk_linger_ = 0.3f;
        } else {
            walk_linger_ = std::max(0.0f, walk_linger_ - dt);
        }
        choose_clip();
        // Closes a share of the gap: 0.2 of it at 60 frames a second. The cap stops a frame longer
        // than 1/12 second from overshooting.
        const float k = std::min(1.0f, 12.0f * dt);
        body_position_ += (server_target_ - body_position_) * k;
        // Turns the short way round. From 350 to 10, the inner fmod gives 200 and the difference
        // is 20; at k 0.2 that adds 4, for 354.
        yaw_ = std::fmod((std::fmod(server_yaw_ - yaw_ + 540.0f, 360.0f) - 180.0f) * k + yaw_ + 360.0f, 360.0f);
        bob_phase_ += 1.8f * dt;
        drawn_position_ = body_position_;
        if (flying_)
            drawn_position_.y = body_position_.y + std::sin(bob_phase_) * bob_height_;
        if (instance_) {
            instance_->set_position(drawn_position_);
            instance_->set_rotation(glm::vec3(0, yaw_, 0));
        }
        return;
    }

    const bool player_alive = player && player->is_alive();
    const bool chasing = [&] {
        if (!player_alive) {
            engaged_ = false;
            return false;
        }
        const glm::vec3 at = player->position();
        // Two centres: a chase starts when the player is within aggro_radius_ of the monster, but
        // ends when the player is beyond leash_radius_ of home_, however close the monster is.
        if (engaged_) {
            if (ground_distance(home_, at) > leash_radius_)
                engaged_ = false;
        } else if (ground_distance(drawn_position_, at) <= aggro_radius_) {
            engaged_ = true;
        }
        return engaged_;
    }();
    const glm::vec3 target = chasing ? player->position() : home_;
    // Stops short of full reach: with reach 2 it halts at 1.7, inside the attack distance tested
    // below, so a small step by the player does not break contact.
    const float stop = chasing ? 0.85f * reach_ : 0.05f;

    const float v = ground_distance(drawn_position_, target);
    if (v > stop) {
        const float step = std::min(v - stop, dt * speed_);
        body_position_.x += (target.x - drawn_position_.x) / v * step;
        body_position_.z += (target.z - drawn_position_.z) / v * step;
        if (!flying_ && terrain_)
            body_position_.y = terrain_->height_at(body_position_.x, body_position_.z);
        walk_linger_ = 0.3f;
    } else {
        walk_linger_ = std::max(0.0f, walk_linger_ - dt);
    }
    choose_clip();

    bob_phase_ += 1.6f * dt;
    drawn_position_ =
        glm::vec3(body_position_.x, body_position_.y + std::sin(bob_phase_) * bob_height_, body_position_.z);

    if (engaged_ && player_alive && attack_cooldown_ <= 0 &&
        ground_distance(drawn_position_, player->position()) <= player->radius() + reach_) {
        if (units.attack(*this, *player, "claw", damage_) > 0) {
            // Starts only when the attack returns more than 0; otherwise the next frame tries
            // again.
            attack_cooldown_ = attack_interval_;
            fit_attack_clip();
        }
    }

    // Keeps the last yaw when on the target, where there is no direction to take. Yaw 0 faces +z
    // and 90 faces +x; the factor turns radians into degrees.
    if (ground_distance(drawn_position_, target) > 0.01f) {
        yaw_ = std::atan2(target.x - drawn_position_.x, target.z - drawn_position_.z) * 57.29578f;
    }
    if (instance_) {
        instance_->set_position(drawn_position_);
        instance_->set_rotation(glm::vec3(0, yaw_, 0));
        instance_->set_scale(glm::vec3(scale_));
    }
}

} // namespace vessarine
