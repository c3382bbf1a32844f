/*
 * Checks that the palette's functions give the expected red, green and blue, and that they turn
 * the alpha asked for and the style's alpha into one byte.
 */
#include "game/main/ui/ui_palette.h"

#include "tests/support/imgui_frame.h"

#include <gtest/gtest.h>

namespace {

using namespace vessarine::ui;

unsigned palette_alpha_of(ImU32 c) { return (c >> IM_COL32_A_SHIFT) & 0xff; }
unsigned rgb_of(ImU32 c)
{
    // The channels are put in 0xRRGGBB order, whatever order ImGui packs them in, so the table can
    // hold ordinary hex colours.
    return ((c >> IM_COL32_R_SHIFT) & 0xff) << 16 | ((c >> IM_COL32_G_SHIFT) & 0xff) << 8 |
        ((c >> IM_COL32_B_SHIFT) & 0xff);
}

TEST(ui_palette, colours_keep_their_rgb)
{
    zorl::test::imgui_frame imgui;
    const struct {
        ImU32 (*colour)(float);
        unsigned rgb;
    } cases[] = {{gold, 0xd6b262},      {light_gold, 0xfade96}, {bronze, 0x80663a},
                 {parchment, 0xf4e8d0}, {faded, 0xac9c80},      {ember, 0xec8068}};
    for (const auto& c : cases) {
        EXPECT_EQ(rgb_of(c.colour(1.0f)), c.rgb);
        EXPECT_EQ(palette_alpha_of(c.colour(1.0f)), 255u);
    }
}

TEST(ui_palette, alpha_is_clamped_and_truncated_after_the_style_alpha)
{
    zorl::test::imgui_frame imgui;
    // The clamp comes after the product: 2.0 × 0.5 = 1.0 gives 255, where clamping 2.0 first would
    // give 127.
    const struct {
        float alpha, style_alpha;
        unsigned byte;
    } cases[] = {
        {2.0f, 1.0f, 255},   {-1.0f, 1.0f, 0},  {0.5f, 1.0f, 127}, // truncated, not rounded
        {0.999f, 1.0f, 254}, {1.0f, 0.5f, 127}, {0.8f, 0.5f, 102}, {2.0f, 0.5f, 255},
    };
    for (const auto& c : cases) {
        ImGui::GetStyle().Alpha = c.style_alpha;
        EXPECT_EQ(palette_alpha_of(gold(c.alpha)), c.byte) << c.alpha << " x " << c.style_alpha;
        EXPECT_EQ(palette_alpha_of(ember(c.alpha)), c.byte) << c.alpha << " x " << c.style_alpha;
    }
}

} // namespace
