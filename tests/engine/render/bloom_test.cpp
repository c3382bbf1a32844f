#include "engine/render/bloom.h"

#include "tests/support/console_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/window_test.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(bloom, keeps_its_settings_within_bounds)
{
    zorl::bloom bloom;
    EXPECT_TRUE(bloom.enabled());
    EXPECT_EQ(bloom.threshold(), 1.0f);
    EXPECT_EQ(bloom.softness(), 0.6f);
    EXPECT_EQ(bloom.intensity(), 0.65f);
    EXPECT_EQ(bloom.passes(), 4);
    const std::pair<int, int> passes[] = {{0, 1}, {-3, 1}, {40, 16}, {7, 7}};
    for (auto [asked, kept] : passes) {
        bloom.set_passes(asked);
        EXPECT_EQ(bloom.passes(), kept);
    }
    bloom.set_threshold(-1.0f);
    bloom.set_softness(-1.0f);
    bloom.set_intensity(-1.0f);
    EXPECT_EQ(bloom.threshold(), 0.0f);
    EXPECT_EQ(bloom.softness(), 0.0f);
    EXPECT_EQ(bloom.intensity(), 0.0f);
}

class gl_bloom : public zorl::test::window_test {};

constexpr int side = 64;

// One pixel of the given brightness in the middle of a black frame, bloomed onto the window.
std::vector<zorl::test::rgba8> bloom_one_pixel(zorl::bloom& bloom, float brightness)
{
    EXPECT_TRUE(bloom.begin(side, side));
    glEnable(GL_SCISSOR_TEST);
    glScissor(side / 2, side / 2, 1, 1);
    // Float targets take clear colours above 1 unclamped.
    glClearColor(brightness, brightness, brightness, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    bloom.end();
    std::vector<zorl::test::rgba8> pixels(side * side);
    glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels; // bottom row first
}

TEST_F(gl_bloom, a_bright_pixel_spreads_and_one_below_the_threshold_does_not)
{
    zorl::bloom bloom;
    glClearColor(0, 0, 0, 1);
    const auto bright = bloom_one_pixel(bloom, 50.0f);
    zorl::test::save_png("bloom_bright_pixel", side, side, bright);
    const auto dim = bloom_one_pixel(bloom, 0.9f);
    zorl::test::save_png("bloom_dim_pixel", side, side, dim);
    auto at = [](const std::vector<zorl::test::rgba8>& p, int dx, int dy) {
        return p[std::size_t((side / 2 + dy) * side + side / 2 + dx)];
    };

    EXPECT_EQ(at(bright, 0, 0).r, 255);
    for (auto [dx, dy] : {std::pair{3, 0}, {0, -3}, {-4, 2}})
        EXPECT_GT(at(bright, dx, dy).r, 8) << dx << "," << dy << " " << at(bright, dx, dy);
    EXPECT_EQ(at(bright, 30, 30).r, 0);

    EXPECT_NEAR(at(dim, 0, 0).r, 230, 1);
    for (auto [dx, dy] : {std::pair{1, 0}, {3, 0}, {0, -3}})
        EXPECT_EQ(at(dim, dx, dy).r, 0) << dx << "," << dy;
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

// Each blur pass widens the glow: with more passes the light reaches farther.
TEST_F(gl_bloom, more_blur_passes_spread_the_glow_farther)
{
    zorl::bloom bloom;
    glClearColor(0, 0, 0, 1);
    // How many pixels of the bright pixel's row the glow lights.
    auto reach = [&](int passes) {
        bloom.set_passes(passes);
        const auto pixels = bloom_one_pixel(bloom, 50.0f);
        zorl::test::save_png("bloom_passes_" + std::to_string(passes), side, side, pixels);
        int lit = 0;
        for (int x = 0; x < side; ++x)
            lit += pixels[std::size_t((side / 2) * side + x)].r > 0;
        return lit;
    };
    const int one = reach(1), two = reach(2), four = reach(4);
    EXPECT_LT(one, two);
    EXPECT_LT(two, four);
}

// The glow is the Gaussian of the bright parts, whatever fetches compute it: two
// bright pixels, one in the middle and one in a corner (where the taps past the edge
// read the edge), and after two blur passes every half-size texel holds what nine
// taps a direction, clamped to the edge, give.
TEST_F(gl_bloom, the_glow_is_the_nine_tap_gaussian_of_the_bright_pass)
{
    zorl::bloom bloom;
    bloom.set_passes(2);
    ASSERT_TRUE(bloom.begin(side, side));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    constexpr float brightness = 40.0f;
    glClearColor(brightness, brightness, brightness, 1.0f);
    for (auto [x, y] : {std::pair{side / 2, side / 2}, {0, 0}}) {
        glScissor(x, y, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    bloom.end();

    // The bright pass reads the frame filtered between four pixels: each bright pixel
    // gives a quarter of its light to the one half-size texel whose four it is among.
    constexpr int half = side / 2;
    std::vector<double> expected(half * half, 0.0);
    expected[std::size_t((half / 2) * half + half / 2)] = brightness / 4.0;
    expected[0] = brightness / 4.0;
    const double weights[5] = {0.2270270, 0.1945946, 0.1216216, 0.0540540, 0.0162162};
    for (int pass = 0; pass < 4; ++pass) { // two horizontal and two vertical steps
        const bool across = pass % 2 == 0;
        std::vector<double> blurred(expected.size(), 0.0);
        for (int y = 0; y < half; ++y) {
            for (int x = 0; x < half; ++x) {
                for (int k = -4; k <= 4; ++k) {
                    const int from_x = across ? std::clamp(x + k, 0, half - 1) : x;
                    const int from_y = across ? y : std::clamp(y + k, 0, half - 1);
                    blurred[std::size_t(y * half + x)] +=
                        weights[std::abs(k)] * expected[std::size_t(from_y * half + from_x)];
                }
            }
        }
        expected = blurred;
    }

    std::vector<float> glow(std::size_t(half * half * 4));
    glBindTexture(GL_TEXTURE_2D, bloom.half_target().texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, glow.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    int wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const double got = glow[i * 4];
        if (std::abs(got - expected[i]) > 0.01 * expected[i] + 1e-3 && wrong++ < 5)
            ADD_FAILURE() << "texel " << i % half << "," << i / half << ": " << got << ", not " << expected[i];
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(expected[0], 0.5); // the corner's glow is strong enough to tell
}

// A target that cannot be made (wider than any texture) gives bloom up for good: one
// red line each for the target and the giving up, and every later frame, of any
// size, goes straight to the window.
TEST_F(gl_bloom, a_target_that_cannot_be_made_gives_bloom_up)
{
    zorl::bloom bloom;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    zorl::test::console_capture console;
    EXPECT_FALSE(bloom.begin(largest + 1, 1));
    while (glGetError() != GL_NO_ERROR) {}
    const std::string printed = console.text();
    EXPECT_NE(printed.find("bloom: could not make a"), std::string::npos) << printed;
    EXPECT_NE(printed.find("bloom: giving up and drawing straight to the window"), std::string::npos) << printed;
    EXPECT_TRUE(bloom.failed());
    EXPECT_FALSE(bloom.begin(64, 64)) << "given up for the object's life";
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
}

TEST_F(gl_bloom, half_targets_drop_the_odd_pixel_and_a_frame_without_area_is_refused)
{
    zorl::bloom bloom;
    struct case_ {
        int width, height, half_width, half_height;
    };
    for (const case_& c : {case_{1921, 1081, 960, 540}, case_{1, 1, 1, 1}, case_{3, 2, 1, 1}}) {
        ASSERT_TRUE(bloom.begin(c.width, c.height));
        bloom.end();
        EXPECT_EQ(bloom.scene_target().width, c.width);
        EXPECT_EQ(bloom.half_target().width, c.half_width);
        EXPECT_EQ(bloom.half_target().height, c.half_height);
    }
    zorl::test::console_capture capture;
    EXPECT_FALSE(bloom.begin(0, 600));
    bloom.end(); // not begun: nothing
    EXPECT_EQ(capture.text(), "");
    EXPECT_FALSE(bloom.failed());

    bloom.set_enabled(false);
    EXPECT_FALSE(bloom.begin(64, 64));
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
}

} // namespace
