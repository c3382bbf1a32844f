/*
 * Draws the kit's widgets and windows in headless ImGui frames and judges them by what ImGui keeps
 * afterwards: item rectangles, window identities and the vertices of the window's draw list. A
 * colour found among those vertices shows that a part was drawn, so a test that draws several
 * widgets notes the vertex count before one and searches from there. Drawing code is handed to the
 * fixture as a callback and writes its findings to captured locals, which are mostly checked once
 * the frame has ended. The window tests reuse the fixture's fonts and style but open their windows
 * through begin_window.
 */
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_palette.h"
#include "game/main/ui/ui_style.h"
#include "game/main/ui/ui_widgets.h"
#include "game/main/ui/ui_window.h"

#include "tests/support/imgui_frame.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

namespace {

using namespace vessarine::ui;

// Matches the whole packed colour, alpha included, so the same gold at another opacity does not
// count. Passing the vertex count taken before a widget as from leaves out all that was drawn
// earlier.
bool has_colour(const ImDrawList* list, ImU32 colour, int from = 0)
{
    for (int i = from; i < list->VtxBuffer.Size; ++i)
        if (list->VtxBuffer[i].col == colour)
            return true;
    return false;
}

// Whether a vertex from index from on has the colour's RGB, whatever its alpha
// (anti-aliased fringes share the fill's colour at alpha 0).
bool has_rgb(const ImDrawList* list, ImU32 colour, int from)
{
    for (int i = from; i < list->VtxBuffer.Size; ++i)
        if ((list->VtxBuffer[i].col & 0x00ffffff) == (colour & 0x00ffffff))
            return true;
    return false;
}

// The kit's fonts and style in a headless context; each frame runs one window
// at (0, 0), 400 × 300, holding what the test draws.
class ui_widgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The imgui member is built with the fixture, before SetUp runs, so the fonts and the
        // style go into its context ahead of the first frame.
        load_fonts((zorl::test::data_dir() / "assets").string());
        apply_style();
    }
    // The default mouse position lies outside the window, so widgets are drawn idle unless a test
    // passes a point. The body runs before this returns, which lets it capture locals by
    // reference.
    void frame(const std::function<void()>& body, ImVec2 mouse = ImVec2(-1, -1), bool down = false)
    {
        imgui.mouse(mouse, down);
        imgui.begin();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("card", nullptr, ImGuiWindowFlags_NoDecoration);
        body();
        ImGui::End();
        imgui.end();
    }
    // Three frames: hover at pos, press, release; the body runs in each.
    void click(ImVec2 pos, const std::function<void()>& body)
    {
        // ImGui works out the hovered window as a frame starts, from the windows it already knows,
        // so the pointer rests on the widget for a frame before the press.
        frame(body, pos, false);
        frame(body, pos, true);
        frame(body, pos, false);
    }
    zorl::test::imgui_frame imgui;
};

TEST_F(ui_widgets, buttons_differing_after_the_hashes_show_one_text_and_click_apart)
{
    ImVec2 second_centre;
    int first_vertices = 0, second_vertices = 0;
    bool clicked[2] = {};
    const auto body = [&] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        int before = list->VtxBuffer.Size;
        clicked[0] = button("Buy##first", button_style::secondary, 120);
        first_vertices = list->VtxBuffer.Size - before;
        before = list->VtxBuffer.Size;
        clicked[1] = button("Buy##second", button_style::secondary, 120);
        second_vertices = list->VtxBuffer.Size - before;
        // The item rectangle is that of the last widget submitted, here the second button.
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        second_centre = ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
    };
    // This frame has to come before the click: it fills in second_centre, where the click is
    // aimed.
    frame(body);
    EXPECT_EQ(first_vertices, second_vertices); // same look, same text

    // The body overwrites clicked in each of the click's three frames, so a press reported in one
    // of them is gathered here or lost.
    bool first_ever = false, second_ever = false;
    const auto watch = [&] {
        body();
        first_ever = first_ever || clicked[0];
        second_ever = second_ever || clicked[1];
    };
    click(second_centre, watch);
    EXPECT_FALSE(first_ever);
    EXPECT_TRUE(second_ever);
}

TEST_F(ui_widgets, button_sizes_follow_their_style)
{
    ASSERT_NE(fonts().body, nullptr);
    ASSERT_NE(fonts().button, nullptr);
    ImVec2 link, secondary, fixed;
    frame([&] {
        button("Forgot password", button_style::link);
        link = ImGui::GetItemRectSize();
        button("Enter", button_style::secondary);
        secondary = ImGui::GetItemRectSize();
        // The suffix gives this button an identity apart from the other "Enter" in the same
        // window.
        button("Enter##fixed", button_style::primary, 90, 40);
        fixed = ImGui::GetItemRectSize();
    });
    ImFont* body = fonts().body;
    EXPECT_FLOAT_EQ(link.x, body->CalcTextSizeA(16, FLT_MAX, 0, "Forgot password").x + 4);
    EXPECT_FLOAT_EQ(link.y, 16 + 4);
    // 400 less 14 on either side leaves 372.
    EXPECT_FLOAT_EQ(secondary.x, 400 - 2 * 14); // the whole content width
    EXPECT_FLOAT_EQ(secondary.y, 15 + 15);
    EXPECT_FLOAT_EQ(fixed.x, 90);
    EXPECT_FLOAT_EQ(fixed.y, 40);
}

TEST_F(ui_widgets, primary_buttons_carry_diamonds_only_when_wider_than_twice_their_height_and_the_text)
{
    ASSERT_NE(fonts().button, nullptr);
    bool wider = false, narrower = false;
    frame([&] {
        // Measured inside the frame, once the atlas has built the font: h = 15 + 15.
        const float threshold = 2 * 30 + fonts().button->CalcTextSizeA(15, FLT_MAX, 0, "Play").x;
        ImDrawList* list = ImGui::GetWindowDrawList();
        int before = list->VtxBuffer.Size;
        // The two widths straddle the limit: with a text 31.4 wide the threshold is 91.4, so this
        // button gets 92 and the narrow one 91.
        button("Play", button_style::primary, std::floor(threshold) + 1);
        wider = has_colour(list, light_gold(0.9f), before);
        // Counting afresh keeps the first button's diamonds out of the second search.
        before = list->VtxBuffer.Size;
        button("Play##narrow", button_style::primary, std::floor(threshold));
        narrower = has_colour(list, light_gold(0.9f), before);
    });
    EXPECT_TRUE(wider);
    EXPECT_FALSE(narrower);
}

TEST_F(ui_widgets, selected_chip_without_tint_wears_the_idle_primary_gradient)
{
    const ImU32 top = IM_COL32(0x9e, 0x6a, 0x2c, 255), bottom = IM_COL32(0x56, 0x32, 0x14, 255);
    bool chip_top = false, chip_bottom = false, button_top = false, button_bottom = false, tinted_text = false;
    frame([&] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        int before = list->VtxBuffer.Size;
        chip("Say", true);
        chip_top = has_rgb(list, top, before);
        chip_bottom = has_rgb(list, bottom, before);
        before = list->VtxBuffer.Size;
        // The primary button is drawn as the reference: finding the same two colours in it shows
        // that the chip wears its gradient and not merely a similar one.
        button("Play", button_style::primary, 200);
        button_top = has_rgb(list, top, before);
        button_bottom = has_rgb(list, bottom, before);
        before = list->VtxBuffer.Size;
        chip("Party", true, IM_COL32(100, 200, 240, 10)); // text at tint × 1.15, capped; the tint's alpha unused
        // 100 and 200 times 1.15 give 115 and 230; 240 would give 276 and stops at 255. The alpha
        // is 255 although the tint's is 10.
        tinted_text = has_colour(list, IM_COL32(115, 230, 255, 255), before);
    });
    EXPECT_TRUE(chip_top && chip_bottom);
    EXPECT_TRUE(button_top && button_bottom);
    EXPECT_TRUE(tinted_text);
}

TEST_F(ui_widgets, text_field_has_a_caption_only_when_given_and_a_gold_border_while_typing)
{
    char name[32] = "Ayla";
    float plain_top = 0, captioned_top = 0, start = 0;
    frame([&] {
        start = ImGui::GetCursorScreenPos().y;
        text_field("", "##plain", name, sizeof name);
        plain_top = ImGui::GetItemRectMin().y;
        // Taken between the two fields, so that captioned_top is the input box's distance below
        // the point where its own widget began.
        const float next = ImGui::GetCursorScreenPos().y;
        text_field("Name", "##captioned", name, sizeof name);
        captioned_top = ImGui::GetItemRectMin().y - next;
    });
    EXPECT_FLOAT_EQ(plain_top, start);
    EXPECT_GT(captioned_top, 10.0f);

    ImVec2 centre;
    bool gold_border = false, idle_border = false;
    const auto body = [&] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        const int before = list->VtxBuffer.Size;
        text_field(nullptr, "##typing", name, sizeof name, 0, "Your hero's name");
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        centre = ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
        gold_border = has_colour(list, gold(1.0f), before);
        idle_border = has_colour(list, bronze(0.8f), before);
    };
    frame(body);
    EXPECT_FALSE(gold_border);
    EXPECT_TRUE(idle_border);
    click(centre, body);
    // One more frame with the button up, so the flags, rewritten in every frame, tell of the field
    // after the click is over.
    frame(body, centre);
    EXPECT_TRUE(gold_border);
    EXPECT_FALSE(idle_border);
}

TEST_F(ui_widgets, text_widgets_print_text_as_it_is)
{
    // Text from other players may hold format directives; it must come out unchanged.
    const char* hostile = "%s%n%x 100%";
    ImVec2 large, centred;
    frame([&] {
        large_text(hostile);
        large = ImGui::GetItemRectSize();
        centred_text(hostile, nullptr, parchment(1));
        centred = ImGui::GetItemRectSize();
        // These three are not measured; for them the test asks only that the frame runs through.
        field_label(hostile);
        section_title(hostile);
        ornament_separator();
    });
    ASSERT_NE(fonts().large_body, nullptr);
    // ImGui rounds item widths up to a whole pixel.
    EXPECT_NEAR(large.x, fonts().large_body->CalcTextSizeA(18, FLT_MAX, 0, hostile).x, 1.0f);
    // No font was passed to centred_text, so the expected width is taken from ImGui's default font
    // at size 17.
    EXPECT_NEAR(centred.x, ImGui::GetIO().FontDefault->CalcTextSizeA(17, FLT_MAX, 0, hostile).x, 1.0f);
}

class ui_window : public ui_widgets {
protected:
    // One frame with the window opened through begin_window; returns its draw list's colours.
    ImGuiWindow* open(
        const char* title, ImGuiWindowFlags flags, const std::function<void()>& after = [] {})
    {
        // Stays null when begin_window returns false. ImGui owns the window and keeps it after the
        // frame, so callers can still read its draw list.
        ImGuiWindow* window = nullptr;
        imgui.begin();
        ImGui::SetNextWindowPos(ImVec2(100, 100));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        if (begin_window(title, nullptr, flags))
            window = ImGui::GetCurrentWindow();
        // ImGui wants End for every Begin, whatever it returned.
        ImGui::End();
        // Runs in the same frame but with the window closed again, so a test can open another
        // beside it.
        after();
        imgui.end();
        return window;
    }
};

TEST_F(ui_window, the_title_is_shown_centred_and_the_identity_is_the_whole_title)
{
    // ImGui takes the identity from the ### onwards, which is why the lookups below find the
    // window by "###guild" alone.
    ImGuiWindow* window = open("Guild###guild", 0, [] {
        ImGuiWindow* again = nullptr; // a second panel with the same title is the same window
        if (begin_window("Guild###guild"))
            again = ImGui::GetCurrentWindow();
        ImGui::End();
        EXPECT_EQ(again, ImGui::FindWindowByName("###guild"));
    });
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, ImGui::FindWindowByName("###guild"));

    // The extent of the vertices in the title's colour. Were there none, the middle would come out
    // as 0 and fail against 250, which is 100 + 300 / 2.
    float left = FLT_MAX, right = -FLT_MAX, bottom = -FLT_MAX;
    for (const ImDrawVert& v : window->DrawList->VtxBuffer)
        if (v.col == light_gold(1.0f)) {
            left = std::min(left, v.pos.x), right = std::max(right, v.pos.x), bottom = std::max(bottom, v.pos.y);
        }
    ASSERT_NE(window_title_font, nullptr);
    const float shown = window_title_font->CalcTextSizeA(15, FLT_MAX, 0, "Guild").x;
    EXPECT_NEAR((left + right) / 2, 250.0f, 1.5f);
    EXPECT_NEAR(right - left, shown, 3.0f); // "Guild" only, not "###guild"
    EXPECT_LT(bottom, 100 + window->TitleBarHeight());
}

TEST_F(ui_window, without_a_title_bar_the_band_starts_at_the_top_and_the_diamonds_stay)
{
    ImGuiWindow* window = open("Map", ImGuiWindowFlags_NoTitleBar);
    ASSERT_NE(window, nullptr);
    const ImU32 band = styled_colour(0x3c, 0x2c, 0x1e, 0.35f);
    // Keeps FLT_MAX if no vertex has the band's colour, so a missing band fails the check too.
    float band_top = FLT_MAX;
    for (const ImDrawVert& v : window->DrawList->VtxBuffer)
        if (v.col == band)
            band_top = std::min(band_top, v.pos.y);
    EXPECT_FLOAT_EQ(band_top, 100.0f);
    EXPECT_FALSE(has_colour(window->DrawList, light_gold(1.0f))); // no title
    EXPECT_TRUE(has_colour(window->DrawList, gold(1.0f)));        // the top diamond
    EXPECT_TRUE(has_colour(window->DrawList, gold(0.7f)));        // the corner diamonds

    // The same band in a window with a title bar starts lower by the bar's height.
    ImGuiWindow* titled = open("Bag", 0);
    ASSERT_NE(titled, nullptr);
    float titled_band_top = FLT_MAX;
    for (const ImDrawVert& v : titled->DrawList->VtxBuffer)
        if (v.col == band)
            titled_band_top = std::min(titled_band_top, v.pos.y);
    EXPECT_FLOAT_EQ(titled_band_top, 100.0f + titled->TitleBarHeight());
}

TEST_F(ui_window, collapsed_or_bare_windows_get_no_decoration)
{
    // Both turns use the same window. The collapsed one comes last because ImGui remembers that
    // state from frame to frame.
    for (const ImGuiWindowFlags flags : {ImGuiWindowFlags(ImGuiWindowFlags_NoBackground), ImGuiWindowFlags(0)}) {
        imgui.begin();
        if (flags == 0)
            ImGui::SetNextWindowCollapsed(true);
        ImGui::SetNextWindowPos(ImVec2(100, 100));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        begin_window("Letters", nullptr, flags);
        // The result of begin_window is ignored: a collapsed window is still the current one until
        // End, and its draw list can be searched.
        ImDrawList* list = ImGui::GetWindowDrawList();
        EXPECT_FALSE(has_colour(list, bronze(0.35f))) << flags; // the inner border
        EXPECT_FALSE(has_colour(list, gold(0.7f))) << flags;    // the corner diamonds
        ImGui::End();
        imgui.end();
    }
}

} // namespace
