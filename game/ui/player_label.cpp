/*
 * Lays out and draws the text over a hero's head from one screen point, straight into the given
 * draw list. The name line is placed first, the badge then shifts the name to the right, and the
 * guild line is stacked on the same top edge. Nothing is kept between calls, and both sent names
 * pass through ui::outside_text before they are measured or drawn.
 */
#include "game/ui/player_label.h"

#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_outside_text.h"

#include <cfloat>
#include <cstdio>

namespace vessarine {

namespace {

// Falls back to ImGui's current font while the button font is null, so measuring never goes
// through a null pointer.
ImFont* label_font()
{
    ImFont* font = ui::fonts().button;
    return font ? font : ImGui::GetFont();
}

} // namespace

ImU32 player_label_colour(bool own, bool party_member, const std::string& side)
{
    // The order decides: own beats party member, and party member beats side. A side other than
    // "smorcs" gets the blue.
    if (own)
        return IM_COL32(235, 235, 235, 200);
    if (party_member)
        return IM_COL32(255, 160, 50, 255);
    if (side == "smorcs")
        return IM_COL32(255, 176, 140, 245);
    return IM_COL32(170, 214, 255, 245);
}

void draw_player_label(ImDrawList* list, ImVec2 point, const std::string& name_sent, ImU32 colour, bool game_master,
                       const std::string& guild_sent)
{
    const ui::outside_text name(name_sent);
    const ui::outside_text guild(guild_sent);
    ImFont* font = label_font();
    const ImVec2 name_size = font->CalcTextSizeA(label_name_size, FLT_MAX, 0, name.c_str());
    const float y0 = point.y - 15.0f - name_size.y;
    float x = point.x - name_size.x / 2.0f;
    if (game_master) {
        // The 6 is 3 px of padding on each side of "GM". With a 60 px name and a 20 px "GM" the
        // whole is 90 px: the badge starts 45 px left of the point and the name 15 px left of it.
        const float gw = font->CalcTextSizeA(label_name_size, FLT_MAX, 0, "GM").x;
        // Badge and name, 4 px apart, centred together on the head.
        const float x0 = point.x - (name_size.x + gw + 6.0f + 4.0f) / 2.0f;
        const ImVec2 badge_min(x0, y0), badge_max(x0 + gw + 6.0f, y0 + name_size.y);
        list->AddRectFilled(badge_min, badge_max, IM_COL32(214, 168, 58, 240), 3.0f);
        list->AddRect(badge_min, badge_max, IM_COL32(90, 60, 10, 255), 3.0f, 0, 1.0f);
        list->AddText(font, label_name_size, ImVec2(x0 + 3.0f, y0), IM_COL32(40, 25, 5, 255), "GM");
        x = x0 + gw + 6.0f + 4.0f;
    }
    ui::draw_outlined_text(list, font, ImVec2(x, y0), colour, name.c_str(), label_name_size, 0.85f);
    if (!guild.empty()) {
        char line[sizeof(ui::outside_text) + 2]; // "<", the name, ">"
        std::snprintf(line, sizeof line, "<%s>", guild.c_str());
        const ImVec2 guild_size = font->CalcTextSizeA(label_guild_size, FLT_MAX, 0, line);
        // Centred on the point itself, so a badge does not move the guild line.
        ui::draw_outlined_text(list, font, ImVec2(point.x - guild_size.x / 2.0f, y0 - guild_size.y - 1.0f),
                               IM_COL32(222, 196, 130, 235), line, label_guild_size, 0.7f);
    }
}

} // namespace vessarine
