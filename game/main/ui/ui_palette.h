// The interface kit's six palette colours, ready for ImGui draw lists. Every
// ornament, widget and panel takes its accents from here.
#pragma once

#include <imgui.h>

namespace vessarine::ui {

// Each returns the colour with alpha × the style's global alpha as its alpha byte:
// below 0 gives 0, above 1 gives 255, otherwise × 255 truncated (0.5 gives 127).
ImU32 gold(float alpha);       // d6b262: frames, rules, diamonds, active borders
ImU32 light_gold(float alpha); // fade96: titles, hovered and selected text
ImU32 bronze(float alpha);     // 80663a: inner borders, idle outlines
ImU32 parchment(float alpha);  // f4e8d0: body text
ImU32 faded(float alpha);      // ac9c80: secondary text, hints
ImU32 ember(float alpha);      // ec8068: warnings

// The alpha rule above for any RGB; the palette is built on it. Needs an ImGui context.
ImU32 styled_colour(unsigned char r, unsigned char g, unsigned char b, float alpha);

// alpha clamped to 0..1, × 255, truncated: the byte of a fixed colour's alpha.
unsigned char alpha_byte(float alpha);

} // namespace vessarine::ui
