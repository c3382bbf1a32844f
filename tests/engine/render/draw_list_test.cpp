/*
 * Records commands into a draw_list and checks what it then holds, without playing any of them.
 * Expectations are mostly lines of text, one a command, that describe() makes from the list, so
 * both the order and the values count. The rest looks at the storage: which buffers outlive
 * clear(), who owns a shader, how uniform names compare. Two later groups cover the block of
 * uniforms that set_surface derives from a draw_context and a material, and the mode that leaves
 * out repeated commands. In that mode the outcome of a call depends on the calls before it since
 * the last program switch or clear.
 */
#include "engine/render/draw_list.h"

#include "engine/render/draw_context.h"
#include "engine/scene/material.h"
#include "tests/support/draw_list_text.h"

#include <gtest/gtest.h>

namespace {

using strings = std::vector<std::string>;

// Nineteen calls give seventeen commands, because the two draws without instances leave no trace.
// The modes are passed in hexadecimal and described in decimal: 0x0408 is 1032 and 0x1B01 is 6913.
TEST(draw_list, each_appender_records_its_kind_and_payload)
{
    zorl::draw_list list;
    auto shader = zorl::test::stand_in<zorl::shader>();
    auto texture = zorl::test::stand_in<zorl::texture>();
    list.polygon_mode(0x0408, 0x1B01);
    list.use_shader(shader);
    list.use_shader(nullptr);
    list.set_mat4("u_model", glm::mat4(2.0f));
    list.set_mat4_array("u_joint_matrices", {glm::mat4(1.0f), glm::mat4(1.0f)});
    list.set_vec3("u_a", {1, 2, 3});
    list.set_vec4("u_b", {1, 2, 3, 4});
    list.set_vec4_array("u_c", {glm::vec4(1.0f)});
    list.set_float("u_d", 0.25f);
    list.set_int("u_e", -3);
    list.bind_texture(texture, 4);
    list.bind_texture(nullptr, 0);
    list.draw_elements(4, 7, 8, 36);
    // An instance count of zero records nothing, while a count of one gives the same payload kind
    // as draw_elements, whose text also ends in a count of 1.
    list.draw_instanced(4, 7, 8, 36, 0);
    list.draw_instanced(4, 7, 8, 36, 1);
    list.draw_with_matrices(4, 7, 8, 36, {});
    list.draw_with_matrices(4, 7, 8, 36, {glm::mat4(1.0f), glm::mat4(1.0f), glm::mat4(1.0f)});
    list.depth_mask(false);
    list.blend_mode(1);
    EXPECT_EQ(zorl::test::describe(list),
              (strings{
                  "polygon_mode 1032 6913",
                  "use_shader shader",
                  "use_shader null",
                  "set_mat4 u_model mat4 2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 2",
                  "set_mat4_array u_joint_matrices 2 mat4",
                  "set_vec3 u_a 1 2 3",
                  "set_vec4 u_b 1 2 3 4",
                  "set_vec4_array u_c 1 vec4",
                  "set_float u_d 0.25",
                  "set_int u_e -3",
                  "bind_texture texture 4",
                  "bind_texture null 0",
                  "draw_elements 4 7 8 36 1",
                  "draw_instanced 4 7 8 36 1",
                  "draw_with_matrices 4 7 8 36 3 mat4",
                  "depth_mask false",
                  "blend_mode 1",
              }));
    // The alternative matches the kind.
    const std::size_t expected_alternative[] = {0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 7};
    // The loop runs over the commands, so an appender added above needs its entry in the table
    // too. Seven uniform setters share alternative 2, and draw_elements and draw_instanced share
    // 4; a draw with matrices has a payload of its own, 5.
    for (std::size_t i = 0; i < list.commands().size(); ++i)
        EXPECT_EQ(list.commands()[i].payload.index(), expected_alternative[i]) << i;
    // Command 9 is the set_int of -3: its value must be held as an int, the variant's alternative
    // 4, and not be turned into a float on the way.
    EXPECT_EQ(std::get<zorl::uniform_value>(list.commands()[9].payload).value.index(), 4u);
}

// std::move is only a cast, so the caller's vector keeps its buffer if the call returns before
// taking it. That matters to a caller that reserved space and found nothing to draw: the room for
// four matrices is still there afterwards.
TEST(draw_list, an_empty_matrix_vector_is_not_moved_from)
{
    zorl::draw_list list;
    std::vector<glm::mat4> none;
    none.reserve(4);
    list.draw_with_matrices(4, 1, 2, 3, std::move(none));
    EXPECT_GE(none.capacity(), 4u);
    std::vector<glm::mat4> two(2);
    list.draw_with_matrices(4, 1, 2, 3, std::move(two));
    EXPECT_TRUE(two.empty());
    // The one command is the draw with two matrices; the empty one was not recorded.
    EXPECT_EQ(list.commands().size(), 1u);
}

TEST(draw_list, clear_keeps_capacity_and_releases_what_commands_hold)
{
    zorl::draw_list list;
    EXPECT_TRUE(list.commands().empty());
    // A new list already has room for a hundred commands, so a small frame does not grow it step
    // by step.
    EXPECT_GE(list.commands().capacity(), 100u);

    // A weak pointer sees the shader without keeping it alive, so it expires exactly when the last
    // owner lets go. Once the block below ends, that owner is the recorded command.
    std::weak_ptr<zorl::shader> watch;
    {
        auto shader = zorl::test::stand_in<zorl::shader>();
        watch = shader;
        list.use_shader(shader);
    }
    EXPECT_FALSE(watch.expired()); // held by the command alone
    // Starting at 1 makes 150 commands together with use_shader, more than the hundred a new list
    // is sure to hold.
    for (int i = 1; i < 150; ++i)
        list.set_int("u_i", i);
    const std::size_t capacity = list.commands().capacity();
    // Taken before the clear, to be compared after the refill: an equal address shows that the
    // vector kept its storage and did not allocate anew.
    const zorl::draw_command* storage = list.commands().data();
    list.clear();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(list.commands().empty());
    EXPECT_EQ(list.commands().capacity(), capacity);
    for (std::size_t i = 0; i < capacity; ++i)
        list.set_float("u_f", 1.0f);
    EXPECT_EQ(list.commands().data(), storage); // no reallocation up to the old capacity
}

// take_matrices hands out a buffer that an earlier clear() got back from a recorded draw, or a new
// vector if none is kept. The cycle is take, fill, draw, clear; a buffer that is taken and not
// given to a draw is lost to the list.
TEST(draw_list, clear_keeps_the_instance_matrix_buffers_for_the_next_frame)
{
    zorl::draw_list list;
    EXPECT_EQ(list.take_matrices().capacity(), 0u) << "nothing kept yet";
    // Frame 0 has nothing to reuse and allocates. Frames 1 and 2 must each get back the buffer of
    // the frame before, emptied but with its room for 40 matrices.
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<glm::mat4> matrices = list.take_matrices();
        EXPECT_TRUE(matrices.empty());
        if (frame > 0) {
            EXPECT_GE(matrices.capacity(), 40u) << "the buffer of the frame before, frame " << frame;
        }
        const glm::mat4* storage = frame > 0 ? matrices.data() : nullptr;
        // Assigning 40 elements within a capacity of at least 40 does not reallocate, so the
        // address must stay as it was.
        matrices.assign(40, glm::mat4(float(frame)));
        if (frame > 0) {
            EXPECT_EQ(matrices.data(), storage) << "filled without reallocating";
        }
        list.draw_with_matrices(4, 1, 2, 36, std::move(matrices));
        list.draw_with_matrices(4, 1, 2, 36, list.take_matrices()); // empty: not recorded
        // An assertion that stops the test, since the next check indexes the first command.
        ASSERT_EQ(list.commands().size(), 1u);
        // The last of the 40 matrices carries the frame's number, so in frame 2 a leftover from
        // frame 1 would show as 1 where 2 is expected.
        EXPECT_EQ(std::get<zorl::instanced_draw_args>(list.commands()[0].payload).matrices[39],
                  glm::mat4(float(frame)));
        list.clear();
        list.clear(); // a second clear keeps nothing twice
    }
    // The first call takes away the one kept buffer and drops it. If the doubled clears or the
    // empty draws had stored more, the second call would still find room.
    list.take_matrices();
    EXPECT_EQ(list.take_matrices().capacity(), 0u) << "one buffer kept for the one instanced draw";
}

// The joint matrices of a skinned draw are copied into a buffer the list keeps: the
// next frame's copy holds exactly its own matrices, none of the last frame's.
TEST(draw_list, matrix_array_buffers_are_kept_and_hold_only_their_frame)
{
    zorl::draw_list list;
    // Returns a copy of the matrices in command 0, so the result does not depend on the list's
    // later clears. at() throws if nothing was recorded.
    const auto recorded = [&list] {
        const auto& u = std::get<zorl::uniform_value>(list.commands().at(0).payload);
        return std::get<std::vector<glm::mat4>>(u.value);
    };
    list.set_mat4_array("u_joint_matrices", std::vector<glm::mat4>(3, glm::mat4(1.0f)));
    EXPECT_EQ(recorded().size(), 3u);
    list.clear();
    // One matrix after three: a reused buffer that was overwritten but not shortened would still
    // show two identity matrices of the last frame.
    list.set_mat4_array("u_joint_matrices", {glm::mat4(5.0f)});
    EXPECT_EQ(recorded(), std::vector<glm::mat4>{glm::mat4(5.0f)});
    list.clear();
    // Joint matrices and instance matrices share the kept buffers: what set_mat4_array filled
    // comes back through take_matrices. Room for three is left from the first frame, though the
    // second used one.
    EXPECT_GE(list.take_matrices().capacity(), 3u) << "the buffer came back at the clear";
}

TEST(draw_list, uniform_names_of_any_length_are_kept)
{
    zorl::draw_list list;
    // With its terminating null this name takes 32 bytes; the next is one character longer, and
    // the last is far beyond both.
    const std::string exact(31, 'a');
    const std::string longer(32, 'b');
    const std::string far_longer(200, 'c');
    for (const std::string& name : {std::string(), exact, longer, far_longer})
        list.set_int(name, 1);
    // The copies outlive the clear, so a name must stay readable without the list that recorded
    // it.
    std::vector<zorl::draw_command> copies = list.commands();
    list.clear();
    const std::string expected[] = {"", exact, longer, far_longer};
    for (int i = 0; i < 4; ++i) {
        const auto& name = std::get<zorl::uniform_value>(copies[i].payload).name;
        // The view checks the length and the C string checks the terminating null, which GL's
        // lookup by name needs.
        EXPECT_EQ(name.view(), expected[i]);
        EXPECT_STREQ(name.c_str(), expected[i].c_str());
    }
    // One text is one name, however it was spelled out: the draw state resolves it
    // once per program.
    EXPECT_EQ(zorl::uniform_name(longer), std::get<zorl::uniform_value>(copies[2].payload).name);
    // The view ends inside a longer text with no null after it, so the name must be built from the
    // view's length. Reading on to the null would give 200 characters.
    EXPECT_EQ(zorl::uniform_name(std::string_view(far_longer).substr(0, 32)).view(), std::string(32, 'c'));
    EXPECT_FALSE(zorl::uniform_name(exact) == zorl::uniform_name(longer));
    // Id 0 belongs to a name built from nothing.
    EXPECT_EQ(zorl::uniform_name().id(), 0u);
    EXPECT_EQ(zorl::uniform_name("").id(), 0u);
}

// These are the values a pass runs with when a test begins it with {}, as several draw state tests
// do, so a changed default reaches further than this test.
TEST(draw_context, defaults_before_the_renderer_fills_it)
{
    const zorl::draw_context c;
    EXPECT_EQ(c.view, glm::mat4(1.0f));
    EXPECT_EQ(c.projection, glm::mat4(1.0f));
    EXPECT_EQ(c.light_space, glm::mat4(1.0f));
    EXPECT_EQ(c.eye_position, glm::vec3(0.0f));
    EXPECT_EQ(c.viewport_size, glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(c.time, 0.0f);
    EXPECT_EQ(c.frame_seconds, 0.0f);
    EXPECT_EQ(c.light.direction, glm::vec3(0, -1, 0));
    EXPECT_EQ(c.light.color, glm::vec3(1.0f));
    EXPECT_EQ(c.light.ambient, glm::vec3(1.0f));
    EXPECT_TRUE(c.light.enabled);
    EXPECT_FALSE(c.shadows_enabled);
    // Units 12 and 13 are kept apart from unit 0, where set_surface binds the surface's texture.
    EXPECT_EQ(c.shadow_map_unit, 12);
    EXPECT_EQ(c.fog_noise_unit, 13);
    EXPECT_EQ(c.shadow_softness, 1.0f);
    EXPECT_TRUE(c.point_lights.empty());
    EXPECT_FALSE(c.fog.distance_fog_enabled);
    EXPECT_EQ(c.fog.distance_fog_near, 0.0f);
    EXPECT_EQ(c.fog.distance_fog_far, 1000.0f);
    EXPECT_TRUE(c.fog.banks.empty());
    for (const glm::vec4& plane : c.frustum.planes())
        EXPECT_EQ(plane, glm::vec4(0.0f));
}

// Gives the text of one surface block recorded in a fresh list, so nothing recorded earlier can
// shorten it. Without a texture the list gets a null pointer.
strings surface(const zorl::draw_context& context, bool textured, std::shared_ptr<zorl::material> material)
{
    zorl::draw_list list;
    list.set_surface(context, textured ? zorl::test::stand_in<zorl::texture>() : nullptr, material);
    return zorl::test::describe(list);
}

// Pins the whole block, its 21 lines and their order. The material's three colours differ, so a
// mix-up between ambient, diffuse and specular shows. With the default white light the sun's terms
// equal the material's colours.
TEST(draw_list, surface_block_with_texture_and_material)
{
    zorl::draw_context context;
    context.light_space = glm::mat4(3.0f);
    context.shadows_enabled = true;
    context.shadow_map_unit = 12;
    context.shadow_softness = 2.5f;
    auto material = std::make_shared<zorl::material>();
    material->set_ambient({0.1f, 0.2f, 0.3f});
    material->set_diffuse({0.5f, 0.5f, 0.5f});
    material->set_specular({1, 0, 0});
    material->set_shininess(16);
    material->set_dissolve(0.75f);
    material->set_fog_limit(0.5f);
    material->set_waves(0.25f);
    EXPECT_EQ(surface(context, true, material),
              (strings{
                  "set_int u_texture_enabled 1",
                  "bind_texture texture 0",
                  "set_vec3 u_material.ambient 0.1 0.2 0.3",
                  "set_vec3 u_material.diffuse 0.5 0.5 0.5",
                  "set_vec3 u_material.specular 1 0 0",
                  "set_float u_material.shininess 16",
                  "set_float u_material.dissolve 0.75",
                  "set_int u_material.accept_light 1",
                  "set_float u_material.fog_limit 0.5",
                  "set_float u_waves 0.25",
                  "set_int u_lighting_enabled 1",
                  "set_int u_point_lighting_enabled 1",
                  "set_vec3 u_sun_ambient 0.1 0.2 0.3",
                  "set_vec3 u_sun_diffuse 0.5 0.5 0.5",
                  "set_vec3 u_sun_specular 1 0 0",
                  "set_vec3 u_to_sun 0 -1 0",
                  "set_float u_terrain_extent 0",
                  "set_mat4 u_light_space mat4 3 0 0 0 0 3 0 0 0 0 3 0 0 0 0 3",
                  "set_int u_shadows_enabled 1",
                  "set_int u_shadow_map 12",
                  "set_float u_shadow_softness 2.5",
              }));
}

// Three switches are told apart: a material that refuses light turns off sun, point lights and
// shadows; a disabled sun turns off its own lighting but leaves the point lights and the shadow
// flag on; no material counts as one that accepts light.
TEST(draw_list, surface_block_lighting_flags)
{
    auto unlit = std::make_shared<zorl::material>();
    unlit->set_accept_light(false);
    zorl::draw_context on;
    on.shadows_enabled = true;
    zorl::draw_context sun_off = on;
    sun_off.light.enabled = false;
    unlit->set_diffuse({0.5f, 0.25f, 1.0f});
    zorl::draw_context dim = on;
    dim.light.ambient = glm::vec3(0.5f);
    dim.light.diffuse = glm::vec3(0.5f);
    dim.light.specular = glm::vec3(0.25f);
    // A red of 2 shows which terms the colour scales. Diffuse is 0.5 times (2, 1, 1), so 1 0.5
    // 0.5, and specular 0.25 times it, so 0.5 0.25 0.25. Ambient stays 0.5 0.5 0.5: the colour
    // does not touch it.
    dim.light.color = glm::vec3(2.0f, 1.0f, 1.0f);
    // What the sun gives the material: the ambient, diffuse and specular lines.
    struct row {
        const char* what;
        // A reference: the contexts declared above must outlive the rows.
        const zorl::draw_context& context;
        std::shared_ptr<zorl::material> material;
        int lighting, point_lighting, shadows;
        const char* sun; // "" without a material
    };
    const row rows[] = {
        {"lit", on, std::make_shared<zorl::material>(), 1, 1, 1, "1 1 1|1 1 1|1 1 1"},
        {"lit by a dim red sun", dim, std::make_shared<zorl::material>(), 1, 1, 1,
         "0.5 0.5 0.5|1 0.5 0.5|0.5 0.25 0.25"},
        {"material refuses light: its diffuse alone", on, unlit, 0, 0, 0, "0.5 0.25 1|0 0 0|0 0 0"},
        {"sun off", sun_off, std::make_shared<zorl::material>(), 0, 1, 1, "0 0 0|0 0 0|0 0 0"},
        {"no material counts as lit", on, nullptr, 1, 1, 1, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const strings s = surface(r.context, false, r.material);
        // Compares whole lines and ignores their place, so the order of the block is left to the
        // test before this one.
        auto has = [&](const std::string& line) { return std::find(s.begin(), s.end(), line) != s.end(); };
        EXPECT_EQ(s.front(), "set_int u_texture_enabled 0");
        EXPECT_TRUE(has("set_int u_lighting_enabled " + std::to_string(r.lighting)));
        EXPECT_TRUE(has("set_int u_point_lighting_enabled " + std::to_string(r.point_lighting)));
        EXPECT_TRUE(has("set_int u_shadows_enabled " + std::to_string(r.shadows)));
        const std::string sun = r.sun;
        if (sun.empty()) {
            EXPECT_FALSE(std::any_of(s.begin(), s.end(),
                                     [](const std::string& l) { return l.find("u_sun_") != std::string::npos; }));
        } else {
            // Splits at the first and last bar. In the dim row these are at 11 and 21, so the
            // middle part is the 9 characters from 12 on: 1 0.5 0.5.
            const std::size_t a = sun.find('|'), b = sun.rfind('|');
            EXPECT_TRUE(has("set_vec3 u_sun_ambient " + sun.substr(0, a)));
            EXPECT_TRUE(has("set_vec3 u_sun_diffuse " + sun.substr(a + 1, b - a - 1)));
            EXPECT_TRUE(has("set_vec3 u_sun_specular " + sun.substr(b + 1)));
        }
        EXPECT_TRUE(has("set_vec3 u_to_sun 0 -1 0"));
    }
    // Without a material only the neutral fog limit and waves are sent.
    const strings bare = surface(on, false, nullptr);
    EXPECT_EQ(strings(bare.begin(), bare.begin() + 3),
              (strings{"set_int u_texture_enabled 0", "set_float u_material.fog_limit 1", "set_float u_waves 0"}));
    // Eleven of the full block's 21 lines: gone are the texture binding, six material values and
    // the three sun terms.
    EXPECT_EQ(bare.size(), 11u);
}

} // namespace

// What would change nothing once the commands before it are played is not recorded;
// a program switch makes the values recorded before it count no more.
TEST(draw_list, with_repeats_dropped_only_what_changes_is_recorded)
{
    auto shader = zorl::test::stand_in<zorl::shader>();
    // Described as "shader" too, so in the text a change of program shows only as one more
    // use_shader line.
    auto other = zorl::test::stand_in<zorl::shader>();
    auto texture = zorl::test::stand_in<zorl::texture>();
    zorl::draw_list list;
    list.set_drop_repeats(true);
    // One box's draw, as a mesh instance records it.
    auto box = [&](const std::shared_ptr<zorl::shader>& program, float x, float diffuse) {
        // Seven commands, in the same order for every box. The draw itself is recorded each time,
        // even with equal arguments, since leaving it out would lose a box.
        list.polygon_mode(0x0408, 0x1B02);
        list.use_shader(program);
        list.set_int("u_skinning_enabled", 0);
        list.set_vec3("u_material.diffuse", glm::vec3(diffuse));
        list.bind_texture(texture, 0);
        list.set_mat4("u_model", glm::mat4(x));
        list.draw_elements(4, 7, 8, 36);
    };
    // The five boxes record 7, 2, 3, 3 and 6 commands. The second differs from the first in its
    // model matrix alone; the fifth repeats the fourth's values but for another program, so only
    // the polygon mode, which no program holds, is left out.
    box(shader, 1, 0.5f);
    box(shader, 2, 0.5f);
    box(shader, 3, 0.25f);
    box(shader, 4, 0.5f);
    box(other, 4, 0.5f);
    list.depth_mask(false);
    list.depth_mask(false);
    list.blend_mode(1);
    list.blend_mode(1);
    list.depth_mask(true);
    EXPECT_EQ(zorl::test::describe(list),
              (strings{
                  "polygon_mode 1032 6914",
                  "use_shader shader",
                  "set_int u_skinning_enabled 0",
                  "set_vec3 u_material.diffuse 0.5 0.5 0.5",
                  "bind_texture texture 0",
                  "set_mat4 u_model mat4 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1",
                  "draw_elements 4 7 8 36 1",
                  "set_mat4 u_model mat4 2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 2",
                  "draw_elements 4 7 8 36 1",
                  "set_vec3 u_material.diffuse 0.25 0.25 0.25",
                  "set_mat4 u_model mat4 3 0 0 0 0 3 0 0 0 0 3 0 0 0 0 3",
                  "draw_elements 4 7 8 36 1",
                  // Back to the first colour: the third box changed it.
                  "set_vec3 u_material.diffuse 0.5 0.5 0.5",
                  "set_mat4 u_model mat4 4 0 0 0 0 4 0 0 0 0 4 0 0 0 0 4",
                  "draw_elements 4 7 8 36 1",
                  // Another program holds none of them.
                  "use_shader shader",
                  "set_int u_skinning_enabled 0",
                  "set_vec3 u_material.diffuse 0.5 0.5 0.5",
                  "bind_texture texture 0",
                  "set_mat4 u_model mat4 4 0 0 0 0 4 0 0 0 0 4 0 0 0 0 4",
                  "draw_elements 4 7 8 36 1",
                  "depth_mask false",
                  "blend_mode 1",
                  "depth_mask true",
              }));

    // A cleared list starts again from nothing recorded.
    list.clear();
    // All seven again, the polygon mode included, though it was never changed: after a clear the
    // list must not count on what was played before.
    box(shader, 1, 0.5f);
    EXPECT_EQ(list.commands().size(), 7u);
}

// A surface given again records nothing; what anything else recorded in between
// under the surface's names, or on its texture's unit, is recorded again, as is a
// change to the material or the light.
TEST(draw_list, with_repeats_dropped_a_surface_again_records_only_what_changed)
{
    auto shader = zorl::test::stand_in<zorl::shader>();
    auto texture = zorl::test::stand_in<zorl::texture>();
    auto other_texture = zorl::test::stand_in<zorl::texture>();
    zorl::draw_context context;
    auto material = std::make_shared<zorl::material>();
    material->set_specular(glm::vec3(0.0f));
    zorl::draw_list list;
    list.set_drop_repeats(true);
    list.use_shader(shader);
    list.set_surface(context, texture, material);
    // Counts the program switch along with the surface block, so that it can be compared with the
    // last step, which records both again.
    const std::size_t first = list.commands().size();
    // Runs a step and returns the lines it added. The list is never cleared in between, so each
    // step builds on what the earlier ones left recorded.
    auto recorded_by = [&](auto&& step) {
        const std::size_t before = list.commands().size();
        step();
        const strings all = zorl::test::describe(list);
        return strings(all.begin() + std::ptrdiff_t(before), all.end());
    };
    // Captures by reference, so a step that alters the material or the context is seen by the very
    // next call.
    auto again = [&] { list.set_surface(context, texture, material); };

    // The model matrix is not among the surface's names, so it does not make the surface record
    // anything.
    EXPECT_EQ(recorded_by([&] {
                  list.set_mat4("u_model", glm::mat4(2.0f));
                  again();
              }),
              (strings{"set_mat4 u_model mat4 2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 2"}));
    EXPECT_EQ(recorded_by([&] {
                  list.set_float("u_material.fog_limit", 0.5f);
                  again();
              }),
              (strings{"set_float u_material.fog_limit 0.5", "set_float u_material.fog_limit 1"}));
    // Both textures are described alike: the first line is the other texture taking unit 0, the
    // second the surface's own put back.
    EXPECT_EQ(recorded_by([&] {
                  list.bind_texture(other_texture, 0);
                  again();
              }),
              (strings{"bind_texture texture 0", "bind_texture texture 0"}));
    // The material is changed in place behind the same pointer, so comparing pointers would not
    // notice it; the values have to be compared.
    EXPECT_EQ(recorded_by([&] {
                  material->set_dissolve(0.5f);
                  again();
              }),
              (strings{"set_float u_material.dissolve 0.5"}));
    EXPECT_EQ(recorded_by([&] {
                  context.light.diffuse = glm::vec3(0.5f);
                  again();
              }),
              (strings{"set_vec3 u_sun_diffuse 0.5 0.5 0.5"}));
    // An array of another type written under a surface name still spoils the recorded value. Just
    // the last line is checked, as the array's own line comes before it.
    EXPECT_EQ(recorded_by([&] {
                  list.set_vec4_array("u_sun_ambient", {glm::vec4(0.0f)});
                  again();
              }).back(),
              "set_vec3 u_sun_ambient 1 1 1");
    // Another program holds none of them.
    EXPECT_EQ(recorded_by([&] {
                  list.use_shader(zorl::test::stand_in<zorl::shader>());
                  again();
              }).size(),
              first);
}
