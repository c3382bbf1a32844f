/*
 * Rebuilds an animation clip made for one skeleton so that it plays on another. retarget_clip
 * poses the source rig at each merged key time, carries the model-space rotation of each mapped
 * joint over through a fixed change per joint, and stores the result relative to the target's
 * parent joint. rest_corrections supplies the part of that change that makes up for limbs resting
 * in different directions; joint_rest_correction gives the whole change for a single joint.
 * borrow_retargeted_clips applies the conversion to a list of clips with one joint map.
 */
#include "engine/model/retarget.h"

#include "engine/console.h"
#include "engine/model/animator.h"

#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace zorl {

namespace {

// The glm constructor takes w first, so this is w = 1 with no vector part.
const glm::quat identity_rotation(1.0f, 0.0f, 0.0f, 0.0f);

// A length of zero, or one that is not a number, fails the comparison and gives the identity, so
// neither spreads into the keys.
glm::quat normalise(const glm::quat& q)
{
    const float len = std::sqrt(glm::dot(q, q));
    return len > 0.0f ? q / len : identity_rotation;
}

// Conjugate over squared length; identity for a zero quaternion instead of a division by 0.
glm::quat inverse_of(const glm::quat& q)
{
    const float len2 = glm::dot(q, q);
    return len2 > 0.0f ? glm::conjugate(q) / len2 : identity_rotation;
}

// Rotation keys are written in the order x, y, z, w, unlike the constructor's w, x, y, z.
glm::vec4 as_vec4(const glm::quat& q) { return glm::vec4(q.x, q.y, q.z, q.w); }

// The map as the functions below may use it: entries that name no joint of from read as -1,
// and the map is as long as to has joints, so no lookup can leave either skeleton.
joint_map checked_map(const joint_map& map, const skeleton& from, const skeleton& to)
{
    joint_map out(to.joints.size(), -1);
    const auto from_count = static_cast<std::int64_t>(from.joints.size());
    for (std::size_t j = 0; j < out.size() && j < map.size(); ++j) {
        if (map[j] >= 0 && map[j] < from_count) {
            out[j] = map[j];
        }
    }
    return out;
}

glm::vec3 bind_position(const bind_pose& pose, std::int32_t j) { return matrix_position(pose.bind[j]); }

// Joints of s in tree order, then any the tree walk cannot reach, so every joint gets keys.
std::vector<std::int32_t> every_joint_in_tree_order(const skeleton& s)
{
    std::vector<std::int32_t> order = joint_walk_order(s);
    // A shorter walk means some joints hang from no root, as in a cycle. They follow in index
    // order, so among them a child may come before its parent; retarget_clip's posed flags allow
    // for that.
    if (order.size() < s.joints.size()) {
        std::vector<std::uint8_t> seen(s.joints.size(), 0);
        for (const std::int32_t j : order) {
            seen[j] = 1;
        }
        for (std::size_t j = 0; j < s.joints.size(); ++j) {
            if (!seen[j]) {
                order.push_back(static_cast<std::int32_t>(j));
            }
        }
    }
    return order;
}

} // namespace

// Dividing each column by its length removes the scale that quat_cast would otherwise read as part
// of the rotation. A zero column is left as it is, which avoids a division by 0.
glm::quat matrix_rotation(const glm::mat4& m)
{
    glm::mat3 r(m);
    for (int c = 0; c < 3; ++c) {
        const float len = glm::length(r[c]);
        if (len > 0.0f) {
            r[c] /= len;
        }
    }
    return normalise(glm::quat_cast(r));
}

std::vector<glm::quat> rest_corrections(const bind_pose& from, const bind_pose& to, const humanoid& to_body,
                                        const joint_map& map)
{
    std::vector<glm::quat> out(to.bind.size(), identity_rotation);
    const humanoid from_body = find_humanoid(from);
    // Gives the source joint for a target joint, or -1 when the map has no usable entry, so the
    // code below can index the source's bind matrices with any result that is not negative.
    const auto source_of = [&](std::int32_t j) -> std::int32_t {
        if (j < 0 || static_cast<std::size_t>(j) >= map.size()) {
            return -1;
        }
        const std::int32_t s = map[j];
        return s >= 0 && static_cast<std::size_t>(s) < from.bind.size() ? s : -1;
    };
    const auto starts = [](const std::vector<std::int32_t>& c, std::int32_t j) { return !c.empty() && c.front() == j; };

    const std::pair<const std::vector<std::int32_t>*, bool> limbs[] = {
        {&to_body.high_x_arm, true},
        {&to_body.low_x_arm, true},
        {&to_body.high_x_leg, false},
        {&to_body.low_x_leg, false},
    };
    for (const auto& [limb, is_arm] : limbs) {
        const auto& c = *limb;
        if (c.empty()) {
            continue;
        }
        std::size_t start = 0;
        if (is_arm) {
            // The first joint of an arm (a clavicle, or a shoulder) keeps its own rest turn
            // when it pairs with the first joint of a source arm or with nothing.
            const std::int32_t m0 = source_of(c[0]);
            // Starting at 1 leaves the identity in the first joint's slot. An arm whose first
            // joint pairs with some later joint of a source arm is corrected from index 0 like a
            // leg.
            if (m0 == -1 || starts(from_body.high_x_arm, m0) || starts(from_body.low_x_arm, m0)) {
                start = 1;
            }
        }
        for (std::size_t i = start; i < c.size(); ++i) {
            const std::int32_t a = source_of(c[i]);
            const std::int32_t b = i + 1 < c.size() ? source_of(c[i + 1]) : -1;
            // A bone's direction runs from its joint to the next one in the limb, so both ends
            // need a source joint.
            if (i + 1 < c.size() && a >= 0 && b >= 0) {
                const glm::vec3 t = bind_position(to, c[i + 1]) - bind_position(to, c[i]);
                // Normalising a bone of no length would give values that are not numbers. The
                // negated test also catches a length that is itself not a number; the joint then
                // keeps the identity.
                if (!(glm::length(t) > 1e-6f)) {
                    continue;
                }
                const glm::vec3 s = bind_position(from, b) - bind_position(from, a);
                if (!(glm::length(s) > 1e-6f)) {
                    continue;
                }
                // The shortest turn from the target's bone direction to the source's, both in
                // model space. If the target's bone points along +x and the source's 45 degrees
                // below it, the correction tips the bone down by 45 degrees.
                out[c[i]] = glm::rotation(glm::normalize(t), glm::normalize(s));
            } else if (i > start) {
                // A joint without a usable next bone, such as the last of the limb, turns with the
                // joint before it. In a limb of four joints with start 1, joints 1 and 2 can get
                // their own turns and joint 3 copies that of joint 2.
                out[c[i]] = out[c[i - 1]];
            }
        }
    }
    return out;
}

// Works out the same product as bind_change in retarget_clip, but builds both bind poses again on
// every call, so it suits single lookups better than loops over joints.
glm::quat joint_rest_correction(const skeleton& from, const skeleton& to, const joint_map& map, int joint)
{
    if (joint < 0 || static_cast<std::size_t>(joint) >= map.size() || map[joint] == -1) {
        return identity_rotation;
    }
    const joint_map safe = checked_map(map, from, to);
    if (static_cast<std::size_t>(joint) >= safe.size() || safe[joint] < 0) {
        return identity_rotation;
    }
    const bind_pose from_pose = make_bind_pose(from);
    const bind_pose to_pose = make_bind_pose(to);
    const std::vector<glm::quat> k = rest_corrections(from_pose, to_pose, find_humanoid(to_pose), safe);
    const glm::quat b = matrix_rotation(from_pose.bind[safe[joint]]);
    const glm::quat t = matrix_rotation(to_pose.bind[joint]);
    return normalise(inverse_of(b) * k[joint] * t);
}

std::shared_ptr<animation_clip> retarget_clip(const animation_clip& clip, const skeleton& from, const skeleton& to,
                                              const joint_map& given)
{
    // checked_map would pad or cut a map of the wrong length, so the size is tested first: such a
    // map was made for another skeleton.
    if (given.size() != to.joints.size()) {
        return {};
    }
    const joint_map map = checked_map(given, from, to);
    if (std::none_of(map.begin(), map.end(), [](std::int32_t s) { return s >= 0; })) {
        return {};
    }
    const std::size_t n = to.joints.size();
    const bind_pose from_pose = make_bind_pose(from);
    const bind_pose to_pose = make_bind_pose(to);
    const humanoid to_body = find_humanoid(to_pose);
    const std::vector<glm::quat> corrections = rest_corrections(from_pose, to_pose, to_body, map);

    const std::int32_t hips = to_body.hips;
    const bool move_hips = hips >= 0 && map[hips] >= 0;
    const std::int32_t source_hips = move_hips ? map[hips] : -1;
    // Hip travel scales with the height of the hips above the origin in the bind pose: 0.9 on the
    // target against 1.2 on the source gives 0.75. A source height near 0 keeps the ratio at 1
    // instead of dividing by it.
    float ratio = 1.0f;
    if (move_hips) {
        const float source_height = bind_position(from_pose, source_hips).y;
        if (std::fabs(source_height) > 1e-6f) {
            ratio = bind_position(to_pose, hips).y / source_height;
        }
    }

    // Merged key times; times that are not finite cannot be ordered and are left out.
    std::vector<float> all_times;
    for (const auto& s : clip.samplers) {
        for (const float t : s.times) {
            if (std::isfinite(t)) {
                all_times.push_back(t);
            }
        }
    }
    std::sort(all_times.begin(), all_times.end());
    std::vector<float> times;
    for (const float t : all_times) {
        // Each time is compared with the last one kept, not with its neighbour: of 0, 0.00005 and
        // 0.00012 the second is dropped and the third stays, being 0.00012 after the first.
        if (times.empty() || !(t - times.back() < 1e-4f)) {
            times.push_back(t);
        }
    }
    if (times.empty()) {
        return {};
    }

    auto out = std::make_shared<animation_clip>(clip.name);
    // The sampler index for each target joint, taken just before its sampler is added; -1 marks a
    // joint outside the skin, which is still posed below but gets no track.
    std::vector<std::int32_t> sampler_of(n, -1);
    for (std::size_t j = 0; j < n; ++j) {
        if (!to_pose.in_skin[j]) {
            continue;
        }
        sampler_of[j] = static_cast<std::int32_t>(out->samplers.size());
        out->channels.push_back({static_cast<std::int32_t>(j), channel_path::rotation, sampler_of[j]});
        out->samplers.push_back({times, {}, interpolation::linear});
        out->samplers.back().values.reserve(times.size());
    }
    std::int32_t hips_sampler = -1;
    if (move_hips) {
        hips_sampler = static_cast<std::int32_t>(out->samplers.size());
        out->channels.push_back({hips, channel_path::translation, hips_sampler});
        out->samplers.push_back({times, {}, interpolation::linear});
        out->samplers.back().values.reserve(times.size());
    }

    // The animator works on its own copies of the source skeleton and clip, and serves only to
    // read joint matrices at the times set in the key loop.
    animator source(std::make_shared<skeleton>(from), {std::make_shared<animation_clip>(clip)});
    source.play_index(0, false);
    source.pause();

    // Per mapped joint, B^-1 x K x T is the same at every key: the source's bind rotation
    // taken out, the target's corrected bind rotation put in.
    std::vector<glm::quat> bind_change(n, identity_rotation);
    // When the source stands in its bind pose, its rotation B cancels B^-1 and the joint gets K x
    // T: its own bind rotation, turned to the source's limb direction.
    for (std::size_t j = 0; j < n; ++j) {
        if (map[j] >= 0) {
            bind_change[j] =
                inverse_of(matrix_rotation(from_pose.bind[map[j]])) * corrections[j] * matrix_rotation(to_pose.bind[j]);
        }
    }
    glm::mat4 hips_parent_inverse(1.0f);
    glm::vec3 source_hips_bind(0.0f);
    glm::vec3 target_hips_bind(0.0f);
    if (move_hips) {
        // The hips' track is local to their parent, while the position worked out per key is in
        // model space; the inverse of the parent's rest matrix converts it. Root hips need no
        // conversion and keep the identity.
        const std::int32_t p = to.joints[hips].parent;
        if (p >= 0 && static_cast<std::size_t>(p) < n) {
            hips_parent_inverse = glm::inverse(to_pose.rest[p]);
        }
        source_hips_bind = bind_position(from_pose, source_hips);
        target_hips_bind = bind_position(to_pose, hips);
    }

    // Parents have to come first, because each joint reads its parent's model rotation for the
    // same key.
    const std::vector<std::int32_t> order = every_joint_in_tree_order(to);
    std::vector<glm::quat> model_rotation(n, identity_rotation);
    std::vector<glm::quat> previous(n, identity_rotation);
    std::vector<std::uint8_t> posed(n, 0);
    for (std::size_t k = 0; k < times.size(); ++k) {
        source.set_time(times[k]);
        // A parent not yet posed at this key (only in a malformed tree) counts as the identity.
        std::fill(posed.begin(), posed.end(), 0);
        for (const std::int32_t j : order) {
            const std::int32_t p = to.joints[j].parent;
            const glm::quat parent =
                p >= 0 && static_cast<std::size_t>(p) < n && posed[p] ? model_rotation[p] : identity_rotation;
            glm::quat s;
            if (map[j] < 0) {
                // A joint without a source keeps its local rest rotation and so follows its
                // parent's motion.
                s = normalise(parent * to.joints[j].rotation);
            } else {
                // This is already a model-space rotation and does not depend on the target's
                // parent; the parent is divided out below, when the local key is made.
                s = normalise(matrix_rotation(source.joint_matrix(map[j])) * bind_change[j]);
            }
            model_rotation[j] = s;
            posed[j] = 1;
            if (sampler_of[j] >= 0) {
                glm::quat local = normalise(inverse_of(parent) * s);
                if (k > 0 && glm::dot(local, previous[j]) < 0.0f) {
                    local = -local; // same hemisphere as the previous key, so the track never spins the long way
                }
                previous[j] = local;
                out->samplers[sampler_of[j]].values.push_back(as_vec4(local));
            }
        }
        if (move_hips) {
            // Only the offset from the source's bind position is scaled, then added to the
            // target's own. With a ratio of 0.75, a source hip 0.4 above its bind position lifts
            // the target's by 0.3.
            const glm::vec3 moved = matrix_position(source.joint_matrix(source_hips)) - source_hips_bind;
            const glm::vec3 p = target_hips_bind + moved * ratio;
            const glm::vec4 v = hips_parent_inverse * glm::vec4(p, 1.0f);
            out->samplers[hips_sampler].values.emplace_back(v.x, v.y, v.z, 0.0f);
        }
    }
    out->update_duration();
    return out;
}

std::uint64_t borrow_retargeted_clips(const std::string& from_path, const skeleton& from,
                                      const std::vector<std::shared_ptr<animation_clip>>& from_clips,
                                      const std::string& to_path, const skeleton& to,
                                      std::vector<std::shared_ptr<animation_clip>>& to_clips, bool replace)
{
    // One map serves all the clips, since it depends on the two skeletons and not on a clip.
    const joint_map map = match_humanoid_joints(from, to);
    if (std::none_of(map.begin(), map.end(), [](std::int32_t s) { return s >= 0; })) {
        console_red({"model_gltf:", to_path, "and", from_path, "are not rigs this can match; no clips borrowed"});
        return 0;
    }
    std::uint64_t count = 0;
    for (const auto& c : from_clips) {
        if (!c) {
            continue;
        }
        // The search also sees clips added earlier in this call. Of two lent clips with the same
        // name, the second is skipped, or with replace takes the slot of the first and is counted
        // too.
        auto same = std::find_if(to_clips.begin(), to_clips.end(),
                                 [&](const auto& own) { return own && own->name == c->name; });
        const bool found = same != to_clips.end();
        if (found && !replace) {
            continue;
        }
        auto r = retarget_clip(*c, from, to, map);
        // A clip that cannot be converted leaves the borrower's list untouched, even with replace,
        // because the slot is written only after this test.
        if (!r) {
            continue;
        }
        if (found) {
            *same = std::move(r);
        } else {
            to_clips.push_back(std::move(r));
        }
        ++count;
    }
    return count;
}

} // namespace zorl
