#include "engine/render/renderer_3d.h"

#include "engine/scene/camera.h"
#include "engine/scene/material.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/gpu/shader.h"
#include "tests/support/gl_context.h"
#include "tests/support/lit_scene.h"
#include "tests/support/renderer_test.h"

#include <GL/glew.h>

#include <algorithm>

namespace {

using zorl::test::rgba8;

// A box whose eight corners are shared, normals pointing out through the corners, so
// pushing the vertices out along their normals grows the whole box: a true rim.
std::shared_ptr<zorl::mesh_3d> round_box(const glm::vec3& colour)
{
    std::vector<zorl::vertex> vertices;
    for (int i = 0; i < 8; ++i) {
        zorl::vertex v;
        v.position = {i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
        v.normal = glm::normalize(v.position);
        v.colour = colour;
        vertices.push_back(v);
    }
    // Counter-clockwise seen from outside.
    const std::vector<std::uint32_t> indices = {
        1, 3, 7, 1, 7, 5, // +x
        0, 4, 6, 0, 6, 2, // -x
        2, 6, 7, 2, 7, 3, // +y
        0, 1, 5, 0, 5, 4, // -y
        4, 5, 7, 4, 7, 6, // +z
        0, 2, 3, 0, 3, 1, // -z
    };
    return std::make_shared<zorl::mesh_3d>(vertices, indices, nullptr);
}

class gl_outline_passes : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        renderer_test::SetUp();
        if (!window)
            return;
        renderer->bloom().set_enabled(false);
        renderer->set_clear_colour({0.5f, 0.5f, 0.5f});
        outline = std::make_shared<zorl::shader>("shader/outline_vert.glsl", "shader/outline_frag.glsl",
                                                 zorl::shader::source_files);
        outline->compile();
        renderer->set_outline_shader(outline);
        fresh_scene();
    }

    void TearDown() override
    {
        outline.reset();
        renderer_test::TearDown();
    }

    void fresh_scene()
    {
        scene = std::make_shared<zorl::scene_3d>();
        scene->camera()->set_position({0.0f, 0.0f, 5.0f});
        renderer->set_scene(scene);
    }

    // Unlit, so its pixels are exactly its colour.
    std::shared_ptr<zorl::mesh_instance_3d> add(const std::shared_ptr<zorl::mesh_3d>& mesh, glm::vec3 position,
                                                float dissolve = 1.0f)
    {
        auto instance = std::make_shared<zorl::mesh_instance_3d>(mesh);
        scene->add_child(instance);
        instance->set_shader(lit);
        auto material = zorl::test::plain_material(dissolve, false);
        material->set_blend_mode(1);
        instance->set_material(material);
        instance->set_position(position);
        return instance;
    }

    std::shared_ptr<zorl::shader> outline;
};

const rgba8 outline_grey{128, 128, 128, 255};
const rgba8 outline_yellow{255, 255, 0, 255};

// The rim lies just outside the silhouette; inside, the box keeps its colour; where
// a wall stands in front, the rim is hidden although the silhouette was marked.
TEST_F(gl_outline_passes, the_outline_rim_is_drawn_outside_the_silhouette_and_hidden_behind_a_wall)
{
    auto box = add(round_box({0, 0, 1}), {0, 0, 0});
    box->set_outline({1, 1, 0}, 0.25f);
    // A wall in front of the box's lower half, reaching below it.
    add(zorl::test::wall_mesh(1.0f, {0, 1, 0}), {0, -1.0f, 1.5f});
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("outline_rim_and_wall", width, height);

    EXPECT_EQ(pixel(screen({0, 0.3f, 0.5f})), (rgba8{0, 0, 255, 255}));      // the box's own face
    EXPECT_EQ(pixel(screen({0.6f, 0.3f, 0.5f})), outline_yellow);            // rim, right of the face
    EXPECT_EQ(pixel(screen({0, 0.6f, 0.5f})), outline_yellow);               // rim, above it
    EXPECT_EQ(pixel(screen({1.2f, 0.3f, 0.5f})), outline_grey);              // beyond the rim
    EXPECT_EQ(pixel(screen({0.6f, -0.35f, 0.5f})), (rgba8{0, 255, 0, 255})); // rim behind the wall

    GLint stencil_test = 1, stencil_mask = 0, depth_test = 0;
    GLboolean colour_mask[4] = {};
    glGetIntegerv(GL_STENCIL_TEST, &stencil_test);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencil_mask);
    glGetIntegerv(GL_DEPTH_TEST, &depth_test);
    glGetBooleanv(GL_COLOR_WRITEMASK, colour_mask);
    EXPECT_EQ(stencil_test, 0);
    EXPECT_EQ(stencil_mask & 0xFF, 0xFF);
    EXPECT_EQ(depth_test, 1);
    EXPECT_TRUE(colour_mask[0] && colour_mask[1] && colour_mask[2] && colour_mask[3]);
}

// Every drawable gets its own stencil: two overlapping outlined boxes each show
// their rim over the other's face, whichever is walked first.
TEST_F(gl_outline_passes, rims_of_overlapping_drawables_overlap)
{
    auto left = add(round_box({0, 0, 1}), {-0.4f, 0, 0});
    auto right = add(round_box({1, 0, 0}), {0.4f, 0.3f, 0});
    left->set_outline({1, 1, 0}, 0.25f);
    right->set_outline({1, 1, 0}, 0.25f);
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("outline_overlapping_rims", width, height);
    // Just right of the left box's face, over the right box; just below the right
    // box's face, over the left box.
    EXPECT_EQ(pixel(screen({0.2f, -0.15f, 0.5f})), outline_yellow);
    EXPECT_EQ(pixel(screen({-0.2f, -0.3f, 0.5f})), outline_yellow);
}

// The GL state the highlight passes set and restore.
struct highlight_state {
    GLint blend = 0, source = 0, destination = 0, cull = 0, cull_face = 0;
    GLboolean depth_writes = GL_FALSE;

    static highlight_state take()
    {
        highlight_state s;
        glGetIntegerv(GL_BLEND, &s.blend);
        glGetIntegerv(GL_BLEND_SRC_RGB, &s.source);
        glGetIntegerv(GL_BLEND_DST_RGB, &s.destination);
        glGetIntegerv(GL_CULL_FACE, &s.cull);
        glGetIntegerv(GL_CULL_FACE_MODE, &s.cull_face);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depth_writes);
        return s;
    }
    bool operator==(const highlight_state&) const = default;
};

// With nothing glowing in view the glow pass plays nothing and touches no GL state: a
// frame ends as it does with no highlight passes at all (no outline shader), the
// blending the main pass left included. A glowing drawable on a switched-off layer
// does not count.
TEST_F(gl_outline_passes, a_frame_with_nothing_glowing_in_view_ends_as_the_main_pass_left_it)
{
    add(round_box({0, 0, 1}), {0, 0, 0});
    auto hidden = add(round_box({0, 0, 1}), {1.5f, 0, 0});
    hidden->set_glow({1, 0, 0}, 0.3f);
    hidden->set_render_layer(4);
    renderer->set_layer(4, {false, 100.0f});

    renderer->set_outline_shader(nullptr);
    renderer->draw_frame();
    const highlight_state main_pass = highlight_state::take();
    const std::uint64_t main_draws = renderer->draw_stats().draw_calls;
    const std::vector<rgba8> unlit = zorl::test::read_pixels(width, height);
    ASSERT_EQ(main_pass.blend, 1) << "the main pass leaves blending on, which a glow pass would turn off";

    renderer->set_outline_shader(outline);
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("glow_pass_with_nothing_glowing", width, height);
    EXPECT_TRUE(highlight_state::take() == main_pass);
    EXPECT_EQ(renderer->draw_stats().draw_calls, main_draws);
    EXPECT_TRUE(zorl::test::read_pixels(width, height) == unlit) << "no halo where the hidden box stands";
    EXPECT_EQ(pixel(screen({1.5f, 0.62f, 0.5f})), outline_grey);
}

// Glow is added onto the picture. A see-through glowing drawable leaves alpha
// blending and depth writes behind in its commands; the glows walked after it must
// still be added, not painted over.
TEST_F(gl_outline_passes, every_glow_is_added_even_after_a_see_through_one)
{
    const glm::vec3 glow{0.25f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i)
        add(round_box({0, 0, 1}), {0, 0, 0});
    // The walk follows the scene's ownership order: the first one walked is made
    // see-through, so both opaque ones come after it.
    std::vector<std::shared_ptr<zorl::render_object_3d>> boxes;
    for (const auto& drawable : scene->drawable_children())
        boxes.push_back(drawable);
    ASSERT_EQ(boxes.size(), 3u);
    auto see_through = zorl::test::plain_material(0.5f, false);
    see_through->set_blend_mode(1);
    boxes[0]->set_material(see_through);
    boxes[1]->set_position({-1.5f, 0, 0});
    boxes[2]->set_position({1.5f, 0, 0});
    for (auto& box : boxes)
        box->set_glow(glow, 0.3f);
    renderer->draw_frame();
    zorl::test::save_framebuffer_png("glow_after_a_see_through_drawable", width, height);

    // Beside each box, over the grey background: grey plus the glow.
    const rgba8 added{191, 128, 128, 255};
    for (float x : {-1.5f, 0.0f, 1.5f}) {
        SCOPED_TRACE(x);
        const rgba8 beside = pixel(screen({x, 0.62f, 0.5f}));
        EXPECT_TRUE(zorl::test::near(beside, added, 2)) << beside;
    }

    GLint blend = 1, cull = 1;
    GLboolean depth_writes = GL_FALSE;
    glGetIntegerv(GL_BLEND, &blend);
    glGetIntegerv(GL_CULL_FACE, &cull);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_EQ(blend, 0);
    EXPECT_EQ(cull, 0);
    EXPECT_EQ(depth_writes, GL_TRUE);
}

// A drawable with glow and outline is drawn once more in the glow pass and twice in
// the outline pass; one on a switched-off layer gets neither.
TEST_F(gl_outline_passes, highlighted_drawables_are_drawn_again_once_per_glow_and_twice_per_outline)
{
    auto box = add(round_box({0, 0, 1}), {0, 0, 0});
    box->set_glow({0.2f, 0.2f, 0}, 0.2f);
    box->set_outline({1, 1, 0}, 0.1f);
    renderer->draw_frame();
    EXPECT_EQ(renderer->draw_stats().draw_calls, 4u);

    box->set_render_layer(2);
    renderer->set_layer(2, {false, 100.0f});
    renderer->draw_frame();
    EXPECT_EQ(renderer->draw_stats().draw_calls, 0u);
}

} // namespace
