#include "engine/render/draw_state.h"

#include "engine/render/draw_list.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/gpu/shader.h"
#include "tests/support/gl_test.h"
#include "tests/support/lit_scene.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

class gl_draw_state : public zorl::test::gl_test {};

const char* const small_vertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform mat4 u_model;
void main() { gl_Position = u_projection * u_view * u_model * vec4(a_position, 1.0); }
)";
const char* const small_fragment = R"(#version 330 core
uniform float u_time;
out vec4 colour;
void main() { colour = vec4(u_time); }
)";

std::shared_ptr<zorl::shader> small_shader()
{
    auto s = std::make_shared<zorl::shader>(small_vertex, small_fragment, zorl::shader::source_strings);
    s->compile();
    return s;
}

GLint current_program()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

// A program deleted in the middle of a pass may leave its name to the next one made:
// that one is a program the pass has not served, and gets the frame uniforms. Mesa
// gives a freed name again only when told to (its force_gl_names_reuse option, read
// as the process makes its first context), so the pass runs in a process of its own
// that starts with it.
TEST_F(gl_draw_state, a_new_program_given_a_deleted_ones_name_is_served_afresh)
{
    setenv("force_gl_names_reuse", "true", 1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto pass = [] {
        auto first = small_shader();
        auto other = small_shader();
        zorl::draw_state state;
        zorl::draw_context context;
        context.time = 2.5f;
        state.begin(context);
        zorl::draw_list list;
        list.use_shader(first);
        list.use_shader(other); // the first is no longer current: deleting it frees its name
        state.play_all(list);
        const GLuint name = first->id();
        list.clear();
        first.reset();

        auto next = small_shader();
        if (next->id() != name) {
            std::fprintf(stderr, "GL gave the new program name %u, not %u\n", next->id(), name);
            std::exit(2);
        }
        list.use_shader(next);
        state.play_all(list);
        float time = 0;
        glGetUniformfv(next->id(), next->uniform_location("u_time"), &time);
        std::fprintf(stderr, "program %d current, u_time %g\n", current_program(), double(time));
        std::exit(current_program() == GLint(name) && time == 2.5f ? 0 : 1);
    };
    EXPECT_EXIT(pass(), testing::ExitedWithCode(0), "program [0-9]+ current, u_time 2.5");
    unsetenv("force_gl_names_reuse");
}

TEST_F(gl_draw_state, frame_uniforms_go_to_each_program_once_a_pass)
{
    auto a = small_shader();
    auto b = small_shader();
    zorl::draw_state state;
    zorl::draw_context context;
    context.time = 2.5f;
    state.begin(context);

    zorl::draw_list use_a, use_b;
    use_a.use_shader(a);
    use_b.use_shader(b);

    // u_view, u_projection and u_time: the rest of the frame uniforms are not declared.
    state.play_all(use_a);
    EXPECT_EQ(current_program(), GLint(a->id()));
    EXPECT_EQ(state.stats().shader_switches, 1u);
    EXPECT_EQ(state.stats().uniform_uploads, 3u);
    float time = 0;
    glGetUniformfv(a->id(), a->uniform_location("u_time"), &time);
    EXPECT_EQ(time, 2.5f);

    state.play_all(use_a); // same program: no glUseProgram, nothing sent
    EXPECT_EQ(state.stats().shader_switches, 1u);
    EXPECT_EQ(state.stats().skipped, 1u);
    state.play_all(use_b);
    state.play_all(use_a); // back to a: switched, nothing sent again
    EXPECT_EQ(state.stats().shader_switches, 3u);
    EXPECT_EQ(state.stats().uniform_uploads, 6u);

    // A reset forgets the current program but not which programs were served.
    state.reset();
    glUseProgram(0);
    state.play_all(use_a);
    EXPECT_EQ(current_program(), GLint(a->id()));
    EXPECT_EQ(state.stats().shader_switches, 4u);
    EXPECT_EQ(state.stats().uniform_uploads, 6u);
    EXPECT_EQ(state.stats().commands, 5u);

    // A new pass sends them again.
    context.time = 7.0f;
    state.begin(context);
    state.play_all(use_a);
    EXPECT_EQ(state.stats().uniform_uploads, 3u);
    glGetUniformfv(a->id(), a->uniform_location("u_time"), &time);
    EXPECT_EQ(time, 7.0f);
    glUseProgram(0);
}

TEST_F(gl_draw_state, a_value_the_program_already_holds_is_not_sent_again_in_the_pass)
{
    auto a = small_shader();
    auto b = small_shader();
    zorl::draw_state state;
    zorl::draw_context context;
    context.time = 3.0f;
    state.begin(context);
    const glm::mat4 first(2.0f), second(5.0f);
    zorl::draw_list list;
    list.use_shader(a);
    list.set_mat4("u_model", first);
    list.set_mat4("u_model", first);  // kept
    list.set_float("u_time", 3.0f);   // a frame uniform repeated: kept
    list.set_mat4("u_model", second); // sent
    list.use_shader(b);
    list.set_mat4("u_model", second); // b has never had it: sent
    list.use_shader(a);
    list.set_mat4("u_model", second); // kept
    state.play_all(list);
    EXPECT_EQ(state.stats().uniform_uploads, 6u + 3u) << "two programs' frame uniforms and three values";
    EXPECT_EQ(state.stats().uniforms_kept, 3u);
    glm::mat4 sent(0.0f);
    glGetUniformfv(a->id(), a->uniform_location("u_model"), glm::value_ptr(sent));
    EXPECT_EQ(sent, second);
    glGetUniformfv(b->id(), b->uniform_location("u_model"), glm::value_ptr(sent));
    EXPECT_EQ(sent, second);

    // A new pass remembers nothing: whatever set the values meanwhile, they go again.
    glUseProgram(a->id());
    glUniformMatrix4fv(a->uniform_location("u_model"), 1, GL_FALSE, glm::value_ptr(first));
    state.begin(context);
    zorl::draw_list again;
    again.use_shader(a);
    again.set_mat4("u_model", second);
    state.play_all(again);
    EXPECT_EQ(state.stats().uniform_uploads, 3u + 1u);
    EXPECT_EQ(state.stats().uniforms_kept, 0u);
    glGetUniformfv(a->id(), a->uniform_location("u_model"), glm::value_ptr(sent));
    EXPECT_EQ(sent, second);
    glUseProgram(0);
}

TEST_F(gl_draw_state, the_override_shader_takes_every_switch_and_the_per_draw_uniforms)
{
    auto own = small_shader();
    auto replacement = small_shader();
    zorl::draw_state state;
    state.begin({});
    state.set_shader(replacement);
    const glm::mat4 model = glm::mat4(2.0f);
    zorl::draw_list list;
    list.use_shader(own);
    list.set_mat4("u_model", model);
    state.play_all(list);

    EXPECT_EQ(current_program(), GLint(replacement->id()));
    glm::mat4 sent(0.0f);
    glGetUniformfv(replacement->id(), replacement->uniform_location("u_model"), glm::value_ptr(sent));
    EXPECT_EQ(sent, model);
    glGetUniformfv(own->id(), own->uniform_location("u_model"), glm::value_ptr(sent));
    EXPECT_EQ(sent, glm::mat4(0.0f));
    glUseProgram(0);
}

TEST_F(gl_draw_state, point_lights_and_fog_banks_are_capped_and_banks_converted)
{
    auto lit = zorl::test::lit_shader();
    zorl::draw_context context;
    context.point_lights.resize(11);
    zorl::fog_bank_data bank;
    bank.enabled = true;
    bank.radius = 0.5f;
    bank.inner = -2.0f;
    bank.billow = 0.0f;
    bank.spin = 90.0f;
    context.fog.banks.assign(20, bank);
    zorl::draw_state state;
    state.begin(context);
    zorl::draw_list list;
    list.use_shader(lit);
    state.play_all(list);

    auto int_of = [&](const char* name) {
        GLint value = -1;
        glGetUniformiv(lit->id(), lit->uniform_location(name), &value);
        return value;
    };
    auto float_of = [&](const char* name) {
        GLfloat value = -1;
        glGetUniformfv(lit->id(), lit->uniform_location(name), &value);
        return value;
    };
    EXPECT_EQ(int_of("u_point_light_count"), 8);
    EXPECT_EQ(int_of("u_fog_bank_count"), 16);
    EXPECT_EQ(int_of("u_fog_noise"), 13);
    EXPECT_EQ(int_of("u_fog_banks[15].enabled"), 1);
    EXPECT_EQ(float_of("u_fog_banks[12].radius"), 1.0f);
    EXPECT_EQ(float_of("u_fog_banks[12].inner"), 0.0f);
    EXPECT_EQ(float_of("u_fog_banks[12].billow"), 1.0f);
    EXPECT_NEAR(float_of("u_fog_banks[12].spin"), 1.5708f, 1e-4f);
    EXPECT_FLOAT_EQ(float_of("u_point_lights[7].linear"), 0.09f);
    // The stored record keeps its own values.
    EXPECT_EQ(state.context().fog.banks[0].radius, 0.5f);
    glUseProgram(0);
}

TEST_F(gl_draw_state, unchanged_polygon_mode_depth_mask_and_blend_mode_are_skipped)
{
    zorl::draw_state state;
    state.begin({});
    auto play = [&](auto record) {
        zorl::draw_list list;
        record(list);
        const auto before = state.stats().skipped;
        state.play_all(list);
        return state.stats().skipped - before;
    };
    auto blend_dst = [] {
        GLint dst = 0;
        glGetIntegerv(GL_BLEND_DST_RGB, &dst);
        return dst;
    };

    EXPECT_EQ(play([](zorl::draw_list& l) { l.polygon_mode(GL_FRONT_AND_BACK, GL_LINE); }), 0u);
    EXPECT_EQ(play([](zorl::draw_list& l) { l.polygon_mode(GL_FRONT_AND_BACK, GL_LINE); }), 1u);
    EXPECT_EQ(play([](zorl::draw_list& l) { l.polygon_mode(GL_FRONT_AND_BACK, GL_FILL); }), 0u);
    // begin set the depth mask on.
    EXPECT_EQ(play([](zorl::draw_list& l) { l.depth_mask(true); }), 1u);
    EXPECT_EQ(play([](zorl::draw_list& l) { l.depth_mask(false); }), 0u);
    GLboolean writes = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(writes, GL_FALSE);
    // Blend mode 0 is what begin set.
    EXPECT_EQ(play([](zorl::draw_list& l) { l.blend_mode(0); }), 1u);
    EXPECT_EQ(play([](zorl::draw_list& l) { l.blend_mode(1); }), 0u);
    EXPECT_EQ(blend_dst(), GL_ONE);
    // An unknown mode changes nothing in GL but is remembered.
    EXPECT_EQ(play([](zorl::draw_list& l) { l.blend_mode(5); }), 0u);
    EXPECT_EQ(blend_dst(), GL_ONE);
    EXPECT_EQ(play([](zorl::draw_list& l) { l.blend_mode(5); }), 1u);
    EXPECT_EQ(play([](zorl::draw_list& l) { l.blend_mode(0); }), 0u);
    EXPECT_EQ(blend_dst(), GL_ONE_MINUS_SRC_ALPHA);

    // After a reset the depth mask always reaches GL, whichever value.
    state.reset();
    EXPECT_EQ(play([](zorl::draw_list& l) { l.depth_mask(false); }), 0u);
    glDepthMask(GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

TEST_F(gl_draw_state, an_instanced_draw_puts_the_matrix_attributes_back_in_the_vertex_array)
{
    auto lit = zorl::test::lit_shader();
    auto mesh = zorl::test::box_mesh(glm::vec3(1.0f));
    zorl::test::framebuffer target(16, 16);
    zorl::draw_state state;
    state.begin({});
    zorl::draw_list list;
    list.use_shader(lit);
    list.draw_with_matrices(GL_TRIANGLES, mesh->vertex_array(), mesh->index_buffer(), mesh->indices().size(),
                            std::vector<glm::mat4>(3, glm::mat4(1.0f)));
    list.draw_elements(GL_TRIANGLES, mesh->vertex_array(), mesh->index_buffer(), mesh->indices().size());
    state.play_all(list);
    EXPECT_EQ(state.stats().draw_calls, 2u);

    glBindVertexArray(mesh->vertex_array());
    for (GLuint a = 6; a <= 9; ++a) {
        GLint enabled = -1, divisor = -1;
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &divisor);
        EXPECT_EQ(enabled, 0) << "attribute " << a;
        EXPECT_EQ(divisor, 0) << "attribute " << a;
    }
    glBindVertexArray(0);
    glUseProgram(0);
}

// More instances than one GL draw takes are drawn in runs, each run's matrices
// found further along the one buffer: every instance lands where its own matrix
// puts it, the last run short.
TEST_F(gl_draw_state, a_large_instanced_draw_draws_every_instance_in_runs)
{
    const char* const vertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 6) in mat4 a_instance_model;
void main() { gl_Position = a_instance_model * vec4(a_position, 1.0); }
)";
    const char* const fragment = R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(1.0); }
)";
    auto program = std::make_shared<zorl::shader>(vertex, fragment, zorl::shader::source_strings);
    program->compile();
    auto mesh = zorl::test::box_mesh(glm::vec3(1.0f));
    constexpr int width = 40, height = 20;
    const std::size_t instances = 2 * zorl::draw_state::instances_per_draw + 100;
    ASSERT_LT(instances, std::size_t(width * height));
    // Instance i covers pixel i, row by row from the bottom left, and no other.
    std::vector<glm::mat4> places;
    for (std::size_t i = 0; i < instances; ++i) {
        const float x = (float(i % width) + 0.5f) / width * 2.0f - 1.0f;
        const float y = (float(i / width) + 0.5f) / height * 2.0f - 1.0f;
        places.push_back(glm::translate(glm::mat4(1.0f), {x, y, 0.0f}) *
                         glm::scale(glm::mat4(1.0f), {1.0f / width, 1.0f / height, 0.5f}));
    }
    zorl::test::framebuffer target(width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    zorl::draw_state state;
    state.begin({});
    zorl::draw_list list;
    list.use_shader(program);
    list.draw_with_matrices(GL_TRIANGLES, mesh->vertex_array(), mesh->index_buffer(), mesh->indices().size(),
                            std::move(places));
    state.play_all(list);
    EXPECT_EQ(state.stats().draw_calls, 3u);

    const std::vector<zorl::test::rgba8> pixels = zorl::test::read_pixels(width, height);
    std::size_t lit = 0, misplaced = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool on = pixels[std::size_t((height - 1 - y) * width + x)].r > 128;
            const bool wanted = std::size_t(y * width + x) < instances;
            lit += on ? 1 : 0;
            misplaced += on != wanted ? 1 : 0;
        }
    }
    EXPECT_EQ(lit, instances);
    EXPECT_EQ(misplaced, 0u);
    glUseProgram(0);
}

TEST_F(gl_draw_state, uniforms_the_program_lacks_and_empty_arrays_count_nothing)
{
    auto a = small_shader();
    zorl::draw_state state;
    state.begin({});
    zorl::draw_list list;
    list.set_float("u_time", 1.0f); // no program current yet
    list.use_shader(a);
    list.set_float("u_missing", 1.0f);
    list.set_mat4_array("u_model", {});
    list.set_vec4_array("u_model", {});
    list.bind_texture(nullptr, 3);
    list.use_shader(nullptr);
    state.play_all(list);
    EXPECT_EQ(state.stats().uniform_uploads, 3u); // the frame uniforms alone
    EXPECT_EQ(state.stats().commands, 7u);
    EXPECT_EQ(current_program(), GLint(a->id()));
    glUseProgram(0);
}

// Back faces are culled only for draws that hide them, and only while the pass
// allows it; turning it off leaves culling off for what follows.
TEST_F(gl_draw_state, culls_back_faces_only_for_marked_draws_while_allowed)
{
    auto mesh = zorl::test::box_mesh({1, 1, 1});
    zorl::draw_state state;
    state.begin(zorl::draw_context{});
    zorl::draw_list marked, plain;
    marked.use_shader(small_shader());
    marked.draw_elements(GL_TRIANGLES, mesh->vertex_array(), mesh->index_buffer(), mesh->indices().size(), true);
    plain.draw_elements(GL_TRIANGLES, mesh->vertex_array(), mesh->index_buffer(), mesh->indices().size());

    state.play_all(marked);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "not allowed";
    state.set_back_face_culling(true);
    state.play_all(marked);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint face = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(face, GL_BACK);
    state.play_all(plain);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "an unmarked draw shows its back faces";
    state.play_all(marked);
    state.set_back_face_culling(false);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    glBindVertexArray(0);
}

// An opaque draw writes alpha 1, so blending it by alpha changes nothing, and the main
// pass plays it unblended. Here a draw marked opaque writes alpha one half, so that
// the blending it gets shows over a blue target.
TEST_F(gl_draw_state, plays_opaque_draws_unblended_only_while_allowed_and_leaves_blending_on)
{
    const char* const half_red = R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(1.0, 0.0, 0.0, 0.5); }
)";
    auto program = std::make_shared<zorl::shader>(small_vertex, half_red, zorl::shader::source_strings);
    program->compile();
    auto quad = zorl::test::wall_mesh(1.0f, {1, 1, 1}); // the whole of clip space
    zorl::test::framebuffer target(8, 8);
    glViewport(0, 0, 8, 8);
    const auto drawn = [&](bool opaque, bool allowed) {
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        zorl::draw_state state;
        state.begin(zorl::draw_context{});
        zorl::draw_list list;
        list.use_shader(program);
        list.set_mat4("u_model", glm::mat4(1.0f));
        list.draw_elements(GL_TRIANGLES, quad->vertex_array(), quad->index_buffer(), quad->indices().size(), false,
                           opaque);
        state.set_unblended_opaque_draws(allowed);
        state.play_all(list);
        state.set_unblended_opaque_draws(false);
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "blending is on after the list";
        return zorl::test::read_pixel(4, 4, 8);
    };
    EXPECT_TRUE(zorl::test::near(drawn(true, true), {255, 0, 0, 127}, 1)) << drawn(true, true);
    EXPECT_TRUE(zorl::test::near(drawn(true, false), {128, 0, 128, 191}, 1)) << "not allowed: blended";
    EXPECT_TRUE(zorl::test::near(drawn(false, true), {128, 0, 128, 191}, 1)) << "not opaque: blended";
    glBindVertexArray(0);
}

// Each draw of a program that takes features is played by its own variant, and a
// variant gets what the lists have given the program while it was not current, in a
// later list too. Here one box's variant took the instanced switch on and the other
// box's variant was current when it went off again: in the next frame the first box,
// drawn plainly, is drawn by its model matrix, not by instance matrices the draw does
// not have. It is the near box (a variant switched to), or the far one (the pass's own
// variant, which the list's program switch makes current).
TEST_F(gl_draw_state, a_variant_gets_what_an_earlier_list_gave_the_program_while_another_was_current)
{
    auto lit = zorl::test::lit_shader();
    auto mesh = zorl::test::box_mesh(glm::vec3(1.0f));
    constexpr int size = 16;
    zorl::test::framebuffer target(size, size);
    zorl::draw_context context;
    // The near box's sphere lies wholly before the distance fog starts, the far one's
    // beyond: two variants of the program.
    context.fog.distance_fog_enabled = true;
    context.fog.distance_fog_near = 10.0f;
    context.fog.distance_fog_far = 20.0f;
    const glm::vec4 near(0.0f, 0.0f, 0.0f, 1.0f), far(0.0f, 0.0f, -50.0f, 1.0f);
    const glm::mat4 model = glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    auto surface = [&](zorl::draw_list& list) {
        list.use_shader(lit);
        list.set_vec3("u_sun_ambient", glm::vec3(1.0f));
        list.set_float("u_material.dissolve", 1.0f);
        list.set_mat4("u_model", model);
    };
    for (const bool stale_near : {true, false}) {
        SCOPED_TRACE(stale_near ? "the near box's variant" : "the pass's own variant");
        const glm::vec4 first = stale_near ? near : far, second = stale_near ? far : near;
        zorl::draw_state state;
        state.set_feature_variants(true);

        zorl::draw_list instanced;
        surface(instanced);
        instanced.set_int("u_instanced", 1);
        for (const glm::vec4& bounds : {first, second}) {
            instanced.set_bounds(glm::vec3(bounds), bounds.w);
            instanced.draw_with_matrices(GL_TRIANGLES, mesh->vertex_array(), mesh->index_buffer(),
                                         mesh->indices().size(), std::vector<glm::mat4>(1, model));
        }
        instanced.set_int("u_instanced", 0);
        state.begin(context);
        state.play_all(instanced);
        EXPECT_GE(state.stats().shader_switches, 2u) << "the near box and the far one by variants of their own";

        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        zorl::draw_list plain;
        surface(plain);
        plain.set_bounds(glm::vec3(first), first.w);
        plain.draw_elements(GL_TRIANGLES, mesh->vertex_array(), mesh->index_buffer(), mesh->indices().size());
        state.begin(context);
        state.play_all(plain);
        const std::vector<zorl::test::rgba8> pixels = zorl::test::read_pixels(size, size);
        const zorl::test::rgba8 centre = pixels[std::size_t(size / 2 * size + size / 2)];
        EXPECT_GT(int(centre.r), 128) << "the box drawn where its model matrix puts it";
    }
    glUseProgram(0);
}

} // namespace
