// The vertices and indices of one glTF triangle primitive, read from its accessors into
// zorl::vertex records (normals made when the file has none). Indices that name no vertex
// and joint indices that name no joint of the skin are dropped here, so nothing out of range
// reaches a draw call or the shader's joint array. Needs no GL.
#pragma once

#include "engine/gpu/vertex.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tinygltf {
class Model;
struct Primitive;
} // namespace tinygltf

namespace zorl {

struct gltf_geometry {
    std::vector<vertex> vertices;
    std::vector<std::uint32_t> indices;
};

// Empty when the primitive has no usable POSITION. skin_joints is the joint count of the
// skin that deforms the primitive (0 for a rigid one); joint slots naming a joint at or
// beyond it, or beyond 64, get joint 0 and weight 0. mesh_name only labels console lines.
std::optional<gltf_geometry> read_gltf_geometry(const tinygltf::Model& document, const tinygltf::Primitive& primitive,
                                                std::size_t skin_joints, const std::string& mesh_name);

} // namespace zorl
