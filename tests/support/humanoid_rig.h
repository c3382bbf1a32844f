// Synthetic humanoid rigs and clips for the animation tests and benchmarks: skeletons laid
// out joint by joint in model space, in chosen proportions, with or without clavicles, toes,
// neck, fingers and an unskinned armature node above the hips, and named with a prefix of
// the caller's choice so that nothing can match by name.
#pragma once

#include "engine/model/animation_clip.h"
#include "engine/model/skeleton.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

namespace zorl::test {

// Adds joints by model-space position and local rest rotation; the local translations
// follow from the parent's model matrix. skin() lists chosen joints with inverse binds that
// match the rest pose.
class rig_builder {
public:
    int add(const std::string& name, int parent, glm::vec3 model_position,
            glm::quat local_rotation = glm::quat(1, 0, 0, 0), glm::vec3 local_scale = glm::vec3(1.0f));
    void skin(const std::vector<int>& joints);
    glm::mat4 model_matrix(int joint) const;
    ::zorl::skeleton take();

private:
    ::zorl::skeleton skeleton_;
    std::vector<glm::mat4> model_;
};

struct rig_options {
    std::string prefix = "j_"; // joint names are prefix + role ("hips", "upper_leg.h", ...)
    float size = 1.0f;         // scales the whole body
    float leg_length = 1.0f;   // scales the legs against the rest
    int spine_joints = 3;      // above the hips, the chest included
    bool clavicles = true;
    bool toes = true;
    bool neck = true;               // neck and head on the chest
    int fingers = 0;                // extra joints beyond each hand
    float arm_droop_degrees = 0.0f; // 0: arms straight out (T pose); 45: an A pose
    bool twisted_rest = false;      // joints carry non-identity local rest rotations
    bool armature = false;          // an unskinned, scaled and turned node above the hips
};

// Sides are "h" (greater x) and "l" (smaller x). Roles: hips, spine0..spineN-1 (the last is
// the chest), neck, head, clavicle.S, upper_arm.S, forearm.S, hand.S, finger0.S..., upper_leg.S,
// lower_leg.S, foot.S, toe.S, armature.
::zorl::skeleton make_humanoid_rig(const rig_options& options);

// A clip that turns every joint of the skin about a changing axis, moves the hips and also
// carries a scale track, with keys_per_second keys over seconds.
std::shared_ptr<::zorl::animation_clip> make_wave_clip(const ::zorl::skeleton& s, const std::string& name,
                                                       float seconds, float keys_per_second);

} // namespace zorl::test
