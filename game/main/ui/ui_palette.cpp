/*
 * Packs RGB values and a float alpha into ImGui colours; the named colours share styled_colour,
 * which relies on alpha_byte for the range.
 */
#include "game/main/ui/ui_palette.h"

namespace vessarine::ui {

unsigned char alpha_byte(float alpha)
{
    // Written as a negation because NaN fails every comparison.
    if (!(alpha > 0.0f))
        return 0; // NaN too
    if (alpha > 1.0f)
        return 255;
    return static_cast<unsigned char>(alpha * 255.0f);
}

ImU32 styled_colour(unsigned char r, unsigned char g, unsigned char b, float alpha)
{
    // The product is clamped, not its factors: 2 × a global 0.25 gives 127.
    return IM_COL32(r, g, b, alpha_byte(alpha * ImGui::GetStyle().Alpha));
}

ImU32 gold(float alpha) { return styled_colour(0xd6, 0xb2, 0x62, alpha); }
ImU32 light_gold(float alpha) { return styled_colour(0xfa, 0xde, 0x96, alpha); }
ImU32 bronze(float alpha) { return styled_colour(0x80, 0x66, 0x3a, alpha); }
ImU32 parchment(float alpha) { return styled_colour(0xf4, 0xe8, 0xd0, alpha); }
ImU32 faded(float alpha) { return styled_colour(0xac, 0x9c, 0x80, alpha); }
ImU32 ember(float alpha) { return styled_colour(0xec, 0x80, 0x68, alpha); }

} // namespace vessarine::ui
