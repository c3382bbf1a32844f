#include "engine/gpu/mesh_3d.h"

#include "engine/gpu/gpu_counts.h"
#include "engine/scene/material.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace zorl {

mesh_3d::mesh_3d(const std::vector<vertex>& vertices, const std::vector<std::uint32_t>& indices,
                 const std::shared_ptr<zorl::texture>& texture)
    : vertices_(vertices)
    , indices_(indices)
    , texture_(texture)
    , material_(std::make_shared<zorl::material>())
{
    upload();
}

mesh_3d::mesh_3d(std::vector<vertex>&& vertices, std::vector<std::uint32_t>&& indices,
                 const std::shared_ptr<zorl::texture>& texture)
    : vertices_(std::move(vertices))
    , indices_(std::move(indices))
    , texture_(texture)
    , material_(std::make_shared<zorl::material>())
{
    upload();
}

mesh_3d::~mesh_3d()
{
    if (index_buffer_ != 0)
        glDeleteBuffers(1, &index_buffer_);
    if (vertex_buffer_ != 0)
        glDeleteBuffers(1, &vertex_buffer_);
    if (vertex_array_ != 0) {
        glDeleteVertexArrays(1, &vertex_array_);
        gpu_count::meshes(-1);
    }
}

void mesh_3d::upload()
{
    glGenVertexArrays(1, &vertex_array_);
    if (vertex_array_ != 0)
        gpu_count::meshes(+1);
    glGenBuffers(1, &vertex_buffer_);
    glGenBuffers(1, &index_buffer_);
    glBindVertexArray(vertex_array_);

    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(vertex) * vertices_.size()), vertices_.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(std::uint32_t) * indices_.size()),
                 indices_.data(), GL_STATIC_DRAW);

    struct attribute {
        GLint components;
        std::size_t offset;
    };
    static constexpr attribute layout[] = {
        {3, offsetof(vertex, position)}, {3, offsetof(vertex, normal)}, {3, offsetof(vertex, colour)},
        {2, offsetof(vertex, uv)},       {4, offsetof(vertex, joints)}, {4, offsetof(vertex, weights)},
    };
    for (GLuint a = 0; a < 6; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, layout[a].components, GL_FLOAT, GL_FALSE, sizeof(vertex),
                              reinterpret_cast<const void*>(layout[a].offset));
    }
    // The index buffer stays recorded in the vertex array.
    glBindVertexArray(0);
}

float mesh_3d::radius()
{
    if (radius_ >= 0.0f)
        return radius_;
    float largest = 0.0f;
    for (const vertex& v : vertices_)
        largest = std::max(largest, glm::dot(v.position, v.position));
    radius_ = std::sqrt(largest);
    return radius_;
}

bool mesh_3d::replace_vertices(std::uint64_t first, const vertex* data, std::uint64_t count)
{
    if (!data || count == 0)
        return false;
    // Written so that a huge first or count cannot wrap past the check.
    if (first > vertices_.size() || count > vertices_.size() - first)
        return false;
    // The caller may pass a range of this mesh's own vertices: copy in the
    // direction that survives an overlap.
    vertex* target = vertices_.data() + first;
    if (std::less<const vertex*>()(data, target) && std::less<const vertex*>()(target, data + count))
        std::copy_backward(data, data + count, target + count);
    else
        std::copy(data, data + count, target);
    radius_ = -1.0f;
    if (vertex_buffer_ == 0)
        return false;
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(sizeof(vertex) * first),
                    static_cast<GLsizeiptr>(sizeof(vertex) * count), vertices_.data() + first);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

} // namespace zorl
