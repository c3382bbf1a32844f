#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_palette.h"
#include "game/main/ui/ui_title_logo.h"

#include "tests/support/imgui_frame.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

namespace {

using namespace vessarine::ui;
using zorl::test::scratch_draw_list;

unsigned alpha_of(ImU32 c) { return (c >> IM_COL32_A_SHIFT) & 0xff; }

class ui_ornaments : public ::testing::Test {
protected:
    void SetUp() override { imgui.begin(); }
    void TearDown() override { imgui.end(); }
    zorl::test::imgui_frame imgui;
};

// The fill rows of a meter: the vertices it draws beyond those of an empty meter
// (rows are plain rectangles of four vertices, drawn after the ground and shade).
std::vector<ImDrawVert> meter_rows(ImVec2 p_min, ImVec2 p_max, ImU32 fill, float fraction)
{
    scratch_draw_list empty, filled;
    draw_meter(empty.get(), p_min, p_max, fill, nullptr, 0.0f);
    draw_meter(filled.get(), p_min, p_max, fill, nullptr, fraction);
    const int extra = filled->VtxBuffer.Size - empty->VtxBuffer.Size;
    int first = 0;
    while (first < empty->VtxBuffer.Size && filled->VtxBuffer[first].pos.x == empty->VtxBuffer[first].pos.x &&
           filled->VtxBuffer[first].pos.y == empty->VtxBuffer[first].pos.y &&
           filled->VtxBuffer[first].col == empty->VtxBuffer[first].col)
        ++first;
    std::vector<ImDrawVert> rows = filled.vertices(first);
    rows.resize(static_cast<std::size_t>(extra));
    return rows;
}

TEST_F(ui_ornaments, meter_fills_rows_a_pixel_inside_its_border)
{
    const ImU32 red = IM_COL32(200, 40, 30, 255);
    const struct {
        float bottom, fraction;
        std::size_t rows;
    } cases[] = {
        {30.0f, 0.5f, 18},  // 20 px high: 18 inner rows
        {13.2f, 0.5f, 1},   // never fewer than one
        {30.0f, -0.5f, 0},  // nothing to fill
        {30.0f, 0.004f, 0}, // a bar under half a pixel wide
    };
    for (const auto& c : cases)
        EXPECT_EQ(meter_rows(ImVec2(10, 10), ImVec2(110, c.bottom), red, c.fraction).size(), 4 * c.rows) << c.bottom;

    // Over 1 is 1: the rows run from 1 px inside the left edge to 1 px inside the right.
    const std::vector<ImDrawVert> full = meter_rows(ImVec2(10, 10), ImVec2(110, 30), red, 1.5f);
    ASSERT_FALSE(full.empty());
    float left = FLT_MAX, right = -FLT_MAX, top = FLT_MAX, bottom = -FLT_MAX;
    for (const ImDrawVert& v : full) {
        left = std::min(left, v.pos.x), right = std::max(right, v.pos.x);
        top = std::min(top, v.pos.y), bottom = std::max(bottom, v.pos.y);
    }
    EXPECT_FLOAT_EQ(left, 11.0f);
    EXPECT_FLOAT_EQ(right, 109.0f);
    EXPECT_FLOAT_EQ(top, 11.0f);
    EXPECT_FLOAT_EQ(bottom, 29.5f); // the last row's extra half pixel
}

TEST_F(ui_ornaments, meter_rows_shade_down_with_a_glint_near_the_top)
{
    const std::vector<ImDrawVert> rows = meter_rows(ImVec2(0, 0), ImVec2(100, 22), IM_COL32(100, 100, 100, 200), 1.0f);
    ASSERT_EQ(rows.size(), 20u * 4u);
    const auto red = [&](int row) { return rows[4 * row].col & 0xff; };
    EXPECT_GT(red(4), red(0)); // brightest about a fifth down
    EXPECT_GT(red(4), red(19));
    EXPECT_LT(red(19), 100u); // the bottom is darker than the fill colour
    for (const ImDrawVert& v : rows)
        EXPECT_EQ(alpha_of(v.col), 200u); // the fill's alpha is kept
}

TEST_F(ui_ornaments, arched_frame_clamps_its_radius_to_half_the_smaller_side)
{
    scratch_draw_list list;
    path_arched_frame(list.get(), ImVec2(0, 0), ImVec2(200, 40), 100.0f);
    ASSERT_FALSE(list->_Path.empty());
    // The first point is the top-left arc's start: (p_min.x, top + r') with r' = 20.
    EXPECT_FLOAT_EQ(list->_Path[0].x, 0.0f);
    EXPECT_FLOAT_EQ(list->_Path[0].y, 30.0f);
    float highest = FLT_MAX;
    for (const ImVec2& p : list->_Path)
        highest = std::min(highest, p.y);
    EXPECT_NEAR(highest, 0.0f, 0.1f); // the bowed top edge reaches back to about p_min.y
    list->PathClear();
}

TEST_F(ui_ornaments, a_rule_too_narrow_for_its_bars_still_draws_its_diamond)
{
    scratch_draw_list list;
    draw_ornament_rule(list.get(), ImVec2(50, 50), 20.0f, 1.0f);
    bool diamond_top = false; // near (50, 46.5): the anti-aliased tip moves by up to a pixel
    for (const ImDrawVert& v : list.vertices())
        diamond_top = diamond_top || (std::abs(v.pos.x - 50.0f) < 0.1f && std::abs(v.pos.y - 46.5f) < 1.0f);
    EXPECT_TRUE(diamond_top);
    float widest = 0; // no bar vertex lies outside the diamond's gap
    for (const ImDrawVert& v : list.vertices())
        widest = std::max(widest, std::abs(v.pos.x - 50.0f));
    EXPECT_LE(widest, 12.0f);

    // Only the diamond, whatever the width up to the gap: no inverted bar beside it.
    scratch_draw_list diamond_only;
    draw_diamond(diamond_only.get(), ImVec2(50, 50.5f), gold(1.0f), 4.0f);
    for (const float width : {24.0f, 20.0f, 0.0f, -40.0f}) {
        scratch_draw_list rule;
        draw_ornament_rule(rule.get(), ImVec2(50, 50), width, 1.0f);
        EXPECT_EQ(rule->VtxBuffer.Size, diamond_only->VtxBuffer.Size) << width;
    }
}

TEST_F(ui_ornaments, outlined_text_draws_eight_outline_copies_a_shadow_and_the_text)
{
    scratch_draw_list plain, outlined;
    plain->AddText(nullptr, 13.0f, ImVec2(10, 10), IM_COL32_WHITE, "Ab");
    draw_outlined_text(outlined.get(), nullptr, ImVec2(10, 10), IM_COL32_WHITE, "Ab", 13.0f, 0.5f);
    const int copy = plain->VtxBuffer.Size;
    ASSERT_GT(copy, 0);
    ASSERT_EQ(outlined->VtxBuffer.Size, 10 * copy);
    EXPECT_EQ(outlined->VtxBuffer[0].col, IM_COL32(0, 0, 0, 127));       // outline, 0.5 × 255 truncated
    EXPECT_EQ(outlined->VtxBuffer[8 * copy].col, IM_COL32(0, 0, 0, 60)); // shadow, 0.5 × 120
    EXPECT_EQ(outlined->VtxBuffer[9 * copy].col, IM_COL32_WHITE);

    scratch_draw_list faint; // outline alpha 0: the copies are invisible, ImGui emits nothing for them
    draw_outlined_text(faint.get(), nullptr, ImVec2(10, 10), IM_COL32_WHITE, "Ab", 13.0f, 0.0f);
    EXPECT_EQ(faint->VtxBuffer.Size, copy);
}

TEST_F(ui_ornaments, vignette_darkens_the_edges_by_strength)
{
    const struct {
        float strength;
        unsigned edge_alpha;
    } cases[] = {{0.5f, 100}, {2.0f, 200}, {1.0f, 200}};
    for (const auto& c : cases) {
        scratch_draw_list list;
        draw_vignette(list.get(), ImVec2(1000, 500), c.strength);
        ASSERT_EQ(list->VtxBuffer.Size, 16); // four bands, overlapping in the corners
        EXPECT_EQ(alpha_of(list->VtxBuffer[0].col), c.edge_alpha) << c.strength; // top band, top-left
        EXPECT_EQ(alpha_of(list->VtxBuffer[2].col), 0u);                         // its bottom edge
    }
    scratch_draw_list none; // no strength: every band is transparent, and ImGui skips those
    draw_vignette(none.get(), ImVec2(1000, 500), -1.0f);
    EXPECT_EQ(none->VtxBuffer.Size, 0);
}

TEST_F(ui_ornaments, alert_badge_and_skull_stay_within_their_size)
{
    for (auto* draw : {&draw_alert_badge, &draw_skull_mark}) {
        scratch_draw_list list;
        draw(list.get(), ImVec2(100, 100), 20.0f);
        ASSERT_GT(list->VtxBuffer.Size, 0);
        for (const ImDrawVert& v : list.vertices()) {
            EXPECT_LE(std::abs(v.pos.x - 100.0f), 13.5f);
            EXPECT_LE(std::abs(v.pos.y - 100.0f), 13.5f);
        }
    }
}

// The logo's letters, measured from what it drew: the gold quads of "VEVOZE".
class ui_title_logo : public ::testing::Test {
protected:
    void SetUp() override
    {
        load_fonts((zorl::test::data_dir() / "assets").string());
        assets_root.clear(); // no emblem: the logo is text only
        imgui.begin();
    }
    void TearDown() override
    {
        imgui.end();
        release_title_logo();
    }
    // Height of the first glyph quad drawn in colour.
    static float first_quad_height(ImDrawList* list, ImU32 colour)
    {
        for (int i = 0; i + 3 < list->VtxBuffer.Size; ++i)
            if (list->VtxBuffer[i].col == colour)
                return list->VtxBuffer[i + 2].pos.y - list->VtxBuffer[i].pos.y;
        return -1;
    }
    zorl::test::imgui_frame imgui;
};

TEST_F(ui_title_logo, letters_are_a_fifth_of_the_size_but_never_below_12_px)
{
    ASSERT_NE(fonts().heading, nullptr);
    const struct {
        float size, letter_size;
    } cases[] = {{40.0f, 12.0f}, {60.0f, 12.0f}, {100.0f, 20.0f}, {200.0f, 40.0f}};
    for (const auto& c : cases) {
        scratch_draw_list logo, reference;
        draw_title_logo(logo.get(), ImVec2(640, 400), c.size, 1.0f);
        reference->AddText(fonts().heading, c.letter_size, ImVec2(0, 0), gold(1.0f), "V");
        EXPECT_NEAR(first_quad_height(logo.get(), gold(1.0f)), first_quad_height(reference.get(), gold(1.0f)), 0.01f)
            << c.size;
    }
}

TEST_F(ui_title_logo, title_word_is_centred_and_shaded_and_alpha_fades_everything)
{
    scratch_draw_list logo;
    draw_title_logo(logo.get(), ImVec2(640, 400), 100.0f, 1.0f);
    float left = FLT_MAX, right = -FLT_MAX;
    std::vector<ImU32> title; // opaque, not gold: the title word after its gradient
    for (const ImDrawVert& v : logo.vertices()) {
        if (v.col == gold(1.0f)) {
            left = std::min(left, v.pos.x);
            right = std::max(right, v.pos.x);
        } else if (alpha_of(v.col) == 255) {
            title.push_back(v.col);
        }
    }
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(std::count(title.begin(), title.end(), IM_COL32_WHITE), 0); // every vertex was shaded
    EXPECT_NE(*std::min_element(title.begin(), title.end()), *std::max_element(title.begin(), title.end()));
    EXPECT_NEAR((left + right) / 2.0f, 640.0f, 3.0f);

    scratch_draw_list faded;
    draw_title_logo(faded.get(), ImVec2(640, 400), 100.0f, 0.0f);
    EXPECT_EQ(faded->VtxBuffer.Size, 0); // alpha 0: every colour is transparent
}

} // namespace
