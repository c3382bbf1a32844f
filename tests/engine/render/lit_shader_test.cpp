// The shipped lit program's terrain and fog-bank branches, drawn through the renderer.
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/render/draw_list.h"
#include "engine/render/draw_state.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/gpu/shader.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/gpu/texture.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/fog.h"
#include "engine/files.h"
#include "tests/support/flat_fragment.h"
#include "tests/support/gl_context.h"
#include "tests/support/lit_scene.h"
#include "tests/support/renderer_test.h"

#include <GL/glew.h>

#include <vector>

namespace {

class gl_lit_shader : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        renderer_test::SetUp();
        if (!window)
            return;
        renderer->bloom().set_enabled(false);
    }

    // The box's draw played again by a draw state that builds no variants of the
    // program, on a cleared screen: the pixels it leaves, and in features what a
    // draw state finds the draw asks for.
    std::vector<zorl::test::rgba8> drawn_whole(zorl::mesh_instance_3d& box, std::uint32_t* features = nullptr)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        zorl::draw_context context;
        renderer->collect(scene, context);
        zorl::draw_list list;
        box.draw(list, context);
        if (features) {
            zorl::draw_state found;
            found.begin(context);
            found.add_list_features(list);
            *features = found.features();
        }
        zorl::draw_state whole;
        whole.begin(context);
        whole.play_all(list);
        return zorl::test::read_pixels(width, height);
    }
};

std::shared_ptr<zorl::texture> solid(unsigned char r, unsigned char g, unsigned char b)
{
    const unsigned char pixels[] = {r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
    return std::make_shared<zorl::texture>(pixels, 2, 2, 4, false, 0);
}

// A box of vertex colour colour in the scene, drawn by program, with a texture of
// (200, 90, 90) when textured.
std::shared_ptr<zorl::mesh_instance_3d> added_box(zorl::scene_3d& scene, const std::shared_ptr<zorl::shader>& program,
                                                  const glm::vec3& colour, bool textured)
{
    std::shared_ptr<zorl::mesh_3d> mesh = zorl::test::box_mesh(colour);
    if (textured)
        mesh = std::make_shared<zorl::mesh_3d>(mesh->vertices(), mesh->indices(), solid(200, 90, 90));
    auto box = std::make_shared<zorl::mesh_instance_3d>(mesh);
    scene.add_child(box);
    box->set_shader(program);
    return box;
}

// A terrain of the lit program in the scene: its base texture, and one painted layer
// of the given weight over its east half (the sample columns past the middle) or its
// west half (those before it).
std::shared_ptr<zorl::terrain_3d> painted_terrain(zorl::scene_3d& scene, const std::shared_ptr<zorl::shader>& lit,
                                                  const std::shared_ptr<zorl::texture>& base,
                                                  const std::shared_ptr<zorl::texture>& paint, bool east,
                                                  std::uint8_t weight)
{
    auto terrain = std::make_shared<zorl::terrain_3d>(8, 16.0f);
    scene.add_child(terrain);
    terrain->set_shader(lit);
    terrain->set_base_texture(base, 1.0f);
    zorl::terrain_paint_layer layer;
    layer.tiling = 2.0f;
    terrain->set_paint_layers({layer});
    terrain->set_paint_texture(0, paint);
    const int n = terrain->samples_per_side();
    std::vector<std::uint8_t> weights(std::size_t(n * n), 0);
    for (int i = 0; i < n; ++i)
        for (int j = east ? n / 2 + 1 : 0; j < (east ? n : n / 2); ++j)
            weights[terrain->weight_index(j, i)] = weight;
    EXPECT_TRUE(terrain->set_paint_weights(std::move(weights)));
    return terrain;
}

TEST_F(gl_lit_shader, terrain_shows_its_base_texture_and_a_painted_layer_by_weight)
{
    // The east half (x > 0) fully painted.
    auto terrain = painted_terrain(*scene, lit, solid(220, 40, 40), solid(40, 40, 220), true, 255);

    auto sun = std::make_shared<zorl::light>();
    sun->set_rotation({80.0f, 0.0f, 0.0f});
    scene->set_light(sun);
    scene->camera()->set_position({0.0f, 14.0f, 6.0f});
    scene->camera()->set_rotation({-65.0f, 0.0f, 0.0f});
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("lit_shader_terrain", width, height);

    const zorl::test::rgba8 west = pixel_at({-4.0f, 0.0f, 0.0f});
    const zorl::test::rgba8 east = pixel_at({4.0f, 0.0f, 0.0f});
    EXPECT_GT(int(west.r), int(west.b) + 80) << west;
    EXPECT_GT(int(east.b), int(east.r) + 80) << east;
    // The unpainted west edge takes nothing from the painted east one.
    const zorl::test::rgba8 west_edge = pixel_at({-7.9f, 0.0f, 0.0f});
    EXPECT_GT(int(west_edge.r), int(west_edge.b) + 80) << west_edge;
}

TEST_F(gl_lit_shader, a_fog_bank_hides_what_lies_behind_it)
{
    auto wall = std::make_shared<zorl::mesh_instance_3d>(zorl::test::wall_mesh(6.0f, glm::vec3(1.0f)));
    scene->add_child(wall);
    wall->set_shader(lit);
    wall->set_material(zorl::test::plain_material(1.0f, false));
    wall->set_position({0.0f, 0.0f, -4.0f});
    scene->camera()->set_position({0.0f, 0.0f, 10.0f});

    zorl::fog_bank_data bank;
    bank.enabled = true;
    bank.centre = {-2.5f, -3.0f, 1.0f};
    bank.radius = 2.0f;
    bank.bottom = 0.0f;
    bank.top = 6.0f;
    bank.density = 6.0f;
    bank.billow = 1.5f;
    bank.color = {0.1f, 0.1f, 0.6f};
    zorl::fog_settings fog;
    fog.banks = {bank};
    scene->set_fog(fog);
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("lit_shader_fog_bank", width, height);

    // Averaged over a patch: the billows leave gaps.
    auto mean_red = [&](float x) {
        int sum = 0, count = 0;
        for (float dy = -1.0f; dy <= 1.0f; dy += 0.25f)
            for (float dx = -0.5f; dx <= 0.5f; dx += 0.25f, ++count)
                sum += pixel_at({x + dx, dy, -4.0f}).r;
        return sum / count;
    };
    EXPECT_EQ(pixel_at({3.0f, 0.0f, -4.0f}), (zorl::test::rgba8{255, 255, 255, 255}));
    EXPECT_LT(mean_red(-3.0f), 200) << "behind the bank";
    EXPECT_GT(mean_red(3.0f), 250) << "beside it";
}

// The renderer plays the lit program as its variant for what the frame draws (here a
// point light and a sheen, but no texture, terrain, fog, shadow map or skinning); the
// picture is the one the whole program gives.
TEST_F(gl_lit_shader, the_variant_for_the_frame_draws_what_the_whole_program_draws)
{
    auto box = std::make_shared<zorl::mesh_instance_3d>(zorl::test::box_mesh({0.8f, 0.6f, 0.4f}));
    scene->add_child(box);
    box->set_shader(lit);
    box->set_material(zorl::test::plain_material());
    box->set_rotation({30.0f, 40.0f, 0.0f});
    box->set_sheen({0.2f, 0.4f, 1.0f}, 0.6f, 0.3f);
    auto lamp = std::make_shared<zorl::point_light>(glm::vec3(1.0f, 0.5f, 0.2f), 6.0f);
    lamp->set_position({1.5f, 1.0f, 2.0f});
    scene->add_child(lamp);
    scene->camera()->set_position({0.0f, 0.0f, 3.0f});
    renderer->draw_frame();
    GLint played = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &played);
    zorl::test::save_framebuffer_png("lit_shader_variant", width, height);
    const std::vector<zorl::test::rgba8> variant = zorl::test::read_pixels(width, height);

    // The same draw through a draw state that builds no variants.
    const std::vector<zorl::test::rgba8> expected = drawn_whole(*box);
    zorl::test::save_framebuffer_png("lit_shader_whole_program", width, height);

    EXPECT_NE(played, GLint(lit->id())) << "the frame was drawn by a variant";
    EXPECT_NE(expected[std::size_t(height / 2 * width + width / 2)], (zorl::test::rgba8{128, 128, 128, 255}))
        << "the box is drawn";
    int differing = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        differing += !zorl::test::near(variant[i], expected[i], 1);
    EXPECT_EQ(differing, 0);
    glUseProgram(0);
    for (const auto& child : scene->drawable_children())
        scene->remove_child(child);
}

// A frame with none of the features lights a closed box of flat faces at its corners
// (one colour handed to the rasteriser) and a rounded one at each pixel, and draws
// what the whole program draws.
TEST_F(gl_lit_shader, flat_faces_without_any_feature_are_lit_by_vertex_and_draw_what_the_whole_program_draws)
{
    auto sun = std::make_shared<zorl::light>();
    sun->set_rotation({50.0f, 30.0f, 0.0f});
    scene->set_light(sun);
    scene->camera()->set_position({0.0f, 0.0f, 3.0f});
    struct case_ {
        const char* name;
        bool rounded;
    };
    for (const case_& c : {case_{"flat", false}, case_{"rounded", true}}) {
        std::shared_ptr<zorl::mesh_3d> mesh = zorl::test::box_mesh({0.8f, 0.6f, 0.4f});
        if (c.rounded) {
            std::vector<zorl::vertex> vertices = mesh->vertices();
            for (zorl::vertex& v : vertices)
                v.normal = glm::normalize(v.position);
            mesh = std::make_shared<zorl::mesh_3d>(vertices, mesh->indices(), nullptr);
        }
        // Each face's corners in colours of their own, which the light must scale alike.
        for (std::size_t i = 0; i < mesh->vertices().size(); ++i) {
            zorl::vertex v = mesh->vertices()[i];
            v.colour = glm::vec3(0.3f + 0.2f * float(i % 3), 0.4f + 0.15f * float(i % 4), 0.9f - 0.1f * float(i % 5));
            ASSERT_TRUE(mesh->replace_vertices(i, &v, 1));
        }
        auto box = std::make_shared<zorl::mesh_instance_3d>(mesh);
        scene->add_child(box);
        box->set_shader(lit);
        auto surface = zorl::test::plain_material();
        surface->set_specular(glm::vec3(0.0f));
        box->set_material(surface);
        box->set_rotation({30.0f, 40.0f, 0.0f});
        renderer->draw_frame();
        GLint played = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &played);
        zorl::test::save_framebuffer_png(std::string("lit_shader_by_vertex_") + c.name, width, height);
        const std::vector<zorl::test::rgba8> drawn = zorl::test::read_pixels(width, height);
        const std::vector<zorl::test::rgba8> expected = drawn_whole(*box);

        EXPECT_EQ(played == GLint(lit->variant(zorl::shader_feature::lit_by_vertex).id()), !c.rounded) << c.name;
        EXPECT_NE(expected[std::size_t(height / 2 * width + width / 2)], (zorl::test::rgba8{128, 128, 128, 255}))
            << c.name << ": the box is drawn";
        int differing = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (!zorl::test::near(drawn[i], expected[i], 1) && differing++ < 5)
                ADD_FAILURE() << c.name << " pixel " << i % width << "," << i / width << ": " << drawn[i] << ", not "
                              << expected[i];
        }
        EXPECT_EQ(differing, 0) << c.name;
        glUseProgram(0);
        scene->remove_child(box);
    }
}

// Each draw is played by the variant of what it uses itself: the painted terrain's
// parts by one with the ground's layers, the textured box by one with the texture,
// only the boxes a point light reaches with the point lights, only the looks that may
// pass the fog bank with the bank's march, only what lies beyond the distance fog's
// start with that fog. The frame is the one the whole program draws.
TEST_F(gl_lit_shader, each_draw_is_played_by_the_variant_of_what_it_uses_and_draws_what_the_whole_program_draws)
{
    // The west half painted.
    auto terrain = painted_terrain(*scene, lit, solid(150, 140, 90), solid(40, 120, 60), false, 200);

    struct box_case {
        glm::vec3 at;
        bool textured;
        float sheen;
        glm::vec3 specular;
    };
    const box_case boxes[] = {
        {{-2.5f, 0.6f, 3.0f}, true, 0.0f, glm::vec3(0.0f)},   // near, textured, under the lamp
        {{0.0f, 0.6f, 2.5f}, false, 0.6f, glm::vec3(0.0f)},   // near, with a sheen
        {{2.5f, 0.6f, 3.0f}, false, 0.0f, glm::vec3(0.7f)},   // near, with a highlight
        {{-4.0f, 0.6f, -6.0f}, false, 0.0f, glm::vec3(0.0f)}, // far, behind the bank
        {{4.0f, 0.6f, -6.0f}, false, 0.0f, glm::vec3(0.0f)},  // far, clear of it
    };
    std::vector<std::shared_ptr<zorl::mesh_instance_3d>> drawn;
    for (const box_case& b : boxes) {
        auto box = added_box(*scene, lit, {0.9f, 0.7f, 0.5f}, b.textured);
        auto surface = zorl::test::plain_material();
        surface->set_specular(b.specular);
        surface->set_shininess(12.0f);
        box->set_material(surface);
        box->set_position(b.at);
        box->set_rotation({20.0f, 35.0f, 0.0f});
        if (b.sheen > 0.0f)
            box->set_sheen({0.3f, 0.5f, 1.0f}, b.sheen, 0.2f);
        drawn.push_back(box);
    }
    auto lamp = std::make_shared<zorl::point_light>(glm::vec3(1.0f, 0.6f, 0.3f), 2.5f);
    lamp->set_position({-2.5f, 1.8f, 3.5f});
    scene->add_child(lamp);
    zorl::fog_bank_data bank;
    bank.enabled = true;
    bank.centre = {-4.0f, -0.5f, -3.5f};
    bank.radius = 1.6f;
    bank.bottom = 0.0f;
    bank.top = 3.0f;
    bank.density = 3.0f;
    bank.billow = 1.5f;
    bank.color = {0.7f, 0.7f, 0.8f};
    zorl::fog_settings fog;
    fog.banks = {bank};
    fog.distance_fog_enabled = true;
    fog.distance_fog_near = 12.0f;
    fog.distance_fog_far = 30.0f;
    fog.distance_fog_color = {0.6f, 0.7f, 0.8f};
    scene->set_fog(fog);
    auto sun = std::make_shared<zorl::light>();
    sun->set_rotation({60.0f, 30.0f, 0.0f});
    scene->set_light(sun);
    scene->camera()->set_position({0.0f, 4.0f, 10.0f});
    scene->camera()->set_rotation({-20.0f, 0.0f, 0.0f});
    renderer->draw_frame();
    const std::uint64_t switches = renderer->draw_stats().shader_switches;
    zorl::test::save_framebuffer_png("lit_shader_variants_by_draw", width, height);
    const std::vector<zorl::test::rgba8> by_draw = zorl::test::read_pixels(width, height);

    // The same draws through a draw state that builds no variants.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    zorl::draw_context context;
    renderer->collect(scene, context);
    zorl::draw_list list;
    terrain->draw(list, context);
    for (const auto& box : drawn)
        box->draw(list, context);
    zorl::draw_state whole;
    whole.begin(context);
    // As the renderer's main pass plays it: the closed boxes' back faces culled.
    whole.set_back_face_culling(true);
    whole.play_all(list);
    whole.set_back_face_culling(false);
    zorl::test::save_framebuffer_png("lit_shader_variants_whole", width, height);
    const std::vector<zorl::test::rgba8> expected = zorl::test::read_pixels(width, height);

    EXPECT_GE(switches, 5u) << "each kind of draw its own variant";
    int differing = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!zorl::test::near(by_draw[i], expected[i], 1) && differing++ < 5)
            ADD_FAILURE() << "pixel " << i % width << "," << i / width << ": " << by_draw[i] << ", not " << expected[i];
    }
    EXPECT_EQ(differing, 0);
    // The bank and the lamp show: what their variants leave out is never where they are.
    EXPECT_NE(pixel_at({-4.0f, 0.6f, -6.0f}), pixel_at({4.0f, 0.6f, -6.0f}));
    glUseProgram(0);
    for (const auto& child : scene->drawable_children())
        scene->remove_child(child);
    scene->remove_child(lamp);
}

// A frame whose surfaces reflect no highlight (black specular colours) is played by a
// variant without the highlights' work, and draws what the whole program draws; one
// with a highlight keeps it.
TEST_F(gl_lit_shader, a_frame_without_highlights_leaves_their_work_out_and_draws_the_same)
{
    struct case_ {
        glm::vec3 specular;
        bool highlights;
    };
    for (const case_& c : {case_{glm::vec3(0.0f), false}, case_{glm::vec3(0.8f), true}}) {
        auto box = std::make_shared<zorl::mesh_instance_3d>(zorl::test::box_mesh({0.8f, 0.6f, 0.4f}));
        scene->add_child(box);
        box->set_shader(lit);
        auto surface = zorl::test::plain_material();
        surface->set_specular(c.specular);
        surface->set_shininess(16.0f);
        box->set_material(surface);
        box->set_rotation({30.0f, 40.0f, 0.0f});
        scene->camera()->set_position({0.0f, 0.0f, 3.0f});
        renderer->draw_frame();
        const std::vector<zorl::test::rgba8> variant = zorl::test::read_pixels(width, height);

        std::uint32_t features = 0;
        const std::vector<zorl::test::rgba8> expected = drawn_whole(*box, &features);
        EXPECT_EQ((features & zorl::shader_feature::specular) != 0, c.highlights);
        int differing = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
            differing += !zorl::test::near(variant[i], expected[i], 1);
        EXPECT_EQ(differing, 0) << "specular " << c.specular.x;
        scene->remove_child(box);
    }
    glUseProgram(0);
}

// A variant declares only the inputs its features read, and the code that reads one
// is built only with the features that declare it: each feature alone, and each left
// out of all, builds a program that compiles and links.
TEST_F(gl_lit_shader, each_variant_links_its_stages)
{
    std::vector<std::uint32_t> sets = {0};
    for (std::uint32_t bit = 1; bit < zorl::shader_feature::all; bit <<= 1) {
        sets.push_back(bit);
        sets.push_back(zorl::shader_feature::all & ~bit);
    }
    for (std::uint32_t features : sets) {
        GLint linked = GL_FALSE;
        glGetProgramiv(lit->variant(features).id(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << "features " << features;
    }
}

// A program of the lit vertex stage and a fragment stage of its own that reads the
// surface's colour, texture, diffuse colour and opacity under their own names (as a
// flat program drawn in the lit one's place does) is played by its variants too, and
// each variant hands it all of them.
TEST_F(gl_lit_shader, a_fragment_stage_of_its_own_reads_the_surface_in_every_variant)
{
    auto flat = std::make_shared<zorl::shader>(zorl::files::read("shader/default_vert.glsl").value_or(""),
                                               zorl::test::flat_fragment, zorl::shader::source_strings);
    flat->compile();
    ASSERT_TRUE(flat->takes_features()) << "played by its variants, as the lit program is";

    struct box_case {
        float x;
        bool textured;
        zorl::test::rgba8 expected;
    };
    // The textured box's texture is (200, 90, 90) over white vertices; the plain one's
    // vertices are (0.8, 0.6, 0.4); both materials' diffuse colour is (0.5, 1, 1).
    const box_case boxes[] = {{-0.8f, true, {100, 90, 90, 255}}, {0.8f, false, {102, 153, 102, 255}}};
    for (const box_case& b : boxes) {
        auto box = added_box(*scene, flat, b.textured ? glm::vec3(1.0f) : glm::vec3(0.8f, 0.6f, 0.4f), b.textured);
        auto surface = zorl::test::plain_material();
        surface->set_diffuse({0.5f, 1.0f, 1.0f});
        box->set_material(surface);
        box->set_position({b.x, 0.0f, 0.0f});
    }
    scene->camera()->set_position({0.0f, 0.0f, 3.0f});
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("lit_shader_fragment_of_its_own", width, height);
    GLint played = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &played);
    EXPECT_NE(played, GLint(flat->id())) << "drawn by a variant";
    for (const box_case& b : boxes) {
        const zorl::test::rgba8 seen = pixel_at({b.x, 0.0f, 0.5f});
        EXPECT_TRUE(zorl::test::near(seen, b.expected, 2)) << (b.textured ? "textured: " : "plain: ") << seen;
    }
    glUseProgram(0);
    for (const auto& child : scene->drawable_children())
        scene->remove_child(child);
}

} // namespace
