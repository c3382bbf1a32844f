/*
 * Paints each decoration by appending shapes and text to the caller's draw list, back to front, so
 * the order of calls is the order of layers. Nothing is kept between calls. Outlined shapes go
 * through path_arched_frame and are then filled or stroked, which uses the path up. Gradients come
 * from per-corner colours, or from a white shape whose vertices go to shade_vertices together with
 * the index where they start. Palette colours follow the style's global alpha; the literal ones do
 * not.
 */
#include "game/main/ui/ui_ornaments.h"

#include "game/main/ui/imgui_compat.h"
#include "game/main/ui/imgui_handles.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_palette.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vessarine::ui {

namespace {

constexpr float pi = 3.14159265358979323846f;

// alpha must stay within 0..255: IM_COL32 shifts it into the top byte, so 256 would wrap to 0.
constexpr ImU32 black(unsigned alpha) { return IM_COL32(0, 0, 0, alpha); }

// Measures without wrapping or a width limit. The font is dereferenced, so callers replace a null
// one first.
float text_width(ImFont* font, float size, const char* text)
{
    return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text).x;
}

// Multiplies red, green and blue by scale, then moves them towards white by up to 42 % as glint
// goes from 0 to 1; alpha stays. With scale 1.05 and glint 1, a channel of 0.5 becomes 0.525, then
// 0.525 + 0.475 × 0.42 = 0.72.
ImU32 scaled_channels(ImU32 colour, float scale, float glint)
{
    ImVec4 c = ImGui::ColorConvertU32ToFloat4(colour);
    for (float* channel : {&c.x, &c.y, &c.z}) {
        float v = *channel * scale;
        v = v + (1.0f - v) * 0.42f * glint;
        *channel = std::min(v, 1.0f);
    }
    return ImGui::ColorConvertFloat4ToU32(c);
}

} // namespace

// Adds the outline clockwise from the left side. Each piece begins where the last ended or is
// joined to it by a straight line, so the order of the calls makes the shape.
void path_arched_frame(ImDrawList* draw_list, ImVec2 p_min, ImVec2 p_max, float corner_radius)
{
    const float top = p_min.y + 10.0f;
    // At most half the shorter side, so that the two top corners cannot overlap: 16 on a frame 20
    // px wide becomes 10, which leaves a span of 0.
    const float r = std::min(corner_radius, 0.5f * std::min(p_max.y - p_min.y, p_max.x - p_min.x));
    const float span = (p_max.x - p_min.x) - 2.0f * r;
    // With y down, angles grow clockwise: pi is the leftmost point and 1.5 pi the topmost. The
    // curve that follows starts at this arc's end.
    draw_list->PathArcTo(ImVec2(p_min.x + r, top + r), r, pi, 1.5f * pi);
    // Control points 13.3 px above the lowered edge lift the curve's middle by
    // 0.75 × 13.3, back to about p_min.y.
    draw_list->PathBezierCubicCurveTo(ImVec2(p_min.x + r + 0.3f * span, top - 13.3f),
                                      ImVec2(p_max.x - r - 0.3f * span, top - 13.3f), ImVec2(p_max.x - r, top));
    draw_list->PathArcTo(ImVec2(p_max.x - r, top + r), r, 1.5f * pi, 2.0f * pi);
    draw_list->PathArcTo(ImVec2(p_max.x - r, p_max.y - r), r, 0.0f, 0.5f * pi);
    // The left side gets no point of its own; filling or a closed stroke joins this arc's end to
    // the path's start.
    draw_list->PathArcTo(ImVec2(p_min.x + r, p_max.y - r), r, 0.5f * pi, pi);
}

void draw_diamond(ImDrawList* draw_list, ImVec2 centre, ImU32 colour, float half_height)
{
    const float d = half_height;
    const ImVec2 top(centre.x, centre.y - d), right(centre.x + 0.62f * d, centre.y), bottom(centre.x, centre.y + d),
        left(centre.x - 0.62f * d, centre.y);
    // Clockwise, the winding on which ImGui's anti-aliased edge of filled shapes depends.
    draw_list->AddQuadFilled(top, right, bottom, left, colour);
    draw_list->AddTriangleFilled(top, centre, left, IM_COL32(255, 255, 255, 50));
}

void draw_ornament_rule(ImDrawList* draw_list, ImVec2 centre, float width, float alpha)
{
    const float x = centre.x, y = centre.y, half = width / 2.0f;
    // clear is gold at alpha 0 rather than transparent black, so the bars fade without darkening
    // on the way.
    const ImU32 clear = gold(0.0f), strong = gold(0.8f * alpha);
    // A rule no wider than the diamond's gap has no bars. ImGui would draw the
    // inverted rectangles all the same, as gold slivers beside the diamond (or,
    // for a negative width, bars reaching across it).
    if (half > 12.0f) {
        // Corner colours run top-left, top-right, bottom-right, bottom-left. A width of 100 gives
        // bars from 50 to 12 px on each side of the centre.
        draw_list->AddRectFilledMultiColor(ImVec2(x - half, y), ImVec2(x - 12.0f, y + 1.0f), clear, strong, strong,
                                           clear);
        draw_list->AddRectFilledMultiColor(ImVec2(x + 12.0f, y), ImVec2(x + half, y + 1.0f), strong, clear, clear,
                                           strong);
    }
    // Half a pixel down is the middle of the 1 px bars.
    draw_diamond(draw_list, ImVec2(x, y + 0.5f), gold(alpha), 4.0f);
}

void draw_ornate_frame(ImDrawList* draw_list, ImVec2 p_min, ImVec2 p_max, float alpha)
{
    const float a = alpha;
    // Three layers, 15, 10 and 5 px larger than the frame and shifted 6 px down, overlap into a
    // soft edge: at full alpha one layer darkens by about 10 % and all three by about 27 %.
    for (int n = 3; n >= 1; --n) {
        const float b = 5.0f * static_cast<float>(n);
        path_arched_frame(draw_list, ImVec2(p_min.x - b, p_min.y - b + 6.0f), ImVec2(p_max.x + b, p_max.y + b + 6.0f),
                          b + 16.0f);
        draw_list->PathFillConvex(styled_colour(0, 0, 0, 0.1f * a));
    }

    // Has to be read after the glow and before the fill, since it marks where the fill's vertices
    // begin.
    const int first = draw_list->VtxBuffer.Size;
    path_arched_frame(draw_list, p_min, p_max, 16.0f);
    draw_list->PathFillConvex(styled_colour(255, 255, 255, 0.94f * a));
    shade_vertices(draw_list, first, ImVec2(p_min.x, p_min.y), ImVec2(p_min.x, p_max.y),
                   IM_COL32(0x22, 0x1a, 0x14, 255), IM_COL32(0x0c, 0x0a, 0x09, 255));

    // Filling cleared the path, so the same outline is built again for the stroke.
    path_arched_frame(draw_list, p_min, p_max, 16.0f);
    draw_list->PathStroke(gold(0.9f * a), ImDrawFlags_Closed, 1.5f);
    // 5 px further in with a radius of 16 - 5 = 11, which keeps both borders' corners concentric.
    path_arched_frame(draw_list, ImVec2(p_min.x + 5.0f, p_min.y + 5.0f), ImVec2(p_max.x - 5.0f, p_max.y - 5.0f), 11.0f);
    draw_list->PathStroke(bronze(0.55f * a), ImDrawFlags_Closed, 1.0f);

    const float m = (p_min.x + p_max.x) / 2.0f;
    draw_diamond(draw_list, ImVec2(m, p_min.y + 1.0f), gold(a), 7.0f);
    draw_list->AddCircleFilled(ImVec2(m - 13.0f, p_min.y + 2.5f), 1.5f, gold(0.8f * a));
    draw_list->AddCircleFilled(ImVec2(m + 13.0f, p_min.y + 2.5f), 1.5f, gold(0.8f * a));

    const ImU32 corner = gold(0.85f * a);
    // On the corner's diagonal the outer border passes about 4.7 px in from both sides and the
    // inner one about 8.2 px, so 6.8 puts the diamond between them.
    draw_diamond(draw_list, ImVec2(p_min.x + 6.8f, p_max.y - 6.8f), corner, 4.0f);
    draw_diamond(draw_list, ImVec2(p_max.x - 6.8f, p_max.y - 6.8f), corner, 4.0f);
    // The 10 px by which path_arched_frame lowers the top edge are added to 6.8.
    draw_diamond(draw_list, ImVec2(p_min.x + 6.8f, p_min.y + 16.8f), corner, 4.0f);
    draw_diamond(draw_list, ImVec2(p_max.x - 6.8f, p_min.y + 16.8f), corner, 4.0f);
}

void draw_alert_badge(ImDrawList* draw_list, ImVec2 centre, float size)
{
    const float r = size / 2.0f, x = centre.x, y = centre.y;
    draw_list->AddCircleFilled(centre, r + 1.5f, IM_COL32(0x14, 0x08, 0x06, 235), 24);
    draw_list->AddCircleFilled(centre, r, IM_COL32(0xce, 0x30, 0x26, 255), 24);
    draw_list->AddCircle(centre, r - 0.5f, IM_COL32(0xff, 0x96, 0x78, 150), 24, 1.0f);
    // The mark's thickness has a floor so that it stays visible on small badges: size 20 gives 3
    // px, size 10 gives 1.6 instead of 1.5.
    const float t = std::max(0.15f * size, 1.6f);
    const ImU32 mark = IM_COL32(0xff, 0xf4, 0xe6, 255);
    draw_list->AddLine(ImVec2(x, y - 0.58f * r), ImVec2(x, y + 0.12f * r), mark, t);
    draw_list->AddCircleFilled(ImVec2(x, y + 0.52f * r), 0.62f * t, mark, 10);
}

void draw_skull_mark(ImDrawList* draw_list, ImVec2 centre, float size)
{
    const float h = size / 2.0f, x = centre.x, y = centre.y;
    const float e = std::max(0.16f * h, 1.0f);
    const ImU32 dark = IM_COL32(0x18, 0x0c, 0x0a, 235), bone = IM_COL32(0xec, 0xe2, 0xc8, 255);
    // Both dark shapes, larger by e, come before either bone shape. Were they interleaved, the
    // jaw's outline would cut across the cranium.
    draw_list->AddCircleFilled(ImVec2(x, y - 0.18f * h), 0.78f * h + e, dark, 20);
    draw_list->AddRectFilled(ImVec2(x - 0.5f * h - e, y + 0.2f * h), ImVec2(x + 0.5f * h + e, y + 0.82f * h + e), dark,
                             0.2f * h);
    draw_list->AddCircleFilled(ImVec2(x, y - 0.18f * h), 0.78f * h, bone, 20);
    draw_list->AddRectFilled(ImVec2(x - 0.5f * h, y + 0.2f * h), ImVec2(x + 0.5f * h, y + 0.82f * h), bone, 0.16f * h);
    draw_list->AddCircleFilled(ImVec2(x - 0.3f * h, y - 0.1f * h), 0.22f * h, dark, 12);
    draw_list->AddCircleFilled(ImVec2(x + 0.3f * h, y - 0.1f * h), 0.22f * h, dark, 12);
    draw_list->AddTriangleFilled(ImVec2(x, y + 0.12f * h), ImVec2(x - 0.1f * h, y + 0.32f * h),
                                 ImVec2(x + 0.1f * h, y + 0.32f * h), dark);
    const float teeth = std::max(0.08f * h, 1.0f);
    for (const float dx : {-0.17f * h, 0.17f * h})
        draw_list->AddLine(ImVec2(x + dx, y + 0.52f * h), ImVec2(x + dx, y + 0.82f * h), dark, teeth);
}

void draw_centred_text(ImDrawList* draw_list, ImFont* font, ImVec2 top_centre, const char* text, ImU32 colour)
{
    if (!text)
        return;
    // Must come before FontSize is read, as font may be null.
    font = or_current(font);
    const float size = font->FontSize;
    // Whole pixels keep the glyphs sharp: centre 100 and width 45 give 77.5, drawn at 77.
    const ImVec2 p(std::floor(top_centre.x - text_width(font, size, text) / 2.0f), std::floor(top_centre.y));
    draw_list->AddText(font, size, ImVec2(p.x + 1.0f, p.y + 2.0f), black(170), text);
    draw_list->AddText(font, size, p, colour, text);
}

void draw_outlined_text(ImDrawList* draw_list, ImFont* font, ImVec2 pos, ImU32 colour, const char* text,
                        float font_size, float outline_alpha)
{
    if (!text)
        return;
    const float a = std::clamp(outline_alpha, 0.0f, 1.0f);
    const ImU32 outline = black(alpha_byte(a));
    // Eight copies, one per neighbouring pixel, go under the text. With the shadow and the text
    // itself, the string is added ten times.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0)
                draw_list->AddText(font, font_size, ImVec2(pos.x + dx, pos.y + dy), outline, text);
    draw_list->AddText(font, font_size, ImVec2(pos.x + 1.0f, pos.y + 2.0f), black(static_cast<unsigned>(a * 120.0f)),
                       text);
    draw_list->AddText(font, font_size, pos, colour, text);
}

void draw_meter(ImDrawList* draw_list, ImVec2 p_min, ImVec2 p_max, ImU32 fill, const char* label, float fraction)
{
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    const float H = p_max.y - p_min.y;
    draw_list->AddRectFilled(p_min, p_max, IM_COL32(0x08, 0x06, 0x05, 220), 2.0f);
    draw_list->AddRectFilledMultiColor(p_min, ImVec2(p_max.x, p_min.y + 0.35f * H), black(120), black(120), black(0),
                                       black(0));

    // The fill stays 1 px inside the bar. On a bar 102 px wide, fraction 0.5 fills 50 of the inner
    // 100 px.
    const float x0 = p_min.x + 1.0f;
    const float x1 = x0 + (p_max.x - 1.0f - x0) * f;
    // A fill of half a pixel or less is left out, so fraction 0 shows an empty bar.
    if (x1 > x0 + 0.5f) {
        const float y0 = p_min.y + 1.0f;
        const float h = p_max.y - 1.0f - y0;
        // About one row per pixel, and at least one so that the divisions below never meet zero: a
        // height of 10.4 gives 10 rows of 1.04 px.
        const int n = std::max(1, static_cast<int>(std::lround(h)));
        const float row = h / static_cast<float>(n);
        for (int i = 0; i < n; ++i) {
            const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
            // The glint is a bell curve over the row's relative height t: strongest at 0.22, down
            // to 37 % at 0.38.
            const float g = (t - 0.22f) / 0.16f;
            const float glint = std::exp(-g * g);
            const float shade = 1.05f - 0.55f * t;
            // The extra half pixel at the bottom hides seams between rows.
            draw_list->AddRectFilled(ImVec2(x0, y0 + static_cast<float>(i) * row),
                                     ImVec2(x1, y0 + static_cast<float>(i + 1) * row + 0.5f),
                                     scaled_channels(fill, shade, glint));
        }
    }

    // Drawn after the rows, so it covers the extra half pixel of the last one.
    draw_list->AddRect(p_min, p_max, black(230), 2.0f, 0, 1.0f);
    draw_list->AddLine(ImVec2(p_min.x + 2.0f, p_max.y - 0.5f), ImVec2(p_max.x - 2.0f, p_max.y - 0.5f), gold(0.35f),
                       1.0f);

    if (label && *label) {
        ImFont* font = ImGui::GetFont();
        // Shrinks the label on low bars: with a 16 px font, a bar 12 px high gets 13 px text.
        const float size = std::min(H + 1.0f, ImGui::GetFontSize());
        const ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, 0.0f, label);
        const ImVec2 pos(std::floor((p_min.x + p_max.x - text.x) / 2.0f),
                         std::floor((p_min.y + p_max.y - text.y) / 2.0f));
        draw_outlined_text(draw_list, font, pos, parchment(1.0f), label, size, 0.7f);
    }
}

void draw_gold_title(ImDrawList* draw_list, ImVec2 top_centre, const char* text)
{
    if (!text)
        return;
    ImFont* font = or_current(fonts().title);
    const float size = font->FontSize;
    const ImVec2 p(std::floor(top_centre.x - text_width(font, size, text) / 2.0f), std::floor(top_centre.y));
    // Offsets -2, 0 and 2 on both axes lay nine faint copies under the title, which add up to a
    // soft halo.
    for (int dx = -2; dx <= 2; dx += 2)
        for (int dy = -2; dy <= 2; dy += 2)
            draw_list->AddText(font, size, ImVec2(p.x + dx, p.y + dy), black(60), text);
    draw_list->AddText(font, size, ImVec2(p.x + 2.0f, p.y + 4.0f), black(200), text);
    // Read after the halo and shadow, so that the gradient starts at the title's own vertices.
    const int first = draw_list->VtxBuffer.Size;
    draw_list->AddText(font, size, p, IM_COL32(255, 255, 255, 255), text);
    shade_vertices(draw_list, first, ImVec2(p.x, p.y + 0.2f * size), ImVec2(p.x, p.y + 0.85f * size),
                   IM_COL32(0xff, 0xec, 0xb2, 255), IM_COL32(0xba, 0x84, 0x34, 255));
}

void draw_vignette(ImDrawList* draw_list, ImVec2 screen_size, float strength)
{
    const float W = screen_size.x, H = screen_size.y;
    // NaN fails both comparisons and stays 0, which also keeps it out of the integer conversion. A
    // strength of 0.5 gives 100.
    unsigned a = 0;
    if (strength > 1.0f)
        a = 200;
    else if (strength > 0.0f)
        a = static_cast<unsigned>(strength * 200.0f);
    const ImU32 dark = black(a), clear = black(0);
    // The four bands overlap in the corners, which therefore end up darker than the edges.
    draw_list->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(W, 0.28f * H), dark, dark, clear, clear);
    draw_list->AddRectFilledMultiColor(ImVec2(0, H - 0.28f * H), ImVec2(W, H), clear, clear, dark, dark);
    draw_list->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(0.18f * W, H), dark, clear, clear, dark);
    draw_list->AddRectFilledMultiColor(ImVec2(W - 0.18f * W, 0), ImVec2(W, H), clear, dark, dark, clear);
}

} // namespace vessarine::ui
