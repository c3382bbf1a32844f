// The rest pose of a skeleton in model space and its joint tree reduced to the joints a
// skin uses: what humanoid recognition and clip retargeting read. Internal to them.
#pragma once

#include "engine/model/skeleton.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace zorl {

struct bind_pose {
    // Per joint: the inverse of its inverse bind matrix where a skin gives one, else rest.
    std::vector<glm::mat4> bind;
    // Per joint: model-space transform from the joints' own TRS; identity where unreachable.
    std::vector<glm::mat4> rest;
    std::vector<bool> in_skin; // listed by at least one skin
    // Nearest in_skin ancestor, -1 when there is none; always -1 for joints not in_skin.
    std::vector<std::int32_t> parent;
    // The in_skin joints whose reduced parent is this joint, in increasing index.
    std::vector<std::vector<std::int32_t>> children;
};

bind_pose make_bind_pose(const skeleton& s);

// The position of a joint (translation column of its model-space matrix).
inline glm::vec3 matrix_position(const glm::mat4& m) { return glm::vec3(m[3]); }

} // namespace zorl
