// A one-box glTF model for the level tests: props and townsfolk of a known size,
// hung from one node, optionally with clips that hold that node where it stands
// (so the model gets an animator without moving).
#pragma once

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace zorl::test {

// A box from (shift - hx, 0, -hz) to (shift + hx, height, hz) of one colour, hung
// from a node that stands `lift` units up (its vertices are not moved by it); each
// named clip lasts one second and keeps the node at that lift. Text glTF.
std::string box_gltf(glm::vec3 colour, float hx, float hz, float height, float lift = 0.0f, float shift = 0.0f,
                     const std::vector<std::string>& clips = {});

} // namespace zorl::test
