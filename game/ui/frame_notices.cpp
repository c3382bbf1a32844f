/*
 * Turns changes in the client's state into log lines and draws the election banner and the
 * warchief line over the screen. The note functions compare the new value with one the caller
 * keeps between calls, so each change is told once; the draw functions keep nothing and decide
 * anew each time.
 */
#include "game/ui/frame_notices.h"

#include "game/main/ui/imgui_handles.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_ornaments.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/main/ui/ui_palette.h"
#include "game/net/client.h"
#include "game/ui/log_panel.h"

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace vessarine {

void note_level(log_panel& log, std::uint32_t level, int& last_level, bool hero_exists)
{
    // The cap keeps the unsigned level within int.
    const int now = static_cast<int>(std::min<std::uint32_t>(level, 1u << 30));
    // A last_level of 0 means none seen yet: going from 0 to 5 is silent, from 5 to 6 logs "level
    // 6".
    if (last_level != 0 && last_level < now && hero_exists)
        log.add("level " + std::to_string(now), level_line_colour);
    last_level = now;
}

void note_new_letter(log_panel& log, const net::client& client, std::int64_t& last_letter)
{
    if (client.letters_version() == 0) {
        // Back to "none seen", so the next box only sets the mark and its old letters are not
        // announced. An empty box sets it to 0, and the first letter after that is told.
        last_letter = -1;
        return;
    }
    const auto& box = client.letters();
    const std::uint64_t first = box.empty() ? 0 : box.front().id;
    // Ids are the server's unsigned 64-bit numbers; held as signed, the largest
    // cannot pass for "none seen".
    const std::int64_t newest = static_cast<std::int64_t>(std::min<std::uint64_t>(first, INT64_MAX));
    if (last_letter >= 0 && newest > last_letter && !box.front().read)
        log.add("A letter has come from " + ui::outside_line(box.front().sender, ui::name_characters), notice_colour);
    // Never goes down: if letter 9 is removed and 7 becomes the first, the mark stays 9 and 7 is
    // not announced again.
    last_letter = std::max(last_letter, newest);
}

std::string election_time_text(double seconds_to_close)
{
    // Rounded up before the unit is chosen: 3550 seconds become 60 minutes and read "1 h 0 min
    // left". Zero or less reads "1 min left".
    const long long minutes = static_cast<long long>(std::ceil(seconds_to_close / 60.0));
    char text[64];
    if (minutes < 60)
        std::snprintf(text, sizeof text, "%lld min left", std::max(1LL, minutes));
    else
        std::snprintf(text, sizeof text, "%lld h %lld min left", minutes / 60, minutes % 60);
    return text;
}

void draw_election_banner(ImDrawList* list, float screen_width, const net::warchief_state& leaders)
{
    if (!leaders.received || leaders.seconds_to_election_day > 0 || leaders.flag)
        return;
    const ui::font_set& fonts = ui::fonts();
    ImFont* title_font = or_current(fonts.small ? fonts.small : fonts.button);
    ImFont* line_font = or_current(fonts.button);
    const char* title = "ELECTION DAY";
    char line[96]; // a text on the stack: the banner shows every frame of the day
    std::snprintf(line, sizeof line, "Choose your Warchief at a guild master   \xc2\xb7   %s",
                  election_time_text(leaders.seconds_to_voting_close).c_str());
    const ImVec2 title_size = title_font->CalcTextSizeA(15, FLT_MAX, 0, title);
    const ImVec2 line_size = line_font->CalcTextSizeA(17, FLT_MAX, 0, line);
    // The wider text sets the width, with 22 pixels on either side. The 18 in the height are 7
    // above the title, 2 between the texts and 9 below.
    const float w = std::max(title_size.x, line_size.x) + 44.0f;
    const float h = title_size.y + line_size.y + 18.0f;
    const float left = (screen_width - w) / 2.0f;
    list->AddRectFilled(ImVec2(left, 74), ImVec2(left + w, 74 + h), IM_COL32(20, 14, 8, 215), 8.0f);
    list->AddRect(ImVec2(left, 74), ImVec2(left + w, 74 + h), ui::gold(0.9f), 8.0f, 0, 1.5f);
    list->AddText(title_font, 15, ImVec2((screen_width - title_size.x) / 2.0f, 81), ui::light_gold(1), title);
    list->AddText(line_font, 17, ImVec2((screen_width - line_size.x) / 2.0f, title_size.y + 83), ui::parchment(0.95f),
                  line);
}

void draw_warchief_line(ImDrawList* list, const net::warchief_state& leaders, const std::string& own_side)
{
    if (!leaders.received)
        return;
    const auto first = std::find_if(leaders.leaders.begin(), leaders.leaders.end(),
                                    [&](const net::warchief& w) { return w.side == own_side; });
    // Shown only while the side's warchief is in the world, as the bonus it names depends on that.
    if (first == leaders.leaders.end() || first->name.empty() || !first->in_world)
        return;
    ImFont* font = or_current(ui::fonts().button);
    const char* text = "Warchief in the world   \xc2\xb7   +5% attack and health";
    const ImVec2 size = font->CalcTextSizeA(14, FLT_MAX, 0, text);
    // The text's height is taken off, so its lower edge stays at y 19 whatever the font.
    ui::draw_outlined_text(list, font, ImVec2(22, 19 - size.y), ui::light_gold(1), text, 14, 0.85f);
}

} // namespace vessarine
