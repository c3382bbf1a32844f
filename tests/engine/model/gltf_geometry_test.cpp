#include "engine/model/detail/gltf_geometry.h"

#include "engine/model/detail/gltf_file.h"
#include "tests/support/console_capture.h"
#include "tests/support/gltf_writer.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <tiny_gltf.h>

namespace {

using zorl::test::gltf_writer;

// Writes the document, reads it back and reads the geometry of mesh 0's first primitive.
std::optional<zorl::gltf_geometry> geometry(gltf_writer& w, nlohmann::json attributes, int indices = -1,
                                            std::size_t skin_joints = 0, std::string* printed = nullptr)
{
    nlohmann::json primitive = {{"attributes", attributes}};
    if (indices >= 0) {
        primitive["indices"] = indices;
    }
    w.doc["meshes"] = {{{"name", "m"}, {"primitives", {primitive}}}};
    zorl::test::temp_dir dir;
    tinygltf::Model doc;
    zorl::load_gltf_document(dir.write("g.gltf", w.gltf()).string(), doc);
    zorl::test::console_capture capture;
    auto g = zorl::read_gltf_geometry(doc, doc.meshes[0].primitives[0], skin_joints, "m");
    const std::string out = capture.text();
    if (printed) {
        *printed = out;
    }
    return g;
}

TEST(gltf_geometry, generated_normals_and_default_indices)
{
    gltf_writer w;
    // Two triangles in the y = 0 plane facing +y (one twice the area of the other, both
    // through vertex 0), a degenerate one, and an isolated vertex 7.
    const int p = w.floats(
        {0, 0, 0, 1, 0, 0, 0, 0, -1, /**/ 0, 0, 0, -2, 0, 0, 0, 0, -1, /**/ 5, 5, 5, 5, 5, 5, 5, 5, 5, /**/ 9, 9, 9},
        "VEC3");
    const auto g = geometry(w, {{"POSITION", p}});
    ASSERT_TRUE(g);
    ASSERT_EQ(g->vertices.size(), 10u);
    EXPECT_EQ(g->indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_NEAR(g->vertices[0].normal.y, 1.0f, 1e-6f);
    EXPECT_NEAR(g->vertices[4].normal.y, -1.0f, 1e-6f);   // wound the other way
    EXPECT_EQ(g->vertices[6].normal, glm::vec3(0, 1, 0)); // degenerate: nothing added
    EXPECT_EQ(g->vertices[9].normal, glm::vec3(0, 1, 0)); // in no complete triangle
    EXPECT_EQ(g->vertices[2].colour, glm::vec3(1));       // no COLOR_0: white

    // Shared vertices weigh faces by area: a triangle of area 0.5 facing +y and one of area 2
    // facing +x meet at vertex 0.
    gltf_writer shared;
    const int sp = shared.floats({0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 2, 0, 0, 0, 2}, "VEC3");
    const int si = shared.u16({0, 1, 2, 0, 3, 4}, "SCALAR");
    const auto s = geometry(shared, {{"POSITION", sp}}, si);
    ASSERT_TRUE(s);
    const glm::vec3 n = s->vertices[0].normal;
    EXPECT_NEAR(n.x / n.y, 4.0f, 1e-5f);
}

TEST(gltf_geometry, attributes_and_their_defaults)
{
    gltf_writer w;
    const int p = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const int n = w.floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    const int uv = w.floats({0.25f, 0.75f, 1, 1}, "VEC2"); // one element short
    const int colour = w.u8({255, 0, 51, 10, 0, 255, 0, 20, 0, 0, 255, 30}, "VEC4", true);
    const int joints = w.u8({1, 2, 0, 0, 3, 0, 0, 0}, "VEC4");
    const int weights = w.floats({0.5f, 1.5f, 0, 0, 0, 0, 0, 0}, "VEC4"); // the third vertex has none
    const auto g = geometry(w,
                            {{"POSITION", p},
                             {"NORMAL", n},
                             {"TEXCOORD_0", uv},
                             {"COLOR_0", colour},
                             {"JOINTS_0", joints},
                             {"WEIGHTS_0", weights}},
                            -1, 4);
    ASSERT_TRUE(g);
    const auto& v = g->vertices;
    EXPECT_EQ(v[0].normal, glm::vec3(0, 0, 1));  // given normals are kept
    EXPECT_EQ(v[0].uv, glm::vec2(0.25f, 0.75f)); // v is not flipped
    EXPECT_EQ(v[2].uv, glm::vec2(0.0f));
    EXPECT_NEAR(v[0].colour.z, 0.2f, 1e-6f); // normalised bytes, alpha ignored
    EXPECT_EQ(v[1].colour, glm::vec3(0, 1, 0));
    EXPECT_EQ(v[0].joints, glm::vec4(1, 2, 0, 0));
    EXPECT_EQ(v[0].weights, glm::vec4(0.25f, 0.75f, 0, 0)); // summing to 2: halved
    EXPECT_EQ(v[1].weights, glm::vec4(0.0f));               // all zero stays zero
    EXPECT_EQ(v[2].weights, glm::vec4(0.0f));               // past the end of the weights
    EXPECT_EQ(v[2].joints, glm::vec4(0.0f));
}

TEST(gltf_geometry, out_of_range_indices_and_joints_are_dropped)
{
    gltf_writer w;
    const int p = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, "VEC3");
    const int i = w.u32({0, 1, 2, 1, 3, 9, 2, 1, 3, 70000}, "SCALAR");
    std::string printed;
    const auto g = geometry(w, {{"POSITION", p}}, i, 0, &printed);
    ASSERT_TRUE(g);
    // The triangle naming vertex 9 and the incomplete tail go; the others stay.
    EXPECT_EQ(g->indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_NE(printed.find("model_gltf: mesh,m,has indices beyond its,4,vertices; those triangles are dropped"),
              std::string::npos)
        << printed;

    // Joint slots past the skin's joints (here 3), or past 64 on a rigid primitive, lose
    // their weight; the rest is renormalised.
    gltf_writer j;
    const int jp = j.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const int jj = j.u8({0, 2, 3, 200, 1, 1, 1, 1, 63, 64, 0, 0}, "VEC4");
    const int jw = j.floats({0.25f, 0.25f, 0.25f, 0.25f, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0}, "VEC4");
    const auto skinned = geometry(j, {{"POSITION", jp}, {"JOINTS_0", jj}, {"WEIGHTS_0", jw}}, -1, 3, &printed);
    ASSERT_TRUE(skinned);
    EXPECT_EQ(skinned->vertices[0].joints, glm::vec4(0, 2, 0, 0));
    EXPECT_EQ(skinned->vertices[0].weights, glm::vec4(0.5f, 0.5f, 0, 0));
    EXPECT_EQ(skinned->vertices[1].weights, glm::vec4(1, 0, 0, 0));
    EXPECT_EQ(skinned->vertices[2].weights, glm::vec4(0.0f)); // both slots out of range
    EXPECT_NE(
        printed.find("model_gltf: mesh,m,has joint indices beyond its skin's,3,joints; those weights are dropped"),
        std::string::npos)
        << printed;
    const auto rigid = geometry(j, {{"POSITION", jp}, {"JOINTS_0", jj}, {"WEIGHTS_0", jw}}, -1, 0, &printed);
    ASSERT_TRUE(rigid);
    EXPECT_EQ(rigid->vertices[2].joints, glm::vec4(63, 0, 0, 0));
    EXPECT_EQ(rigid->vertices[2].weights, glm::vec4(1, 0, 0, 0));
    EXPECT_EQ(rigid->vertices[0].joints, glm::vec4(0, 2, 3, 0));
}

// Thousands of vertices and indices, so that the reads cross the loader's internal pieces:
// an attribute that ends part-way, joints checked everywhere, a bad index far in.
TEST(gltf_geometry, long_primitives_read_every_vertex_and_index)
{
    const std::uint32_t n = 2500;
    std::vector<float> positions;
    std::vector<std::uint16_t> joints;
    for (std::uint32_t v = 0; v < n; ++v) {
        positions.insert(positions.end(), {static_cast<float>(v), 0, 0});
        joints.insert(joints.end(), {static_cast<std::uint16_t>(v % 3), 1, 0, 0});
    }
    std::vector<std::uint8_t> weights; // 1500 of the 2500 vertices
    for (int v = 0; v < 1500; ++v) {
        weights.insert(weights.end(), {255, 255, 0, 0});
    }
    std::vector<std::uint16_t> indices;
    for (std::uint32_t v = 0; v + 2 < n; ++v) {
        indices.insert(
            indices.end(),
            {static_cast<std::uint16_t>(v), static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2)});
    }
    for (const bool bad : {false, true}) {
        SCOPED_TRACE(bad);
        gltf_writer w;
        const int p = w.floats(positions, "VEC3");
        const int j = w.u16(joints, "VEC4");
        const int wt = w.u8(weights, "VEC4", true);
        std::vector<std::uint16_t> list = indices;
        if (bad) {
            list[6001] = 2600; // in the triangle 6000..6002
        }
        const int i = w.u16(list, "SCALAR");
        const auto g = geometry(w, {{"POSITION", p}, {"JOINTS_0", j}, {"WEIGHTS_0", wt}}, i, 2);
        ASSERT_TRUE(g);
        ASSERT_EQ(g->vertices.size(), n);
        for (const std::uint32_t v : {0u, 1023u, 1024u, 1025u, 1499u, 1500u, 2047u, 2048u, 2499u}) {
            SCOPED_TRACE(v);
            const auto& x = g->vertices[v];
            EXPECT_EQ(x.position, glm::vec3(static_cast<float>(v), 0, 0));
            EXPECT_EQ(x.colour, glm::vec3(1));
            const bool weighted = v < 1500;
            if (v % 3 == 2) { // joint 2 is past the skin's two: its slot goes, the other keeps all
                EXPECT_EQ(x.joints, glm::vec4(0, 1, 0, 0));
                EXPECT_EQ(x.weights, weighted ? glm::vec4(0, 1, 0, 0) : glm::vec4(0));
            } else {
                EXPECT_EQ(x.joints, glm::vec4(static_cast<float>(v % 3), 1, 0, 0));
                EXPECT_EQ(x.weights, weighted ? glm::vec4(0.5f, 0.5f, 0, 0) : glm::vec4(0));
            }
        }
        std::vector<std::uint32_t> expected;
        for (std::size_t k = 0; k < indices.size(); ++k) {
            if (!bad || k < 6000 || k > 6002) {
                expected.push_back(indices[k]);
            }
        }
        EXPECT_EQ(g->indices, expected);
    }
}

TEST(gltf_geometry, a_primitive_without_positions_is_skipped)
{
    gltf_writer w;
    const int n = w.floats({0, 0, 1}, "VEC3");
    EXPECT_FALSE(geometry(w, {{"NORMAL", n}}));
    const int empty = w.accessor(w.view(std::string(12, '\0')), 5126, 0, "VEC3");
    EXPECT_FALSE(geometry(w, {{"POSITION", empty}}));
}

} // namespace
