/*
 * Builds small glTF models on disk, loads them and draws instances of them into a draw list, whose
 * commands are then compared as text or read back directly. rigged gives skinned and rigid nodes
 * with a clip that moves one joint; crate gives a rigid model whose instances can be batched.
 * frame supplies the draw context: its time decides whether a draw belongs to a new frame, its
 * seconds how far the clip moves. Draws append to the list, so a test clears it before recording a
 * pass it wants to look at alone.
 */
#include "engine/model/gltf_instance_3d.h"

#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/scene/material.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/model/animator.h"
#include "engine/model/model_gltf.h"
#include "engine/gpu/shader.h"
#include "tests/support/console_capture.h"
#include "tests/support/draw_list_text.h"
#include "tests/support/gl_test.h"
#include "tests/support/gltf_writer.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {

// Adds nothing to gl_test but a suite name; the base is needed because loading a model creates
// vertex arrays and buffers.
class gl_gltf_instance_3d : public zorl::test::gl_test {};

using strings = std::vector<std::string>;

// Nodes: 0 root (children 1, 2), 1 "arm", 2 "leg", 3 "m0" (mesh 0: two primitives, skin 0),
// 4 "m1" (mesh 1, skin 1), 5 "m2" (mesh 0 again, skin 0), 6 "prop" (mesh 2, rigid, moved by
// 2 on x and scaled by 3). Skin 1 lists a node that does not exist. A clip "lift" moves the
// arm up by one over a second.
std::shared_ptr<zorl::model_gltf> rigged(const zorl::test::temp_dir& dir)
{
    zorl::test::gltf_writer w;
    // Each vertex lies at distance 1 from the origin, which gives the mesh radius of 1 that the
    // bounding radius test counts on.
    const int p = w.floats({1, 0, 0, 0, 1, 0, 0, 0, 1}, "VEC3");
    // Vertex 1 is bound to joint slot 1. Skin 0 has two joints and so has that slot; skin 1 has
    // one joint, so in mesh 1 the slot is out of range.
    const int j = w.u8({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, "VEC4");
    const int wt = w.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    const nlohmann::json skinned = {{"attributes", {{"POSITION", p}, {"JOINTS_0", j}, {"WEIGHTS_0", wt}}}};
    w.doc["meshes"] = {{{"name", "two"}, {"primitives", {skinned, skinned}}},
                       {{"name", "one"}, {"primitives", {skinned}}},
                       {{"name", "rigid"}, {"primitives", {{{"attributes", {{"POSITION", p}}}}}}}};
    w.node({{"name", "root"}, {"children", {1, 2}}});
    // The rest position equals the clip's first key, so the arm is at y = 1 both before "lift"
    // starts and at its time 0.
    w.node({{"name", "arm"}, {"translation", {0, 1, 0}}});
    w.node({{"name", "leg"}});
    w.node({{"name", "m0"}, {"mesh", 0}, {"skin", 0}});
    w.node({{"name", "m1"}, {"mesh", 1}, {"skin", 1}});
    w.node({{"name", "m2"}, {"mesh", 0}, {"skin", 0}});
    w.node({{"name", "prop"}, {"mesh", 2}, {"translation", {2, 0, 0}}, {"scale", {3, 3, 3}}});
    w.doc["skins"] = {{{"joints", {1, 2}}}, {{"joints", {2}}}};
    const int times = w.floats({0, 1}, "SCALAR");
    const int moves = w.floats({0, 1, 0, 0, 2, 0}, "VEC3");
    w.doc["animations"] = {{{"name", "lift"},
                            {"samplers", {{{"input", times}, {"output", moves}}}},
                            {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}}}}}};
    // Keeps the loader's warnings, such as the one for the joint slot past skin 1, out of the test
    // output; the captured text is read and dropped.
    zorl::test::console_capture capture;
    auto m = std::make_shared<zorl::model_gltf>(dir.write("rig.gltf", w.gltf()).string());
    capture.text();
    return m;
}

// The tests below count on this model having two rigid primitives, a node named "lid" and a clip
// named "Open".
std::shared_ptr<zorl::model_gltf> crate(const zorl::test::temp_dir& dir)
{
    zorl::test::console_capture capture;
    auto m = std::make_shared<zorl::model_gltf>(dir.write("crate.glb", zorl::test::crate_gltf().glb()).string());
    capture.text();
    return m;
}

// The recorded lines that start with any of the prefixes.
strings lines(const zorl::draw_list& list, const strings& prefixes)
{
    strings out;
    for (const auto& line : zorl::test::describe(list)) {
        for (const auto& p : prefixes) {
            // With a start position of 0, rfind can match at the front of the line or nowhere, so
            // this is a prefix test. The break keeps a line that fits two prefixes from being
            // listed twice.
            if (line.rfind(p, 0) == 0) {
                out.push_back(line);
                break;
            }
        }
    }
    return out;
}

// Records the matrix in a list of its own and describes that, so expected and recorded matrices go
// through the same number formatting.
std::string model_line(const glm::mat4& m)
{
    zorl::draw_list list;
    list.set_mat4("u_model", m);
    return zorl::test::describe(list).back();
}

// Sets the two fields the animation depends on and leaves the rest of the context at its defaults.
zorl::draw_context frame(float time, float seconds)
{
    zorl::draw_context c;
    c.time = time;
    c.frame_seconds = seconds;
    return c;
}

// Checks the exact command order for a model that mixes two skins and a rigid part, then
// visibility and name lookup by node.
TEST_F(gl_gltf_instance_3d, skinned_and_rigid_primitives)
{
    zorl::test::temp_dir dir;
    const auto m = rigged(dir);
    ASSERT_EQ(m->primitives().size(), 6u); // mesh 0 is built again for each node using it
    const auto instance = m->make_gltf_instance();
    instance->set_position({10, 0, 0});
    instance->set_shader(std::make_shared<zorl::shader>("", "", zorl::shader::source_strings));
    zorl::draw_list list;
    instance->draw(list, frame(1.0f, 0.0f));
    const auto recorded = lines(
        list, {"polygon_mode", "use_shader", "set_int u_skinning", "set_mat4_array", "set_mat4 u_model", "draw_"});
    // Skinned primitives get the instance's placement alone as u_model, because their joint
    // matrices already carry the pose. The rigid prop has no such matrices and needs its node's
    // matrix multiplied in: 10 from the instance plus 2 from the node gives x = 12.
    const glm::mat4 at = glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0));
    const auto prop_matrix = at * instance->animator()->joint_matrix(6);
    EXPECT_NEAR(prop_matrix[3][0], 12.0f, 1e-6f);
    // The vertex array and buffer names are handed out by GL at run time, so they are read from
    // the mesh rather than written into the expected text.
    const auto draw_of = [&](int k) {
        const auto& mesh = m->primitives()[k].mesh;
        return "draw_elements 4 " + std::to_string(mesh->vertex_array()) + " " + std::to_string(mesh->index_buffer()) +
            " 3 1";
    };
    // Skins 0, 0, 1, 0, 0, then the rigid prop: the bone matrices go out when the skin
    // changes, three times; the prop is placed by its node's joint matrix.
    const strings want = {
        "polygon_mode 1032 6914",
        "use_shader shader",
        "set_int u_skinning_enabled 1",
        "set_mat4_array u_joint_matrices 2 mat4",
        model_line(at),
        draw_of(0),
        "set_int u_skinning_enabled 1",
        model_line(at),
        draw_of(1),
        "set_int u_skinning_enabled 1",
        "set_mat4_array u_joint_matrices 1 mat4",
        model_line(at),
        draw_of(2),
        "set_int u_skinning_enabled 1",
        "set_mat4_array u_joint_matrices 2 mat4",
        model_line(at),
        draw_of(3),
        "set_int u_skinning_enabled 1",
        model_line(at),
        draw_of(4),
        "set_int u_skinning_enabled 0",
        model_line(prop_matrix),
        draw_of(5),
    };
    // The whole list is compared, so order counts: a skin's matrices must precede the draws that
    // use them. The array sizes 2 and 1 are the joint counts of skins 0 and 1. Skin 0 is sent
    // again for primitive 3 because skin 1 has replaced it by then, while primitives 1 and 4 reuse
    // what is already set.
    EXPECT_EQ(recorded, want);

    // Hiding a node hides only its own primitives; unknown names change nothing.
    instance->set_node_visible("m0", false);
    instance->set_node_visible("no such node", false);
    // Visibility is set by name but asked by node index. Nodes 3 and 5 share mesh 0, so this also
    // shows that hiding goes by node, not by mesh: 6 draws less the 2 of node 3 leave 4.
    EXPECT_FALSE(instance->node_visible(3));
    EXPECT_TRUE(instance->node_visible(5));
    list.clear();
    instance->draw(list, frame(2.0f, 0.0f));
    EXPECT_EQ(lines(list, {"draw_"}).size(), 4u);
    instance->set_node_visible("m0", true);
    list.clear();
    instance->draw(list, frame(3.0f, 0.0f));
    EXPECT_EQ(lines(list, {"draw_"}).size(), 6u);
    EXPECT_EQ(instance->find_joint("arm"), 1);
    // Names are matched with their case, and -1 stands for no match.
    EXPECT_EQ(instance->find_joint("ARM"), -1);
}

TEST_F(gl_gltf_instance_3d, the_animation_advances_once_per_frame_time)
{
    zorl::test::temp_dir dir;
    // The test's own pointer to the model ends with this statement; from here on the instance is
    // all that is held.
    const auto instance = rigged(dir)->make_gltf_instance();
    const auto a = instance->animator();
    ASSERT_TRUE(a->play("lift", true));
    zorl::draw_list list;
    // Before the first draw the stored time is -1, which differs from the frame times used here,
    // so the first draw advances the clip.
    EXPECT_EQ(instance->last_frame_time(), -1.0f);
    instance->draw(list, frame(5.0f, 0.25f));
    instance->draw(list, frame(5.0f, 0.25f)); // an outline pass of the same frame
    EXPECT_FLOAT_EQ(a->time(), 0.25f);
    EXPECT_EQ(instance->last_frame_time(), 5.0f);
    // The step is the context's frame seconds, not the difference of the two times: from 5.0 to
    // 5.5 the clip moves by 0.25, to 0.5. Halfway through "lift" the arm is at y = 1.5.
    instance->draw(list, frame(5.5f, 0.25f));
    EXPECT_FLOAT_EQ(a->time(), 0.5f);
    EXPECT_NEAR(a->joint_matrix(1)[3][1], 1.5f, 1e-6f);
    // NaN compares unequal to everything, so a frame with that time counts as new and the clip
    // moves on to 0.75.
    instance->draw(list, frame(std::nanf(""), 0.25f));
    EXPECT_FLOAT_EQ(a->time(), 0.75f);

    instance->set_animating(false);
    // A new frame time no longer moves the clip once animating is off. Setting the time directly
    // still does: 0.1 of the way from y = 1 to 2 is 1.1.
    instance->draw(list, frame(9.0f, 0.25f));
    EXPECT_FLOAT_EQ(a->time(), 0.75f);
    a->set_time(0.1f); // still poses by hand
    EXPECT_NEAR(a->joint_matrix(1)[3][1], 1.1f, 1e-6f);
}

// Without a model each query has a neutral answer, so callers can ask without checking for the
// model first.
TEST_F(gl_gltf_instance_3d, a_null_model_draws_nothing)
{
    zorl::gltf_instance_3d empty(nullptr);
    zorl::draw_list list;
    empty.draw(list, frame(1.0f, 0.1f));
    EXPECT_TRUE(list.commands().empty());
    EXPECT_EQ(empty.bounding_radius(), 0.0f);
    EXPECT_EQ(empty.batch_key(), nullptr);
    EXPECT_EQ(empty.find_joint("root"), -1);
    EXPECT_FALSE(empty.animator());
}

TEST_F(gl_gltf_instance_3d, own_transparent_material_fog_and_sheen)
{
    zorl::test::temp_dir dir;
    const auto m = crate(dir);
    const auto instance = m->make_gltf_instance();
    // The fog prefix includes the value 0.4, so it picks out the instance's own limit and passes
    // over lines with another value.
    const strings watched = {
        "blend_mode", "depth_mask", "set_vec4 u_sheen", "set_float u_sheen_tint", "set_float u_material.fog_limit 0.4",
        "draw_"};
    // A transparent mesh material alone changes nothing.
    m->primitives()[0].mesh->material()->set_dissolve(0.5f);
    EXPECT_FALSE(instance->is_transparent());
    zorl::draw_list list;
    instance->draw(list, frame(1.0f, 0.0f));
    EXPECT_EQ(lines(list, {"blend_mode", "depth_mask"}), strings{});

    // A material set on the instance does make it transparent, unlike the mesh's own. Its fog
    // limit of 0.6 is there to be overridden by the instance's 0.4.
    auto own = std::make_shared<zorl::material>();
    own->set_dissolve(0.5f);
    own->set_blend_mode(1);
    own->set_fog_limit(0.6f);
    instance->set_material(own);
    instance->set_fog_limit(0.4f);
    instance->set_sheen({1, 0, 0}, 0.5f, 0.25f);
    EXPECT_TRUE(instance->is_transparent());
    list.clear();
    instance->draw(list, frame(2.0f, 0.0f));
    const strings once = {"blend_mode 1", "depth_mask false", "set_float u_material.fog_limit 0.4",
                          "set_vec4 u_sheen 1 0 0 0.5", "set_float u_sheen_tint 0.25"};
    // The state is put back after each primitive, so that sheen, depth mask and blending do not
    // leak into whatever is drawn next.
    const strings after = {"set_vec4 u_sheen 0 0 0 0", "set_float u_sheen_tint 0", "depth_mask true", "blend_mode 0"};
    const auto got = lines(list, watched);
    // Each of the two primitives yields 5 lines before its draw, the draw itself and 4 after it,
    // 20 in all. The loops then walk through the first primitive's ten.
    ASSERT_EQ(got.size(), 2 * (once.size() + 1 + after.size()));
    for (std::size_t k = 0; k < once.size(); ++k) {
        EXPECT_EQ(got[k], once[k]);
    }
    EXPECT_EQ(got[once.size()].rfind("draw_elements", 0), 0u);
    for (std::size_t k = 0; k < after.size(); ++k) {
        EXPECT_EQ(got[once.size() + 1 + k], after[k]);
    }
}

TEST_F(gl_gltf_instance_3d, batch_keys_and_the_batched_draw)
{
    zorl::test::temp_dir dir;
    const auto m = crate(dir);
    // One way to make an instance unfit for batching; what labels the failure message. The lambdas
    // capture nothing, so they convert to plain function pointers.
    struct case_t {
        const char* what;
        void (*change)(zorl::gltf_instance_3d&);
    };
    const case_t cases[] = {
        {"an own material", [](zorl::gltf_instance_3d& i) { i.set_material(std::make_shared<zorl::material>()); }},
        {"sheen",
         [](zorl::gltf_instance_3d& i) {
             i.set_sheen({1, 1, 1}, 0.1f, 0.0f);
         }},
        {"a fog limit", [](zorl::gltf_instance_3d& i) { i.set_fog_limit(0.9f); }},
        {"a hidden node", [](zorl::gltf_instance_3d& i) { i.set_node_visible("lid", false); }},
        {"lines", [](zorl::gltf_instance_3d& i) { i.set_render_mode(0x1B01); }},
        {"points as primitives", [](zorl::gltf_instance_3d& i) { i.set_primitive(0); }},
    };
    // An untouched rigid instance uses its model's address as key, so instances of one model get
    // equal keys and can be drawn together.
    EXPECT_EQ(m->make_gltf_instance()->batch_key(), m.get());
    for (const auto& c : cases) {
        // A fresh instance for each case, so that a null key comes from that one change and not
        // from an earlier one.
        const auto i = m->make_gltf_instance();
        c.change(*i);
        EXPECT_EQ(i->batch_key(), nullptr) << c.what;
    }
    EXPECT_EQ(rigged(dir)->make_gltf_instance()->batch_key(), nullptr) << "skinned primitives";

    // crates owns the instances while batch holds plain pointers to them in the same order, so
    // crates must outlive the draw and matrix k belongs to crate k.
    std::vector<std::shared_ptr<zorl::gltf_instance_3d>> crates;
    std::vector<zorl::render_object_3d*> batch;
    for (int k = 0; k < 3; ++k) {
        crates.push_back(m->make_gltf_instance());
        crates.back()->set_position({static_cast<float>(k), 0, 0});
        crates.back()->animator()->play("Open", false);
        batch.push_back(crates.back().get());
    }
    zorl::draw_list list;
    // The call on one crate draws the whole batch, itself included, and also has to advance every
    // crate's animator, since their own draw is not called.
    crates[0]->draw_batch(list, frame(1.0f, 0.5f), batch);
    for (const auto& c : crates) {
        EXPECT_FLOAT_EQ(c->animator()->time(), 0.5f);
    }
    const auto got = lines(list, {"set_int u_skinning", "set_int u_instanced", "draw_"});
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], "set_int u_skinning_enabled 0");
    EXPECT_EQ(got[1], "set_int u_instanced 1");
    EXPECT_NE(got[2].find(" 3 mat4"), std::string::npos) << got[2]; // one draw per primitive, three instances
    EXPECT_NE(got[3].find(" 3 mat4"), std::string::npos);
    EXPECT_EQ(got[4], "set_int u_instanced 0");
    // The matrices are each instance's placement times the primitive's joint matrix.
    const auto& args = std::get<zorl::instanced_draw_args>(list.commands()[list.commands().size() - 2].payload);
    // The list's last command switches instancing off, so the one before it is the last
    // primitive's draw, placed by node 1. The search below finds the first instanced draw instead,
    // which is placed by node 0.
    EXPECT_EQ(args.matrices[2], crates[2]->model_matrix() * crates[2]->animator()->joint_matrix(1));
    const auto& lid = std::get<zorl::instanced_draw_args>(
        std::find_if(list.commands().begin(), list.commands().end(), [](const auto& c) {
            return c.kind == zorl::draw_kind::draw_with_matrices;
        })->payload);
    EXPECT_EQ(lid.matrices[1], crates[1]->model_matrix() * crates[1]->animator()->joint_matrix(0));
}

// The expected radius is (1 * 3 + 2) * 1.35 = 6.75 at unit scale.
TEST_F(gl_gltf_instance_3d, bounding_radius_follows_rigid_parts)
{
    zorl::test::temp_dir dir;
    const auto m = rigged(dir);
    const auto instance = m->make_gltf_instance();
    // The prop's mesh radius 1, scaled by 3 and moved by 2, beats the skinned meshes' 1.
    EXPECT_NEAR(instance->bounding_radius(), (1.0f * 3.0f + 2.0f) * 1.35f, 1e-5f);
    // The scale counts by its largest absolute axis, here 2 from the -2, so the radius doubles to
    // 13.5 and does not turn negative.
    instance->set_scale({1, -2, 1});
    EXPECT_NEAR(instance->bounding_radius(), 5.0f * 2.0f * 1.35f, 1e-5f);
}

} // namespace
