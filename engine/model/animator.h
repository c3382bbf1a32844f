// The clip player of one animated instance: a main clip over the whole skeleton and at
// most one overlay clip restricted to one joint and everything below it (upper-body
// actions over a walk), producing model-space joint matrices and per-skin bone matrices.
// Main thread only; always held by a shared pointer. The skeleton and clips are shared
// read-only with the model and its other instances.
#pragma once

#include "engine/model/animation_clip.h"
#include "engine/model/skeleton.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorl {

class animator {
public:
    // skeleton may be null (nothing is posed); clip slots may be null. Starts in the rest pose.
    animator(const std::shared_ptr<::zorl::skeleton>& skeleton, std::vector<std::shared_ptr<animation_clip>>&& clips);

    // Main clip and overlay cleared, rest pose restored.
    void reset();

    // The first non-null clip named exactly name; false when there is none.
    bool play(const std::string& name, bool loop);
    // Starts from time 0 and poses at once; the speed is kept.
    bool play_index(std::size_t index, bool loop);
    void set_time(float seconds);
    void pause();
    void resume(); // only when a main clip is set
    void set_speed(float rate) { speed_ = rate; }
    float speed() const { return speed_; }
    void set_looping(bool loop) { looping_ = loop; }
    bool looping() const { return looping_; }
    bool playing() const { return playing_; }
    float time() const { return time_; }
    std::shared_ptr<animation_clip> current_clip() const;
    float current_duration() const;

    // Drives root_joint and all its descendants with the named clip, from time 0 at speed 1,
    // replacing any running overlay. False for a bad root or an unknown name (nothing changes).
    bool play_overlay(const std::string& name, int root_joint, bool loop);
    void stop_overlay();
    void set_overlay_time(float seconds);
    void set_overlay_speed(float rate) { overlay_speed_ = rate; }
    float overlay_time() const { return overlay_time_; }
    bool has_overlay() const { return overlay_ >= 0; }
    float overlay_duration() const;

    // Moves the clocks by dt seconds and re-poses. Without any clip the last pose stays.
    void advance(float dt);

    // Model-space matrix of a joint; the identity for an index out of range.
    const glm::mat4& joint_matrix(int joint) const;
    // Bone matrices of one skin (joint matrix x inverse bind); empty for an index out of range.
    const std::vector<glm::mat4>& skin_matrices(std::size_t skin) const;
    std::size_t clip_count() const { return clips_.size(); }
    std::vector<std::string> clip_names() const; // an empty string for a null slot

    const std::vector<::zorl::joint>& pose() const { return pose_; }
    const std::vector<glm::mat4>& joint_matrices() const { return joint_matrices_; }
    const std::vector<std::uint8_t>& overlay_mask() const { return overlay_mask_; } // 1 where the overlay drives

private:
    void reset_pose();
    static void advance_clock(float& time, bool loop, bool& playing, float step, float duration);
    void sample_clip(const animation_clip& clip, const std::vector<std::uint8_t>* mask, float t);
    void sample_current(float t);
    void compute_joint_matrices();
    void compute_skin_matrices();
    int find_clip(const std::string& name) const;

    std::shared_ptr<::zorl::skeleton> skeleton_;
    std::vector<std::shared_ptr<animation_clip>> clips_;
    std::vector<::zorl::joint> pose_;
    std::vector<glm::mat4> joint_matrices_;
    std::vector<std::vector<glm::mat4>> skin_matrices_;
    std::int32_t current_ = -1;
    float time_ = 0.0f; // seconds
    float speed_ = 1.0f;
    bool playing_ = false;
    bool looping_ = true;
    std::int32_t overlay_ = -1;
    std::vector<std::uint8_t> overlay_mask_;
    std::vector<std::int32_t> overlay_walk_; // play_overlay's joints to visit, kept for its storage
    float overlay_time_ = 0.0f;              // seconds
    float overlay_speed_ = 1.0f;
    bool overlay_playing_ = false;
    bool overlay_looping_ = false;
    // The skeleton's tree order, worked out once: the skeleton does not change while in use.
    std::vector<std::int32_t> walk_order_;
};

} // namespace zorl
