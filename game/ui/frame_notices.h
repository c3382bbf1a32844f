// The per-frame interface's own notices: the log line of a new level, the log line
// of a new letter, the election-day banner and the Warchief line at the top of the
// screen. The notices keep their memory (the last level and the highest letter id
// seen) in the frame context for the whole run.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>

namespace vessarine {

class log_panel;
namespace net {
class client;
struct warchief_state;
} // namespace net

inline const ImVec4 notice_colour{0.85f, 0.82f, 0.72f, 1};
inline const ImVec4 level_line_colour{0.55f, 0.9f, 0.5f, 1};

// Logs "level N" when a level was seen before (last_level not 0), the new one is
// higher and the hero exists; last_level becomes the level in any case.
void note_level(log_panel& log, std::uint32_t level, int& last_level, bool hero_exists);

// Logs "A letter has come from <sender>" once for a newer unread letter at the top of
// the box; the first letter list after entering the world never raises one.
void note_new_letter(log_panel& log, const net::client& client, std::int64_t& last_letter);

// "N min left" below an hour (at least 1), else "H h M min left"; from the seconds
// until voting closes, minutes rounded up.
std::string election_time_text(double seconds_to_close);

// On election day (and unless the prompt is off): the centred banner 74 px from the
// top. screen_width in pixels.
void draw_election_banner(ImDrawList* list, float screen_width, const net::warchief_state& leaders);

// "Warchief in the world · +5% attack and health" in the top left corner, while the
// first leader of the hero's side is in the world.
void draw_warchief_line(ImDrawList* list, const net::warchief_state& leaders, const std::string& own_side);

} // namespace vessarine
