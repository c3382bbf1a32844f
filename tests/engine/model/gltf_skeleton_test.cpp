/*
 * Checks how a parsed glTF document turns into joints, skins and animation clips. Each test
 * describes its nodes and buffers through a gltf_writer, parse sends them through a real file and
 * the loader, and the reader being tested fills a skeleton or a list of clips. Bad input falls
 * into two groups: a node tree that is not a forest fails the read with a reason, while a bad
 * matrix, an array of the wrong length, surplus joints or an unsupported channel path loses just
 * that part.
 */
#include "engine/model/detail/gltf_skeleton.h"

#include "engine/model/detail/gltf_file.h"
#include "tests/support/console_capture.h"
#include "tests/support/gltf_writer.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include <glm/gtc/quaternion.hpp>

namespace {

using nlohmann::json;
using zorl::test::gltf_writer;

// The temporary directory goes away on return, so the document must have read in all its data by
// then.
tinygltf::Model parse(const gltf_writer& w)
{
    zorl::test::temp_dir dir;
    const auto path = dir.write("m.gltf", w.gltf());
    tinygltf::Model doc;
    zorl::load_gltf_document(path.string(), doc);
    return doc;
}

// The parsed document lives until the end of this statement, so whatever the skeleton keeps has to
// be its own copy.
bool read_skeleton(const gltf_writer& w, zorl::skeleton& s, std::string& error)
{
    return zorl::read_gltf_skeleton(parse(w), s, error);
}

TEST(gltf_skeleton, joints_from_nodes)
{
    gltf_writer w;
    // Sine and cosine of 45 degrees, half of the quarter turn: a quaternion holds the half angle,
    // so 90 degrees about y is (0, c, 0, c) in x, y, z, w order.
    const float c = std::sqrt(0.5f);
    w.node({{"name", "root"},
            {"children", {1, 2, 9}},
            {"translation", {1, 2, 3}},
            {"rotation", {0, c, 0, c}},
            {"scale", {2, 2, 2}}});
    // A matrix wins over the TRS arrays: a translation by (4, 5, 6) and a scale of 3 on x.
    w.node(
        {{"name", "matrix"}, {"matrix", {3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}}, {"translation", {7, 7, 7}}});
    // Bottom-right 0: cannot be decomposed, stays at the identity.
    w.node({{"name", "flat"}, {"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 0}}});
    // Each array has the wrong length: two numbers for three, three for four, four for three. They
    // are ignored whole, not padded or cut, and the joint keeps its defaults.
    w.node({{"name", "short arrays"}, {"translation", {1, 2}}, {"rotation", {0, 0, 1}}, {"scale", {1, 2, 3, 4}}});
    w.node({{"name", "loose"}});
    zorl::skeleton s;
    std::string error;
    zorl::test::console_capture capture;
    ASSERT_TRUE(read_skeleton(w, s, error)) << error;
    const std::string printed = capture.text();
    EXPECT_NE(printed.find("model_gltf: node,2,has a matrix that cannot be decomposed"), std::string::npos) << printed;

    ASSERT_EQ(s.joints.size(), 5u);
    EXPECT_EQ(s.joints[0].name, "root");
    EXPECT_EQ(s.joints[0].translation, glm::vec3(1, 2, 3));
    // x, y, z, w in the file: a quarter turn about y.
    EXPECT_FLOAT_EQ(s.joints[0].rotation.w, c);
    EXPECT_FLOAT_EQ(s.joints[0].rotation.y, c);
    EXPECT_EQ(s.joints[0].scale, glm::vec3(2));
    EXPECT_EQ(s.joints[0].children, (std::vector<std::int32_t>{1, 2})); // 9 is not a node
    // The file stores children lists alone, so parents are derived from them.
    EXPECT_EQ(s.joints[1].parent, 0);
    EXPECT_EQ(s.joints[2].parent, 0);
    // The matrix is stored by columns, so its last four numbers hold the translation (4, 5, 6).
    // Decomposing involves arithmetic, hence the tolerance here and exact comparison for values
    // copied straight from arrays.
    EXPECT_NEAR(glm::length(s.joints[1].translation - glm::vec3(4, 5, 6)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(s.joints[1].scale - glm::vec3(3, 1, 1)), 0.0f, 1e-6f);
    EXPECT_EQ(s.joints[2].translation, glm::vec3(0));
    EXPECT_EQ(s.joints[3].translation, glm::vec3(0));
    // glm's constructor takes w first, so this is the identity rotation, although the file puts w
    // last.
    EXPECT_EQ(s.joints[3].rotation, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(s.joints[3].scale, glm::vec3(1));
    // Nodes that no node lists as a child, in file order.
    EXPECT_EQ(s.roots, (std::vector<std::int32_t>{0, 3, 4}));
}

TEST(gltf_skeleton, node_trees_that_are_not_forests_are_refused)
{
    // children[k] holds the child indices of node k, and reason is the exact error text expected.
    struct case_t {
        const char* what;
        std::vector<std::vector<int>> children;
        const char* reason;
    };
    // Two checks are at work. A cycle reachable from a root must list some node twice: in
    // 0-1-2-3-1, node 1 is a child of both 0 and 3, so the duplicate check reports it. In a cycle
    // without a root each node is listed once, and a walk from the roots would not meet it, so it
    // needs its own check.
    const case_t cases[] = {
        {"a node with two parents", {{2}, {2}, {}}, "node 2 is listed as a child more than once"},
        {"a child listed twice by one parent", {{1, 1}, {}}, "node 1 is listed as a child more than once"},
        {"a node its own child", {{}, {1}}, "its node tree has a cycle"},
        {"a cycle below a root", {{1}, {2}, {3}, {1}}, "node 1 is listed as a child more than once"},
        {"a cycle with no root", {{}, {2}, {3}, {1}}, "its node tree has a cycle"},
    };
    for (const auto& c : cases) {
        gltf_writer w;
        for (const auto& kids : c.children) {
            // A leaf gets no "children" key at all. The explicit object matters because a default
            // json value is null, not an empty node.
            w.node(kids.empty() ? json::object() : json{{"children", kids}});
        }
        zorl::skeleton s;
        std::string error;
        EXPECT_FALSE(read_skeleton(w, s, error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
    }
}

TEST(gltf_skeleton, skins_keep_at_most_64_joints)
{
    gltf_writer w;
    std::vector<int> joints;
    std::vector<float> ibm;
    for (int i = 0; i < 70; ++i) {
        w.node(json::object());
        joints.push_back(i);
        for (int k = 0; k < 16; ++k) {
            // Elements 0, 5, 10 and 15 are the diagonal and element 12 is the x translation, so
            // matrix i moves by i on x and can be recognised later by that number.
            ibm.push_back(k % 5 == 0 ? 1.0f : (k == 12 ? static_cast<float>(i) : 0.0f));
        }
    }
    const int all = w.floats(ibm, "MAT4");
    // 32 floats make two matrices, one fewer than the three joints of the skin "short".
    const int two = w.floats(std::vector<float>(ibm.begin(), ibm.begin() + 32), "MAT4");
    w.doc["skins"] = {
        {{"name", "big"}, {"joints", joints}, {"inverseBindMatrices", all}},
        {{"name", "none"}, {"joints", {3, 4, 5}}},
        {{"name", "short"}, {"joints", {6, 7, 8}}, {"inverseBindMatrices", two}},
    };
    zorl::skeleton s;
    std::string error;
    zorl::test::console_capture capture;
    ASSERT_TRUE(read_skeleton(w, s, error));
    const std::string printed = capture.text();
    EXPECT_NE(printed.find("model_gltf: skin,big,has,70,joints; the shader supports,64,- extra joints are dropped"),
              std::string::npos)
        << printed;
    ASSERT_EQ(s.skins.size(), 3u);
    EXPECT_EQ(s.skins[0].name, "big");
    ASSERT_EQ(s.skins[0].joints.size(), 64u);
    ASSERT_EQ(s.skins[0].inverse_bind_matrices.size(), 64u);
    EXPECT_EQ(s.skins[0].joints.back(), 63);
    // Matrix 63 still moves by 63, so joints and matrices are cut at the same place and stay
    // paired.
    EXPECT_EQ(s.skins[0].inverse_bind_matrices[63][3][0], 63.0f);
    EXPECT_EQ(s.skins[1].inverse_bind_matrices, std::vector<glm::mat4>(3, glm::mat4(1.0f)));
    // Matrices go with a joint's position in the skin, not its node index: position 1 is node 7
    // but takes matrix 1. Position 2 has no matrix in the file and gets the identity.
    EXPECT_EQ(s.skins[2].inverse_bind_matrices[1][3][0], 1.0f);
    EXPECT_EQ(s.skins[2].inverse_bind_matrices[2], glm::mat4(1.0f));
}

TEST(gltf_skeleton, clips_from_animations)
{
    gltf_writer w;
    w.node(json::object());
    w.node(json::object());
    const int times = w.floats({0.0f, 0.5f, 2.0f}, "SCALAR");
    // Ends later than times does, at 3 rather than 2, which shows whether a clip's duration covers
    // all its samplers.
    const int later = w.floats({1.0f, 3.0f}, "SCALAR");
    const int moves = w.floats({1, 2, 3, 4, 5, 6, 7, 8, 9}, "VEC3");
    const int turns = w.floats({0, 0, 0, 1, 0, 1, 0, 0}, "VEC4");
    const int weights = w.floats({0, 1}, "SCALAR");
    w.doc["animations"] = {
        {{"name", "walk"},
         {"samplers",
          {{{"input", times}, {"output", moves}, {"interpolation", "STEP"}},
           {{"input", later}, {"output", turns}},
           {{"input", times}, {"output", moves}, {"interpolation", "CUBICSPLINE"}}}},
         {"channels",
          {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}},
           {{"sampler", 1}, {"target", {{"node", 0}, {"path", "rotation"}}}},
           {{"sampler", 2}, {"target", {{"node", 1}, {"path", "scale"}}}}}}},
        {{"samplers", {{{"input", later}, {"output", weights}}}},
         {"channels", {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "weights"}}}}}}},
        {{"samplers", {{{"input", times}, {"output", moves}}}},
         {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}}}}},
    };
    std::vector<std::shared_ptr<zorl::animation_clip>> clips;
    zorl::test::console_capture capture;
    zorl::read_gltf_clips(parse(w), clips);
    const std::string printed = capture.text();
    EXPECT_NE(printed.find("model_gltf: unsupported animation path,weights"), std::string::npos) << printed;
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0]->name, "walk");
    EXPECT_EQ(clips[1]->name, "animation_1"); // unnamed: the count of clips so far
    // The number counts every clip before it, named ones too, so the third clip is 2 even though
    // it is the second unnamed one.
    EXPECT_EQ(clips[2]->name, "animation_2");
    // The latest key of any sampler: the larger of 2 and 3. The late start at 1 is not subtracted.
    EXPECT_EQ(clips[0]->duration, 3.0f);
    ASSERT_EQ(clips[0]->samplers.size(), 3u);
    EXPECT_EQ(clips[0]->samplers[0].interpolation, zorl::interpolation::step);
    // This sampler names no interpolation, and linear is the default.
    EXPECT_EQ(clips[0]->samplers[1].interpolation, zorl::interpolation::linear);
    EXPECT_EQ(clips[0]->samplers[2].interpolation, zorl::interpolation::cubic_spline);
    EXPECT_EQ(clips[0]->samplers[0].times, (std::vector<float>{0, 0.5f, 2}));
    EXPECT_EQ(clips[0]->samplers[0].values[1], glm::vec4(4, 5, 6, 0)); // three components, w 0
    EXPECT_EQ(clips[0]->samplers[1].values[1], glm::vec4(0, 1, 0, 0)); // x, y, z, w as stored
    ASSERT_EQ(clips[0]->channels.size(), 3u);
    EXPECT_EQ(clips[0]->channels[1].joint, 0);
    EXPECT_EQ(clips[0]->channels[1].path, zorl::channel_path::rotation);
    // A channel refers to its sampler by index within the same clip, so samplers must keep their
    // file order.
    EXPECT_EQ(clips[0]->channels[1].sampler, 1);
    EXPECT_EQ(clips[0]->channels[2].path, zorl::channel_path::scale);
    // Only a weights channel: no channels left, but the clip and its duration stay.
    EXPECT_TRUE(clips[1]->channels.empty());
    // The duration comes from the sampler's last key, 3, even though no channel uses that sampler
    // any more.
    EXPECT_EQ(clips[1]->duration, 3.0f);
}

} // namespace
