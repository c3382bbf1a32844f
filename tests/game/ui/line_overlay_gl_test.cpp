// The line overlay in an offscreen framebuffer: a shallow and a steep line land on
// the pixels between their ends at their width, nothing else is touched, and cleared
// lines draw nothing (test-output/gl_line_overlay.png).
#include "game/ui/line_overlay.h"

#include "engine/render/renderer_2d.h"

#include "tests/support/gl_test.h"

#include <GL/glew.h>

#include <cmath>
#include <memory>

namespace {

using vessarine::line_overlay;
using zorl::test::rgba8;

class gl_line_overlay : public zorl::test::gl_test {
protected:
    static constexpr int w = 64, h = 48;

    // Draws the lines into a cleared framebuffer of the test's size and reads it back.
    static std::vector<rgba8> drawn(line_overlay& lines)
    {
        zorl::test::framebuffer target(w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        lines.draw({w, h});
        return zorl::test::read_pixels(w, h);
    }

    // The shader files are staged beside the executable, where the tests run.
    static std::shared_ptr<zorl::renderer_2d> make_renderer()
    {
        return std::make_shared<zorl::renderer_2d>("shader/ui_vert.glsl", "shader/ui_frag.glsl");
    }
};

constexpr rgba8 black{0, 0, 0, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};

TEST_F(gl_line_overlay, lines_cover_the_pixels_between_their_ends_at_their_width)
{
    line_overlay lines(make_renderer());
    lines.add({{4, 4}, {44, 24}, {1, 0, 0, 1}, 1});  // shallow: one pixel across each column
    lines.add({{52, 4}, {56, 44}, {0, 1, 0, 1}, 3}); // steep: three across each row
    const std::vector<rgba8> p = drawn(lines);
    zorl::test::save_png("gl_line_overlay", w, h, p);
    const auto at = [&](int x, int y) { return p[std::size_t(y) * w + std::size_t(x)]; };

    int red_pixels = 0, green_pixels = 0;
    for (int x = 4; x < 44; ++x) {
        int in_column = 0;
        for (int y = 0; y < h; ++y) {
            if (at(x, y) == red) {
                ++in_column;
                EXPECT_LE(std::abs(float(y) + 0.5f - (4.0f + float(x - 4) / 2.0f)), 1.0f) << x << ", " << y;
            }
        }
        EXPECT_EQ(in_column, 1) << "column " << x;
        red_pixels += in_column;
    }
    for (int y = 4; y < 44; ++y) {
        int in_row = 0;
        for (int x = 0; x < w; ++x)
            in_row += at(x, y) == green;
        EXPECT_EQ(in_row, 3) << "row " << y;
        green_pixels += in_row;
    }
    int others = 0;
    for (const rgba8& c : p)
        others += c != black;
    EXPECT_EQ(others, red_pixels + green_pixels) << "nothing but the lines";
}

TEST_F(gl_line_overlay, cleared_lines_draw_nothing)
{
    line_overlay lines(make_renderer());
    lines.add({{4, 4}, {44, 24}, {1, 0, 0, 1}, 2});
    lines.clear();
    EXPECT_TRUE(lines.lines().empty());
    for (const rgba8& c : drawn(lines))
        ASSERT_EQ(c, black);
}

} // namespace
