/*
 * Keeps a mesh's vertices and indices in main memory and mirrors them into GL buffers. Each
 * constructor fills the members first and then calls upload, which reads only the members. The
 * shape queries (radius, closed surface, flat faces) work on the main-memory copy without touching
 * GL, compute on the first ask and keep the answer in a field where a negative value means stale.
 * replace_vertices writes main memory, marks those answers stale and then sends the changed range
 * to the GPU, in that order.
 */
#include "engine/gpu/mesh_3d.h"

#include "engine/gpu/gpu_counts.h"
#include "engine/scene/material.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>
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
    // The parameters have been moved from by now, so the upload must read the members.
    upload();
}

mesh_3d::mesh_3d(std::vector<vertex>&& vertices, std::vector<std::uint32_t>&& indices,
                 const std::shared_ptr<zorl::texture>& texture, std::shared_ptr<zorl::material> material)
    : vertices_(std::move(vertices))
    , indices_(std::move(indices))
    , texture_(texture)
    , material_(std::move(material))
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
        // Lowered only where upload raised it: when a vertex array was really made.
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
    // Bound before the index buffer and the attributes, because the vertex array records both only
    // while it is bound.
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
    // The place in this table is the attribute location a vertex shader reads: position is 0,
    // weights are 5. Reordering the rows breaks the shaders' inputs.
    static constexpr attribute layout[] = {
        {3, offsetof(vertex, position)}, {3, offsetof(vertex, normal)}, {3, offsetof(vertex, colour)},
        {2, offsetof(vertex, uv)},       {4, offsetof(vertex, joints)}, {4, offsetof(vertex, weights)},
    };
    for (GLuint a = 0; a < 6; ++a) {
        glEnableVertexAttribArray(a);
        // Each pointer also captures the buffer now bound to GL_ARRAY_BUFFER, so the vertex buffer
        // must still be bound here.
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
    // Squared lengths are compared and one root is taken at the end: a farthest vertex at (3, 4,
    // 0) gives 25, then 5.
    float largest = 0.0f;
    for (const vertex& v : vertices_)
        largest = std::max(largest, glm::dot(v.position, v.position));
    radius_ = std::sqrt(largest);
    return radius_;
}

namespace {

// The union-find root of part, halving the path on the way.
std::uint32_t root_of(std::vector<std::uint32_t>& parent, std::uint32_t part)
{
    while (parent[part] != part) {
        // With the chain 3, 2, 1, 0, asking for 3 links 3 to 1, then 1 to 0, and returns 0; later
        // walks are shorter.
        parent[part] = parent[parent[part]];
        part = parent[part];
    }
    return part;
}

bool encloses_outwards(const std::vector<vertex>& vertices, const std::vector<std::uint32_t>& indices)
{
    // No triangles must fail here, since the volume test at the end would hold for an empty set of
    // parts.
    if (indices.empty() || indices.size() % 3 != 0)
        return false;
    // Vertices split per face share positions: the surface is joined by position.
    struct position_hash {
        std::size_t operator()(const glm::vec3& p) const
        {
            std::uint32_t bits[3];
            std::memcpy(bits, &p, sizeof bits);
            return std::hash<std::uint64_t>{}((std::uint64_t(bits[0]) << 32 | bits[1]) ^
                                              (std::uint64_t(bits[2]) << 16));
        }
    };
    std::unordered_map<glm::vec3, std::uint32_t, position_hash> place_of;
    std::vector<std::uint32_t> place(vertices.size());
    std::vector<glm::vec3> positions;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // A new position gets the next free number and a repeated one keeps its first, so a box of
        // 24 split vertices comes down to 8 places.
        const auto [at, added] = place_of.try_emplace(vertices[i].position, std::uint32_t(positions.size()));
        if (added)
            positions.push_back(vertices[i].position);
        place[i] = at->second;
    }

    // Every directed edge once, and its reverse once.
    std::unordered_map<std::uint64_t, std::uint32_t> edges; // (from << 32 | to) to its triangle
    edges.reserve(indices.size());
    const std::size_t triangles = indices.size() / 3;
    std::vector<std::uint32_t> corners(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= vertices.size())
            return false;
        corners[i] = place[indices[i]];
    }
    for (std::size_t t = 0; t < triangles; ++t) {
        const std::uint32_t* c = &corners[3 * t];
        // A triangle with a repeated position would supply the reverses of its own edges and so
        // pass the edge test below.
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0])
            return false;
        for (int e = 0; e < 3; ++e) {
            const std::uint64_t key = std::uint64_t(c[e]) << 32 | c[(e + 1) % 3];
            // A directed edge met twice means that two neighbours are wound against each other or
            // that more than two triangles share the edge.
            if (!edges.emplace(key, std::uint32_t(t)).second)
                return false;
        }
    }
    std::vector<std::uint32_t> parent(triangles);
    for (std::uint32_t t = 0; t < triangles; ++t)
        parent[t] = t;
    for (const auto& [key, triangle] : edges) {
        // Swapping the halves turns edge 4 to 7 into 7 to 4. A missing reverse is the rim of a
        // hole.
        const auto reverse = edges.find(key << 32 | key >> 32);
        if (reverse == edges.end())
            return false;
        // Triangles join through shared edges only; parts that merely touch at a corner stay
        // separate.
        parent[root_of(parent, triangle)] = root_of(parent, reverse->second);
    }

    // Six times the signed volume of each part (the divergence theorem over its faces).
    std::unordered_map<std::uint32_t, double> volume;
    for (std::uint32_t t = 0; t < triangles; ++t) {
        const glm::dvec3 a = positions[corners[3 * t]], b = positions[corners[3 * t + 1]],
                         c = positions[corners[3 * t + 2]];
        // Summed per part, so a large part cannot hide a smaller one that is inside out. For the
        // tetrahedron with corners at the origin and at 1 on each axis, only the slanted face adds
        // anything: 1, six times its volume of 1/6.
        volume[root_of(parent, t)] += glm::dot(a, glm::cross(b, c));
    }
    return std::all_of(volume.begin(), volume.end(), [](const auto& part) { return part.second > 0.0; });
}

} // namespace

bool mesh_3d::closed()
{
    if (closed_ < 0)
        closed_ = encloses_outwards(vertices_, indices_) ? 1 : 0;
    return closed_ == 1;
}

bool mesh_3d::flat_faces()
{
    if (flat_faces_ < 0) {
        // An empty index list counts as flat; a count that is not a multiple of three does not.
        bool flat = indices_.size() % 3 == 0;
        for (std::size_t i = 0; flat && i + 2 < indices_.size(); i += 3) {
            const std::uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
            if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) {
                flat = false;
                break;
            }
            // The stored normals are compared exactly with each other, not with the triangle's
            // geometric normal.
            flat = vertices_[a].normal == vertices_[b].normal && vertices_[a].normal == vertices_[c].normal;
        }
        flat_faces_ = flat ? 1 : 0;
    }
    return flat_faces_ == 1;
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
    // True when the target starts inside the source range. Copying three vertices from 0 to 1
    // forwards would overwrite vertex 1 before it was read. std::less gives an order even for
    // pointers into different arrays.
    if (std::less<const vertex*>()(data, target) && std::less<const vertex*>()(target, data + count))
        std::copy_backward(data, data + count, target + count);
    else
        std::copy(data, data + count, target);
    // Dropped before the buffer check, because main memory has changed even when nothing is
    // uploaded.
    radius_ = -1.0f;
    closed_ = -1;
    flat_faces_ = -1;
    if (vertex_buffer_ == 0)
        return false;
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    // Sent from the mesh's own vertices, not from data, which an overlapping copy may have
    // overwritten.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(sizeof(vertex) * first),
                    static_cast<GLsizeiptr>(sizeof(vertex) * count), vertices_.data() + first);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

} // namespace zorl
