// The box a glTF model's vertices fill as it stands in a pose: rigid parts hung from
// their nodes by the animator's joint matrices, skinned parts as they are (their bind
// pose). The level measures its props with it and a monster its height. Main thread
// only (it reads the meshes' kept vertices).
#pragma once

#include <glm/vec3.hpp>

namespace zorl {

class animator;
class model_gltf;

struct posed_box {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool empty = true; // no vertex: min and max are 0
};

// In the model's own units; pose may be null (every vertex then as it is).
posed_box posed_bounds(const model_gltf& model, const animator* pose);

} // namespace zorl
