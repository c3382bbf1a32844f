// Humanoid rig matching: reads a skeleton's rest pose as a body (hips, spine up to the
// chest, neck and head, two legs, two arms) from geometry alone, never from joint names,
// and pairs the joints of two such rigs chain by chain. Stateless; nothing is cached.
#pragma once

#include "engine/model/bind_pose.h"
#include "engine/model/skeleton.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zorl {

// One entry per target joint: the matching source joint, or -1.
using joint_map = std::vector<std::int32_t>;

// "high x" and "low x" name the side of the body by model-space x. A rig that is not
// humanoid has hips -1 and every chain empty.
struct humanoid {
    std::int32_t hips = -1;
    std::vector<std::int32_t> spine;      // above the hips up to the chest (where the arms branch); 1..9
    std::vector<std::int32_t> neck;       // neck and head; 0..2
    std::vector<std::int32_t> high_x_leg; // 1..4, from the hips outwards
    std::vector<std::int32_t> low_x_leg;
    std::vector<std::int32_t> high_x_arm; // 1..4, from the chest outwards
    std::vector<std::int32_t> low_x_arm;
};

humanoid find_humanoid(const bind_pose& pose);

// The rig's scale for comparing lengths: hips to head (or chest); 1 when degenerate.
float body_height(const bind_pose& pose, const humanoid& body);

// Each chain joint's stretch (start, end) along the chain, in body heights.
std::vector<std::pair<float, float>> chain_spans(const bind_pose& pose, const std::vector<std::int32_t>& chain,
                                                 float height);

// Maps every joint of to onto the joint of from that plays the same part in the body;
// all -1 when either rig is not humanoid.
joint_map match_humanoid_joints(const skeleton& from, const skeleton& to);

} // namespace zorl
