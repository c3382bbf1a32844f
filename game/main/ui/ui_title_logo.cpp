/*
 * Measures the parts of the logo first, centres the whole row on the given point, then paints from
 * back to front: halo, emblem, title with its shadow and gradient, and the spaced letters. The
 * emblem picture is the only state kept between calls. The first draw creates it and registers its
 * release with the GL context; once released, the next draw creates it anew. If the picture did
 * not load, the text is centred alone.
 */
#include "game/main/ui/ui_title_logo.h"

#include "engine/gpu/context_objects.h"
#include "game/main/ui/imgui_compat.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_palette.h"
#include "game/main/ui/ui_picture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>

namespace vessarine::ui {

namespace {

// Held here rather than as a function-local static so that its texture can go
// before the GL context does, not at process exit after it.
std::optional<picture> emblem;

constexpr const char* title_word = "Vessarine";
constexpr const char* letter_word = "VEVOZE";

// Truncates rather than rounds, so 9 × 0.5 gives 4. Callers clamp alpha to 0..1 first, which keeps
// the result within a colour byte.
unsigned byte_of(float alpha_times_255) { return static_cast<unsigned>(alpha_times_255); }

} // namespace

void release_title_logo() { emblem.reset(); }

void draw_title_logo(ImDrawList* draw_list, ImVec2 centre, float size, float alpha)
{
    if (!emblem) {
        emblem.emplace(assets_root.empty() ? std::string() : assets_root + "/ui/emblem.png");
        zorl::release_with_context(release_title_logo);
    }
    const float s = size, a = std::clamp(alpha, 0.0f, 1.0f);
    ImFont* title_font = fonts().title ? fonts().title : ImGui::GetFont();
    ImFont* letter_font = fonts().heading ? fonts().heading : ImGui::GetFont();

    const float ts = 0.46f * s;
    const float ls = 0.2f * s > 12.0f ? 0.2f * s : 12.0f;
    const float tw = title_font->CalcTextSizeA(ts, FLT_MAX, 0.0f, title_word).x;
    float letter_widths[6];
    float lw = 0.0f;
    for (int i = 0; i < 6; ++i) {
        // Each letter is measured alone because the row is later drawn letter by letter, with a
        // gap added by hand.
        letter_widths[i] = letter_font->CalcTextSizeA(ls, FLT_MAX, 0.0f, letter_word + i, letter_word + i + 1).x;
        lw += letter_widths[i];
    }
    // Six letters have five gaps, chosen so that the row spans 62% of the title: with tw 200 and
    // lw 74 each gap is (124 - 74) / 5 = 10.
    float gap = (0.62f * tw - lw) / 5.0f;
    // Letters already wider than that are set without a gap; the negated test catches NaN too.
    if (!(gap > 0.0f))
        gap = 0.0f;
    const float ow = lw + 5.0f * gap;

    const bool has_emblem = emblem->is_loaded();
    float eh = 0.0f, ew = 0.0f, eg = 0.0f;
    if (has_emblem) {
        eh = 0.78f * s;
        ew = eh * static_cast<float>(emblem->width) / static_cast<float>(std::max(emblem->height, 1));
        eg = 0.12f * s;
    }
    const float bw = std::max(ow, tw);
    const float total = ew + eg + bw;
    const float left = std::floor(centre.x - total / 2.0f);
    const float y = centre.y;

    const ImU32 halo = IM_COL32(0, 0, 0, byte_of(9.0f * a));
    // The nested ellipses add up: the centre lies under all sixteen and the rim under one, so at
    // full alpha the black grows from about 4% to about 44%.
    for (int n = 16; n >= 1; --n) {
        const float k = static_cast<float>(n) / 16.0f;
        add_ellipse_filled(draw_list, ImVec2(left + total / 2.0f, y), ImVec2(0.62f * total * k, 0.75f * s * k), halo,
                           64);
    }

    if (has_emblem) {
        const float top = std::floor(y - eh / 2.0f);
        const ImTextureID id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(emblem->texture_id()));
        draw_list->AddImage(id, ImVec2(left, top), ImVec2(left + ew, top + eh), ImVec2(0, 0), ImVec2(1, 1),
                            IM_COL32(255, 255, 255, byte_of(255.0f * a)));
    }

    const float tx0 = left + ew + eg;
    // The text block is 0.92 ts for the title, 0.35 ls of space and ls for the letters; at size
    // 100 that is 42.3 + 7 + 20 = 69.3 pixels.
    const float top = std::floor(y - (1.35f * ls + 0.92f * ts) / 2.0f);
    const ImVec2 t(std::floor(tx0 + (bw - tw) / 2.0f), top);
    draw_list->AddText(title_font, ts, ImVec2(t.x + 1.5f, t.y + 3.0f), IM_COL32(0, 0, 0, byte_of(180.0f * a)),
                       title_word);
    // Taken after the shadow is drawn, so that the gradient starts at the title's own vertices and
    // the shadow stays black.
    const int first = draw_list->VtxBuffer.Size;
    draw_list->AddText(title_font, ts, t, IM_COL32(255, 255, 255, byte_of(255.0f * a)), title_word);
    shade_vertices(draw_list, first, ImVec2(t.x, t.y + 0.2f * ts), ImVec2(t.x, t.y + 0.85f * ts),
                   IM_COL32(0xff, 0xec, 0xb2, 255), IM_COL32(0xba, 0x84, 0x34, 255));

    float lx = std::floor(tx0 + (bw - ow) / 2.0f);
    const float ly = std::floor(top + 0.92f * ts + 0.35f * ls);
    const ImU32 shadow = IM_COL32(0, 0, 0, byte_of(160.0f * a)), colour = gold(a);
    for (int i = 0; i < 6; ++i) {
        const char* letter = letter_word + i;
        draw_list->AddText(letter_font, ls, ImVec2(lx + 1.0f, ly + 1.5f), shadow, letter, letter + 1);
        draw_list->AddText(letter_font, ls, ImVec2(lx, ly), colour, letter, letter + 1);
        lx += letter_widths[i] + gap;
    }
}

} // namespace vessarine::ui
