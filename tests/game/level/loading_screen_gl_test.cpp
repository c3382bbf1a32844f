// The loading screen in a real window: the frame it draws by itself (picture band,
// bars, name, step and progress bar) read back from the picture it saves of itself,
// the band's colour without a picture, its pictures looked up once, and a level
// applied behind it followed by the scene it built
// (test-output/gl_loading_screen_*.png).
#include "game/level/loading_screen.h"

#include "engine/files.h"
#include "engine/platform/imgui_layer.h"
#include "engine/platform/window_glfw.h"
#include "engine/render/bloom.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/scene_3d.h"
#include "game/level/level_scene.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_title_logo.h"
#include "tests/support/box_gltf.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/lit_scene.h"
#include "tests/support/paths.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <filesystem>
#include <stdexcept>

namespace {

using zorl::test::rgba8;

// Pixel positions in the tests, such as the middle at (320, 200) and the logo's columns, are
// worked out for this size and must change with it.
constexpr int screen_width = 640;
constexpr int screen_height = 400;

// A picture file of one colour.
void write_picture(const std::filesystem::path& path, rgba8 colour, bool jpeg = false)
{
    // The temporary folder starts without a loading-screens folder, and the stb writers do not
    // make one.
    std::filesystem::create_directories(path.parent_path());
    std::vector<unsigned char> pixels;
    // 64 by 32 pixels of three bytes each; the colour's alpha is dropped.
    for (int i = 0; i < 64 * 32; ++i)
        pixels.insert(pixels.end(), {colour.r, colour.g, colour.b});
    // JPEG is lossy, so tests that compare colours use the PNG form.
    if (jpeg)
        stbi_write_jpg(path.string().c_str(), 64, 32, 3, pixels.data(), 95);
    else
        stbi_write_png(path.string().c_str(), 64, 32, 3, pixels.data(), 64 * 3);
}

// A saved RGB picture, rows from the top.
struct saved_picture {
    // Width stays 0 when the file cannot be opened, so tests assert the width before they read
    // pixels.
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    rgba8 at(int x, int y) const
    {
        // No bounds check is made. In a 640 wide picture, (320, 200) gives (200 * 640 + 320) * 3 =
        // 384960.
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2], 255};
    }
};

saved_picture load_saved(const std::filesystem::path& path)
{
    saved_picture out;
    int channels = 0;
    // The last argument asks for three channels whatever the file holds, which the stride in at()
    // relies on.
    unsigned char* data = stbi_load(path.string().c_str(), &out.width, &out.height, &channels, 3);
    if (!data)
        return out;
    // Copied into the vector so that the pixels outlive the buffer stb_image allocated.
    out.rgb.assign(data, data + static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
    stbi_image_free(data);
    return out;
}

// Gives each test its own window, ImGui layer and loading screen. Each is built from the ones
// before it, and TearDown takes them apart in reverse, so the OpenGL context outlives whatever
// uses it.
class gl_loading_screen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window's destructor ends GLFW: the shared test context must go first.
        zorl::test::gl_context::release();
        try {
            window = std::make_shared<zorl::window_glfw>(screen_width, screen_height, "loading screen test");
        } catch (const std::runtime_error& e) {
            // Where skipping is not allowed, a missing window is a failure. Either way SetUp
            // returns early and the other members stay null.
            if (!zorl::test::gl_skip_allowed())
                FAIL() << "no window: " << e.what();
            GTEST_SKIP() << "no window: " << e.what();
        }
        window->width = screen_width;
        window->height = screen_height;
        imgui = std::make_shared<zorl::imgui_layer>(window, 330);
        imgui->set_ini_file("");
        // New fonts need a new font texture, so the device objects built so far are dropped.
        if (vessarine::ui::load_fonts((zorl::test::data_dir() / "assets").string()))
            imgui->invalidate_device_objects();
        // The screen gets a folder that does not exist yet; pictures a test writes later are found
        // because the lookup happens on demand.
        screen = std::make_unique<vessarine::loading_screen>(window, imgui, (assets / "loading-screens").string());
    }
    void TearDown() override
    {
        // Pictures and the logo hold textures: they go while the context lives.
        screen.reset();
        vessarine::ui::release_title_logo();
        imgui.reset();
        // TearDown also runs after a skipped SetUp, when there is no context to ask for errors. It
        // comes after the other releases so that errors they cause are caught too.
        if (window) {
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
        window.reset();
    }

    std::filesystem::path shot(const std::string& name)
    {
        const auto path = zorl::test::output_dir() / (name + ".png");
        // A picture left by an earlier run would otherwise pass for a new one if the screen saved
        // nothing.
        std::filesystem::remove(path);
        screen->set_screenshot_path(path.string());
        return path;
    }

    zorl::test::temp_dir assets;
    std::shared_ptr<zorl::window_glfw> window;
    std::shared_ptr<zorl::imgui_layer> imgui;
    std::unique_ptr<vessarine::loading_screen> screen;
};

// Ranges from 0 for black to 765 for white.
int brightness(rgba8 c) { return int(c.r) + int(c.g) + int(c.b); }

TEST_F(gl_loading_screen, draws_the_picture_between_black_bars_with_the_name_the_step_and_the_bar)
{
    ASSERT_TRUE(window);
    // Darkened by 0.08 this becomes 36.8, 110.4 and 184, the band colour looked for below.
    const rgba8 lake{40, 120, 200, 255};
    write_picture(assets / "loading-screens/lake.png", lake);
    // The file has to be written first, since a failed lookup is remembered.
    screen->choose_picture("lake");
    ASSERT_TRUE(screen->current_picture);

    const auto path = shot("gl_loading_screen_picture");
    // 0.72 is past half way, so this one call also saves the picture.
    screen->draw("Lake of Tests", "Loading lights", true, 0.72f);
    const saved_picture p = load_saved(path);
    ASSERT_EQ(p.width, screen_width) << path;
    ASSERT_EQ(p.height, screen_height);
    EXPECT_TRUE(screen->screenshot_path.empty()) << "taken once";

    const float bar = vessarine::loading_bar_height(screen_width, screen_height); // 66.1
    // The band: the picture, darkened by 0.08.
    EXPECT_TRUE(zorl::test::near(p.at(320, 200), rgba8{37, 110, 184, 255}, 4)) << p.at(320, 200);
    // The bars are black outside what is drawn on them; the band's edges are shaded.
    EXPECT_EQ(brightness(p.at(4, 4)), 0);
    EXPECT_EQ(brightness(p.at(4, screen_height - 4)), 0);
    EXPECT_EQ(brightness(p.at(4, static_cast<int>(bar) - 3)), 0);
    // Two rows inside the band, where the shading must bring blue below three quarters of 184,
    // which is 138.
    EXPECT_LT(p.at(320, static_cast<int>(bar) + 2).b, 184 * 3 / 4) << p.at(320, static_cast<int>(bar) + 2);
    EXPECT_LT(p.at(320, screen_height - static_cast<int>(bar) - 3).b, 184 * 3 / 4);
    // The title logo in the top bar.
    int logo = 0;
    // Counts bright pixels in the middle 240 columns. The low threshold asks only that something
    // is drawn there, not for an exact shape.
    for (int y = 4; y < static_cast<int>(bar) - 4; ++y)
        for (int x = 200; x < 440; ++x)
            logo += brightness(p.at(x, y)) > 200;
    EXPECT_GT(logo, 50);

    // The progress line: bright gold up to 72 % of the way between the margins, the
    // dim track after it.
    const float m = std::max(0.06f * screen_width, 32.0f);
    // The margin is 0.06 * 640 = 38.4, leaving 563.2 between the margins; 38.4 + 563.2 * 0.72 =
    // 443.9, cut to 443.
    const int x_fill = static_cast<int>(m + (screen_width - 2 * m) * 0.72f); // 443
    // The row of the line is searched for downwards from the top of the bottom bar, 20 pixels left
    // of the fill's end, instead of being assumed. It stays -1 when no gold is found.
    int line = -1;
    for (int y = screen_height - static_cast<int>(bar); y < screen_height && line < 0; ++y)
        if (p.at(x_fill - 20, y).r > 180 && p.at(x_fill - 20, y).b < p.at(x_fill - 20, y).r)
            line = y;
    ASSERT_GE(line, 0) << "no gold fill found in the bottom bar";
    EXPECT_LT(p.at(x_fill + 30, line).r, 90) << p.at(x_fill + 30, line);
    EXPECT_GT(p.at(x_fill + 30, line).r, 20) << "the track shows beyond the fill";
    EXPECT_LT(p.at(static_cast<int>(m) - 6, line).r, 20) << "nothing left of the margin";
    // The name above the line in light gold, and the percentage at the right margin.
    int name = 0, percent = 0;
    for (int y = screen_height - static_cast<int>(bar); y < line; ++y) {
        for (int x = static_cast<int>(m); x < 300; ++x)
            name += p.at(x, y).r > 150;
        // Covers the 40 columns up to the right margin, x from 562 to 601. The last rows above the
        // line are not counted, so that its own edge cannot pass for text.
        for (int x = screen_width - static_cast<int>(m) - 40; x < screen_width - static_cast<int>(m); ++x)
            percent += p.at(x, y).r > 60 && y < line - 6;
    }
    EXPECT_GT(name, 100);
    EXPECT_GT(percent, 10);

    // Once taken, the picture is not taken again.
    const auto written = std::filesystem::last_write_time(path);
    // 1.0 is past half way as well, so only the cleared path keeps the file from being written
    // again.
    screen->draw("Lake of Tests", "Entering the world", true, 1.0f);
    EXPECT_EQ(std::filesystem::last_write_time(path), written);
}

TEST_F(gl_loading_screen, without_a_picture_the_band_is_the_dimmed_background_and_the_picture_waits_for_half_way)
{
    ASSERT_TRUE(window);
    screen->set_background_colour({0.6f, 0.8f, 1.0f});
    // The folder holds no picture at all, so the fallback finds nothing either.
    screen->choose_picture("nowhere");
    EXPECT_FALSE(screen->current_picture) << "no picture and no dorazid";

    const auto path = shot("gl_loading_screen_plain");
    screen->draw("Nowhere", "Loading terrain data", true, 0.03f);
    EXPECT_FALSE(std::filesystem::exists(path)) << "not before half way";
    // Exactly 0.5 already counts as half way. The path set before the earlier draw is still
    // waiting.
    screen->draw("Nowhere", "Loading lights", true, 0.5f);
    const saved_picture p = load_saved(path);
    ASSERT_EQ(p.width, screen_width);
    // (0.6, 0.8, 1.0) x 0.35 x 255, truncated.
    EXPECT_TRUE(zorl::test::near(p.at(320, 200), rgba8{53, 71, 89, 255}, 1)) << p.at(320, 200);
}

TEST_F(gl_loading_screen, nothing_is_drawn_inside_the_games_own_frame_and_forced_steps_always_draw)
{
    ASSERT_TRUE(window);
    screen->draw("A", "Loading scenery  1 / 9", true, 0.2f);
    // The stem is the text up to its first digit, both spaces included, so "1 / 9" and "2 / 9"
    // count as the same step.
    EXPECT_EQ(screen->last_stem, "Loading scenery  ");
    const double first = screen->last_draw_time;

    // ImGui frames cannot be nested, so a draw while this one is open must return without
    // recording a step or a time.
    imgui->begin_frame();
    screen->draw("A", "Loading lights", true, 0.72f);
    EXPECT_EQ(screen->last_stem, "Loading scenery  ") << "the game's frame is open";
    EXPECT_EQ(screen->last_draw_time, first);
    imgui->end_frame();

    // The 3D renderer's clear colour and viewport are as they were after a frame.
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    // A viewport unlike the window's 640 by 400 shows whether draw puts the old one back.
    glViewport(0, 0, 100, 50);
    // The stem matches the last one drawn; the true argument makes it draw all the same.
    screen->draw("A", "Loading scenery  2 / 9", true, 0.25f);
    EXPECT_GT(screen->last_draw_time, first);
    GLfloat clear[4] = {};
    GLint viewport[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_FLOAT_EQ(clear[0], 0.25f);
    EXPECT_FLOAT_EQ(clear[2], 0.75f);
    EXPECT_EQ(viewport[2], 100);
    EXPECT_EQ(viewport[3], 50);

    // Without a window, draw must return before it records anything, which the empty stem shows.
    vessarine::loading_screen blind(nullptr, imgui, "");
    blind.draw("A", "Loading lights", true, 0.5f);
    EXPECT_TRUE(blind.last_stem.empty());
}

TEST_F(gl_loading_screen, pictures_are_looked_up_once_by_checked_name_with_dorazid_behind_them)
{
    ASSERT_TRUE(window);
    write_picture(assets / "loading-screens/marsh.jpg", {90, 140, 60, 255}, true);
    write_picture(assets / "loading-screens/dorazid.png", {200, 180, 150, 255});

    const vessarine::ui::picture* marsh = screen->find_picture("marsh");
    ASSERT_TRUE(marsh) << "only its .jpg";
    // With the file gone, only a remembered result can give the same pointer again.
    std::filesystem::remove(assets / "loading-screens/marsh.jpg");
    EXPECT_EQ(screen->find_picture("marsh"), marsh) << "not looked up again";

    zorl::test::console_capture console;
    // With .png added, the first name would lead to a file that exists, so its refusal has to come
    // from the name check and not from a failed search.
    for (const char* bad : {"../loading-screens/dorazid", "/etc/passwd", "marsh\n", "a b", ""})
        EXPECT_FALSE(screen->find_picture(bad)) << bad;
    EXPECT_EQ(screen->pictures.size(), 1u) << "a bad name is never looked up";

    screen->choose_picture("town");
    ASSERT_TRUE(screen->current_picture);
    // Two entries come out of this: the miss for town and the fallback found in its place.
    EXPECT_EQ(screen->current_picture, screen->find_picture("dorazid"));
    EXPECT_EQ(screen->pictures.count("town"), 1u) << "a missing picture is remembered too";
    // A refused name ends at the same fallback as a missing picture.
    screen->choose_picture("../dorazid");
    EXPECT_EQ(screen->current_picture, screen->find_picture("dorazid"));
}

TEST_F(gl_loading_screen, a_level_applied_behind_the_loading_screen_and_then_drawn)
{
    ASSERT_TRUE(window);
    zorl::test::temp_dir models;
    // The only model in the folder. The props below ask for one that is not there.
    models.write("characters/Wizard.gltf",
                 zorl::test::box_gltf({0.3f, 0.3f, 0.9f}, 0.4f, 0.4f, 2.0f, 0.0f, 0.0f, {"Idle"}));
    auto renderer = std::make_shared<zorl::renderer_3d>(window);
    // Bloom would spread bright colours into neighbouring pixels and blur the readings below.
    renderer->bloom().set_enabled(false);
    auto scene = std::make_shared<zorl::scene_3d>();
    scene->set_shader(zorl::test::lit_shader());
    renderer->set_scene(scene);

    vessarine::level l;
    l.name = "testmoor";
    l.display_name = "The Test Moor";
    l.terrain.size = 80;
    l.terrain.resolution = 16;
    // No noise keeps the ground flat, so the world points read later lie at known heights.
    l.terrain.noise.amplitude = 0;
    // Both checker colours have more green than red, so the ground reading holds on whichever
    // square it lands.
    l.terrain.checker_first = {0.35f, 0.45f, 0.3f};
    l.terrain.checker_second = {0.3f, 0.4f, 0.25f};
    struct vessarine::level::portal gate;
    gate.position = {-3, 0, -10};
    gate.radius = 2.5f;
    gate.height = 5;
    gate.color = {1.0f, 0.3f, 0.9f};
    l.portals = {gate};
    struct vessarine::level::water_area pond;
    pond.shape = vessarine::area_shape::rectangle;
    pond.size = {6, 4};
    // Slightly above the ground at 0, since two surfaces at the same depth would flicker through
    // each other.
    pond.position = {4, 0.05f, -9};
    pond.kind = vessarine::liquid_kind::lava;
    l.water = {pond};
    struct vessarine::level::npc mage;
    mage.id = "mage";
    mage.position = {0, 0, -7};
    l.npcs = {mage};
    // Each prop adds one report to the count below, even though its model cannot be found.
    for (int i = 0; i < 12; ++i) {
        struct vessarine::level::prop missing;
        missing.model = "props/none.gltf";
        l.props.push_back(missing);
    }

    vessarine::level_scene level(scene, models.path().string());
    // Darkened by 0.08 this gives 110.4, 82.8 and 147.2, compared below with a tolerance of 5.
    write_picture(assets / "loading-screens/testmoor.png", {120, 90, 160, 255});
    screen->set_background_colour(l.sky.horizon);
    screen->choose_picture(l.name);
    const auto loading_path = shot("gl_loading_screen_level");
    int reports = 0;
    zorl::test::console_capture console;
    // At 0 the picture is not yet due; it is saved by a later draw from the callback.
    screen->draw(l.display_name, "Loading level data", true, 0.0f);
    level.apply_level(l, [&](float fraction, const std::string& text) {
        ++reports;
        // Not forced, so the screen may leave out steps. Reports are therefore counted in the
        // callback, not by what was drawn.
        screen->draw(l.display_name, text, false, fraction);
    });
    EXPECT_EQ(reports, 6 + 12 + 1);
    const saved_picture loading = load_saved(loading_path);
    ASSERT_EQ(loading.width, screen_width) << "the loading screen saved itself past half way";
    EXPECT_TRUE(zorl::test::near(loading.at(320, 200), rgba8{110, 83, 147, 255}, 5)) << loading.at(320, 200);

    // The scene behind it: the ring and the pond in front of the camera.
    auto camera = scene->camera();
    // From 2 above the ground the camera looks towards negative z, tilted 5 degrees down, where
    // the ring, pond and villager stand.
    camera->set_position({0.0f, 2.0f, 0.0f});
    camera->set_rotation({-5.0f, 0.0f, 0.0f});
    camera->set_fov(glm::radians(60.0f));
    renderer->set_clear_colour(l.sky.horizon);
    renderer->draw_frame();
    const auto scene_path = zorl::test::save_framebuffer_png("gl_loading_screen_scene", screen_width, screen_height);
    // Projects a world point to the window and reads that pixel. EXPECT is used because ASSERT
    // returns without a value and would not compile in a lambda that returns one.
    const auto at = [&](glm::vec3 world) {
        glm::vec2 xy(0.0f);
        EXPECT_TRUE(camera->world_to_screen(world, glm::vec2(screen_width, screen_height), xy));
        return zorl::test::read_pixel(static_cast<int>(xy.x), static_cast<int>(xy.y), screen_height);
    };
    // The ring's near wall near its foot: its own colour, see-through over the ground.
    const rgba8 ring = at(gate.position + glm::vec3(0.0f, 0.6f, gate.radius));
    // Channels are compared with each other, since lighting and blending make exact values hard to
    // foresee.
    EXPECT_GT(int(ring.r), int(ring.g) + 40) << ring << " in " << scene_path;
    EXPECT_GT(int(ring.b), int(ring.g) + 20) << ring;
    // The lava pond glows red-orange over the green ground.
    const rgba8 lava = at(pond.position);
    EXPECT_GT(int(lava.r), int(lava.g) + 60) << lava;
    // More than 5 away from the ring's centre and well left of the pond, so only ground shows
    // here.
    const rgba8 ground = at({-8.0f, 0.0f, -12.0f});
    EXPECT_GT(int(ground.g), int(ground.r)) << ground;
    // The villager stands between them.
    EXPECT_TRUE(level.townsfolk[0]);

    // The level, the scene and the renderer let go of their OpenGL objects here, before TearDown
    // checks for errors and closes the window.
    level.clear();
    scene.reset();
    renderer.reset();
}

} // namespace
