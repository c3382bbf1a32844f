#include "tests/support/drawn_text.h"

#include "tests/support/imgui_frame.h"

#include <imgui_internal.h>

#include <map>
#include <optional>
#include <tuple>

namespace zorl::test {

std::vector<drawn_glyph> drawn_glyphs_of_current_context()
{
    // A glyph's quad starts with the vertex at its top-left texel corner and has the
    // bottom-right one two vertices on; both are copied from the font's glyph table.
    struct glyph_key {
        float u0, v0, u1, v1;
        bool operator<(const glyph_key& o) const { return std::tie(u0, v0, u1, v1) < std::tie(o.u0, o.v0, o.u1, o.v1); }
    };
    std::map<glyph_key, unsigned> glyphs;
    // ImGui cuts a glyph that sticks out of a clipped text's rectangle on the CPU (a
    // descender below a small button), moving the far texture corner inwards: such a
    // quad still starts at its glyph's top-left texel.
    std::map<std::pair<float, float>, std::pair<unsigned, ImVec2>> glyph_corners;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
        for (const ImFontGlyph& g : font->Glyphs)
            if (g.Visible) {
                glyphs.emplace(glyph_key{g.U0, g.V0, g.U1, g.V1}, g.Codepoint);
                glyph_corners.emplace(std::pair{g.U0, g.V0}, std::pair{unsigned(g.Codepoint), ImVec2(g.U1, g.V1)});
            }
    const auto glyph_of = [&](const ImDrawVert& a, const ImDrawVert& c) -> std::optional<unsigned> {
        if (const auto found = glyphs.find(glyph_key{a.uv.x, a.uv.y, c.uv.x, c.uv.y}); found != glyphs.end())
            return found->second;
        const auto corner = glyph_corners.find(std::pair{a.uv.x, a.uv.y});
        if (corner == glyph_corners.end())
            return std::nullopt;
        const ImVec2 far = corner->second.second;
        if (c.uv.x <= a.uv.x || c.uv.y <= a.uv.y || c.uv.x > far.x || c.uv.y > far.y)
            return std::nullopt;
        return corner->second.first;
    };

    std::vector<drawn_glyph> text;
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data)
        return text;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback)
                continue;
            // Shapes before a glyph may hold any number of triangles: walk triangle by
            // triangle and take six indices at once only where a glyph quad starts.
            for (unsigned i = 0; i + 5 < cmd.ElemCount; i += 3) {
                const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset + i;
                const unsigned first = cmd.VtxOffset + idx[0];
                if (idx[1] != idx[0] + 1 || idx[2] != idx[0] + 2 ||
                    first + 3 >= static_cast<unsigned>(list->VtxBuffer.Size))
                    continue;
                const ImDrawVert& a = list->VtxBuffer[static_cast<int>(first)];
                const ImDrawVert& c = list->VtxBuffer[static_cast<int>(first + 2)];
                const std::optional<unsigned> found = glyph_of(a, c);
                if (!found)
                    continue;
                i += 3; // the quad's second triangle
                // Quads wholly outside their clip rectangle are not seen.
                if (c.pos.x <= cmd.ClipRect.x || a.pos.x >= cmd.ClipRect.z || c.pos.y <= cmd.ClipRect.y ||
                    a.pos.y >= cmd.ClipRect.w)
                    continue;
                drawn_glyph g;
                char utf8[5] = {};
                ImTextCharToUtf8(utf8, *found);
                g.utf8 = utf8;
                g.codepoint = *found;
                g.min = a.pos;
                g.max = c.pos;
                g.colour = a.col;
                text.push_back(std::move(g));
            }
        }
    }
    return text;
}

bool drawn_text_rect(const std::vector<drawn_glyph>& glyphs, const std::string& text, ImVec2& min, ImVec2& max,
                     int occurrence)
{
    const std::string wanted = squeezed(text);
    if (wanted.empty())
        return false;
    std::string all;
    std::vector<std::size_t> glyph_at; // the glyph each byte of all belongs to
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        all += glyphs[i].utf8;
        glyph_at.resize(all.size(), i);
    }
    std::vector<std::size_t> found;
    for (std::size_t at = all.find(wanted); at != std::string::npos; at = all.find(wanted, at + 1))
        found.push_back(at);
    if (found.empty())
        return false;
    const std::size_t pick = occurrence < 0 ? found.size() - 1 : static_cast<std::size_t>(occurrence);
    if (pick >= found.size())
        return false;
    min = glyphs[glyph_at[found[pick]]].min;
    max = glyphs[glyph_at[found[pick] + wanted.size() - 1]].max;
    return true;
}

std::string drawn_text_of(const std::vector<drawn_glyph>& glyphs)
{
    std::string text;
    for (const drawn_glyph& g : glyphs)
        text += g.utf8;
    return text;
}

} // namespace zorl::test
