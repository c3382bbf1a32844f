/*
 * Draws 2D shapes into an offscreen framebuffer and checks the outcome in two ways: by reading
 * back single pixels, and by counting draw calls and GPU primitives. The framebuffer is set up
 * before the clear and the drawing, because both act on whatever is bound. Shapes go between begin
 * and end, and pixels and last_draw_calls are read after end, since shapes gather into batches
 * that need not be issued earlier. One test holds a frame back with keep_next_frame and issues it
 * later with draw_kept. Colours come as floats to draw with and as bytes to compare with.
 */
#include "engine/render/renderer_2d.h"

#include "engine/gpu/shader.h"
#include "engine/gpu/texture.h"

#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/paths.h"

#include <GL/glew.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using zorl::test::rgba8;

class gl_renderer_2d : public zorl::test::gl_test {
protected:
    // The shader files are staged beside the executable, where the tests run.
    std::shared_ptr<zorl::renderer_2d> make_renderer()
    {
        return std::make_shared<zorl::renderer_2d>("shader/ui_vert.glsl", "shader/ui_frag.glsl");
    }
};

const glm::vec4 red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1};
const glm::vec4 yellow{1, 1, 0, 1}, cyan{0, 1, 1, 1}, magenta{1, 0, 1, 1};
// Channels of 0 and 1 become exactly 0 and 255 in an 8-bit target, so these can be compared with
// EXPECT_EQ. Blended or filtered results are compared with a tolerance instead.
constexpr rgba8 black8{0, 0, 0, 255}, red8{255, 0, 0, 255}, green8{0, 255, 0, 255}, blue8{0, 0, 255, 255};
constexpr rgba8 white8{255, 255, 255, 255}, yellow8{255, 255, 0, 255}, cyan8{0, 255, 255, 255};
constexpr rgba8 magenta8{255, 0, 255, 255};

// The clear alpha is 1, so an untouched pixel equals black8 in all four channels. glClear acts on
// the bound framebuffer and obeys the scissor test, so call this after the target is made and with
// scissoring off.
void clear_to_black()
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

TEST_F(gl_renderer_2d, test_card)
{
    constexpr int w = 256, h = 160;
    zorl::test::framebuffer target(w, h);
    clear_to_black();
    auto ui = make_renderer();

    // A 2 by 2 picture: red, green / blue, white.
    const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto picture = std::make_shared<zorl::texture>(texels, 2, 2, 4, false, 0);

    ui->begin({w, h});
    ui->rect({8, 8}, {40, 24}, red);
    // The radius of 30 is more than half the height of 20, so it is cut to 10, and the pixel
    // checks below are worked out for 10.
    ui->rounded_rect({56, 8}, {40, 20}, green, 30);
    ui->border({104, 8}, {40, 24}, blue, 3);
    ui->rounded_border({152, 8}, {48, 32}, yellow, 4, 12);
    // Half of the 40 pixels is 20, so rows 8 to 27 are filled and row 28 is the first one left
    // black.
    ui->bar({208, 8}, {16, 40}, cyan, 0.5f);
    // With a border of 2 the inside is 96 pixels wide, from x = 10 to 105. Half of that is 48, so
    // the fill takes 10 to 57 and the back shows from 58 on.
    ui->meter({8, 48}, {100, 16}, green, grey, white, 0.5f, 2);
    ui->image({120, 48}, {2, 2}, picture);   // one pixel a texel
    ui->image({128, 48}, {32, 32}, picture); // magnified, for the eye
    ui->rect({8, 96}, {40, 24}, white);
    // Colour works out to half of (0, 0, 1) plus half of white, (0.5, 0.5, 1). Alpha is 0.5 * 0.5
    // + 0.5 * 1 = 0.75, which is the 191 expected below.
    ui->rect({8, 96}, {40, 24}, {0, 0, 1, 0.5f}); // blended over white
    ui->rect({56, 96}, {40, 24}, {1, 0, 1, 0});   // alpha 0: nothing
    ui->end();
    zorl::test::save_framebuffer_png("gl_renderer_2d_test_card", w, h);
    // Shapes are placed from the top left while GL counts rows from the bottom, so the reader
    // needs the target's height to find the row.
    auto at = [](int x, int y) { return zorl::test::read_pixel(x, y, h); };

    // rect: inside and just outside each edge.
    EXPECT_EQ(at(8, 8), red8);
    // The rect covers columns 8 to 47 and rows 8 to 31: 8 + 40 = 48 and 8 + 24 = 32 are the first
    // ones outside.
    EXPECT_EQ(at(47, 31), red8);
    EXPECT_EQ(at(48, 20), black8);
    EXPECT_EQ(at(20, 32), black8);
    // rounded rect (40 x 20, radius 10): row 0 runs from 6.877 to 33.123, the middle is full.
    EXPECT_EQ(at(56 + 6, 8), black8);
    // Row 0 is sampled at its middle, 9.5 above the arc's centre, where half the chord is sqrt(100
    // - 90.25) = 3.12. The row therefore starts at 10 - 3.12 = 6.88: the pixel centre 6.5 lies
    // outside and 7.5 inside. On the right it ends at 30 + 3.12, between 32.5 and 33.5.
    EXPECT_EQ(at(56 + 7, 8), green8);
    EXPECT_EQ(at(56 + 32, 8), green8);
    EXPECT_EQ(at(56 + 33, 8), black8);
    EXPECT_EQ(at(56, 8 + 10), green8);
    EXPECT_EQ(at(56 + 6, 8 + 19), black8);
    EXPECT_EQ(at(56 + 7, 8 + 19), green8);
    EXPECT_EQ(at(56, 8), black8);
    // border 3 px inside the outline, hollow middle.
    EXPECT_EQ(at(104, 8), blue8);
    // The left side takes columns 104 to 106 and the right side 141 to 143. At the bottom, rows 29
    // to 31 are drawn, so row 28 is already hollow.
    EXPECT_EQ(at(106, 20), blue8);
    EXPECT_EQ(at(107, 20), black8);
    EXPECT_EQ(at(141, 20), blue8);
    EXPECT_EQ(at(124, 31), blue8);
    EXPECT_EQ(at(124, 28), black8);
    // rounded border (48 x 32, thickness 4, radius 12): straight runs, a hollow
    // middle, an empty outer corner and a drawn diagonal of the corner arc.
    EXPECT_EQ(at(176, 8), yellow8);
    EXPECT_EQ(at(176, 11), yellow8);
    EXPECT_EQ(at(176, 12), black8);
    EXPECT_EQ(at(152, 24), yellow8);
    EXPECT_EQ(at(199, 24), yellow8);
    EXPECT_EQ(at(176, 24), black8);
    EXPECT_EQ(at(152, 8), black8);
    EXPECT_EQ(at(199, 39), black8);
    // The corner arc is centred 12 pixels in from both edges and drawn between radii 8 and 12. The
    // pixel centre (4.5, 4.5) is 10.6 away from that centre and is drawn; (9.5, 9.5) is 3.5 away
    // and hollow; the corner pixel at (0.5, 0.5) is 16.3 away and empty.
    EXPECT_EQ(at(152 + 4, 8 + 4), yellow8);
    EXPECT_EQ(at(152 + 9, 8 + 9), black8);
    // bar: the top half of 40 px.
    EXPECT_EQ(at(215, 8), cyan8);
    EXPECT_EQ(at(215, 27), cyan8);
    EXPECT_EQ(at(215, 28), black8);
    // meter: border, fill over half the inner width (2 + 48 px), back beyond it.
    EXPECT_EQ(at(8, 48), white8);
    EXPECT_EQ(at(107, 63), white8);
    EXPECT_EQ(at(10, 56), green8);
    EXPECT_EQ(at(57, 56), green8);
    EXPECT_EQ(at(58, 56), (rgba8{128, 128, 128, 255}));
    EXPECT_EQ(at(105, 56), (rgba8{128, 128, 128, 255}));
    // the picture, texel for pixel, top row first.
    EXPECT_EQ(at(120, 48), red8);
    EXPECT_EQ(at(121, 48), green8);
    EXPECT_EQ(at(120, 49), blue8);
    EXPECT_EQ(at(121, 49), white8);
    // One texel spans 16 pixels, so the red one is centred at 128 + 8 = 136. The sampled pixel
    // centre lies half a pixel past that on both axes, which mixes in about 3% of the neighbours
    // each way and takes some 15 off the red; the tolerance of 20 covers it.
    EXPECT_TRUE(near(at(136, 56), red8, 20))
        << at(136, 56); // near the texel centres of the magnified (linearly filtered) copy
    EXPECT_TRUE(near(at(152, 72), white8, 20)) << at(152, 72);
    // half-transparent blue over white (alpha blends by the same factors);
    // alpha 0 leaves the background.
    EXPECT_TRUE(near(at(20, 100), (rgba8{128, 128, 255, 191}), 1)) << at(20, 100);
    EXPECT_EQ(at(70, 100), black8);

    // Textures switch white -> picture -> white: three draws.
    EXPECT_EQ(ui->last_draw_calls(), 3u);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

// Draw calls and quads (counted by the GPU as primitives, two a quad) of one frame.
struct frame_counts {
    uint64_t draws;
    GLuint triangles;
};

// The query has to enclose begin, the shapes and end, since a full batch or a texture switch can
// issue a draw before end does. Asking for GL_QUERY_RESULT waits until the GPU has the number.
// Primitives are counted before clipping and rasterising, so overlapping quads still count in
// full.
frame_counts count_frame(zorl::renderer_2d& ui, const std::function<void(zorl::renderer_2d&)>& shapes)
{
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    ui.begin({320, 240});
    shapes(ui);
    ui.end();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint triangles = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &triangles);
    glDeleteQueries(1, &query);
    return {ui.last_draw_calls(), triangles};
}

TEST_F(gl_renderer_2d, batches_split_at_512_quads_and_at_texture_switches)
{
    zorl::test::framebuffer target(320, 240);
    auto renderer = make_renderer();
    const unsigned char pixel[] = {10, 20, 30, 255};
    // Two textures with the same contents: a switch between them must split the batch because they
    // are different objects, whatever their pixels.
    auto a = std::make_shared<zorl::texture>(pixel, 1, 1, 4, false, 0);
    auto b = std::make_shared<zorl::texture>(pixel, 1, 1, 4, false, 0);
    // Positions wrap after 300 so that large counts stay inside the target. The count is captured
    // by value because the returned function outlives this call.
    auto rects = [](int n) {
        return [n](zorl::renderer_2d& ui) {
            for (int i = 0; i < n; ++i)
                ui.rect({float(i % 300), float(i / 300)}, {4, 4}, red);
        };
    };
    struct batch_case {
        const char* what;
        std::function<void(zorl::renderer_2d&)> shapes;
        uint64_t draws;
        GLuint quads;
    };
    // The cases run as successive frames on one renderer, so quads or a texture left over from one
    // case would spoil the counts of the next.
    const batch_case cases[] = {
        {"nothing", [](zorl::renderer_2d&) {}, 0, 0},
        {"512 rects fill one draw", rects(512), 1, 512},
        {"513 rects need two", rects(513), 2, 513},
        {"600 rects: 512 and 88", rects(600), 2, 600},
        {"rect, image, rect",
         [&](zorl::renderer_2d& ui) {
             // The shapes overlap, so the second rect may not be moved into the first one's batch:
             // it would end up under the image.
             ui.rect({0, 0}, {4, 4}, red);
             ui.image({0, 0}, {4, 4}, a);
             ui.rect({0, 0}, {4, 4}, red);
         },
         3, 3},
        {"a run of one texture is one draw",
         [&](zorl::renderer_2d& ui) {
             for (int i = 0; i < 10; ++i)
                 ui.image({0, 0}, {4, 4}, a);
             for (int i = 0; i < 10; ++i)
                 ui.image({0, 0}, {4, 4}, b);
         },
         2, 20},
        {"a null image is white, like rects",
         [&](zorl::renderer_2d& ui) {
             // Rects, a null image and a quad after set_texture(nullptr) share the same white
             // texture, so nothing here forces a switch.
             ui.rect({0, 0}, {4, 4}, red);
             ui.image({0, 0}, {4, 4}, nullptr);
             ui.set_texture(nullptr);
             ui.quad({0, 0}, {4, 4}, {0, 0}, {1, 1}, red);
         },
         1, 3},
        {"rounded rect 40 x 20, radius 30: 20 strips, empty middle band",
         [](zorl::renderer_2d& ui) {
             ui.rounded_rect({0, 0}, {40, 20}, red, 30);
         },
         1, 20},
        {"rounded rect radius 0.6 is a plain rect",
         [](zorl::renderer_2d& ui) {
             ui.rounded_rect({0, 0}, {100, 100}, red, 0.6f);
         },
         1, 1},
        {"rounded rect of negative radius is a plain rect",
         [](zorl::renderer_2d& ui) {
             ui.rounded_rect({0, 0}, {100, 100}, red, -4);
         },
         1, 1},
        {"rounded rect radius 3: band and 6 strips",
         [](zorl::renderer_2d& ui) {
             // Three one-pixel strips at the top, three at the bottom and the band between them
             // make seven quads.
             ui.rounded_rect({0, 0}, {20, 20}, red, 3);
         },
         1, 7},
        {"border of 80 on 100 x 40: sides of height 0 dropped",
         [](zorl::renderer_2d& ui) {
             // The thickness is cut to half the height, 20. Top and bottom then fill the whole
             // rect, and the sides are left with 40 - 2 * 20 = 0 pixels of height.
             ui.border({0, 0}, {100, 40}, red, 80);
         },
         1, 2},
        {"border of 2: four sides",
         [](zorl::renderer_2d& ui) {
             ui.border({0, 0}, {100, 40}, red, 2);
         },
         1, 4},
        {"border of 0: nothing",
         [](zorl::renderer_2d& ui) {
             ui.border({0, 0}, {100, 40}, red, 0);
         },
         0, 0},
        {"rounded border without thickness: nothing",
         [](zorl::renderer_2d& ui) {
             ui.rounded_border({0, 0}, {100, 40}, red, 0, 8);
         },
         0, 0},
        {"rounded border of radius 0.5 is a border",
         [](zorl::renderer_2d& ui) {
             ui.rounded_border({0, 0}, {100, 40}, red, 2, 0.5f);
         },
         1, 4},
        {"bar 1.7, 0 and -1",
         [](zorl::renderer_2d& ui) {
             // 1.7 counts as 1 and gives one full quad; 0 and -1 leave nothing to draw.
             ui.bar({0, 0}, {10, 10}, red, 1.7f);
             ui.bar({0, 0}, {10, 10}, red, 0.0f);
             ui.bar({0, 0}, {10, 10}, red, -1.0f);
         },
         1, 1},
        {"meter at 0: back and border",
         [](zorl::renderer_2d& ui) {
             // The fill has no width and is dropped, which leaves one quad for the back and four
             // for the border.
             ui.meter({0, 0}, {50, 10}, green, grey, white, 0, 1);
         },
         1, 5},
        {"meter at 0.3: back, fill, border",
         [](zorl::renderer_2d& ui) {
             ui.meter({0, 0}, {50, 10}, green, grey, white, 0.3f, 1);
         },
         1, 6},
        {"meter without border",
         [](zorl::renderer_2d& ui) {
             // The fraction 2 is limited to 1. The back is still drawn although the fill covers
             // it, hence two quads.
             ui.meter({0, 0}, {50, 10}, green, grey, white, 2, 0);
         },
         1, 2},
        {"alpha 0 and empty sizes count for nothing",
         [](zorl::renderer_2d& ui) {
             ui.rect({0, 0}, {4, 4}, {1, 1, 1, 0});
             ui.rect({0, 0}, {0, 4}, red);
             ui.rect({0, 0}, {4, -1}, red);
         },
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const frame_counts got = count_frame(*renderer, c.shapes);
        EXPECT_EQ(got.draws, c.draws);
        EXPECT_EQ(got.triangles, 2 * c.quads);
    }
}

TEST_F(gl_renderer_2d, shapes_outside_a_frame_are_dropped_and_the_viewport_is_at_least_one)
{
    zorl::test::framebuffer target(16, 16);
    clear_to_black();
    auto ui = make_renderer();
    // No frame is open yet. The shape must be dropped rather than saved up, or it would appear in
    // the frame that follows and raise its draw count.
    ui->rect({0, 0}, {16, 16}, red);
    ui->begin({0, -5});
    EXPECT_EQ(ui->viewport(), glm::vec2(1, 1));
    ui->end();
    EXPECT_EQ(ui->last_draw_calls(), 0u);
    EXPECT_EQ(zorl::test::read_pixel(8, 8, 16), black8);
}

TEST_F(gl_renderer_2d, a_kept_frame_draws_nothing_until_draw_kept_and_then_draws_it_whatever_the_state)
{
    constexpr int w = 32, h = 16;
    zorl::test::framebuffer target(w, h);
    clear_to_black();
    auto ui = make_renderer();
    const unsigned char texels[] = {0, 0, 255, 255};
    auto picture = std::make_shared<zorl::texture>(texels, 1, 1, 4, false, 0);
    auto at = [](int x, int y) { return zorl::test::read_pixel(x, y, h); };

    // A frame of three draws (white, picture, white) is kept: no pixel and no state
    // changes.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // This has to come before begin, and it holds for one frame only.
    ui->keep_next_frame();
    ui->begin({w, h});
    ui->rect({0, 0}, {8, 16}, red);
    ui->image({8, 0}, {8, 16}, picture);
    ui->rect({16, 0}, {8, 16}, green);
    ui->draw_kept(); // inside the frame: not yet
    ui->end();
    EXPECT_EQ(at(4, 8), black8);
    EXPECT_EQ(at(12, 8), black8);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    // Drawn later through a scissor box that would hide it and with another program in
    // use, as the interface's render leaves them.
    glEnable(GL_SCISSOR_TEST);
    // The one-pixel box lies outside the four sampled points, so they can only show colour if
    // draw_kept turns scissoring off itself.
    glScissor(0, 0, 1, 1);
    glUseProgram(0);
    ui->draw_kept();
    EXPECT_EQ(at(4, 8), red8);
    EXPECT_EQ(at(12, 8), blue8);
    EXPECT_EQ(at(20, 8), green8);
    EXPECT_EQ(at(28, 8), black8);
    EXPECT_EQ(ui->last_draw_calls(), 3u);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    // Only the next frame is kept: the one after draws at once and forgets the kept one.
    clear_to_black();
    ui->begin({w, h});
    ui->rect({24, 0}, {8, 16}, white);
    ui->end();
    EXPECT_EQ(at(28, 8), white8);
    // The target is wiped first, so a kept frame that had survived the frame in between would show
    // up as red at (4, 8).
    clear_to_black();
    ui->draw_kept();
    EXPECT_EQ(at(4, 8), black8);
}

TEST_F(gl_renderer_2d, an_existing_shader_is_used_as_given)
{
    auto program =
        std::make_shared<zorl::shader>("shader/ui_vert.glsl", "shader/ui_frag.glsl", zorl::shader::source_files);
    // The program is compiled here before it is handed over, unlike the renderers built from two
    // file names, which load their shader themselves.
    program->compile();
    zorl::test::framebuffer target(8, 8);
    clear_to_black();
    zorl::renderer_2d ui(program);
    ui.begin({8, 8});
    ui.rect({0, 0}, {4, 8}, magenta);
    ui.end();
    EXPECT_EQ(zorl::test::read_pixel(1, 4, 8), magenta8);
    EXPECT_EQ(zorl::test::read_pixel(6, 4, 8), black8);
}

TEST_F(gl_renderer_2d, missing_shader_files_draw_nothing_and_do_not_crash)
{
    zorl::test::framebuffer target(8, 8);
    clear_to_black();
    // The capture must be running before the renderer is built, because the link error is printed
    // during construction.
    zorl::test::console_capture capture;
    zorl::renderer_2d ui("shader/no_such_vert.glsl", "shader/no_such_frag.glsl");
    const std::string out = capture.text();
    EXPECT_NE(out.find("error linking shader program"), std::string::npos) << out;
    ui.begin({8, 8});
    ui.rect({0, 0}, {8, 8}, red);
    ui.end();
    // The counter tells how many draws were issued, not whether they left any pixels: the batch is
    // still counted without a working program.
    EXPECT_EQ(ui.last_draw_calls(), 1u);
    EXPECT_EQ(zorl::test::read_pixel(4, 4, 8), black8);
    zorl::test::gl_context::get()->reset_messages(); // the compiler's own complaints
}

} // namespace
