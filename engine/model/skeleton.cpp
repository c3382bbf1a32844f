/*
 * Looks joints up by name, builds a joint's local matrix from its stored transform, and lists the
 * joints reachable from the roots with parents ahead of their children.
 */
#include "engine/model/skeleton.h"

namespace zorl {

int skeleton::find_joint(const std::string& name) const
{
    for (std::size_t i = 0; i < joints.size(); ++i) {
        if (joints[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

glm::mat4 joint_local_matrix(const joint& j)
{
    const float x = j.rotation.x;
    const float y = j.rotation.y;
    const float z = j.rotation.z;
    const float w = j.rotation.w;
    glm::mat4 m(1.0f);
    // The columns are the rotated axes, each multiplied by its own scale factor, so scale acts
    // before rotation. The formula expects a unit quaternion.
    m[0] = glm::vec4(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f) * j.scale.x;
    m[1] = glm::vec4(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f) * j.scale.y;
    m[2] = glm::vec4(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f) * j.scale.z;
    m[3] = glm::vec4(j.translation, 1.0f);
    return m;
}

std::vector<std::int32_t> joint_walk_order(const skeleton& s)
{
    const std::size_t n = s.joints.size();
    std::vector<std::int32_t> order;
    order.reserve(n);
    std::vector<std::uint8_t> seen(n, 0);
    std::vector<std::int32_t> stack;
    for (const std::int32_t root : s.roots) {
        stack.push_back(root);
        while (!stack.empty()) {
            const std::int32_t c = stack.back();
            stack.pop_back();
            // A joint is marked when popped, not when pushed, so it may wait on the stack twice;
            // the second pop ends here.
            if (c < 0 || static_cast<std::size_t>(c) >= n || seen[c]) {
                continue;
            }
            seen[c] = 1;
            order.push_back(c);
            const auto& children = s.joints[c].children;
            // The stack reverses order, so children are pushed last to first: for children 4 and
            // 7, 7 goes in first and 4 is visited first.
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                stack.push_back(*it);
            }
        }
    }
    return order;
}

} // namespace zorl
