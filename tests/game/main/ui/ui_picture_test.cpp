/*
 * Checks pictures from the file to the draw list: which part of the image covers a rectangle, what
 * loading does with absent, unreadable and cut files, and which vertices a faded or dimmed picture
 * leaves in ImGui's background list. The rest follows the window icon, from scaling its pixels
 * down to the property the X server then holds. Tests that load a real image or touch the window
 * run on the GL fixture; the console is captured where a message, or its absence, is part of the
 * result.
 */
#include "game/main/ui/ui_picture.h"

#include "engine/platform/x_errors.h"
#include "tests/game/main/png_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/paths.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xatom.h>
#include <gtest/gtest.h>

namespace {

using namespace vessarine::ui;

const std::string red = "\x1b[31m", reset = "\x1b[0m\n";

TEST(ui_picture, cover_crops_the_longer_side)
{
    // The visible share of the cropped side is the ratio of the two aspects. A 1920 x 1080 picture
    // in a square shows 1080 / 1920 = 0.5625 of its width; the other 0.4375 is cut, half of it
    // (0.21875) at each side. Focus shares out the cut height: 0 takes it all from the bottom, 1
    // all from the top. In the last case the height counts as 1, so the aspect is 8 against the
    // picture's 4 and half the height shows.
    const struct {
        const char* what;
        ImVec2 rect;
        int width, height;
        float focus;
        ImVec2 uv0, uv1;
    } cases[] = {
        {"wide picture, square rectangle", {1000, 1000}, 1920, 1080, 0.5f, {0.21875f, 0}, {0.78125f, 1}},
        {"square picture, wide rectangle, top", {1600, 900}, 1000, 1000, 0.0f, {0, 0}, {1, 0.5625f}},
        {"square picture, wide rectangle, bottom", {1600, 900}, 1000, 1000, 1.0f, {0, 0.4375f}, {1, 1}},
        {"focus beyond 1 is 1", {1600, 900}, 1000, 1000, 7.0f, {0, 0.4375f}, {1, 1}},
        {"same aspect: nothing cropped", {640, 400}, 1280, 800, 0.3f, {0, 0}, {1, 1}},
        {"a rectangle under 1 px high: aspect is its width", {8, 0.5f}, 4, 1, 0.5f, {0, 0.25f}, {1, 0.75f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const cover_uv uv = cover_coordinates(c.rect, c.width, c.height, c.focus);
        EXPECT_FLOAT_EQ(uv.uv0.x, c.uv0.x);
        EXPECT_FLOAT_EQ(uv.uv0.y, c.uv0.y);
        EXPECT_FLOAT_EQ(uv.uv1.x, c.uv1.x);
        EXPECT_FLOAT_EQ(uv.uv1.y, c.uv1.y);
    }
}

TEST(ui_picture, unknown_paths_are_empty_quietly_and_non_images_are_reported)
{
    zorl::test::temp_dir dir;
    const std::string junk = dir.write("junk.png", "not a picture at all").string();
    zorl::test::console_capture capture;
    const picture unknown(dir / "nowhere.png"), nameless("");
    EXPECT_EQ(capture.text(), "");
    EXPECT_FALSE(unknown.is_loaded());
    EXPECT_FALSE(nameless.is_loaded());
    EXPECT_EQ(unknown.texture_id(), 0u);

    // A capture of its own, so that the text compared below is the report on the junk file alone.
    zorl::test::console_capture capture_2;
    const picture bad(junk);
    EXPECT_EQ(capture_2.text(), red + "ui: could not read," + junk + reset);
    EXPECT_FALSE(bad.is_loaded());

    zorl::test::imgui_frame imgui; // an empty picture draws nothing
    imgui.begin();
    bad.draw_cover(ImVec2(0, 0), ImVec2(100, 100), 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(ImGui::GetBackgroundDrawList()->VtxBuffer.Size, 0);
    imgui.end();
}

class gl_ui_picture : public zorl::test::gl_test {};

TEST_F(gl_ui_picture, loads_once_and_draws_behind_everything_faded_and_dimmed)
{
    zorl::test::temp_dir dir;
    const std::string path = dir.write("picture.png", kit_test::png_bytes(8, 4, 200, 100, 50)).string();
    const picture loaded(path);
    ASSERT_TRUE(loaded.is_loaded());
    EXPECT_EQ(loaded.width, 8);
    EXPECT_EQ(loaded.height, 4);
    EXPECT_NE(loaded.texture_id(), 0u);
    const picture copy = loaded;
    EXPECT_EQ(copy.texture_id(), loaded.texture_id()); // copies share the texture

    // Alpha is clamped before it scales the overlay: dim 0.5 with alpha 3 gives 0.5 × 1 × 255 =
    // 127. Half dim at half alpha gives 0.5 × 0.5 × 255 = 63.75, truncated to 63.
    const struct {
        const char* what;
        float dim, alpha;
        int vertices; // image 4, overlay 4
        unsigned image_alpha, overlay_alpha;
    } cases[] = {
        {"alpha 0 draws nothing", 0.5f, 0.0f, 0, 0, 0},   {"negative alpha draws nothing", 0.5f, -1.0f, 0, 0, 0},
        {"dim 0: no overlay", 0.0f, 1.0f, 4, 255, 0},     {"dim 2 is dim 1", 2.0f, 1.0f, 8, 255, 255},
        {"half dim, half alpha", 0.5f, 0.5f, 8, 127, 63}, {"alpha above 1 is 1", 0.5f, 3.0f, 8, 255, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new context for each case, so the background list starts empty and the vertex counts
        // do not add up.
        zorl::test::imgui_frame imgui;
        imgui.begin();
        loaded.draw_cover(ImVec2(0, 0), ImVec2(160, 40), c.dim, 0.5f, c.alpha);
        const ImDrawList* list = ImGui::GetBackgroundDrawList();
        ASSERT_EQ(list->VtxBuffer.Size, c.vertices);
        // The image's quad comes first and the overlay's second, so vertex 4 is the overlay's
        // first corner. Neither may be read unless its quad was drawn.
        if (c.vertices >= 4) {
            EXPECT_EQ(list->VtxBuffer[0].col >> 24, c.image_alpha);
        }
        if (c.vertices == 8) {
            EXPECT_EQ(list->VtxBuffer[4].col, IM_COL32(0, 0, 0, c.overlay_alpha));
        }
        imgui.end();
    }
}

TEST_F(gl_ui_picture, a_picture_whose_pixels_do_not_decode_is_not_loaded)
{
    zorl::test::temp_dir dir;
    std::string bytes = kit_test::png_bytes(16, 16, 1, 2, 3);
    bytes.resize(bytes.size() / 2); // the header still tells the size
    const std::string path = dir.write("cut.png", bytes).string();
    zorl::test::console_capture capture;
    const picture cut(path);
    const std::string said = capture.text();
    EXPECT_FALSE(cut.is_loaded());
    EXPECT_EQ(cut.texture_id(), 0u);
    EXPECT_NE(said.find(path), std::string::npos); // the texture names the file
}

TEST_F(gl_ui_picture, window_icon_is_taken_or_silently_skipped)
{
    zorl::test::temp_dir with_icon, without;
    with_icon.write("ui/app-icon.png", kit_test::png_bytes(16, 16, 200, 150, 60));
    zorl::test::console_capture capture;
    // No window, then a window with an icon file, then a window whose folder has none. One capture
    // spans the three calls, so a message from any of them fails the test.
    set_window_icon(nullptr, with_icon.path().string());
    set_window_icon(zorl::test::gl_context::get()->window(), with_icon.path().string());
    set_window_icon(zorl::test::gl_context::get()->window(), without.path().string());
    EXPECT_EQ(capture.text(), "");
}

// The size of the icon the window system holds for the window (0 x 0 without one).
std::pair<long, long> icon_size_on_the_server(GLFWwindow* window)
{
    Display* display = glfwGetX11Display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The property starts with the width and the height, and the pixels follow. Offset 0 and
    // length 2 fetch just those two values.
    XGetWindowProperty(display, glfwGetX11Window(window), XInternAtom(display, "_NET_WM_ICON", False), 0, 2, False,
                       XA_CARDINAL, &type, &format, &count, &after, &data);
    std::pair<long, long> size{0, 0};
    // Xlib hands 32-bit property items over as C longs, even where a long has 64 bits, hence the
    // cast. Without the property the count is 0 and the size stays 0 x 0.
    if (data && count == 2)
        size = {reinterpret_cast<long*>(data)[0], reinterpret_cast<long*>(data)[1]};
    // Xlib allocated the data and the caller has to free it, after the size has been copied out.
    if (data)
        XFree(data);
    return size;
}

TEST_F(gl_ui_picture, an_icon_too_large_for_one_request_reaches_the_window_scaled_down)
{
    // 2048 x 2048 pixels are more than the X server takes in one request (BadLength),
    // which Xlib's default handler turns into the end of the process.
    zorl::test::temp_dir assets;
    assets.write("ui/app-icon.png", kit_test::png_bytes(2048, 2048, 200, 150, 60));
    GLFWwindow* window = zorl::test::gl_context::get()->window();
    // The count covers the whole process, so only its change across the call tells of this icon.
    const int errors = zorl::x_errors_logged();
    set_window_icon(window, assets.path().string());
    // Xlib buffers requests and errors arrive later. XSync waits until the server has handled them
    // all; without it the count below could be read too early.
    XSync(glfwGetX11Display(), False);
    EXPECT_EQ(zorl::x_errors_logged(), errors);
    EXPECT_EQ(icon_size_on_the_server(window), (std::pair<long, long>{max_icon_side, max_icon_side}));
}

TEST(ui_picture, icons_are_scaled_down_by_their_mean_colours)
{
    // A 4 x 2 icon of a white and a black column pair, into 2 pixels on the longer side.
    std::vector<unsigned char> rgba;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c)
                rgba.push_back(c == 3 ? 255 : (x % 2 == 0 ? 255 : 0));
    // Each new pixel is the mean of a 2 x 2 block, two white and two black: (255 + 0 + 255 + 0) /
    // 4 = 127.5, truncated to 127. Alpha is 255 throughout and stays so.
    const icon_pixels fitted = fit_icon(rgba.data(), 4, 2, 2);
    EXPECT_EQ(fitted.width, 2);
    EXPECT_EQ(fitted.height, 1);
    EXPECT_EQ(fitted.rgba, (std::vector<unsigned char>{127, 127, 127, 255, 127, 127, 127, 255}));
    // A limit above the longer side leaves the icon as it is; it is not enlarged.
    const icon_pixels small = fit_icon(rgba.data(), 4, 2, 8);
    EXPECT_EQ(small.width, 4);
    EXPECT_EQ(small.rgba, rgba);
    // Halving a height of 1 gives 0.5, which is held at 1. Only the first row of the buffer is
    // used here.
    const icon_pixels thin = fit_icon(rgba.data(), 4, 1, 2);
    EXPECT_EQ(thin.height, 1) << "never below one pixel";
}

} // namespace
