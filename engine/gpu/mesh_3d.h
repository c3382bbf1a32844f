// zorl::mesh_3d: indexed geometry in main memory and on the GPU (vertex array,
// vertex buffer, index buffer), with an optional texture and a material. Shared by
// the mesh instances that draw it. Construction uploads at once and needs a current
// GL context; so does destruction, which deletes the GL objects.
//
// The vertex and index counts never change after construction. Writing through
// vertices() changes only the main-memory copy; replace_vertices updates both.
#pragma once

#include "engine/gpu/vertex.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zorl {

class texture;
class material;

class mesh_3d {
public:
    // Copies both vectors; the mesh gets its own new default material.
    mesh_3d(const std::vector<vertex>& vertices, const std::vector<std::uint32_t>& indices,
            const std::shared_ptr<::zorl::texture>& texture);
    // Takes both vectors over instead of copying them: for builders that are done with them.
    mesh_3d(std::vector<vertex>&& vertices, std::vector<std::uint32_t>&& indices,
            const std::shared_ptr<::zorl::texture>& texture);
    // The same with its material given, as set_material takes it, instead of a
    // default one made only to be replaced.
    mesh_3d(std::vector<vertex>&& vertices, std::vector<std::uint32_t>&& indices,
            const std::shared_ptr<::zorl::texture>& texture, std::shared_ptr<::zorl::material> material);
    virtual ~mesh_3d();
    mesh_3d(const mesh_3d&) = delete;
    mesh_3d& operator=(const mesh_3d&) = delete;

    std::vector<vertex>& vertices() { return vertices_; }
    // Draws use its size as the index count.
    std::vector<std::uint32_t>& indices() { return indices_; }
    std::shared_ptr<::zorl::texture> texture() const { return texture_; }
    // The same without a copy of the shared pointer, for per-frame readers.
    const ::zorl::texture* texture_pointer() const { return texture_.get(); }
    // Shared, not copied.
    void set_material(const std::shared_ptr<::zorl::material>& material) { material_ = material; }
    const std::shared_ptr<::zorl::material>& material() const { return material_; }
    std::uint32_t vertex_array() const { return vertex_array_; }
    std::uint32_t index_buffer() const { return index_buffer_; }
    std::uint32_t vertex_buffer() const { return vertex_buffer_; }

    // The largest distance of a vertex position from the origin (0 when empty),
    // cached until replace_vertices changes the vertices.
    float radius();

    // Whether the triangles (taken three indices at a time) close around the inside
    // with every face wound counter-clockwise seen from outside: each edge, by vertex
    // position, is shared by exactly two triangles that run it in opposite
    // directions, no triangle repeats a position, and each connected part encloses a
    // positive volume. Seen from outside, such a mesh hides its back faces behind its
    // front faces. Cached until replace_vertices changes the vertices.
    bool closed();
    // Whether every triangle (three indices at a time) has the same normal at its
    // three corners, as a box's faces do and a rounded surface's do not. Cached until
    // replace_vertices changes the vertices.
    bool flat_faces();

    // Copies count vertices over vertices[first ..] and uploads only that range.
    // False, changing nothing, for null data, count 0 or a range past the end;
    // false too when there is no vertex buffer (the main-memory copy has changed).
    bool replace_vertices(std::uint64_t first, const vertex* data, std::uint64_t count);

protected:
    // Called once, by the constructor.
    void upload();

private:
    std::vector<vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::shared_ptr<::zorl::texture> texture_;
    std::uint32_t index_buffer_ = 0;
    std::uint32_t vertex_buffer_ = 0;
    std::uint32_t vertex_array_ = 0;
    std::shared_ptr<::zorl::material> material_;
    float radius_ = -1.0f;        // negative: stale
    std::int8_t closed_ = -1;     // 0 open, 1 closed, -1 stale
    std::int8_t flat_faces_ = -1; // likewise
};

} // namespace zorl
