/*
 * Checks how a mesh keeps its vertices and indices in main memory and in GL buffers at the same
 * time. Most tests build a mesh from synthetic vertices, then read the buffers back and compare
 * them byte for byte with the copy in memory. Radius, closedness and flatness are derived from
 * that data, so the tests query them, change vertices through replace_vertices and query again.
 * The second half feeds one closed box through small edit functions, each spoiling or keeping one
 * property, and compares the verdict with a table.
 */
#include "engine/gpu/boxmesh.h"
#include "engine/scene/material.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/multimesh_3d.h"
#include "tests/support/gl_test.h"
#include "tests/support/lit_scene.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Adds nothing to gl_test; it gives these tests a suite name of their own.
class gl_mesh_3d : public zorl::test::gl_test {};

std::vector<zorl::vertex> numbered(int count, float base = 0.0f)
{
    std::vector<zorl::vertex> out(count);
    for (int i = 0; i < count; ++i) {
        zorl::vertex& v = out[i];
        const float f = base + static_cast<float>(i);
        v.position = {f, 0.5f * f, -f};
        v.normal = {0, 1, 0};
        v.colour = {1, 1, 1};
        v.uv = {f, f};
        v.joints = {1, 2, 3, 4};
        v.weights = {0.25f, 0.25f, 0.25f, 0.25f};
    }
    return out;
}

// Returns what GL holds rather than what the mesh has in memory. The length comes from the vector
// in memory, so the buffer has to be at least that large for the read to succeed.
std::vector<zorl::vertex> read_vertex_buffer(zorl::mesh_3d& mesh)
{
    std::vector<zorl::vertex> out(mesh.vertices().size());
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertex_buffer());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(out.size() * sizeof(zorl::vertex)), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

// Compares every field at once, bit for bit. This relies on the vertex having no padding, which
// agrees with the stride of 76 bytes expected below: 19 floats of 4 bytes.
bool same_bytes(const zorl::vertex& a, const zorl::vertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(gl_mesh_3d, upload_records_the_interleaved_layout_and_the_buffers)
{
    const std::vector<std::uint32_t> indices = {0, 1, 2, 2, 3, 0};
    zorl::mesh_3d mesh(numbered(4), indices, nullptr);
    EXPECT_NE(mesh.vertex_array(), 0u);
    EXPECT_NE(mesh.index_buffer(), 0u);
    ASSERT_NE(mesh.vertex_buffer(), 0u);
    // A null third argument still leaves the mesh with a material, whose shininess is 4, and with
    // no texture.
    ASSERT_NE(mesh.material(), nullptr);
    EXPECT_EQ(mesh.material()->shininess(), 4.0f);
    EXPECT_EQ(mesh.texture(), nullptr);

    // The element buffer binding is part of the vertex array's state, so the array must be bound
    // before the query can tell which index buffer it recorded.
    glBindVertexArray(mesh.vertex_array());
    GLint element_buffer = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element_buffer);
    EXPECT_EQ(static_cast<GLuint>(element_buffer), mesh.index_buffer());
    // Each offset is the previous one plus the previous size in bytes: position, normal and colour
    // take 12 each, giving 12, 24 and 36, uv takes 8, giving 44, and joints take 16, giving 60.
    // The weights end at 76, the stride.
    const struct {
        GLint components;
        std::uintptr_t offset;
    } layout[] = {{3, 0}, {3, 12}, {3, 24}, {2, 36}, {4, 44}, {4, 60}};
    for (GLuint a = 0; a < 6; ++a) {
        SCOPED_TRACE(a);
        // normalised starts at 1, the opposite of what is expected, so a query that writes nothing
        // cannot pass for a correct answer.
        GLint enabled = 0, size = 0, stride = 0, type = 0, normalised = 1, buffer = 0;
        void* pointer = nullptr;
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalised);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        glGetVertexAttribPointerv(a, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_TRUE(enabled);
        EXPECT_EQ(size, layout[a].components);
        EXPECT_EQ(stride, 76);
        EXPECT_EQ(type, GL_FLOAT);
        EXPECT_FALSE(normalised);
        EXPECT_EQ(static_cast<GLuint>(buffer), mesh.vertex_buffer());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointer), layout[a].offset);
    }
    // Released before the index buffer is bound and unbound below. With the array still bound,
    // binding 0 to GL_ELEMENT_ARRAY_BUFFER would detach the index buffer from the mesh.
    glBindVertexArray(0);

    const std::vector<zorl::vertex> uploaded = read_vertex_buffer(mesh);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(same_bytes(uploaded[i], mesh.vertices()[i])) << i;
    std::vector<std::uint32_t> index_copy(6);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.index_buffer());
    // Six indices of 4 bytes each make the 24 bytes read here.
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 24, index_copy.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(index_copy, indices);
}

TEST_F(gl_mesh_3d, a_mesh_built_from_moved_vectors_keeps_their_storage_and_uploads_it)
{
    std::vector<zorl::vertex> vertices = numbered(5);
    std::vector<std::uint32_t> indices = {0, 1, 2, 2, 3, 4};
    // The addresses and the copy in expected are taken before the move, because afterwards the two
    // local vectors no longer hold the data to compare with.
    const zorl::vertex* vertex_storage = vertices.data();
    const std::uint32_t* index_storage = indices.data();
    const std::vector<zorl::vertex> expected = vertices;
    zorl::mesh_3d mesh(std::move(vertices), std::move(indices), nullptr);
    EXPECT_EQ(mesh.vertices().data(), vertex_storage); // taken over, not copied
    EXPECT_EQ(mesh.indices().data(), index_storage);
    ASSERT_EQ(mesh.vertices().size(), 5u);
    ASSERT_NE(mesh.material(), nullptr);
    // The farthest vertex is the last, (4, 2, -4), so the radius is the square root of 36, which
    // is 6.
    EXPECT_FLOAT_EQ(mesh.radius(), std::sqrt(16.0f + 4.0f + 16.0f));

    const std::vector<zorl::vertex> uploaded = read_vertex_buffer(mesh);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(same_bytes(uploaded[i], expected[i])) << i;
    std::vector<std::uint32_t> index_copy(6);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.index_buffer());
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 24, index_copy.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(index_copy, (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 4}));
}

TEST_F(gl_mesh_3d, radius_is_cached_until_vertices_are_replaced)
{
    // With no vertices there is no farthest one, and the radius is 0.
    zorl::mesh_3d empty({}, {}, nullptr);
    EXPECT_EQ(empty.radius(), 0.0f);

    std::vector<zorl::vertex> vertices(3);
    vertices[0].position = {1, 1, 1};
    vertices[1].position = {3, 4, 0};
    vertices[2].position = {-2, 0, 2};
    zorl::mesh_3d mesh(vertices, {0, 1, 2}, nullptr);
    // The lengths are about 1.73, 5 and 2.83, so the second vertex decides. This first call also
    // fills the cache that the next check depends on.
    EXPECT_FLOAT_EQ(mesh.radius(), 5.0f);
    mesh.vertices()[0].position = {10, 0, 0}; // main memory only: the cache stands
    EXPECT_FLOAT_EQ(mesh.radius(), 5.0f);

    zorl::vertex far_one;
    far_one.position = {0, -12, 5};
    // The new vertex has length 13. It exceeds both the old 5 and the 10 written straight into
    // memory above, so the result shows that the radius was computed afresh.
    ASSERT_TRUE(mesh.replace_vertices(2, &far_one, 1));
    EXPECT_FLOAT_EQ(mesh.radius(), 13.0f);
}

// Runs each accepted or refused range on a fresh mesh and compares all its vertices, in memory and
// in the buffer. A refused call must leave both copies and the radius as they were.
TEST_F(gl_mesh_3d, replace_vertices_uploads_only_its_range)
{
    struct row {
        const char* what;
        int mesh_size;
        std::uint64_t first, count;
        bool null_data, accepted;
    };
    // The largest 64-bit value makes first + count overflow: huge + 2 wraps to 1 and 1 + huge
    // wraps to 0. Both sums look as if they fit in 15 vertices, so a bounds check that simply adds
    // would accept them.
    const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
    const row rows[] = {
        {"fits exactly at the end", 15, 10, 5, false, true},
        {"one past the end", 14, 10, 5, false, false},
        {"count 0", 15, 0, 0, false, false},
        {"null data", 15, 0, 1, true, false},
        {"first past the end", 15, 16, 1, false, false},
        {"a first that would wrap", 15, huge, 2, false, false},
        {"a count that would wrap", 15, 1, huge, false, false},
    };
    // Based at 100, so no replacement vertex equals an original one, whose positions start at 0
    // and end below 15.
    const std::vector<zorl::vertex> replacement = numbered(5, 100.0f);
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::vector<zorl::vertex> original = numbered(r.mesh_size);
        zorl::mesh_3d mesh(original, {0, 1, 2}, nullptr);
        // Reading the radius first puts it in the cache, so an accepted replacement has to drop a
        // value that really was cached.
        const float radius_before = mesh.radius();
        EXPECT_EQ(mesh.replace_vertices(r.first, r.null_data ? nullptr : replacement.data(), r.count), r.accepted);

        const std::vector<zorl::vertex> uploaded = read_vertex_buffer(mesh);
        for (int i = 0; i < r.mesh_size; ++i) {
            // The accepted row's range runs to the end of the mesh, so the lower bound alone is
            // enough. A new accepted row that ends earlier would need an upper bound too. Testing
            // accepted first also keeps huge from being converted to int.
            const bool replaced = r.accepted && i >= static_cast<int>(r.first);
            const zorl::vertex& expected = replaced ? replacement[i - r.first] : original[i];
            EXPECT_TRUE(same_bytes(mesh.vertices()[i], expected)) << "memory " << i;
            EXPECT_TRUE(same_bytes(uploaded[i], expected)) << "buffer " << i;
        }
        if (r.accepted)
            EXPECT_GT(mesh.radius(), radius_before);
        else
            EXPECT_EQ(mesh.radius(), radius_before);
    }
}

// The source may lie inside the mesh's own vertices, and the result must be as if it had been
// copied aside first. The two calls overlap in opposite directions, so a plain loop in either
// direction would spoil one of them.
TEST_F(gl_mesh_3d, replace_vertices_from_an_overlapping_range_of_the_mesh_itself)
{
    const std::vector<zorl::vertex> original = numbered(8);
    zorl::mesh_3d mesh(original, {0}, nullptr);
    ASSERT_TRUE(mesh.replace_vertices(2, mesh.vertices().data(), 5));     // 0..4 over 2..6
    ASSERT_TRUE(mesh.replace_vertices(0, mesh.vertices().data() + 1, 2)); // 1..2 over 0..1
    // The first call turns 0 1 2 3 4 5 6 7 into 0 1 0 1 2 3 4 7. The second then copies the 1 and
    // 0 at places 1 and 2 over places 0 and 1, giving the row below.
    const int expected[] = {1, 0, 0, 1, 2, 3, 4, 7};
    const std::vector<zorl::vertex> uploaded = read_vertex_buffer(mesh);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(same_bytes(mesh.vertices()[i], original[expected[i]])) << i;
        EXPECT_TRUE(same_bytes(uploaded[i], original[expected[i]])) << i;
    }
}

TEST_F(gl_mesh_3d, a_box_has_the_unit_cube_tables)
{
    zorl::boxmesh box;
    ASSERT_EQ(box.vertices().size(), 24u);
    ASSERT_EQ(box.indices().size(), 36u);
    // Each corner is at (±0.5, ±0.5, ±0.5), so its distance from the centre is the square root of
    // 3 * 0.25.
    EXPECT_NEAR(box.radius(), std::sqrt(0.75f), 1e-6f);
    EXPECT_EQ(box.texture(), nullptr);

    // The texture coordinates lie on a grid of four columns and three rows: u goes in steps of a
    // quarter, v in steps of a third.
    const float t = 1.0f / 3.0f, tt = 2.0f / 3.0f;
    // Per face: the axis it is flat on and its value, the two other axes' signs at the
    // four corners, and the corners' (u, v).
    struct face {
        int flat_axis;
        float flat_value;
        int a, b; // axes of the listed corner signs
        float signs[4][2];
        float uv[4][2];
    };
    const face faces[] = {
        {2, -0.5f, 0, 1, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}, {{0.25f, t}, {0.25f, tt}, {0.5f, tt}, {0.5f, t}}},
        {2, 0.5f, 0, 1, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}, {{1, t}, {1, tt}, {0.75f, tt}, {0.75f, t}}},
        {0, -0.5f, 1, 2, {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}, {{0, t}, {0, tt}, {0.25f, tt}, {0.25f, t}}},
        {0, 0.5f, 1, 2, {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}, {{0.75f, t}, {0.75f, tt}, {0.5f, tt}, {0.5f, t}}},
        {1, -0.5f, 0, 2, {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}}, {{0.25f, 0}, {0.25f, t}, {0.5f, t}, {0.5f, 0}}},
        {1, 0.5f, 0, 2, {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}}, {{0.25f, 1}, {0.25f, tt}, {0.5f, tt}, {0.5f, 1}}},
    };
    // Faces are stored one after another, four vertices each, so corner c of face f is vertex 4 *
    // f + c. Halves are exact in floating point and are compared exactly; the thirds in the
    // coordinates are compared with a tolerance.
    for (int f = 0; f < 6; ++f) {
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(testing::Message() << "face " << f << " corner " << c);
            const zorl::vertex& v = box.vertices()[4 * f + c];
            EXPECT_EQ(v.position[faces[f].flat_axis], faces[f].flat_value);
            EXPECT_EQ(v.position[faces[f].a], 0.5f * faces[f].signs[c][0]);
            EXPECT_EQ(v.position[faces[f].b], 0.5f * faces[f].signs[c][1]);
            EXPECT_FLOAT_EQ(v.uv.x, faces[f].uv[c][0]);
            EXPECT_FLOAT_EQ(v.uv.y, faces[f].uv[c][1]);
            EXPECT_EQ(v.normal, glm::vec3(0.0f));
            EXPECT_EQ(v.colour, glm::vec3(0.0f));
            EXPECT_EQ(v.joints, glm::vec4(0.0f));
            EXPECT_EQ(v.weights, glm::vec4(0.0f));
        }
        // Two triangles share the diagonal from corner 0 to corner 2. For face 1 the expected
        // indices are 4, 5, 6, 6, 7, 4.
        const std::uint32_t b = 4 * f;
        const std::vector<std::uint32_t> expected = {b, b + 1, b + 2, b + 2, b + 3, b};
        EXPECT_EQ(std::vector<std::uint32_t>(box.indices().begin() + 6 * f, box.indices().begin() + 6 * f + 6),
                  expected)
            << "face " << f;
    }
    // Vertex 8 is corner 0 of face 2, checked here with literal values independent of the table.
    EXPECT_FLOAT_EQ(box.vertices()[8].uv.x, 0.0f);
    EXPECT_FLOAT_EQ(box.vertices()[8].uv.y, 1.0f / 3.0f);

    zorl::boxmesh other; // each box copies the shared tables
    other.vertices()[0].position.x = 9.0f;
    EXPECT_EQ(box.vertices()[0].position.x, -0.5f);
}

TEST_F(gl_mesh_3d, a_mesh_shares_the_material_it_is_given)
{
    zorl::mesh_3d mesh(numbered(3), {0, 1, 2}, nullptr);
    auto material = std::make_shared<zorl::material>();
    mesh.set_material(material);
    // The pointers themselves are compared: the mesh must hold the same material object, not an
    // equal copy.
    EXPECT_EQ(mesh.material(), material);

    zorl::multimesh_3d group;
    EXPECT_TRUE(group.meshes().empty());
}

} // namespace

namespace {

// The box of the lit scenes (a vertex per face corner, faces wound counter-clockwise
// from outside), changed by edit before it is made into a mesh.
std::shared_ptr<zorl::mesh_3d> edited_box(void (*edit)(std::vector<zorl::vertex>&, std::vector<std::uint32_t>&))
{
    // The support box serves only as a source. Its vectors are copied and edited, then given to a
    // new mesh, so whatever that mesh derives comes from the edited data.
    auto box = zorl::test::box_mesh({1, 1, 1});
    std::vector<zorl::vertex> vertices = box->vertices();
    std::vector<std::uint32_t> indices = box->indices();
    edit(vertices, indices);
    return std::make_shared<zorl::mesh_3d>(vertices, indices, nullptr);
}

// The unchanged box is the control: if it did not pass, a false for an edited box would prove
// nothing about the edit.
void keep(std::vector<zorl::vertex>&, std::vector<std::uint32_t>&) {}

void turn_every_face_inwards(std::vector<zorl::vertex>&, std::vector<std::uint32_t>& indices)
{
    // Exchanging two corners of a triangle reverses its winding: 0, 1, 2 becomes 0, 2, 1. The
    // condition is written as t + 2 < size because size - 2 would wrap for an empty list.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
        std::swap(indices[t + 1], indices[t + 2]);
}

void turn_one_triangle(std::vector<zorl::vertex>&, std::vector<std::uint32_t>& indices)
{
    // No hole appears, but the triangle now runs along its three edges in the same direction as
    // its neighbours, where consistent winding has them run in opposite directions.
    std::swap(indices[1], indices[2]);
}

void drop_one_face(std::vector<zorl::vertex>&, std::vector<std::uint32_t>& indices)
{
    // Six indices are two triangles, as many as one square face needs. The vertices stay.
    indices.resize(indices.size() - 6);
}

// A second box beside the first: two closed parts.
void add_a_second_box(std::vector<zorl::vertex>& vertices, std::vector<std::uint32_t>& indices)
{
    // Both sizes are taken before the loops, which append to the vectors they read from. first is
    // also the offset of the copied indices: if it is 24, index 5 becomes 29.
    const auto first = std::uint32_t(vertices.size());
    const std::size_t count = indices.size();
    for (std::size_t i = 0; i < first; ++i) {
        zorl::vertex v = vertices[i];
        v.position.x += 3.0f;
        vertices.push_back(v);
    }
    for (std::size_t i = 0; i < count; ++i)
        indices.push_back(indices[i] + first);
}

// A hollow inside the box: a smaller box wound inwards. Closed, but not everywhere
// seen from outside: the cavity's faces face inwards.
void add_a_cavity(std::vector<zorl::vertex>& vertices, std::vector<std::uint32_t>& indices)
{
    const auto first = std::uint32_t(vertices.size());
    const std::size_t count = indices.size();
    for (std::size_t i = 0; i < first; ++i) {
        zorl::vertex v = vertices[i];
        v.position *= 0.5f;
        vertices.push_back(v);
    }
    // The second and third corners trade places, which turns the copied triangles round: with
    // first at 24, the triangle 0, 1, 2 gives 24, 26, 25.
    for (std::size_t t = 0; t < count; t += 3) {
        indices.push_back(indices[t] + first);
        indices.push_back(indices[t + 2] + first);
        indices.push_back(indices[t + 1] + first);
    }
}

void an_index_past_the_end(std::vector<zorl::vertex>& vertices, std::vector<std::uint32_t>& indices)
{
    // Valid indices stop at size - 1, so this is the smallest one that refers to no vertex. The
    // queries must answer false for it instead of reading there.
    indices[0] = std::uint32_t(vertices.size());
}

// Each face of the box has its own vertices, so neighbouring faces share positions but no indices.
// The unchanged box still has to count as closed, which comparing indices alone could not show.
TEST_F(gl_mesh_3d, only_a_surface_closed_around_its_inside_and_wound_outwards_is_closed)
{
    struct case_ {
        const char* name;
        void (*edit)(std::vector<zorl::vertex>&, std::vector<std::uint32_t>&);
        bool closed;
    };
    for (const case_& c :
         {case_{"the box", keep, true}, case_{"inside out", turn_every_face_inwards, false},
          case_{"one triangle turned", turn_one_triangle, false}, case_{"a face missing", drop_one_face, false},
          case_{"two boxes", add_a_second_box, true}, case_{"with a cavity", add_a_cavity, false},
          case_{"an index past the end", an_index_past_the_end, false}})
        EXPECT_EQ(edited_box(c.edit)->closed(), c.closed) << c.name;

    zorl::boxmesh unit; // the sky's box: its faces at -0.5 wind outwards, those at +0.5 inwards
    EXPECT_FALSE(unit.closed());
    // A mesh without triangles encloses nothing and does not count as closed.
    zorl::mesh_3d nothing({}, {}, nullptr);
    EXPECT_FALSE(nothing.closed());

    // Moving a corner of one face away from the others opens the surface.
    auto box = edited_box(keep);
    // Asked before the change as well, so that an answer remembered from this call would show up
    // as a failure after the replacement.
    ASSERT_TRUE(box->closed());
    zorl::vertex moved = box->vertices()[0];
    moved.position += glm::vec3(0.01f, 0.0f, 0.0f);
    ASSERT_TRUE(box->replace_vertices(0, &moved, 1));
    EXPECT_FALSE(box->closed());
}

// Each corner's normal pointed away from the centre: a rounded box.
void round_the_normals(std::vector<zorl::vertex>& vertices, std::vector<std::uint32_t>&)
{
    for (zorl::vertex& v : vertices)
        v.normal = glm::normalize(v.position);
}

// Leaves the last triangle with two corners, so the index count is no longer a multiple of three.
void drop_one_index(std::vector<zorl::vertex>&, std::vector<std::uint32_t>& indices) { indices.pop_back(); }

// Flatness is judged by the stored normals, not by the shape: the rounded box has the same
// positions and triangles as the plain one and still must not count as flat.
TEST_F(gl_mesh_3d, only_triangles_with_one_normal_at_their_three_corners_are_flat)
{
    struct case_ {
        const char* name;
        void (*edit)(std::vector<zorl::vertex>&, std::vector<std::uint32_t>&);
        bool flat;
    };
    for (const case_& c : {case_{"the box", keep, true}, case_{"rounded", round_the_normals, false},
                           case_{"two boxes", add_a_second_box, true}, case_{"an index short", drop_one_index, false},
                           case_{"an index past the end", an_index_past_the_end, false}})
        EXPECT_EQ(edited_box(c.edit)->flat_faces(), c.flat) << c.name;

    // Turning one corner's normal bends its face.
    auto box = edited_box(keep);
    ASSERT_TRUE(box->flat_faces());
    zorl::vertex turned = box->vertices()[0];
    // The offset has two components, so it tilts the normal whichever axis the face points along.
    // The face's other corners keep theirs.
    turned.normal = glm::normalize(turned.normal + glm::vec3(0.0f, 0.1f, 0.1f));
    ASSERT_TRUE(box->replace_vertices(0, &turned, 1));
    EXPECT_FALSE(box->flat_faces());
}

} // namespace
