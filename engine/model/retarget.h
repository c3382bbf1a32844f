// Clip retargeting between humanoid rigs: a clip made for one skeleton is rebuilt for
// another through a joint map (see humanoid.h). Only rotations carry over, in model space,
// after each target limb's rest pose is turned to point the way the source's does (the
// rest corrections); the hips also take the source's translation, scaled to the target.
// Work done when a character is built, never per frame; nothing is cached.
#pragma once

#include "engine/model/animation_clip.h"
#include "engine/model/bind_pose.h"
#include "engine/model/humanoid.h"
#include "engine/model/skeleton.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorl {

// The rotation of a matrix with the scale of its columns taken out; identity when degenerate.
glm::quat matrix_rotation(const glm::mat4& m);

// One quaternion per joint of to: the turn that makes each arm and leg bone of the target
// point as its source bone does; identity off the limbs.
std::vector<glm::quat> rest_corrections(const bind_pose& from, const bind_pose& to, const humanoid& to_body,
                                        const joint_map& map);

// The quaternion Q for joint j of to with: model rotation of j = model rotation of map[j] x Q,
// whenever to follows from as retarget_clip makes it. Identity for a joint without a source.
glm::quat joint_rest_correction(const skeleton& from, const skeleton& to, const joint_map& map, int joint);

// A new clip for to: one linear rotation track per skinned joint of to and one translation
// track for its hips (when they have a source), keyed at the source clip's merged key times.
// Empty when the map does not fit to, maps nothing, or the clip has no key times.
std::shared_ptr<animation_clip> retarget_clip(const animation_clip& clip, const skeleton& from, const skeleton& to,
                                              const joint_map& map);

// Retargets every clip of a lending rig into a borrower's clip list: a clip whose name the
// borrower already has is skipped, or with replace put in that clip's slot. Prints one red
// line and takes nothing when the rigs cannot be matched. Returns the number taken. The
// paths only name the two models in that line.
std::uint64_t borrow_retargeted_clips(const std::string& from_path, const skeleton& from,
                                      const std::vector<std::shared_ptr<animation_clip>>& from_clips,
                                      const std::string& to_path, const skeleton& to,
                                      std::vector<std::shared_ptr<animation_clip>>& to_clips, bool replace);

} // namespace zorl
