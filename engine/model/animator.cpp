/*
 * Plays a main clip and an optional overlay on a subtree of the skeleton, and turns them into
 * joint and skin matrices. Starting, seeking and frame updates all run through advance, which
 * resets the pose to rest, moves each clock, samples the main clip and then the overlay, and
 * rebuilds the matrices. Joint matrices come before skin matrices because the latter are made from
 * them. Clips are held as indices into clips_, with -1 for none.
 */
#include "engine/model/animator.h"

#include <cmath>

namespace zorl {

namespace {

// Returned by reference for out-of-range queries, so these must outlive the call.
const glm::mat4 identity_matrix(1.0f);
const std::vector<glm::mat4> no_matrices;

} // namespace

animator::animator(const std::shared_ptr<zorl::skeleton>& skeleton,
                   std::vector<std::shared_ptr<animation_clip>>&& clips)
    : skeleton_(skeleton)
    , clips_(std::move(clips))
{
    if (skeleton_) {
        // Worked out once and reused for every pose; compute_joint_matrices needs parents ahead of
        // their children in it.
        walk_order_ = joint_walk_order(*skeleton_);
    }
    // Fills the pose and matrices at once, so they can be read before any clip has played.
    reset_pose();
    compute_joint_matrices();
    compute_skin_matrices();
}

void animator::reset()
{
    current_ = -1;
    time_ = 0.0f;
    playing_ = false;
    overlay_ = -1;
    overlay_playing_ = false;
    // The pose is rebuilt here directly because advance returns early when no clip is chosen and
    // would leave the old pose up.
    reset_pose();
    compute_joint_matrices();
    compute_skin_matrices();
}

int animator::find_clip(const std::string& name) const
{
    // When names repeat, the first clip wins; null entries are passed over.
    for (std::size_t i = 0; i < clips_.size(); ++i) {
        if (clips_[i] && clips_[i]->name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool animator::play(const std::string& name, bool loop)
{
    const int index = find_clip(name);
    return index >= 0 && play_index(static_cast<std::size_t>(index), loop);
}

bool animator::play_index(std::size_t index, bool loop)
{
    if (index >= clips_.size() || !clips_[index]) {
        // A refused request leaves the clip now playing untouched.
        return false;
    }
    current_ = static_cast<std::int32_t>(index);
    looping_ = loop;
    time_ = 0.0f;
    playing_ = true;
    // A zero step samples the first frame immediately without moving the clock.
    advance(0.0f);
    return true;
}

void animator::set_time(float seconds)
{
    // The time is brought into range even while paused. In a clip of 2 seconds, 5 becomes 1 when
    // looping, or 2 when not.
    time_ = seconds;
    advance(0.0f);
}

void animator::pause() { playing_ = false; }

void animator::resume()
{
    if (current_ >= 0) {
        playing_ = true;
    }
}

std::shared_ptr<animation_clip> animator::current_clip() const
{
    if (current_ < 0 || static_cast<std::size_t>(current_) >= clips_.size()) {
        return {};
    }
    return clips_[current_];
}

float animator::current_duration() const
{
    const auto clip = current_clip();
    return clip ? clip->duration : 0.0f;
}

bool animator::play_overlay(const std::string& name, int root_joint, bool loop)
{
    // The checks come before any state is written, so a failed call keeps the running overlay and
    // its mask.
    if (!skeleton_ || root_joint < 0 || static_cast<std::size_t>(root_joint) >= skeleton_->joints.size()) {
        return false;
    }
    const int index = find_clip(name);
    if (index < 0) {
        return false;
    }
    const auto& joints = skeleton_->joints;
    overlay_mask_.assign(joints.size(), 0);
    // The stack is a member so that its storage is reused from one call to the next.
    std::vector<std::int32_t>& stack = overlay_walk_;
    stack.assign(1, root_joint);
    while (!stack.empty()) {
        const std::int32_t j = stack.back();
        stack.pop_back();
        if (j < 0 || static_cast<std::size_t>(j) >= joints.size() || overlay_mask_[j]) {
            continue; // marked once: a cycle in the data cannot keep the walk going
        }
        // If joint 1 has children 2 and 3, starting at 1 marks 1, 2 and 3, while joint 0 stays
        // with the main clip.
        overlay_mask_[j] = 1;
        for (const std::int32_t c : joints[j].children) {
            stack.push_back(c);
        }
    }
    overlay_playing_ = true;
    overlay_ = index;
    overlay_looping_ = loop;
    overlay_time_ = 0.0f;
    // A new overlay starts at normal speed, whereas play_index leaves speed_ as it was.
    overlay_speed_ = 1.0f;
    advance(0.0f);
    return true;
}

void animator::stop_overlay()
{
    overlay_ = -1;
    overlay_playing_ = false;
    // Gives the masked joints back to the main clip at once. Without a main clip advance returns
    // early, so the overlay's last pose stays.
    advance(0.0f);
}

void animator::set_overlay_time(float seconds)
{
    overlay_time_ = seconds;
    advance(0.0f);
}

float animator::overlay_duration() const
{
    if (overlay_ < 0 || static_cast<std::size_t>(overlay_) >= clips_.size() || !clips_[overlay_]) {
        return 0.0f;
    }
    return clips_[overlay_]->duration;
}

void animator::advance(float dt)
{
    const auto main = current_clip();
    const animation_clip* over = nullptr;
    if (overlay_ >= 0 && static_cast<std::size_t>(overlay_) < clips_.size()) {
        over = clips_[overlay_].get();
    }
    if (!main && !over) {
        return; // the last pose stays on display
    }
    // Joints without a channel in the current clips return to rest instead of keeping what an
    // earlier clip left there.
    reset_pose();
    if (main) {
        advance_clock(time_, looping_, playing_, dt * speed_, main->duration);
        sample_current(time_);
    }
    // Sampled second, so its values replace the main clip's on masked joints. Nothing is blended,
    // and properties the overlay has no channel for keep the main clip's value.
    if (over) {
        advance_clock(overlay_time_, overlay_looping_, overlay_playing_, dt * overlay_speed_, over->duration);
        sample_clip(*over, &overlay_mask_, overlay_time_);
    }
    compute_joint_matrices();
    compute_skin_matrices();
}

void animator::advance_clock(float& time, bool loop, bool& playing, float step, float duration)
{
    if (playing) {
        time += step;
    }
    // Runs even when paused, so a time set from outside is wrapped or clamped before it is
    // sampled.
    if (duration > 0.0f) {
        if (loop) {
            // fmod keeps the sign of time, so a clip running backwards wraps from its start to its end.
            time = std::fmod(time, duration);
            // With duration 2 and time -0.5, fmod leaves -0.5 and the addition gives 1.5.
            if (time < 0.0f) {
                time += duration;
            }
        } else if (time >= duration) {
            // Held exactly at the end, so the final pose stays on display after playing stops.
            time = duration;
            playing = false;
        } else if (time < 0.0f) {
            time = 0.0f;
            playing = false;
        }
    } else {
        // A clip without length stays at its start; fmod by 0 would give NaN.
        time = 0.0f;
    }
}

void animator::sample_clip(const animation_clip& clip, const std::vector<std::uint8_t>* mask, float t)
{
    const std::size_t joints = pose_.size();
    const std::size_t samplers = clip.samplers.size();
    // Channels apply in order, so a later one for the same joint and property overwrites an
    // earlier one. A null mask lets the clip write to every joint.
    for (const auto& channel : clip.channels) {
        const std::int32_t j = channel.joint;
        if (j < 0 || static_cast<std::size_t>(j) >= joints) {
            continue;
        }
        if (mask && (static_cast<std::size_t>(j) >= mask->size() || (*mask)[j] == 0)) {
            continue;
        }
        if (channel.sampler < 0 || static_cast<std::size_t>(channel.sampler) >= samplers) {
            continue;
        }
        const auto& sampler = clip.samplers[channel.sampler];
        switch (channel.path) {
        case channel_path::rotation:
            pose_[j].rotation = sampler.sample_rotation(t);
            break;
        case channel_path::scale:
            pose_[j].scale = sampler.sample_vec3(t);
            break;
        case channel_path::translation:
            pose_[j].translation = sampler.sample_vec3(t);
            break;
        default:
            break;
        }
    }
}

void animator::sample_current(float t)
{
    if (const auto main = current_clip()) {
        sample_clip(*main, nullptr, t);
    }
}

void animator::reset_pose()
{
    if (!skeleton_) {
        pose_.clear();
        return;
    }
    const auto& rest = skeleton_->joints;
    if (pose_.size() != rest.size()) {
        // The first fill copies whole joints, including the parent links that
        // compute_joint_matrices reads from the pose.
        pose_ = rest;
        return;
    }
    // Sampling only ever writes translation, rotation and scale, so those are all that can
    // differ from the rest pose; names and links are not copied again every frame.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        pose_[i].translation = rest[i].translation;
        pose_[i].rotation = rest[i].rotation;
        pose_[i].scale = rest[i].scale;
    }
}

void animator::compute_joint_matrices()
{
    // Joints that the walk order does not reach keep the identity.
    joint_matrices_.assign(pose_.size(), glm::mat4(1.0f));
    if (!skeleton_) {
        return;
    }
    const std::size_t count = joint_matrices_.size();
    for (const std::int32_t c : walk_order_) {
        if (c < 0 || static_cast<std::size_t>(c) >= count) {
            continue;
        }
        const std::int32_t p = pose_[c].parent;
        const bool has_parent = p >= 0 && static_cast<std::size_t>(p) < count;
        // The parent's matrix must be final by now; if the child came first, it would be
        // multiplied by the identity set above. A joint offset by 2 under a root offset by 3 along
        // the same axis ends up at 5.
        joint_matrices_[c] =
            has_parent ? joint_matrices_[p] * joint_local_matrix(pose_[c]) : joint_local_matrix(pose_[c]);
    }
}

void animator::compute_skin_matrices()
{
    if (!skeleton_) {
        skin_matrices_.clear();
        return;
    }
    const auto& skins = skeleton_->skins;
    skin_matrices_.resize(skins.size());
    for (std::size_t s = 0; s < skins.size(); ++s) {
        const auto& skin = skins[s];
        auto& out = skin_matrices_[s];
        out.assign(skin.joints.size(), glm::mat4(1.0f));
        for (std::size_t j = 0; j < skin.joints.size(); ++j) {
            // j is the slot within the skin and f the skeleton joint it stands for. A bad index
            // leaves the identity in its slot, so the slots after it do not shift.
            const std::int32_t f = skin.joints[j];
            if (f < 0 || static_cast<std::size_t>(f) >= joint_matrices_.size()) {
                continue;
            }
            // The inverse bind matrix takes a vertex into the joint's own space before the joint
            // matrix places it in the pose. A skin with too few of them uses the joint matrix
            // alone.
            out[j] = j < skin.inverse_bind_matrices.size() ? joint_matrices_[f] * skin.inverse_bind_matrices[j]
                                                           : joint_matrices_[f];
        }
    }
}

const glm::mat4& animator::joint_matrix(int joint) const
{
    if (joint < 0 || static_cast<std::size_t>(joint) >= joint_matrices_.size()) {
        return identity_matrix;
    }
    // Refers into the live array, so its content changes with the next advance.
    return joint_matrices_[joint];
}

const std::vector<glm::mat4>& animator::skin_matrices(std::size_t skin) const
{
    return skin < skin_matrices_.size() ? skin_matrices_[skin] : no_matrices;
}

std::vector<std::string> animator::clip_names() const
{
    std::vector<std::string> names;
    names.reserve(clips_.size());
    for (const auto& clip : clips_) {
        // Null clips get an empty name rather than being skipped, so that positions still match
        // the indices play_index takes.
        names.push_back(clip ? clip->name : std::string());
    }
    return names;
}

} // namespace zorl
