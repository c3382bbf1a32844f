// The joint tree of one model in its rest pose, together with the model's skins.
// Filled once when a model loads and read-only afterwards: every instance shares it,
// and each instance's animator keeps its own posed copy of the joints.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace zorl {

// The most joints one skin may deform: the size of the bone-matrix array the shaders take.
inline constexpr std::size_t max_skin_joints = 64;

// One node of the model. Rigid parts hang on joints too: there is one joint per node.
struct joint {
    std::string name;
    std::int32_t parent = -1;           // -1 for a root
    std::vector<std::int32_t> children; // in the order the file lists them
    glm::vec3 translation{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f}; // stored x, y, z, w; used as stored, not renormalised
    glm::vec3 scale{1.0f};
};

struct skin {
    std::string name;
    std::vector<std::int32_t> joints;             // at most max_skin_joints, in the skin's order
    std::vector<glm::mat4> inverse_bind_matrices; // one per entry of joints; identity where the file gives none
};

// Invariants kept by the loader: joint c has parent p exactly when p lists c among its
// children; parent links form a forest; every index is in range. Walks over the tree
// still skip out-of-range indices and visit each joint at most once, so they end on any
// data.
struct skeleton {
    std::vector<::zorl::joint> joints;
    std::vector<std::int32_t> roots; // every joint whose parent is -1, ascending
    std::vector<::zorl::skin> skins;

    // The first joint whose name equals name byte for byte; -1 when there is none.
    int find_joint(const std::string& name) const;
};

// The joint's local transform: translation x rotation x scale.
glm::mat4 joint_local_matrix(const joint& j);

// Joints in tree order: from each root in turn, each joint before its children and the
// children in their stored order. Out-of-range indices are skipped and each joint appears
// at most once, so a cycle or a joint listed by two parents cannot make the walk run on.
// Joints not reachable from a root are left out.
std::vector<std::int32_t> joint_walk_order(const skeleton& s);

} // namespace zorl
