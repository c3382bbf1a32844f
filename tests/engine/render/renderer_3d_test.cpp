/*
 * Checks the 3D renderer by drawing small scenes and looking at the result from several sides:
 * pixels read back, draw statistics, GL state, and probe drawables that log when they are called
 * or keep the context they are given. A test fills the fixture's scene, calls draw_frame and then
 * inspects, because the pixels, the statistics and the light's matrix belong to the last frame
 * drawn. Tests of collect, select_fog_banks and the fog noise need no drawn frame and check the
 * returned data directly. Camera positions matter throughout, since culling, draw distances and
 * sorting are measured from the eye.
 */
#include "engine/render/renderer_3d.h"

#include "engine/scene/camera.h"
#include "engine/render/fog_noise.h"
#include "engine/render/frustum.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/gpu/shader.h"
#include "engine/scene/sky.h"
#include "engine/gpu/texture.h"
#include "tests/support/gl_context.h"
#include "tests/support/lit_scene.h"
#include "tests/support/renderer_test.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using zorl::test::rgba8;

class gl_renderer_3d : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        // The base set-up comes first: the scene, the renderer and the window used below belong to
        // it. A skip or failure raised in there returns only from the base function, so the window
        // is checked before the scene is touched.
        renderer_test::SetUp();
        if (!window)
            return;
        scene->camera()->set_position({0.0f, 0.0f, 5.0f});
    }

    // Unlit by default, so its pixels are exactly its colour.
    std::shared_ptr<zorl::mesh_instance_3d> add(const std::shared_ptr<zorl::mesh_3d>& mesh, glm::vec3 position,
                                                float dissolve = 1.0f, bool lit_material = false)
    {
        // Instances share the fixture's shader, but each call makes a material of its own. Tests
        // that want instances batched build them by hand with a shared material instead.
        auto instance = std::make_shared<zorl::mesh_instance_3d>(mesh);
        scene->add_child(instance);
        instance->set_shader(lit);
        instance->set_material(zorl::test::plain_material(dissolve, lit_material));
        instance->set_position(position);
        return instance;
    }
};

// What the background reads as where nothing was drawn. Half of 255 falls between two byte values,
// and the comparisons allow for rounding.
const rgba8 grey_pixel{128, 128, 128, 255};

TEST_F(gl_renderer_3d, an_opaque_box_shows_its_colour_at_the_centre_over_the_clear_colour)
{
    add(zorl::test::box_mesh({1.0f, 0.0f, 0.0f}), {0.0f, 0.0f, 0.0f});
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("renderer_3d_opaque_box", width, height);

    EXPECT_TRUE(zorl::test::near(pixel(width / 2, height / 2), rgba8{255, 0, 0, 255}, 2))
        << pixel(width / 2, height / 2);
    EXPECT_TRUE(zorl::test::near(pixel(5, 5), grey_pixel, 2)) << pixel(5, 5);
}

TEST_F(gl_renderer_3d, transparent_planes_are_blended_from_far_to_near)
{
    // Whatever order the scene keeps them in, the far plane is blended first.
    for (bool near_first : {true, false}) {
        SCOPED_TRACE(near_first ? "near added first" : "far added first");
        // A new scene for each order, so the planes of the first pass are gone; the renderer must
        // be pointed at it too.
        scene = std::make_shared<zorl::scene_3d>();
        scene->camera()->set_position({0.0f, 0.0f, 5.0f});
        renderer->set_scene(scene);
        auto near_plane = [&] { add(zorl::test::wall_mesh(1.0f, {1, 0, 0}), {0.5f, 0, 1}, 0.5f); };
        auto far_plane = [&] { add(zorl::test::wall_mesh(1.0f, {0, 0, 1}), {-0.5f, 0, 0}, 0.5f); };
        if (near_first) {
            near_plane();
            far_plane();
        } else {
            far_plane();
            near_plane();
        }
        renderer->draw_frame();
        zorl::test::save_framebuffer_png(near_first ? "renderer_3d_transparent_a" : "renderer_3d_transparent_b", width,
                                         height);
        // Grey, then half blue over it, then half red over that: (0.625, 0.125, 0.375).
        const glm::ivec2 overlap = screen({0.1f, 0.0f, 1.0f});
        // Step by step: grey (0.5, 0.5, 0.5) under half blue gives (0.25, 0.25, 0.75), and half
        // red over that gives (0.625, 0.125, 0.375). Blended the other way round, red and blue
        // would swap to 96 and 160, far beyond the tolerance of 4.
        EXPECT_TRUE(zorl::test::near(pixel(overlap.x, overlap.y), rgba8{160, 32, 96, 255}, 4))
            << pixel(overlap.x, overlap.y);
    }
}

TEST_F(gl_renderer_3d, layers_switch_off_and_limit_the_draw_distance)
{
    struct case_ {
        const char* name;
        int layer;
        zorl::layer_settings settings;
        float distance;
        bool drawn;
    };
    // The draw distance is exclusive: 29.9 is inside a limit of 30, and 30 itself is not. It is
    // measured to the object's position, for the near face of the 6-unit box at 30 is only 27
    // away.
    const case_ cases[] = {
        {"layer_on", 2, {true, 500000.0f}, 10.0f, true},
        {"layer_off", 3, {false, 500000.0f}, 10.0f, false},
        {"distance_29_9", 1, {true, 30.0f}, 29.9f, true},
        {"distance_30", 1, {true, 30.0f}, 30.0f, false},
    };
    // With the eye at the origin, a box at z = -d is exactly d away.
    scene->camera()->set_position({0.0f, 0.0f, 0.0f});
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = add(zorl::test::box_mesh({0, 1, 0}, glm::vec3(6.0f)), {0.0f, 0.0f, -c.distance});
        box->set_render_layer(c.layer);
        renderer->set_layer(c.layer, c.settings);
        renderer->draw_frame();
        zorl::test::save_framebuffer_png(std::string("renderer_3d_") + c.name, width, height);
        const rgba8 centre = pixel(width / 2, height / 2);
        // The two checks are complementary: the centre must be either the box's green or the plain
        // background, so any other colour fails in both kinds of case.
        EXPECT_EQ(zorl::test::near(centre, rgba8{0, 255, 0, 255}, 2), c.drawn) << centre;
        EXPECT_EQ(zorl::test::near(centre, grey_pixel, 2), !c.drawn) << centre;
        // The box would otherwise stand in front of, or behind, the next case's box. Layer
        // settings do stay in the renderer, which is why every case sets its own.
        scene->remove_child(box);
    }
    // A layer never set is drawn as far as 500000 and is added to the map.
    EXPECT_TRUE(renderer->layer(7).enabled);
    EXPECT_EQ(renderer->layer(7).draw_distance, 500000.0f);
}

// Unskinned instances of one mesh drawn together, as model instances are.
class instanced_box : public zorl::mesh_instance_3d {
public:
    using mesh_instance_3d::mesh_instance_3d;
    // Drawables with equal keys can be drawn as one batch. The mesh's address serves as the key,
    // so the members of a batch share the mesh that draw_batch takes from the object it is called
    // on.
    const void* batch_key() override { return mesh().get(); }
    // Called on one member for the whole batch: shader, texture and material come from this
    // object, and the others contribute only their model matrices.
    void draw_batch(zorl::draw_list& list, const zorl::draw_context& context,
                    const std::vector<zorl::render_object_3d*>& batch) override
    {
        list.polygon_mode(GL_FRONT_AND_BACK, GL_FILL);
        list.use_shader(shader());
        list.set_int("u_skinning_enabled", 0);
        list.set_int("u_instanced", 1);
        std::vector<glm::mat4> matrices;
        for (zorl::render_object_3d* object : batch)
            matrices.push_back(object->model_matrix());
        list.set_surface(context, mesh()->texture(), effective_material());
        // The matrices are moved into the list, so the draw does not depend on this local vector
        // after the function returns.
        list.draw_with_matrices(GL_TRIANGLES, mesh()->vertex_array(), mesh()->index_buffer(), mesh()->indices().size(),
                                std::move(matrices));
        // Uniform values stay with the program. Left at 1, the flag would make the next ordinary
        // drawable with the same shader take its matrix from the instance data.
        list.set_int("u_instanced", 0);
    }
};

TEST_F(gl_renderer_3d, identical_instances_are_drawn_in_one_instanced_call)
{
    // The five boxes share one mesh, one material and one shader, so nothing keeps them from being
    // drawn together.
    const auto mesh = zorl::test::box_mesh({1, 1, 0}, glm::vec3(0.6f));
    const auto material = zorl::test::plain_material(1.0f, false);
    std::vector<glm::vec3> places;
    for (int i = 0; i < 5; ++i) {
        places.push_back({-2.0f + float(i), 0.0f, 0.0f});
        auto box = std::make_shared<instanced_box>(mesh);
        scene->add_child(box);
        box->set_shader(lit);
        box->set_material(material);
        box->set_position(places.back());
    }
    // One plain drawable next to them, drawn on its own.
    add(zorl::test::box_mesh({0, 0, 1}, glm::vec3(0.6f)), {0.0f, 1.2f, 0.0f});

    renderer->draw_frame();
    zorl::test::save_framebuffer_png("renderer_3d_instanced", width, height);

    // One call for the five instances and one for the plain box. The pixel checks that follow show
    // that every instance still landed in its own place.
    EXPECT_EQ(renderer->draw_stats().draw_calls, 2u);
    for (const glm::vec3& place : places) {
        const glm::ivec2 at = screen(place);
        EXPECT_TRUE(zorl::test::near(pixel(at.x, at.y), rgba8{255, 255, 0, 255}, 2)) << pixel(at.x, at.y);
    }
    const glm::ivec2 plain = screen({0.0f, 1.2f, 0.0f});
    EXPECT_TRUE(zorl::test::near(pixel(plain.x, plain.y), rgba8{0, 0, 255, 255}, 2));
}

// Records nothing; notes the order the renderer asks it to draw in.
class probe : public zorl::render_object_3d {
public:
    // The log is held by reference and shared by a test's probes, so it must be alive whenever a
    // frame with this probe in it is drawn.
    probe(std::vector<std::string>& log, std::string name) : render_object_3d(""), log_(log), name_(std::move(name)) {}
    void draw(zorl::draw_list&, const zorl::draw_context&) override { log_.push_back(name_); }
    // Logs a single line with the batch's size, which tells a batched call apart from separate
    // draws.
    void draw_batch(zorl::draw_list&, const zorl::draw_context&,
                    const std::vector<zorl::render_object_3d*>& batch) override
    {
        log_.push_back("batch of " + std::to_string(batch.size()));
    }
    bool is_transparent() override { return transparent; }
    float bounding_radius() override { return radius; }
    const void* batch_key() override { return key; }

    // The renderer's questions are answered from these fields, so a test changes a probe's role by
    // setting them. The defaults describe an opaque drawable that is not culled (radius 0) and not
    // batched (null key).
    bool transparent = false;
    float radius = 0.0f;
    const void* key = nullptr;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// A sky that only logs its draw.
class sky_probe : public zorl::sky {
public:
    explicit sky_probe(std::vector<std::string>& log) : zorl::sky(nullptr), log_(log) {}
    void draw(zorl::draw_list&, const zorl::draw_context&) override { log_.push_back("sky"); }

private:
    std::vector<std::string>& log_;
};

TEST_F(gl_renderer_3d, records_unbatched_opaques_then_batches_then_the_sky_then_transparents_far_to_near)
{
    std::vector<std::string> log;
    // Only the address of this value matters: it is a key that several probes can share.
    const int key = 0;
    // The probes never draw with it, so empty sources will do. It serves only to be a different
    // shader from the one the other probes have.
    auto other_shader = std::make_shared<zorl::shader>("", "", zorl::shader::source_strings);
    auto make = [&](const std::string& name, glm::vec3 position) {
        auto p = std::make_shared<probe>(log, name);
        scene->add_child(p);
        p->set_position(position);
        return p;
    };
    scene->camera()->set_position({0.0f, 0.0f, 0.0f});
    make("plain a", {0, 0, -3});
    make("plain b", {0, 0, -4});
    for (int i = 0; i < 3; ++i)
        make("keyed", {0, 0, -5})->key = &key;
    // The key matches the three before it but the shader does not, so it must stay out of their
    // batch. Left alone in its group, it is drawn through draw and logs its own name, not a batch
    // of 1.
    auto alone = make("same key, other shader", {0, 0, -5});
    alone->key = &key;
    alone->set_shader(other_shader);
    // Added in neither rising nor falling order of distance, so the far-to-near result can only
    // come from sorting.
    for (float distance : {5.0f, 20.0f, 12.0f})
        make("transparent at " + std::to_string(int(distance)), {0, 0, -distance})->transparent = true;
    auto sky = std::make_shared<sky_probe>(log);
    scene->set_sky(sky);

    renderer->draw_frame();

    // Two plain ones, one batch, the one with the other shader, the sky and three transparent
    // ones: eight entries.
    ASSERT_EQ(log.size(), 8u);
    // The groups must follow one another, but the order inside the first two is not fixed, so
    // those are compared as sets. From the sky on, the exact order counts.
    EXPECT_EQ(std::set<std::string>(log.begin(), log.begin() + 2), (std::set<std::string>{"plain a", "plain b"}));
    EXPECT_EQ(std::set<std::string>(log.begin() + 2, log.begin() + 4),
              (std::set<std::string>{"batch of 3", "same key, other shader"}));
    EXPECT_EQ(std::vector<std::string>(log.begin() + 4, log.end()),
              (std::vector<std::string>{"sky", "transparent at 20", "transparent at 12", "transparent at 5"}));
    // The sky is moved to the eye before it is recorded.
    EXPECT_EQ(sky->position(), scene->camera()->position());
}

TEST_F(gl_renderer_3d, opaque_draws_switch_programs_once_each_when_met_by_turns)
{
    // Every box has its own material, and the scene's order meets the two programs
    // by turns: each program must still be used once.
    auto second = zorl::test::lit_shader();
    for (int i = 0; i < 8; ++i)
        add(zorl::test::box_mesh({1.0f, 0.0f, 0.0f}), {0.3f * float(i) - 1.0f, 0.0f, 0.0f});
    std::vector<std::shared_ptr<zorl::render_object_3d>> order;
    // The shaders are handed out along the order in which the scene itself lists its drawables,
    // which need not be the order of adding. That makes the programs alternate for certain.
    scene->drawables_into(order);
    ASSERT_EQ(order.size(), 8u);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i]->set_shader(i % 2 == 0 ? lit : second);

    renderer->draw_frame();

    EXPECT_EQ(renderer->draw_stats().draw_calls, 8u);
    // Drawn in the scene's order, the eight boxes would switch programs eight times; grouped by
    // program, two switches are enough.
    EXPECT_EQ(renderer->draw_stats().shader_switches, 2u);
}

// Keeps the contexts it is drawn with.
class context_probe : public zorl::render_object_3d {
public:
    context_probe() : render_object_3d("") {}
    // Stores a copy: the renderer reuses its context, so a reference would show later values
    // rather than those of this call.
    void draw(zorl::draw_list&, const zorl::draw_context& context) override { seen.push_back(context); }
    std::vector<zorl::draw_context> seen;
};

// The renderer keeps its snapshot of the drawables from frame to frame: a drawable
// taken out is drawn no more and let go, one put in is drawn from the next frame on.
TEST_F(gl_renderer_3d, a_drawable_taken_out_or_put_in_counts_from_the_next_frame)
{
    auto first = std::make_shared<context_probe>();
    auto second = std::make_shared<context_probe>();
    scene->add_child(first);
    renderer->draw_frame();
    renderer->draw_frame();
    // One draw for each of the two frames: with no shadow pass set up, a drawable is called once a
    // frame.
    EXPECT_EQ(first->seen.size(), 2u);

    scene->remove_child(first);
    scene->add_child(second);
    renderer->draw_frame();
    EXPECT_EQ(first->seen.size(), 2u);
    EXPECT_EQ(second->seen.size(), 1u);
    // This would fail if the renderer's snapshot still held the removed drawable after the next
    // frame, keeping it alive longer than the scene does.
    EXPECT_EQ(first.use_count(), 1); // nothing else holds it

    // The same drawable out and in again between two frames is still drawn.
    scene->remove_child(second);
    scene->add_child(second);
    renderer->draw_frame();
    EXPECT_EQ(second->seen.size(), 2u);
}

TEST_F(gl_renderer_3d, the_shadow_casters_draw_from_the_light_with_shadows_off)
{
    auto caster = std::make_shared<context_probe>();
    scene->add_child(caster);
    renderer->shadow_map().set_enabled(true);
    // The shadow pass needs both an enabled map and a depth shader. The probe records no draw
    // commands, so a shader without any source is enough to start the pass.
    renderer->set_depth_shader(std::make_shared<zorl::shader>("", "", zorl::shader::source_strings));

    renderer->draw_frame();
    // One call from the shadow pass and then one from the main pass, in that order, since the main
    // pass reads the map.
    ASSERT_EQ(caster->seen.size(), 2u);
    const zorl::draw_context& casting = caster->seen[0];
    const zorl::draw_context& main = caster->seen[1];
    EXPECT_TRUE(main.shadows_enabled);
    // The map is being written in this pass: no caster may sample it.
    EXPECT_FALSE(casting.shadows_enabled);
    // The light's combined matrix travels in the projection with an identity view, so a shader
    // that multiplies projection by view gets light space unchanged.
    EXPECT_EQ(casting.view, glm::mat4(1.0f));
    EXPECT_EQ(casting.projection, main.light_space);
    EXPECT_EQ(main.light_space, renderer->shadow_map().last_light_space());

    // No shadow pass with the light off, or without a depth shader.
    scene->light()->set_enabled(false);
    // Emptied so that index 0 is a draw of the coming frame and not one of the earlier ones.
    caster->seen.clear();
    renderer->draw_frame();
    ASSERT_EQ(caster->seen.size(), 1u);
    EXPECT_FALSE(caster->seen[0].shadows_enabled);
    // The light goes back on before the depth shader is taken away, so that the missing shader is
    // the only reason for the second frame to have no shadow pass.
    scene->light()->set_enabled(true);
    renderer->set_depth_shader(nullptr);
    caster->seen.clear();
    renderer->draw_frame();
    ASSERT_EQ(caster->seen.size(), 1u);
    EXPECT_FALSE(caster->seen[0].shadows_enabled);
}

// A context probe that may refuse to cast a shadow.
class caster_probe : public context_probe {
public:
    bool casts_shadow() override { return casts; }
    bool casts = true;
    // Draws with the light's matrices and the camera's, in that order.
    std::pair<int, int> passes(const glm::mat4& light_space) const
    {
        int shadow = 0, main = 0;
        for (const zorl::draw_context& c : seen)
            (c.view == glm::mat4(1.0f) && c.projection == light_space ? shadow : main) += 1;
        return {shadow, main};
    }
};

TEST_F(gl_renderer_3d, shadow_casters_are_chosen_by_visibility_their_flag_and_the_map_distance_alone)
{
    renderer->shadow_map().set_enabled(true);
    renderer->set_depth_shader(std::make_shared<zorl::shader>("", "", zorl::shader::source_strings));
    // The last two positions in the table are worked out from this distance, so another default
    // should stop the test here instead of giving puzzling counts.
    ASSERT_EQ(renderer->shadow_map().distance(), 120.0f);
    renderer->set_layer(4, {false, 500000.0f});
    renderer->set_layer(5, {true, 50.0f});

    struct case_ {
        const char* name;
        glm::vec3 position; // the eye is at (0, 0, 5), looking down -z
        bool casts, visible;
        int layer, shadow_draws, main_draws;
    };
    // With the eye at z = 5, z = -115 is exactly 120 away and still casts, while -115.5 is 120.5
    // away and does not: this limit includes its end point, unlike a layer's draw distance. The
    // drawable at z = -55 is 60 away, beyond its layer's 50, and is left out of the main pass
    // only.
    const case_ cases[] = {
        {"plain", {0, 0, 0}, true, true, 0, 1, 1},
        {"no shadow", {0, 0, 0}, false, true, 0, 0, 1},
        {"hidden", {0, 0, 0}, true, false, 0, 0, 0},
        // Layers and draw distances do not limit the shadow pass.
        {"layer off", {0, 0, 0}, true, true, 4, 1, 0},
        {"beyond the layer's distance", {0, 0, -55}, true, true, 5, 1, 0},
        {"at the map distance", {0, 0, -115}, true, true, 0, 1, 1},
        {"beyond the map distance", {0, 0, -115.5f}, true, true, 0, 0, 1},
    };
    std::vector<std::shared_ptr<caster_probe>> probes;
    for (const case_& c : cases) {
        auto p = std::make_shared<caster_probe>();
        scene->add_child(p);
        p->set_position(c.position);
        p->casts = c.casts;
        p->set_visible(c.visible);
        p->set_render_layer(c.layer);
        probes.push_back(p);
    }
    renderer->draw_frame();
    // Read after draw_frame, because the frame computes the light's matrix and the probes are
    // compared with the one they were drawn with.
    const glm::mat4 light_space = renderer->shadow_map().last_light_space();
    for (std::size_t i = 0; i < probes.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(probes[i]->passes(light_space), std::make_pair(cases[i].shadow_draws, cases[i].main_draws));
    }
}

TEST_F(gl_renderer_3d, only_drawables_with_a_bounding_radius_are_frustum_culled)
{
    std::vector<std::string> log;
    scene->camera()->set_position({0.0f, 0.0f, 0.0f});
    // Both straight behind the camera.
    auto unbounded = std::make_shared<probe>(log, "radius 0");
    auto bounded = std::make_shared<probe>(log, "radius 1");
    bounded->radius = 1.0f;
    auto in_view = std::make_shared<probe>(log, "radius 1 in view");
    in_view->radius = 1.0f;
    for (auto& p : {unbounded, bounded, in_view})
        scene->add_child(p);
    unbounded->set_position({0, 0, 10});
    bounded->set_position({0, 0, 10});
    in_view->set_position({0, 0, -10});

    renderer->draw_frame();
    // Sorted because the order of drawing among opaque drawables is not what is tested here.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"radius 0", "radius 1 in view"}));
}

// The GL state that rendering into a texture could disturb, taken before and after so that the two
// can be compared as a whole. To cover another piece of state, add it both to take and to the
// comparison.
struct gl_snapshot {
    GLint framebuffer = 0;
    GLint viewport[4] = {};
    GLfloat clear[4] = {};
    GLboolean depth_writes = GL_FALSE;
    GLint blend[4] = {};
    GLboolean blend_on = GL_FALSE, depth_on = GL_FALSE, scissor_on = GL_FALSE;

    static gl_snapshot take()
    {
        gl_snapshot s;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.framebuffer);
        glGetIntegerv(GL_VIEWPORT, s.viewport);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clear);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depth_writes);
        glGetIntegerv(GL_BLEND_SRC_RGB, &s.blend[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &s.blend[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blend[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blend[3]);
        s.blend_on = glIsEnabled(GL_BLEND);
        s.depth_on = glIsEnabled(GL_DEPTH_TEST);
        s.scissor_on = glIsEnabled(GL_SCISSOR_TEST);
        return s;
    }

    // Clear colours are compared exactly, so a value restored only approximately counts as a
    // difference.
    bool operator==(const gl_snapshot& o) const
    {
        return framebuffer == o.framebuffer && std::equal(viewport, viewport + 4, o.viewport) &&
            std::equal(clear, clear + 4, o.clear) && depth_writes == o.depth_writes &&
            std::equal(blend, blend + 4, o.blend) && blend_on == o.blend_on && depth_on == o.depth_on &&
            scissor_on == o.scissor_on;
    }
};

TEST_F(gl_renderer_3d, render_to_texture_restores_every_state_it_touched)
{
    add(zorl::test::box_mesh({1, 0, 1}), {0, 0, 0});
    zorl::render_texture target;
    ASSERT_TRUE(target.resize(64, 48));
    zorl::test::framebuffer other(32, 32);

    struct setting {
        GLuint framebuffer;
        bool on;
        GLenum factors[4];
    };
    // The two settings are opposites wherever a state has two values. A state that the renderer
    // leaves at some fixed value instead of restoring it will therefore fail in at least one of
    // them.
    const setting settings[] = {{other.id(), true, {GL_ONE, GL_ZERO, GL_SRC_COLOR, GL_DST_ALPHA}},
                                {0, false, {GL_DST_COLOR, GL_ONE, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}}};
    for (const setting& s : settings) {
        glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
        glViewport(3, 4, 50, 60);
        glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
        glDepthMask(s.on ? GL_FALSE : GL_TRUE);
        glBlendFuncSeparate(s.factors[0], s.factors[1], s.factors[2], s.factors[3]);
        for (GLenum capability : {GL_BLEND, GL_SCISSOR_TEST})
            s.on ? glEnable(capability) : glDisable(capability);
        // The depth test runs against the other switches, so setting them all the same way would
        // be noticed too.
        s.on ? glDisable(GL_DEPTH_TEST) : glEnable(GL_DEPTH_TEST);
        // Taken after the last change and right before the call, so any difference afterwards
        // comes from render_to_texture.
        const gl_snapshot before = gl_snapshot::take();

        renderer->render_to_texture(scene, target, glm::vec4(0.0f));

        EXPECT_TRUE(gl_snapshot::take() == before);
        // The call leaves the scene's viewport size at the size of the target, 64 by 48; unlike
        // the GL state, this is not put back.
        EXPECT_EQ(scene->viewport_size(), glm::vec2(64, 48));
    }

    // The call has restored the earlier binding, so the target must be bound again before its
    // pixels can be read.
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    const std::vector<rgba8> drawn = zorl::test::read_pixels(64, 48);
    zorl::test::save_png("renderer_3d_render_to_texture", 64, 48, drawn);
    // Pixels are stored row by row, 64 to a row, so 24 * 64 + 32 is the middle of the picture,
    // where the opaque box stands. Pixel 0 is a corner the box does not reach and keeps the
    // transparent clear colour.
    EXPECT_TRUE(zorl::test::near(drawn[24 * 64 + 32], rgba8{255, 0, 255, 255}, 2)) << drawn[24 * 64 + 32];
    EXPECT_EQ(drawn[0], (rgba8{0, 0, 0, 0}));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Nothing at all for a null scene.
    const gl_snapshot before = gl_snapshot::take();
    renderer->render_to_texture(nullptr, target, glm::vec4(1.0f));
    EXPECT_TRUE(gl_snapshot::take() == before);
}

TEST_F(gl_renderer_3d, the_gpu_time_is_a_frame_old_and_the_frame_clock_runs_forward)
{
    renderer->draw_frame();
    // No earlier frame has been measured yet, so the first one reports 0.
    EXPECT_EQ(renderer->gpu_milliseconds(), 0.0f);
    EXPECT_EQ(renderer->frame_count(), 1u);
    for (int i = 0; i < 5; ++i) {
        const float before = renderer->time();
        renderer->draw_frame();
        EXPECT_GE(renderer->frame_seconds(), 0.0f);
        // Equality is allowed, since two quick frames may fall on the same clock reading.
        EXPECT_GE(renderer->time(), before);
    }
    // Makes the GPU finish the earlier frames, so their timing is ready when the next draw_frame
    // collects it.
    glFinish();
    renderer->draw_frame();
    EXPECT_GT(renderer->gpu_milliseconds(), 0.0f);
}

TEST_F(gl_renderer_3d, the_context_projection_follows_the_camera_and_viewport)
{
    scene->set_viewport_size({320.0f, 0.0f});
    zorl::draw_context context;
    // Fills the context from the scene without drawing anything, so the matrices can be checked on
    // their own.
    renderer->collect(scene, context);
    // The camera's fov of 45 is taken as radians.
    EXPECT_NEAR(context.projection[1][1], 1.0f / std::tan(22.5f), 1e-4f);
    // The element is 1 / tan(fov / 2). With 45 radians, half is 22.5, whose tangent is about
    // 0.558, giving 1.793; 45 degrees would give 2.414. The fixed number pins the unit
    // independently of the formula above.
    EXPECT_NEAR(context.projection[1][1], 1.793f, 1e-3f);
    // Height 0: aspect 1.
    EXPECT_FLOAT_EQ(context.projection[0][0], context.projection[1][1]);
    EXPECT_EQ(context.eye_position, glm::vec3(0, 0, 5));
}

TEST_F(gl_renderer_3d, a_context_collected_over_keeps_nothing_of_the_last_scene)
{
    // The renderer collects every render into the context it keeps.
    auto lamp_lit = std::make_shared<zorl::scene_3d>();
    lamp_lit->set_viewport_size({320.0f, 200.0f});
    auto lamp = std::make_shared<zorl::point_light>(glm::vec3(1.0f), 50.0f);
    // The lamp and the fog bank further down are placed in front of the new scene's camera, so
    // culling does not remove them before the test can see them collected.
    lamp->set_position({0.0f, 0.0f, -10.0f});
    lamp_lit->add_child(lamp);
    zorl::fog_settings fog;
    fog.distance_fog_enabled = true;
    zorl::fog_bank_data bank;
    bank.enabled = true;
    bank.centre = {0.0f, 0.0f, -20.0f};
    bank.radius = 10.0f;
    bank.top = 5.0f;
    bank.density = 1.0f;
    fog.banks.push_back(bank);
    lamp_lit->set_fog(fog);

    zorl::draw_context kept;
    renderer->collect(lamp_lit, kept);
    // The context must really hold a lamp and a bank first, or finding none after the second
    // collect would prove nothing.
    ASSERT_EQ(kept.point_lights.size(), 1u);
    ASSERT_EQ(kept.fog.banks.size(), 1u);
    // These are set by hand to values other than the defaults, so that the second collect has
    // something to reset.
    kept.shadows_enabled = true;
    kept.light_space = glm::mat4(2.0f);
    kept.shadow_softness = 3.0f;

    scene->set_viewport_size({64.0f, 48.0f});
    renderer->collect(scene, kept);
    // A context without any past, filled from the same scene, gives the values that the reused one
    // must match.
    zorl::draw_context fresh;
    renderer->collect(scene, fresh);
    EXPECT_TRUE(kept.point_lights.empty());
    EXPECT_TRUE(kept.fog.banks.empty());
    EXPECT_FALSE(kept.fog.distance_fog_enabled);
    EXPECT_FALSE(kept.shadows_enabled);
    EXPECT_EQ(kept.light_space, glm::mat4(1.0f));
    EXPECT_EQ(kept.shadow_softness, 1.0f);
    EXPECT_EQ(kept.viewport_size, fresh.viewport_size);
    EXPECT_EQ(kept.projection, fresh.projection);
    EXPECT_EQ(kept.view, fresh.view);
    EXPECT_EQ(kept.eye_position, fresh.eye_position);
}

} // namespace

namespace {

TEST(fog_noise, is_the_same_on_every_run_and_tiles_across_its_edges)
{
    const std::vector<std::uint8_t> a = zorl::fog_noise_image();
    ASSERT_EQ(a.size(), std::size_t(zorl::fog_noise_size) * zorl::fog_noise_size);
    EXPECT_EQ(a, zorl::fog_noise_image());
    const int n = zorl::fog_noise_size;
    // The image has one byte per texel, stored row by row.
    auto at = [&](int x, int y) { return int(a[std::size_t(y) * n + std::size_t(x)]); };
    // Across the seam a step is no larger than the largest step inside the picture.
    int inside = 0, seam = 0;
    // Steps between neighbours are measured along rows and columns alike. The seam is the step
    // from the last texel back to the first, which is what a repeating texture puts side by side.
    for (int i = 0; i < n; ++i) {
        for (int j = 1; j < n; ++j)
            inside = std::max({inside, std::abs(at(j, i) - at(j - 1, i)), std::abs(at(i, j) - at(i, j - 1))});
        seam = std::max({seam, std::abs(at(0, i) - at(n - 1, i)), std::abs(at(i, 0) - at(i, n - 1))});
    }
    EXPECT_LE(seam, inside);
    // In a flat image every step is 0 and the seam check would pass by itself; this and the two
    // range checks below demand real contrast.
    EXPECT_GT(inside, 0);
    const auto [low, high] = std::minmax_element(a.begin(), a.end());
    EXPECT_LT(*low, 60);
    EXPECT_GT(*high, 195);
}

// The banks select_fog_banks keeps, into scratch lists that one test reuses over all
// its cases as the renderer reuses its own over frames: each choice starts clean.
struct fog_choice {
    std::vector<std::pair<float, zorl::fog_bank_data>> candidates;
    std::vector<zorl::fog_bank_data> kept;

    // The returned reference is to the list that the next call overwrites. A caller that needs the
    // banks for longer has to copy them, as the tests do with a plain auto.
    const std::vector<zorl::fog_bank_data>& operator()(const zorl::fog_settings& fog, const glm::vec3& eye,
                                                       const zorl::frustum& frustum)
    {
        zorl::renderer_3d::select_fog_banks(fog, eye, frustum, candidates, kept);
        return kept;
    }
};

// A bank of radius 10, so its side nearest to an eye at x = 0 lies at x - 10.
zorl::fog_bank_data bank_at(float x, float density = 1.0f)
{
    zorl::fog_bank_data bank;
    bank.enabled = true;
    bank.centre = {x, 0, 0};
    bank.radius = 10.0f;
    bank.top = 5.0f;
    bank.density = density;
    return bank;
}

TEST(select_fog_banks, keeps_enabled_banks_within_the_cut_off_faded_near_it)
{
    fog_choice choose;
    const zorl::frustum everywhere; // all planes zero: everything is inside
    struct case_ {
        const char* name;
        bool fog_on;
        float fog_far;
        float edge; // horizontal distance from the eye to the bank's near side
        bool kept;
        float density;
    };
    // The cut-off is 600, or the fog's far distance where fog is on and that is nearer. The
    // expected densities fit a smooth step over its last quarter: for 200 the fade runs from 150
    // to 200, and 175 is half way at 0.5. For 600 it starts at 450, so at 599 the remaining share
    // is t = 1/150, and 3t² - 2t³ is about 0.00013.
    const case_ cases[] = {
        {"inside the bank", false, 1000, -5, true, 1.0f},
        {"fog off, 599 away", false, 1000, 599, true, 0.000132f},
        {"fog off, 600 away", false, 1000, 600, false, 0.0f},
        {"fog far 200, 150 away", true, 200, 150, true, 1.0f},
        {"fog far 200, 175 away", true, 200, 175, true, 0.5f},
        {"fog far 200, 200 away", true, 200, 200, false, 0.0f},
        {"fog far 1000, 599 away", true, 1000, 599, true, 0.000132f},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        zorl::fog_settings fog;
        fog.distance_fog_enabled = c.fog_on;
        fog.distance_fog_far = c.fog_far;
        // The centre is set 10 further out than the wanted edge distance, which cancels the bank's
        // radius. The eye is 50 above it, and that height must not count towards the distance.
        fog.banks = {bank_at(c.edge + 10.0f)};
        const auto kept = choose(fog, glm::vec3(0, 50, 0), everywhere);
        // An assertion and not an expectation, because the density check below reads the first
        // element.
        ASSERT_EQ(kept.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            // The tolerance is a share of the expected value: a fixed one loose enough for 1.0
            // would accept anything for 0.000132.
            EXPECT_NEAR(kept[0].density, c.density, c.density * 0.02f);
        }
    }

    zorl::fog_settings fog;
    // One bank has no density and the other is disabled. The eye is inside both, so distance
    // cannot be what drops them.
    fog.banks = {bank_at(0.0f, 0.0f), bank_at(1.0f)};
    fog.banks[1].enabled = false;
    EXPECT_TRUE(choose(fog, glm::vec3(0), everywhere).empty());
}

// Against a real view (the default camera at the origin looking down -z): a bank is
// kept while the sphere around its box (centred half way up, reaching its rim and
// its top) touches the frustum.
TEST(select_fog_banks, banks_out_of_view_are_dropped)
{
    fog_choice choose;
    const auto camera = std::make_shared<zorl::scene_3d>()->camera();
    // Projection times view takes world points to clip space, so the planes drawn from it can be
    // tested against bank positions in world space.
    const zorl::frustum view(camera->projection_matrix(1.0f) * camera->view_matrix());
    struct case_ {
        const char* name;
        glm::vec3 centre;
        float radius, top;
        bool kept;
    };
    // Top counts from the centre's height. The tall low bank reaches from y = -30 to 10, so its
    // sphere is centred at -10 with radius sqrt(2² + 20²) = 20.1 and touches the view. The short
    // one is centred at -28 with radius 2.8 and stays below it.
    const case_ cases[] = {
        {"ahead", {0, 0, -50}, 10, 5, true},
        {"behind", {0, 0, 50}, 10, 5, false},
        {"far to the side", {60, 0, -20}, 10, 5, false},
        {"its rim reaching in from the side", {20, 0, -20}, 14, 5, true},
        {"low, but tall enough to reach the view", {0, -30, -10}, 2, 40, true},
        {"low and short", {0, -30, -10}, 2, 4, false},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        zorl::fog_settings fog;
        zorl::fog_bank_data bank = bank_at(0.0f);
        bank.centre = c.centre;
        bank.radius = c.radius;
        bank.bottom = 0.0f;
        bank.top = c.top;
        fog.banks = {bank};
        EXPECT_EQ(choose(fog, glm::vec3(0.0f), view).size(), c.kept ? 1u : 0u);
    }
}

TEST(select_fog_banks, sends_the_sixteen_nearest_farthest_first)
{
    fog_choice choose;
    zorl::fog_settings fog;
    // 7 and 20 share no factor, so i * 7 % 20 meets each number from 0 to 19 once. The banks thus
    // stand 20 apart but are added in mixed order.
    for (int i = 0; i < 20; ++i)
        fog.banks.push_back(bank_at(float((i * 7) % 20) * 20.0f));
    // Twice over the same scratch, as on two frames: the second choice is the first's.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const auto kept = choose(fog, glm::vec3(0), zorl::frustum{});
        ASSERT_EQ(kept.size(), 16u);
        // The sixteen nearest stand at x = 0 to 300 and those at 320 to 380 are dropped. Farthest
        // first, the list runs from 300 at index 0 down to 0 at index 15.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(kept[std::size_t(i)].centre.x, float(15 - i) * 20.0f);
    }
}

} // namespace

namespace {

// The whole frame at once: directional light with a shadow on the ground, two
// point lights, distance fog, a see-through wall and a glowing light source.
TEST_F(gl_renderer_3d, draws_a_lit_scene_with_shadow_point_lights_fog_transparency_and_bloom)
{
    auto camera = scene->camera();
    camera->set_position({0.0f, 6.0f, 12.0f});
    camera->set_rotation({-25.0f, 0.0f, 0.0f});
    renderer->set_clear_colour({0.05f, 0.05f, 0.08f});

    auto sun = std::make_shared<zorl::light>();
    sun->set_rotation({50.0f, 220.0f, 0.0f});
    sun->set_ambient(glm::vec3(0.25f));
    scene->set_light(sun);
    for (auto [colour, position] : {std::pair{glm::vec3(0, 1, 0), glm::vec3(4.0f, 0.4f, -1.0f)},
                                    std::pair{glm::vec3(1, 0, 0), glm::vec3(-4.0f, 0.4f, 3.0f)}}) {
        auto lamp = std::make_shared<zorl::point_light>(colour, 5.0f);
        lamp->set_intensity(3.0f);
        lamp->set_position(position);
        scene->add_child(lamp);
    }
    zorl::fog_settings fog;
    fog.distance_fog_enabled = true;
    fog.distance_fog_near = 15.0f;
    fog.distance_fog_far = 40.0f;
    fog.distance_fog_color = {0.6f, 0.7f, 0.9f};
    scene->set_fog(fog);

    renderer->shadow_map().set_enabled(true);
    // Casters further than 20 from the eye are left out of the shadow map; the middle box, about
    // 13 away, is well within.
    renderer->shadow_map().set_distance(20.0f);
    renderer->set_depth_shader(zorl::test::depth_shader());

    add(zorl::test::ground_mesh(10.0f, glm::vec3(0.8f)), {0, 0, 0}, 1.0f, true);
    add(zorl::test::box_mesh({0.8f, 0.3f, 0.2f}, glm::vec3(2.0f)), {0, 1, 0}, 1.0f, true);
    // The box is 8 deep, so its front face is at z = -30, some 42 from the eye and past the fog's
    // far distance of 40. The check below samples that face and expects pure fog colour.
    add(zorl::test::box_mesh({0.3f, 0.3f, 0.3f}, glm::vec3(8.0f)), {0, 4, -34}, 1.0f, true);
    add(zorl::test::wall_mesh(1.0f, {0, 0, 1}), {3.5f, 1.5f, 3.0f}, 0.5f);
    // Far above the bloom threshold: only its glow reaches the pixels around it.
    add(zorl::test::box_mesh(glm::vec3(6.0f), glm::vec3(0.3f)), {-3.0f, 3.0f, 0.0f});

    renderer->draw_frame();
    zorl::test::save_framebuffer_png("renderer_3d_lit_scene", width, height);
    auto at = [&](glm::vec3 world) {
        const glm::ivec2 p = screen(world);
        return pixel(p.x, p.y);
    };

    // The sun's shadow: the ground beside the box towards which the light travels is
    // dark, the ground on the other side is lit.
    const rgba8 shadowed = at({-1.5f, 0.0f, -1.7f});
    const rgba8 sunlit = at({1.5f, 0.0f, -1.7f});
    // The two points mirror each other across the box at the same depth, so apart from the shadow
    // they are lit much alike; the margin of 60 leaves room for the rest.
    EXPECT_LT(int(shadowed.r) + 60, int(sunlit.r)) << shadowed << " " << sunlit;
    EXPECT_GT(int(shadowed.r), 20) << "the ambient light still reaches the shadow";
    // The point lights colour the ground near them.
    const rgba8 green_lamp = at({4.0f, 0.0f, -1.0f});
    const rgba8 red_lamp = at({-4.0f, 0.0f, 3.0f});
    EXPECT_GT(int(green_lamp.g), int(green_lamp.r) + 40) << green_lamp;
    EXPECT_GT(int(red_lamp.r), int(red_lamp.g) + 40) << red_lamp;
    // Beyond the fog's far distance the far box is the fog's colour.
    EXPECT_TRUE(zorl::test::near(at({0.0f, 4.0f, -30.0f}), rgba8{153, 178, 230, 255}, 3)) << at({0.0f, 4.0f, -30.0f});
    // The ground shows through the half-transparent blue wall.
    const rgba8 through = at({3.5f, 1.5f, 3.0f});
    // Blue has to lead because of the wall, while red can only come from behind it, as the wall
    // itself has none.
    EXPECT_GT(int(through.b), int(through.r) + 60) << through;
    EXPECT_GT(int(through.r), 40) << through;
    // Bloom: the dark background next to the bright box glows; far from it, it does not.
    const glm::ivec2 bright = screen({-3.0f, 3.0f, 0.0f});
    // Both samples share the bright box's column: one is just outside the small box, the other
    // close to the picture's border.
    const rgba8 beside = pixel(bright.x, bright.y - 9);
    const rgba8 far_away = pixel(bright.x, 3);
    EXPECT_GT(int(beside.r), int(far_away.r) + 20) << beside << " " << far_away;
    // This is the clear colour itself: 0.05 * 255 rounds to 13 and 0.08 * 255 to 20. The glow must
    // have faded out completely here.
    EXPECT_TRUE(zorl::test::near(far_away, rgba8{13, 13, 20, 255}, 2)) << far_away;
}

} // namespace
