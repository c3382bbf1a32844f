// zorl::vertex: the interleaved mesh vertex exactly as the GPU reads it, 76 bytes
// apart with no gaps. Attributes 0..5: position, normal, colour, uv, joints,
// weights, all GL_FLOAT. Used by meshes, glTF models, the terrain and the grass.
#pragma once

#include <glm/glm.hpp>

#include <cstddef>

namespace zorl {

struct vertex {
    glm::vec3 position{0.0f}; // attribute 0, model space
    glm::vec3 normal{0.0f};   // attribute 1
    glm::vec3 colour{0.0f};   // attribute 2, RGB
    glm::vec2 uv{0.0f};       // attribute 3
    glm::vec4 joints{0.0f};   // attribute 4: up to four skin joint indices, as floats
    glm::vec4 weights{0.0f};  // attribute 5
};

static_assert(sizeof(vertex) == 76, "the vertex buffer layout is 76 bytes a vertex");
static_assert(offsetof(vertex, normal) == 12 && offsetof(vertex, colour) == 24 && offsetof(vertex, uv) == 36 &&
                  offsetof(vertex, joints) == 44 && offsetof(vertex, weights) == 60,
              "attribute offsets are fixed");

} // namespace zorl
