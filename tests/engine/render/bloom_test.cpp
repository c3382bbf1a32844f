#include "engine/render/bloom.h"

#include "tests/support/console_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/window_test.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/glm.hpp>
#include <glm/gtc/packing.hpp>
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

// The bloom's steps as they are given, on the CPU, for a frame of patches of colour:
// the bright pass reads the frame filtered at each half-size texel's centre (the
// mean of its four pixels) and keeps what is above the threshold; each blur pass is a
// horizontal then a vertical step of nine taps, clamped to the edge; the composite
// adds the glow, read filtered at each pixel's centre, times the intensity. Every
// target keeps half floats.
struct patch {
    int x, y, width, height;
    glm::vec3 colour;
};

float as_half(float x) { return glm::unpackHalf1x16(glm::packHalf1x16(x)); }
glm::vec3 as_half(glm::vec3 c) { return {as_half(c.r), as_half(c.g), as_half(c.b)}; }

class glow_steps {
public:
    glow_steps(int width, int height, const std::vector<patch>& patches) : width_(width), height_(height)
    {
        scene_.assign(std::size_t(width * height), glm::vec3(0.0f));
        for (const patch& p : patches) {
            for (int y = p.y; y < p.y + p.height; ++y)
                for (int x = p.x; x < p.x + p.width; ++x)
                    scene_[std::size_t(y * width + x)] = as_half(p.colour);
        }
    }

    // The window's pixels (bottom row first), as bytes.
    std::vector<zorl::test::rgba8> picture(const zorl::bloom& bloom) const
    {
        const int hw = width_ / 2, hh = height_ / 2;
        std::vector<glm::dvec3> glow(std::size_t(hw * hh));
        const double soft = std::max(double(bloom.softness()), 0.0001);
        for (int y = 0; y < hh; ++y) {
            for (int x = 0; x < hw; ++x) {
                const glm::dvec3 c =
                    (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4.0;
                const double b = glm::dot(c, glm::dvec3(0.2126, 0.7152, 0.0722));
                const double t = std::clamp((b - bloom.threshold()) / soft, 0.0, 1.0);
                glow[std::size_t(y * hw + x)] = rounded(c * (t * t * (3.0 - 2.0 * t)));
            }
        }
        const double weights[5] = {0.2270270, 0.1945946, 0.1216216, 0.0540540, 0.0162162};
        for (int step = 0; step < 2 * bloom.passes(); ++step) {
            const bool across = step % 2 == 0;
            std::vector<glm::dvec3> blurred(glow.size(), glm::dvec3(0.0));
            for (int y = 0; y < hh; ++y) {
                for (int x = 0; x < hw; ++x) {
                    glm::dvec3 sum(0.0);
                    for (int k = -4; k <= 4; ++k) {
                        const int from_x = across ? std::clamp(x + k, 0, hw - 1) : x;
                        const int from_y = across ? y : std::clamp(y + k, 0, hh - 1);
                        sum += weights[std::abs(k)] * glow[std::size_t(from_y * hw + from_x)];
                    }
                    blurred[std::size_t(y * hw + x)] = rounded(sum);
                }
            }
            glow = blurred;
        }
        std::vector<zorl::test::rgba8> out(std::size_t(width_ * height_));
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                // A pixel's centre in the half-size target's texels, filtered between
                // the four around it and clamped to the edge.
                const double gx = (x + 0.5) / 2.0 - 0.5, gy = (y + 0.5) / 2.0 - 0.5;
                const int x0 = int(std::floor(gx)), y0 = int(std::floor(gy));
                const double fx = gx - x0, fy = gy - y0;
                const auto g = [&](int i, int j) {
                    return glow[std::size_t(std::clamp(j, 0, hh - 1) * hw + std::clamp(i, 0, hw - 1))];
                };
                const glm::dvec3 filtered = (1 - fy) * ((1 - fx) * g(x0, y0) + fx * g(x0 + 1, y0)) +
                    fy * ((1 - fx) * g(x0, y0 + 1) + fx * g(x0 + 1, y0 + 1));
                const glm::dvec3 c = glm::clamp(at(x, y) + filtered * double(bloom.intensity()), 0.0, 1.0) * 255.0;
                out[std::size_t(y * width_ + x)] = {std::uint8_t(std::lround(c.r)), std::uint8_t(std::lround(c.g)),
                                                    std::uint8_t(std::lround(c.b)), 255};
            }
        }
        return out;
    }

private:
    glm::dvec3 at(int x, int y) const { return glm::dvec3(scene_[std::size_t(y * width_ + x)]); }
    static glm::dvec3 rounded(glm::dvec3 c) { return glm::dvec3(as_half(glm::vec3(c))); }

    int width_, height_;
    std::vector<glm::vec3> scene_;
};

// The frame's patches cleared into the scene target, bloomed onto the window.
std::vector<zorl::test::rgba8> bloom_patches(zorl::bloom& bloom, int width, int height,
                                             const std::vector<patch>& patches)
{
    EXPECT_TRUE(bloom.begin(width, height));
    glEnable(GL_SCISSOR_TEST);
    for (const patch& p : patches) {
        glScissor(p.x, p.y, p.width, p.height);
        // Float targets take clear colours above 1 unclamped.
        glClearColor(p.colour.r, p.colour.g, p.colour.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    bloom.end();
    std::vector<zorl::test::rgba8> pixels(std::size_t(width * height));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Draws the patches through bloom and holds the window's pixels to the steps as given,
// within a level; saves the picture. Answers how many pixels the glow changes.
int expect_picture_of_the_steps(zorl::bloom& bloom, int width, int height, const std::vector<patch>& patches,
                                const std::vector<patch>& unlit_patches, const std::string& name)
{
    const std::vector<zorl::test::rgba8> drawn = bloom_patches(bloom, width, height, patches);
    zorl::test::save_png("bloom_steps_" + name, width, height, drawn);
    const std::vector<zorl::test::rgba8> expected = glow_steps(width, height, patches).picture(bloom);
    const std::vector<zorl::test::rgba8> unlit = glow_steps(width, height, unlit_patches).picture(bloom);
    int wrong = 0, glowing = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (!zorl::test::near(drawn[i], expected[i], 1) && wrong++ < 5)
            ADD_FAILURE() << "pixel " << i % std::size_t(width) << "," << i / std::size_t(width) << ": " << drawn[i]
                          << ", not " << expected[i];
        glowing += zorl::test::near(expected[i], unlit[i], 2) ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
    return glowing;
}

// Whatever passes and fetches draw it, the picture is the one the steps as given
// make, within a level: with bright patches in the middle and in the corners (where
// the taps past the edge read the edge) and with one or four blur passes, and for a
// frame of which nothing is bright, when the picture is the frame itself.
TEST_F(gl_bloom, draws_the_picture_of_the_steps_as_given)
{
    constexpr int width = 96, height = 64;
    const std::vector<patch> ground = {
        {0, 0, width, height, {0.25f, 0.3f, 0.35f}},
        {10, 6, 40, 20, {0.6f, 0.45f, 0.2f}},
        {60, 30, 30, 30, {0.15f, 0.5f, 0.8f}},
    };
    std::vector<patch> lit = ground;
    lit.push_back({40, 28, 3, 2, {30.0f, 20.0f, 6.0f}}); // a flame
    lit.push_back({0, 0, 2, 2, {12.0f, 12.0f, 12.0f}});  // a corner
    lit.push_back({93, 60, 3, 4, {2.0f, 6.0f, 3.0f}});   // the other
    lit.push_back({64, 8, 20, 10, {1.3f, 1.25f, 1.1f}}); // just over the threshold
    struct case_ {
        const char* name;
        const std::vector<patch>& patches;
        int passes;
    };
    const case_ cases[] = {{"bright_1", lit, 1}, {"bright_4", lit, 4}, {"dim_4", ground, 4}};
    zorl::bloom bloom;
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        bloom.set_passes(c.passes);
        const int glowing = expect_picture_of_the_steps(bloom, width, height, c.patches, ground, c.name);
        if (&c.patches == &lit) {
            EXPECT_GT(glowing, 1000) << "the glow reaches beyond the bright patches";
        }
    }
}

// A frame much larger than its glow: a small flame blurs as it would in a frame
// bright all over, its glow reaching as far as the steps take it and no farther (two
// flames by the middle, whose glow crosses it with four passes and not with one), and
// the frame before leaves nothing behind: after one bright all over, after one with the
// flames by the middle (a flame below them and far from them next), and before one
// without any.
TEST_F(gl_bloom, a_small_glow_in_a_large_frame_is_the_picture_of_the_steps_and_leaves_nothing_behind)
{
    constexpr int width = 320, height = 300;
    glfwSetWindowSize(window->glfw_window(), width, height);
    // The window system takes its time over the new size; the wait only bounds a hang.
    for (int i = 0; i < 500; ++i) {
        int w = 0, h = 0;
        glfwGetFramebufferSize(window->glfw_window(), &w, &h);
        if (w == width && h == height)
            break;
        glfwWaitEventsTimeout(0.01);
    }
    // The GL takes the drawable's new size at a swap.
    window->swap_buffers();
    const std::vector<patch> ground = {{0, 0, width, height, {0.2f, 0.25f, 0.3f}}};
    std::vector<patch> everywhere = ground;
    for (int i = 0; i < 4; ++i)
        everywhere.push_back({20 + 80 * i, 20 + 70 * i, 24, 16, {8.0f, 6.0f, 4.0f}});
    std::vector<patch> by_the_middle = ground;
    by_the_middle.push_back({236, 40, 4, 4, {40.0f, 30.0f, 10.0f}});
    by_the_middle.push_back({20, 236, 3, 3, {20.0f, 20.0f, 20.0f}});
    std::vector<patch> below = ground;
    below.push_back({100, 292, 4, 4, {30.0f, 10.0f, 30.0f}});
    zorl::bloom bloom;
    for (int passes : {1, 4}) {
        SCOPED_TRACE(passes);
        bloom.set_passes(passes);
        const std::string name = std::to_string(passes);
        expect_picture_of_the_steps(bloom, width, height, everywhere, ground, "large_everywhere_" + name);
        EXPECT_GT(expect_picture_of_the_steps(bloom, width, height, by_the_middle, ground, "large_middle_" + name),
                  100 * passes);
        expect_picture_of_the_steps(bloom, width, height, below, ground, "large_below_" + name);
        expect_picture_of_the_steps(bloom, width, height, ground, ground, "large_none_" + name);
    }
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
