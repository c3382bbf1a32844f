#include "engine/zorl.h"

#include "engine/render/renderer_2d.h"
#include "engine/render/splash.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/paths.h"
#include "tests/support/window_test.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>
#include <vector>

namespace {

TEST(splash_alpha, fades_in_over_18_percent_holds_and_fades_out_over_30)
{
    const std::pair<float, float> curve[] = {
        {-0.1f, 0.0f}, {0.0f, 0.0f}, {0.09f / 2.2f, 0.2273f}, {0.09f, 0.5f}, {0.18f, 1.0f},
        {0.5f, 1.0f},  {0.7f, 1.0f}, {0.85f, 0.5f},           {1.0f, 0.0f},  {1.01f, 0.0f},
    };
    for (auto [t, alpha] : curve)
        EXPECT_NEAR(zorl::splash_alpha(t), alpha, 1e-3f) << "t " << t;
}

class gl_splash : public zorl::test::gl_test {};

// A white picture twice as wide as it is high.
std::string wide_picture(const zorl::test::temp_dir& dir)
{
    const std::vector<unsigned char> white(8 * 4 * 4, 255);
    const std::string path = (dir / "wide.png").string();
    stbi_write_png(path.c_str(), 8, 4, 4, white.data(), 8 * 4);
    return path;
}

TEST_F(gl_splash, draws_a_veil_and_the_fitted_picture_with_the_curve_alpha)
{
    zorl::test::temp_dir dir;
    zorl::test::framebuffer target(64, 64);
    auto ui = std::make_shared<zorl::renderer_2d>("shader/ui_vert.glsl", "shader/ui_frag.glsl");
    zorl::splash overlay(ui, wide_picture(dir), 1.0f);
    ASSERT_FALSE(overlay.finished());

    struct step {
        float dt;
        zorl::test::rgba8 veil, picture;
    };
    // t 0.5 (alpha 1): black veil, white picture; t 0.85 (alpha 0.5) over grey 0.5.
    const step steps[] = {{0.5f, {0, 0, 0, 255}, {255, 255, 255, 255}},
                          {0.35f, {64, 64, 64, 255}, {159, 159, 159, 255}}};
    for (const step& s : steps) {
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(overlay.draw(glm::vec2(64, 64), s.dt));
        zorl::test::save_framebuffer_png("splash_" + std::to_string(int(overlay.elapsed() * 100)), 64, 64);
        // The picture is fitted to 64 by 32, centred: rows 16 to 47. Colours only:
        // the target's alpha is blended too.
        auto colour = [](int x, int y) {
            zorl::test::rgba8 p = zorl::test::read_pixel(x, y, 64);
            p.a = 255;
            return p;
        };
        EXPECT_TRUE(zorl::test::near(colour(32, 8), s.veil, 2)) << colour(32, 8);
        EXPECT_TRUE(zorl::test::near(colour(32, 32), s.picture, 2)) << colour(32, 32);
        EXPECT_TRUE(zorl::test::near(colour(32, 14), s.veil, 2)) << colour(32, 14);
    }
    // The frame that passes the end still draws, with alpha 0; then nothing more.
    EXPECT_TRUE(overlay.draw(glm::vec2(64, 64), 0.2f));
    EXPECT_TRUE(overlay.finished());
    EXPECT_FALSE(overlay.draw(glm::vec2(64, 64), 0.1f));
    glClearColor(0, 0, 0, 1);
}

TEST_F(gl_splash, without_time_or_a_picture_it_is_finished_or_only_a_veil)
{
    auto ui = std::make_shared<zorl::renderer_2d>("shader/ui_vert.glsl", "shader/ui_frag.glsl");
    EXPECT_TRUE(zorl::splash(ui, "zorl-assets/zorl-splash.png", 0.0f).finished());
    EXPECT_TRUE(zorl::splash(nullptr, "zorl-assets/zorl-splash.png", 2.0f).finished());
    // A missing file gives an empty texture: the veil runs its whole time.
    zorl::test::console_capture capture;
    zorl::splash missing(ui, "zorl-assets/no-such-splash.png", 2.0f);
    capture.text();
    EXPECT_FALSE(missing.finished());
    EXPECT_EQ(missing.duration(), 2.0f);
}

class gl_zorl : public zorl::test::window_test {};

TEST_F(gl_zorl, runs_the_loop_with_the_splash_over_the_game_interface_until_closed)
{
    zorl::zorl engine(window);
    EXPECT_EQ(engine.window(), window);
    ASSERT_TRUE(engine.renderer());
    EXPECT_EQ(engine.renderer()->window(), window);
    // Long, and read once a second of it has passed: the veil is then well into its fade
    // in (and far from its end) however fast or slow the frames come.
    engine.set_splash("zorl-assets/zorl-splash.png", 20.0f);

    int frames = 0;
    int game_ui = 0;
    // The game's interface paints the window's left strip white; the splash's veil
    // must darken it, which it can only do when drawn after it.
    window->on_draw_ui = [&] {
        ++game_ui;
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 20, 240);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    };
    zorl::test::rgba8 beside;
    window->on_update = [&](float) {
        if (++frames < 6 || engine.splash_overlay()->elapsed() < 1.0f)
            return;
        // The last frame: read what the engine's callback drew, splash included.
        window->on_draw_ui = [&, drawn = window->on_draw_ui] {
            drawn();
            zorl::test::save_framebuffer_png("zorl_run_splash", 320, 240);
            beside = zorl::test::read_pixel(5, 120, 240);
        };
        window->close();
    };
    engine.run();

    EXPECT_GE(frames, 6);
    EXPECT_EQ(game_ui, frames) << "the game's interface is still drawn, under the splash";
    ASSERT_NE(engine.splash_overlay(), nullptr);
    const zorl::splash& overlay = *engine.splash_overlay();
    EXPECT_EQ(overlay.duration(), 20.0f);
    EXPECT_GT(overlay.elapsed(), 0.0f);
    EXPECT_EQ(engine.renderer()->frame_count(), unsigned(frames));

    // The interface's white under the fading-in black veil, beside the square
    // picture in the middle; dark enough to tell from the white drawn over it.
    const float alpha = zorl::splash_alpha(overlay.elapsed() / overlay.duration());
    EXPECT_GT(alpha, 0.03f);
    EXPECT_NEAR(beside.r, 255.0f * (1.0f - alpha), 2.5f) << beside;
}

TEST_F(gl_zorl, with_no_interface_callback_the_splash_is_drawn_alone)
{
    zorl::zorl engine(window);
    window->on_draw_ui = nullptr;
    int frames = 0;
    window->on_update = [&](float) {
        if (++frames == 3)
            window->close();
    };
    engine.run();
    EXPECT_EQ(frames, 3);
    ASSERT_NE(engine.splash_overlay(), nullptr);
    EXPECT_EQ(engine.splash_overlay()->duration(), 2.2f);
    EXPECT_GT(engine.splash_overlay()->elapsed(), 0.0f);
}

TEST_F(gl_zorl, without_a_splash_the_interface_callback_is_left_alone)
{
    zorl::zorl engine(window);
    engine.set_splash("zorl-assets/zorl-splash.png", 0.0f);
    int frames = 0;
    window->on_update = [&](float) {
        if (++frames == 2)
            window->close();
    };
    engine.run();
    EXPECT_EQ(engine.splash_overlay(), nullptr);
    EXPECT_FALSE(window->on_draw_ui);
    EXPECT_EQ(frames, 2);
}

} // namespace
