// A generated level's ground drawn whole by the 3D renderer: height bands, a cliff,
// a textured path and an untextured flower bed painted on it, props scattered over
// it, grass around the player and the third-person camera keeping above it. The
// frame is saved under test-output as terrain_scene.png.
//
// And the ground drawn in parts, each part lit only by the lamps that reach it,
// against the same mesh drawn whole with every lamp in view: a lamp beyond its range
// adds nothing, so the pictures are the same (terrain_parts.png, terrain_whole.png).
#include "engine/scene/light.h"
#include "engine/gpu/mesh_3d.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/model/model_gltf.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/gpu/shader.h"
#include "engine/terrain/grass.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/gpu/texture.h"
#include "engine/scene/third_person_camera.h"
#include "tests/support/gl_context.h"
#include "tests/support/lit_scene.h"
#include "tests/support/paths.h"
#include "tests/support/window_test.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

using zorl::test::rgba8;

constexpr int width = 320;
constexpr int height = 240;

class gl_terrain_scene : public zorl::test::window_test {};

std::shared_ptr<zorl::texture> stripes()
{
    std::vector<unsigned char> pixels(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            unsigned char* p = pixels.data() + (y * 8 + x) * 4;
            const bool dark = (x + y) % 4 < 2;
            p[0] = dark ? 120 : 170;
            p[1] = dark ? 80 : 120;
            p[2] = dark ? 40 : 70;
            p[3] = 255;
        }
    return std::make_shared<zorl::texture>(pixels.data(), 8, 8, 4, false, 1);
}

std::shared_ptr<zorl::terrain_3d> level_ground()
{
    auto t = std::make_shared<zorl::terrain_3d>(96, 64.0f);
    zorl::terrain_noise noise;
    noise.amplitude = 1.2f;
    noise.frequency = 0.08f;
    noise.flat_radius = 6.0f;
    noise.flat_falloff = 8.0f;
    t->set_noise(noise);
    // A ridge along the +x side, rising steeply enough to count as cliff.
    t->bake_heights();
    std::vector<float> heights = t->heights();
    const int n = t->samples_per_side();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x = j * (64.0f / 96.0f) - 32.0f;
            if (x > 12.0f)
                heights[static_cast<std::size_t>(i) * n + j] += std::min((x - 12.0f) * 2.0f, 11.0f);
        }
    EXPECT_TRUE(t->set_heights(std::move(heights)));
    t->set_height_colours(
        {{-1.0f, {0.42f, 0.36f, 0.26f}}, {2.0f, {0.50f, 0.46f, 0.34f}}, {9.0f, {0.93f, 0.94f, 0.96f}}});
    t->set_cliff({0.40f, 0.38f, 0.35f}, 38.0f, 12.0f);

    std::vector<zorl::terrain_paint_layer> layers(2);
    layers[0].name = "path";
    layers[0].colour = {0.55f, 0.40f, 0.22f};
    layers[0].texture = "textures/path_stripes.png";
    layers[0].tiling = 24.0f;
    layers[1].name = "flowers";
    layers[1].colour = {0.80f, 0.15f, 0.65f};
    t->set_paint_layers(layers);
    t->set_paint_texture(0, stripes());
    for (float z = -30.0f; z <= 30.0f; z += 1.0f)
        t->paint({-4.0f + std::sin(z * 0.15f) * 3.0f, 0.0f, z}, 0, false, 2.2f, 2.0f, 1.0f);
    t->paint({-14.0f, 0.0f, 6.0f}, 1, false, 5.0f, 2.0f, 1.0f);
    return t;
}

bool on_screen(const zorl::camera& camera, const glm::vec3& world, glm::vec2& p)
{
    return camera.world_to_screen(world, glm::vec2(width, height), p) && p.x >= 0 && p.y >= 0 && p.x < width &&
        p.y < height;
}

rgba8 at(const zorl::camera& camera, const glm::vec3& world)
{
    glm::vec2 p(0.0f);
    EXPECT_TRUE(on_screen(camera, world, p)) << world.x << "," << world.z;
    return zorl::test::read_pixel(static_cast<int>(p.x), static_cast<int>(p.y), height);
}

// Blade-green pixels in the lower half of the frame, which the olive ground bands
// never give.
int grass_green_pixels()
{
    const auto pixels = zorl::test::read_pixels(width, height);
    int green = 0;
    for (int y = height / 2; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const rgba8 c = pixels[static_cast<std::size_t>(y) * width + x];
            green += c.g > c.r + 25 && c.g > c.b + 50;
        }
    return green;
}

// The window's frame at the tests' size, drawn by the renderer into a scene of the
// lit program.
struct lit_frame {
    std::shared_ptr<zorl::renderer_3d> renderer;
    std::shared_ptr<zorl::scene_3d> scene;
};

lit_frame make_frame(const std::shared_ptr<zorl::window_glfw>& window, const glm::vec3& clear_colour)
{
    window->width = width;
    window->height = height;
    lit_frame made{std::make_shared<zorl::renderer_3d>(window), std::make_shared<zorl::scene_3d>()};
    made.renderer->set_scene(made.scene);
    made.renderer->set_clear_colour(clear_colour);
    made.scene->set_shader(zorl::test::lit_shader());
    return made;
}

// A camera looking at the ground from the given yaw, pitch and distance.
std::shared_ptr<zorl::third_person_camera> camera_over(const std::shared_ptr<zorl::terrain_3d>& ground,
                                                       const glm::vec3& target, float yaw, float pitch, float distance)
{
    auto camera = std::make_shared<zorl::third_person_camera>();
    camera->set_terrain(ground);
    camera->set_target(ground->on_ground(target));
    camera->set_yaw(yaw);
    camera->set_pitch(pitch);
    camera->set_distance(distance);
    camera->set_fov(45.0f);
    camera->snap();
    return camera;
}

TEST_F(gl_terrain_scene, a_generated_level_with_bands_cliff_paint_props_and_grass)
{
    ASSERT_TRUE(window);
    const auto [renderer, scene] = make_frame(window, {0.55f, 0.70f, 0.90f});
    auto sun = std::make_shared<zorl::light>();
    sun->set_rotation({55.0f, 210.0f, 0.0f});
    sun->set_ambient(glm::vec3(0.45f));
    scene->set_light(sun);

    auto ground = level_ground();
    scene->add_child(ground);

    // Red boxes over the gentle ground, clear of the centre where the player stands.
    std::vector<std::shared_ptr<zorl::object_3d>> props;
    const auto box_file = zorl::test::shared_fixtures_dir() / "gltf/Box/Box.gltf";
    if (std::filesystem::exists(box_file)) {
        auto box = std::make_shared<zorl::model_gltf>(box_file.string());
        zorl::terrain_scatter scatter;
        scatter.seed = 7;
        scatter.count = 10;
        scatter.max_slope = 20.0f;
        scatter.min_height = -5.0f;
        scatter.max_height = 3.0f;
        scatter.clear_radius = 7.0f;
        scatter.margin = 8.0f;
        scatter.min_scale = 1.2f;
        scatter.max_scale = 1.8f;
        scatter.random_yaw = true;
        scatter.attempts = 20;
        props = ground->scatter(box, scatter);
        EXPECT_EQ(props.size(), 10u);
    }

    auto camera = camera_over(ground, {0.0f, 0.0f, 4.0f}, -35.0f, 38.0f, 30.0f);
    scene->set_camera(camera);

    vessarine::grass grass(scene);
    grass.set_terrain(ground);
    for (int k = 0; k < 30; ++k)
        grass.update(camera->target());
    std::size_t grown = 0;
    for (const auto& [key, cell] : grass.cells())
        grown += cell != nullptr;
    EXPECT_GT(grown, 20u);

    renderer->draw_frame();
    zorl::test::save_framebuffer_png("terrain_scene", width, height);

    // The cliff face is the cliff's grey; the ridge top is the snow band.
    const rgba8 cliff = at(*camera, ground->on_ground({15.5f, 0.0f, -6.0f}));
    EXPECT_LT(std::abs(int(cliff.r) - int(cliff.b)), 30) << cliff;
    const rgba8 snow = at(*camera, ground->on_ground({28.0f, 0.0f, -12.0f}));
    EXPECT_GT(int(snow.b), 170) << snow;
    // The flower bed is magenta; the path shows its texture's brown.
    const rgba8 flowers = at(*camera, ground->on_ground({-14.0f, 0.0f, 6.0f}));
    EXPECT_GT(int(flowers.r), int(flowers.g) + 50) << flowers;
    EXPECT_GT(int(flowers.b), int(flowers.g) + 30) << flowers;
    const rgba8 path = at(*camera, ground->on_ground({-4.0f + std::sin(-8.0f * 0.15f) * 3.0f, 0.0f, -8.0f}));
    EXPECT_GT(int(path.r), int(path.b) + 40) << path;
    // Each prop in view stands on the ground in its red.
    int seen = 0;
    for (const auto& prop : props) {
        const glm::vec3 p = prop->position();
        glm::vec2 screen(0.0f);
        if (!on_screen(*camera, {p.x, p.y + 0.4f, p.z}, screen))
            continue;
        ++seen;
        const rgba8 c = zorl::test::read_pixel(static_cast<int>(screen.x), static_cast<int>(screen.y), height);
        EXPECT_GT(int(c.r), int(c.g) + 20) << c << " at " << p.x << "," << p.z;
        EXPECT_GT(int(c.r), int(c.b) + 20) << c << " at " << p.x << "," << p.z;
    }
    if (!props.empty()) {
        EXPECT_GE(seen, 5);
    }

    // The grass: the same frame without it has far fewer blade-green pixels.
    const int with_grass = grass_green_pixels();
    grass.clear();
    renderer->draw_frame();
    EXPECT_GT(with_grass, grass_green_pixels() + 300);

    ground->clear_scatter();
}

TEST_F(gl_terrain_scene, lamps_light_the_ground_drawn_in_parts_as_they_light_it_whole)
{
    ASSERT_TRUE(window);
    const auto [renderer, scene] = make_frame(window, {0.0f, 0.0f, 0.0f});
    auto sun = std::make_shared<zorl::light>();
    sun->set_rotation({55.0f, 210.0f, 0.0f});
    sun->set_ambient(glm::vec3(0.25f));
    sun->set_diffuse(glm::vec3(0.3f));
    scene->set_light(sun);

    // Gentle hills of one band, one world unit a cell: parts of a few cells a side.
    auto ground = std::make_shared<zorl::terrain_3d>(64, 64.0f);
    zorl::terrain_noise noise;
    noise.amplitude = 0.6f;
    noise.frequency = 0.05f;
    ground->set_noise(noise);
    ground->set_height_colours({{-10.0f, {0.5f, 0.5f, 0.45f}}});
    scene->add_child(ground);

    // Lamps of different reach over the ground (their heights above it), one across
    // the parts' borders, one small inside a part and one far off to the side.
    struct lamp_at {
        glm::vec3 colour;
        glm::vec3 position;
        float range;
    };
    for (const lamp_at& l : {lamp_at{{4.0f, 2.4f, 0.8f}, {0.0f, 1.0f, 0.0f}, 9.0f},
                             lamp_at{{0.8f, 2.0f, 4.0f}, {-10.5f, 0.5f, 5.5f}, 3.0f},
                             lamp_at{{1.2f, 4.0f, 1.2f}, {17.0f, 1.0f, -9.0f}, 6.0f}}) {
        auto lamp = std::make_shared<zorl::point_light>(l.colour, l.range);
        lamp->set_position(ground->on_ground(l.position) + glm::vec3(0.0f, l.position.y, 0.0f));
        scene->add_child(lamp);
    }

    scene->set_camera(camera_over(ground, {0.0f, 0.0f, 0.0f}, -20.0f, 55.0f, 42.0f));

    renderer->draw_frame();
    const std::uint64_t part_draws = renderer->draw_stats().draw_calls;
    zorl::test::save_framebuffer_png("terrain_parts", width, height);
    const std::vector<rgba8> in_parts = zorl::test::read_pixels(width, height);

    // The same mesh as one plain draw, whose sphere every lamp in view reaches.
    scene->remove_child(ground);
    auto whole = std::make_shared<zorl::mesh_instance_3d>(ground->mesh());
    whole->set_position(ground->position());
    scene->add_child(whole);
    renderer->draw_frame();
    const std::uint64_t whole_draws = renderer->draw_stats().draw_calls;
    zorl::test::save_framebuffer_png("terrain_whole", width, height);
    const std::vector<rgba8> drawn_whole = zorl::test::read_pixels(width, height);

    EXPECT_GT(part_draws, whole_draws + 8) << "the ground was drawn in parts";
    // The lamps show: under the first the ground is warmer than the sun alone makes it.
    const rgba8 centre = in_parts[std::size_t(height / 2) * width + width / 2];
    EXPECT_GT(int(centre.r) - int(centre.b), 40) << "the orange lamp lights the ground below it";
    int differing = 0, largest = 0;
    for (std::size_t i = 0; i < in_parts.size(); ++i) {
        differing += !zorl::test::near(in_parts[i], drawn_whole[i], 1);
        const rgba8 a = in_parts[i], b = drawn_whole[i];
        largest = std::max({largest, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
    EXPECT_EQ(differing, 0) << "largest difference " << largest;
}

} // namespace
