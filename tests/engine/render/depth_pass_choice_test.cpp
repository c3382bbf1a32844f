#include "engine/render/depth_pass_choice.h"

#include "engine/render/renderer_3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "tests/support/gl_context.h"
#include "tests/support/lit_scene.h"
#include "tests/support/renderer_test.h"

#include <GL/glew.h>

#include <vector>

namespace {

using depth_pass_mode = zorl::renderer_3d::depth_pass_mode;

class gl_depth_pass : public zorl::test::renderer_test {
protected:
    void add(const std::shared_ptr<zorl::mesh_3d>& mesh, glm::vec3 position)
    {
        auto instance = std::make_shared<zorl::mesh_instance_3d>(mesh);
        scene->add_child(instance);
        instance->set_shader(lit);
        instance->set_material(zorl::test::plain_material(1.0f, false));
        instance->set_position(position);
    }
};

// Twelve walls one behind another before the eye, each filling the drawing: without
// the depth pass the lit pass shades most pixels twelve times over.
TEST_F(gl_depth_pass, is_drawn_for_walls_one_behind_another_and_changes_no_pixel)
{
    scene->camera()->set_position({0.0f, 0.0f, 5.0f});
    // Nearest last, so that the lit pass meets them in no helpful order by itself.
    for (int i = 11; i >= 0; --i)
        add(zorl::test::wall_mesh(6.0f, {0.1f + 0.07f * float(i), 0.5f, 1.0f - 0.07f * float(i)}),
            {0.0f, 0.0f, -0.2f * float(i)});

    renderer->draw_frame();
    zorl::test::save_framebuffer_png("depth_pass_walls", width, height);
    const std::vector<zorl::test::rgba8> with = zorl::test::read_pixels(width, height);
    EXPECT_TRUE(renderer->depth_pass_drawn());
    EXPECT_EQ(renderer->draw_stats().depth_draws, 12u);
    EXPECT_GT(renderer->depth_pass_estimate_of_last_render().covered_pixels,
              11.0 * renderer->depth_pass_estimate_of_last_render().drawing_pixels);

    renderer->set_depth_pass(depth_pass_mode::never);
    renderer->draw_frame();
    EXPECT_FALSE(renderer->depth_pass_drawn());
    EXPECT_EQ(renderer->draw_stats().depth_draws, 0u);
    EXPECT_EQ(zorl::test::read_pixels(width, height), with) << "the depth pass changed the picture";
    EXPECT_TRUE(zorl::test::near(pixel(width / 2, height / 2), {26, 128, 255, 255}, 2)) << "the nearest wall";
}

// A hundred boxes on a grid seen from above cover a little of the drawing once: the
// depth pass would draw each again for nothing.
TEST_F(gl_depth_pass, is_left_out_for_boxes_side_by_side_unless_asked_for)
{
    scene->camera()->set_position({0.0f, 30.0f, 0.0f});
    scene->camera()->set_rotation({-89.0f, 0.0f, 0.0f});
    const auto box = zorl::test::box_mesh({0.9f, 0.4f, 0.1f});
    for (int i = 0; i < 100; ++i)
        add(box, {2.0f * float(i % 10) - 9.0f, 0.0f, 2.0f * float(i / 10) - 9.0f});

    renderer->draw_frame();
    zorl::test::save_framebuffer_png("depth_pass_boxes", width, height);
    EXPECT_FALSE(renderer->depth_pass_drawn());
    EXPECT_EQ(renderer->draw_stats().depth_draws, 0u);
    EXPECT_LT(renderer->depth_pass_estimate_of_last_render().covered_pixels,
              renderer->depth_pass_estimate_of_last_render().drawing_pixels);
    EXPECT_EQ(renderer->depth_pass_estimate_of_last_render().draws, 100u);
    EXPECT_TRUE(zorl::test::near(pixel_at({-9.0f, 0.5f, -9.0f}), {230, 102, 26, 255}, 2)) << "a box is drawn";

    renderer->set_depth_pass(depth_pass_mode::always);
    renderer->draw_frame();
    EXPECT_TRUE(renderer->depth_pass_drawn());
    EXPECT_EQ(renderer->draw_stats().depth_draws, 100u);
}

// What the renderer recorded of the client's own frames at 1280x800 (the field seen
// along it from the town's portal, the town where the hero enters), where drawing
// the depth pass made the frame slower; and the twelve walls above, where it pays.
TEST(depth_pass_pays, only_where_the_drawing_is_covered_over_as_often_as_the_spheres_say)
{
    const double drawing = 1280.0 * 800.0;
    struct frame_case {
        const char* name;
        zorl::depth_pass_estimate estimate;
        bool pays;
    };
    const frame_case cases[] = {
        {"the field", {drawing, 10.48 * drawing, 440, 105012}, false},
        {"the town", {drawing, 16.14 * drawing, 202, 77457}, false},
        {"twelve walls filling 320x240", {320.0 * 240.0, 12.0 * 320.0 * 240.0, 12, 72}, true},
    };
    for (const frame_case& c : cases)
        EXPECT_EQ(zorl::depth_pass_pays(c.estimate), c.pays) << c.name;
}

} // namespace
