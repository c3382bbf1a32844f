/*
 * Checks how the cursor set loads its four pictures and which pointer it puts on a window. The
 * constructor reads the pictures and reports the ones it cannot use on the console; use() then
 * picks a kind, shown() gives the GLFW cursor in effect and changes() counts the requests made to
 * the window. Most tests run in this process on the window of the shared GL context and compare
 * cursor handles. The last one starts the cursor probe as its own process on a private X server
 * and reads back the size and hot spot the server really holds.
 */
#include "game/main/cursors.h"

#include "tests/game/main/client_process.h"
#include "tests/game/main/png_fixture.h"
#include "tests/game/main/x_screen.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test.h"
#include "tests/support/paths.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <gtest/gtest.h>

namespace {

using vessarine::cursor_kind;
using vessarine::cursors;

// Relative to the assets folder. The trailing slash matters, because picture names are appended as
// plain text.
const char* const folder = "ui/magic-cursors-pack/24x24px/";

// An assets folder with the cursor pictures named, 24 × 24 each.
void write_cursors(const zorl::test::temp_dir& assets, std::initializer_list<const char*> names)
{
    // A picture that is not named here does not exist in the folder, which is how the tests below
    // make a kind go missing.
    for (const char* name : names)
        assets.write(std::string(folder) + name, kit_test::png_bytes(24, 24, 220, 200, 120));
}

class gl_cursors : public zorl::test::gl_test {
protected:
    // The window belongs to the shared GL context, so the tests borrow it and never destroy it.
    GLFWwindow* window() { return zorl::test::gl_context::get()->window(); }
};

TEST_F(gl_cursors, a_kind_is_shown_once_and_unknown_kinds_show_the_normal_pointer)
{
    zorl::test::temp_dir assets;
    write_cursors(
        assets, {"Cursor Default.png", "Cursor Attack Red.png", "Cursor Question Green.png", "Cursor Cannot Use.png"});
    cursors set(window(), assets.path().string());
    ASSERT_TRUE(set.any());
    EXPECT_EQ(set.changes(), 0); // the system pointer until the first use

    // Repeating a kind, as a frame loop does, must reach the window only on the first call: five
    // uses, one change.
    for (int frame = 0; frame < 5; ++frame)
        set.use(cursor_kind::attack);
    EXPECT_EQ(set.changes(), 1);
    GLFWcursor* attack = set.shown();
    ASSERT_NE(attack, nullptr);

    set.use(cursor_kind::normal);
    GLFWcursor* normal = set.shown();
    EXPECT_NE(normal, attack);
    set.use(7); // shows the normal pointer, but remembers 7...
    EXPECT_EQ(set.shown(), normal);
    // The tally so far is attack, normal and 7. The third counts although the pointer looks the
    // same, since the set compares kind numbers and not cursor handles.
    EXPECT_EQ(set.changes(), 3);
    set.use(0); // ...so kind 0 is asked of the window again
    EXPECT_EQ(set.changes(), 4);

    set.use(cursor_kind::question);
    set.use(cursor_kind::cannot_use);
    EXPECT_NE(set.shown(), normal);
    EXPECT_EQ(set.changes(), 6);
}

TEST_F(gl_cursors, the_shipped_pictures_all_make_cursors)
{
    // Capturing has to start before the set is built, because failed pictures are reported from
    // the constructor. Empty text therefore means that none was refused.
    zorl::test::console_capture capture;
    cursors set(window(), (zorl::test::data_dir() / "assets").string());
    EXPECT_EQ(capture.text(), "");
    GLFWcursor* seen[4] = {};
    for (int kind = 0; kind < 4; ++kind) {
        set.use(kind);
        seen[kind] = set.shown();
        ASSERT_NE(seen[kind], nullptr) << kind;
        // Being non-null is not enough: a kind whose picture failed shows the normal pointer, so
        // its handle would equal seen[0]. Comparing with every earlier kind rules that out.
        for (int other = 0; other < kind; ++other)
            EXPECT_NE(seen[kind], seen[other]);
    }
}

TEST_F(gl_cursors, a_missing_picture_falls_back_to_the_normal_pointer_and_says_so)
{
    zorl::test::temp_dir assets;
    write_cursors(assets, {"Cursor Default.png", "Cursor Question Green.png", "Cursor Cannot Use.png"});
    // Overwrites the good picture just written, so two kinds of failure are covered at once: the
    // attack picture is absent, and this one exists but cannot be decoded.
    assets.write(std::string(folder) + "Cursor Cannot Use.png", "not a picture");
    zorl::test::console_capture capture;
    cursors set(window(), assets.path().string());
    const std::string said = capture.text();
    const std::string base = assets.path().string() + "/" + folder;
    // The whole text is compared, so the order of the messages, their red colouring and the
    // absence of any further message are all fixed by this test.
    EXPECT_EQ(said,
              "\x1b[31mcursors: could not load," + base +
                  "Cursor Attack Red.png\x1b[0m\n"
                  "\x1b[31mcursors: could not load," +
                  base + "Cursor Cannot Use.png\x1b[0m\n");

    set.use(cursor_kind::normal);
    GLFWcursor* normal = set.shown();
    ASSERT_NE(normal, nullptr);
    set.use(cursor_kind::attack);
    EXPECT_EQ(set.shown(), normal);
    set.use(cursor_kind::cannot_use);
    EXPECT_EQ(set.shown(), normal);
    // A kind with a good picture keeps its own cursor even though its neighbours on both sides
    // fell back.
    set.use(cursor_kind::question);
    EXPECT_NE(set.shown(), normal);
}

TEST_F(gl_cursors, a_picture_that_does_not_reach_the_hot_spot_is_refused_before_the_server_sees_it)
{
    // The hot spot (2, 2) lies off a 1 x 1 or 2-wide picture: the X server would answer
    // BadMatch, which Xlib's default handler turns into the end of the process.
    zorl::test::temp_dir assets;
    write_cursors(assets, {"Cursor Question Green.png", "Cursor Cannot Use.png"});
    // Pixels are numbered from 0, so a hot spot at x = 2 needs a width of at least 3. The 1 x 1
    // picture fails in both directions, the 2 x 24 one only in x.
    assets.write(std::string(folder) + "Cursor Default.png", kit_test::png_bytes(1, 1, 255, 255, 255));
    assets.write(std::string(folder) + "Cursor Attack Red.png", kit_test::png_bytes(2, 24, 255, 0, 0));
    zorl::test::console_capture console;
    cursors set(window(), assets.path().string());
    XSync(glfwGetX11Display(), False); // any error the server has for us arrives now
    const std::string base = assets.path().string() + "/" + folder;
    EXPECT_EQ(console.text(),
              "\x1b[31mcursors: could not load," + base +
                  "Cursor Default.png\x1b[0m\n"
                  "\x1b[31mcursors: could not load," +
                  base + "Cursor Attack Red.png\x1b[0m\n");
    set.use(cursor_kind::question);
    EXPECT_NE(set.shown(), nullptr) << "the other cursors are made and shown";
}

TEST_F(gl_cursors, without_pictures_or_a_window_the_system_pointer_stays)
{
    zorl::test::temp_dir assets;
    zorl::test::console_capture capture;
    cursors none(window(), assets.path().string());
    capture.text();
    EXPECT_FALSE(none.any());
    none.use(cursor_kind::attack);
    EXPECT_EQ(none.shown(), nullptr); // null gives GLFW's standard arrow back
    // The request is counted even though there is no cursor to show, as the window was still asked
    // to change.
    EXPECT_EQ(none.changes(), 1);

    write_cursors(assets, {"Cursor Default.png"});
    zorl::test::console_capture capture_2;
    cursors windowless(nullptr, assets.path().string());
    capture_2.text();
    windowless.use(cursor_kind::attack);
    // With no window there is nothing to ask, so the count stays at 0 although a usable picture is
    // there.
    EXPECT_EQ(windowless.changes(), 0);
}

TEST(cursors_on_screen, a_picture_larger_than_a_pointer_reaches_the_x_server_scaled_down_with_its_hot_spot)
{
    // The X server took 7.5 s over a cursor of 2100 x 2100 pixels; a pointer needs no
    // more than max_cursor_side.
    static_assert(vessarine::max_cursor_side == 64);
    vessarine::test::private_x_server screen;
    ASSERT_TRUE(screen.ready());
    zorl::test::temp_dir client;
    const std::string pictures = std::string("assets/") + folder;
    // The four sizes cover both sides of the limit: two pictures above 64, one well below it, and
    // one exactly 64 wide that must pass unscaled.
    client.write(pictures + "Cursor Default.png", kit_test::png_bytes(640, 480, 255, 255, 255));
    client.write(pictures + "Cursor Attack Red.png", kit_test::png_bytes(96, 96, 255, 0, 0));
    client.write(pictures + "Cursor Question Green.png", kit_test::png_bytes(24, 24, 0, 255, 0));
    client.write(pictures + "Cursor Cannot Use.png", kit_test::png_bytes(64, 9, 0, 0, 255));
    // The probe opens "assets" relative to its working directory, so it has to be started inside
    // the temporary folder.
    vessarine::test::client_process probe(CURSOR_PROBE_PATH, client.path(), client.path() / "config");
    const auto shown = probe.finish();
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The longer side is brought to 64 and the hot spot (2, 2) shrinks with it, rounded down. 640
    // x 480 is divided by 10, giving 64 x 48 and 0.2, hence 0; 96 x 96 is divided by 1.5, giving
    // 64 x 64 and 1.33, hence 1.
    EXPECT_NE(shown.out.find("0: 64 x 48, hot spot 0, 0\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("1: 64 x 64, hot spot 1, 1\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("2: 24 x 24, hot spot 2, 2\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("3: 64 x 9, hot spot 2, 2\n"), std::string::npos) << shown.out;
}

} // namespace
