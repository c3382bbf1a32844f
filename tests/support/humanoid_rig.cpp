/*
 * Builds skeletons from joint positions given in model space and computes clips for them.
 * make_humanoid_rig works outwards from the hips through rig_builder, which keeps a model matrix
 * for each joint added, so parents must go in before their children. The skin follows once the
 * joints stand, since its inverse binds come from those matrices, and take() then hands the
 * skeleton over. make_wave_clip keys its motion as offsets from the rest pose of a finished
 * skeleton.
 */
#include "tests/support/humanoid_rig.h"

#include <cmath>

namespace zorl::test {

int rig_builder::add(const std::string& name, int parent, glm::vec3 model_position, glm::quat local_rotation,
                     glm::vec3 local_scale)
{
    const glm::mat4 parent_model = parent >= 0 ? model_[parent] : glm::mat4(1.0f);
    zorl::joint j;
    j.name = name;
    j.parent = parent;
    // Undoing the parent's whole matrix, rotation and scale included, puts the joint at
    // model_position whatever its ancestors do. Under the armature of scale 0.5, hips at height 1
    // get a local y of 2.
    j.translation = glm::vec3(glm::inverse(parent_model) * glm::vec4(model_position, 1.0f));
    j.rotation = local_rotation;
    j.scale = local_scale;
    const int index = static_cast<int>(skeleton_.joints.size());
    skeleton_.joints.push_back(j);
    // model_ grows in step with skeleton_.joints, so one index serves both.
    model_.push_back(parent_model * zorl::joint_local_matrix(j));
    if (parent >= 0) {
        skeleton_.joints[parent].children.push_back(index);
    } else {
        skeleton_.roots.push_back(index);
    }
    return index;
}

void rig_builder::skin(const std::vector<int>& joints)
{
    zorl::skin s;
    s.name = "body";
    for (const int j : joints) {
        s.joints.push_back(j);
        // In the rest pose a joint's model matrix times this inverse is the identity, so skinning
        // leaves the vertices in place.
        s.inverse_bind_matrices.push_back(glm::inverse(model_[j]));
    }
    skeleton_.skins.push_back(s);
}

glm::mat4 rig_builder::model_matrix(int joint) const { return model_[joint]; }

zorl::skeleton rig_builder::take() { return std::move(skeleton_); }

zorl::skeleton make_humanoid_rig(const rig_options& o)
{
    rig_builder b;
    std::vector<int> skinned;
    int turn = 0;
    // Gives each joint a different but repeatable turn: 0.3 rad for the first, 0.6 for the second.
    // The axis has a y of 1 before normalising, so its length is never zero.
    const auto rest_turn = [&]() {
        if (!o.twisted_rest) {
            return glm::quat(1, 0, 0, 0);
        }
        ++turn;
        return glm::angleAxis(0.3f * static_cast<float>(turn),
                              glm::normalize(glm::vec3(std::sin(turn * 1.7f), 1.0f, std::cos(turn * 0.9f))));
    };
    const auto at = [&](float x, float y, float z) { return glm::vec3(x, y, z) * o.size; };
    // Joints added here join the skin in order, hips first; the armature goes to the builder
    // directly and so stays out of it.
    const auto add = [&](const std::string& role, int parent, glm::vec3 p) {
        const int j = b.add(o.prefix + role, parent, p, rest_turn());
        skinned.push_back(j);
        return j;
    };

    int root = -1;
    if (o.armature) {
        root = b.add(o.prefix + "armature", -1, glm::vec3(0.0f, 0.0f, 0.0f),
                     glm::angleAxis(0.4f, glm::vec3(0.0f, 1.0f, 0.0f)), glm::vec3(0.5f));
    }
    const float leg = o.leg_length;
    const float hips_y = 1.0f * leg;
    const int hips = add("hips", root, at(0.0f, hips_y, 0.0f));

    for (const char* side : {"h", "l"}) {
        const float sx = side[0] == 'h' ? 1.0f : -1.0f;
        const std::string s = std::string(".") + side;
        int j = add("upper_leg" + s, hips, at(0.1f * sx, 0.95f * leg, 0.0f));
        j = add("lower_leg" + s, j, at(0.1f * sx, 0.5f * leg, 0.01f));
        j = add("foot" + s, j, at(0.1f * sx, 0.08f * leg, 0.0f));
        if (o.toes) {
            add("toe" + s, j, at(0.1f * sx, 0.02f * leg, 0.12f));
        }
    }

    int chest = hips;
    // The torso is measured from the hips, so longer legs raise it without stretching it.
    const float spine_top = hips_y + 0.4f;
    // Three joints stand 0.08, 0.24 and 0.40 above the hips. A single joint goes straight to the
    // top, and with none the hips serve as the chest for the arms and neck.
    for (int i = 0; i < o.spine_joints; ++i) {
        const float y =
            hips_y + 0.08f + (spine_top - hips_y - 0.08f) * static_cast<float>(i) / std::max(1, o.spine_joints - 1);
        chest = add("spine" + std::to_string(i), chest, at(0.0f, o.spine_joints == 1 ? spine_top : y, 0.0f));
    }
    const float shoulder_y = spine_top + 0.05f;
    const float droop = glm::radians(o.arm_droop_degrees);
    for (const char* side : {"h", "l"}) {
        const float sx = side[0] == 'h' ? 1.0f : -1.0f;
        const std::string s = std::string(".") + side;
        int j = chest;
        if (o.clavicles) {
            j = add("clavicle" + s, j, at(0.05f * sx, shoulder_y, 0.0f));
        }
        const glm::vec3 shoulder(0.18f * sx, shoulder_y, 0.0f);
        // A unit vector, so the arm bones keep their lengths at any droop; 45 degrees gives about
        // (0.71, -0.71) on side h.
        const glm::vec3 along(sx * std::cos(droop), -std::sin(droop), 0.0f);
        j = add("upper_arm" + s, j, at(shoulder.x, shoulder.y, shoulder.z));
        glm::vec3 p = shoulder + along * 0.27f;
        j = add("forearm" + s, j, at(p.x, p.y, p.z + 0.01f));
        p += along * 0.25f;
        j = add("hand" + s, j, at(p.x, p.y, p.z));
        for (int f = 0; f < o.fingers; ++f) {
            p += along * 0.04f;
            j = add("finger" + std::to_string(f) + s, j, at(p.x, p.y, p.z));
        }
    }
    if (o.neck) {
        const int neck = add("neck", chest, at(0.0f, shoulder_y + 0.05f, 0.0f));
        add("head", neck, at(0.0f, shoulder_y + 0.15f, 0.02f));
    }
    b.skin(skinned);
    return b.take();
}

std::shared_ptr<zorl::animation_clip> make_wave_clip(const zorl::skeleton& s, const std::string& name, float seconds,
                                                     float keys_per_second)
{
    auto clip = std::make_shared<zorl::animation_clip>(name);
    // Both ends get a key: 2 seconds at 30 keys per second give 61. A clip too short for a second
    // key keeps one at time 0.
    const int keys = std::max(1, static_cast<int>(std::lround(seconds * keys_per_second)) + 1);
    std::vector<float> times;
    for (int k = 0; k < keys; ++k) {
        times.push_back(keys == 1 ? 0.0f : seconds * static_cast<float>(k) / static_cast<float>(keys - 1));
    }
    std::vector<int> joints;
    for (const auto& skin : s.skins) {
        joints.insert(joints.end(), skin.joints.begin(), skin.joints.end());
    }
    for (std::size_t n = 0; n < joints.size(); ++n) {
        const int j = joints[n];
        zorl::animation_sampler sampler;
        sampler.times = times;
        for (const float t : times) {
            const float phase = t * 3.0f + static_cast<float>(n) * 0.7f;
            const glm::vec3 axis =
                glm::normalize(glm::vec3(std::sin(phase), 1.0f + std::cos(phase * 0.5f), std::sin(phase * 1.3f)));
            // The swing, at most 0.6 rad, is applied within the joint's rest frame, so a twisted
            // rest pose is kept underneath it.
            const glm::quat q = s.joints[j].rotation * glm::angleAxis(0.6f * std::sin(phase), axis);
            sampler.values.emplace_back(q.x, q.y, q.z, q.w);
        }
        // The sampler's index is the list's size before the push below, so the channel has to go
        // in first.
        clip->channels.push_back({j, zorl::channel_path::rotation, static_cast<std::int32_t>(clip->samplers.size())});
        clip->samplers.push_back(std::move(sampler));
    }
    if (!joints.empty()) {
        const int hips = joints.front();
        zorl::animation_sampler move;
        zorl::animation_sampler grow;
        move.times = times;
        grow.times = times;
        for (const float t : times) {
            // Added to the rest translation, in the parent's space. z grows by 0.3 per second, so
            // the clip does not return to its starting place.
            move.values.emplace_back(s.joints[hips].translation +
                                         glm::vec3(0.1f * std::sin(t * 2.0f), 0.05f * std::sin(t * 4.0f), 0.3f * t),
                                     0.0f);
            grow.values.emplace_back(glm::vec3(1.0f + 0.2f * t), 0.0f);
        }
        clip->channels.push_back(
            {hips, zorl::channel_path::translation, static_cast<std::int32_t>(clip->samplers.size())});
        clip->samplers.push_back(std::move(move));
        clip->channels.push_back({hips, zorl::channel_path::scale, static_cast<std::int32_t>(clip->samplers.size())});
        clip->samplers.push_back(std::move(grow));
    }
    clip->update_duration();
    return clip;
}

} // namespace zorl::test
