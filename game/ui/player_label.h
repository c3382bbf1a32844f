// The name label over a player's head: the name, a gold "GM" badge before it for a
// game master, and the guild's name in angle brackets above it. The world overlays
// project each hero's head point to the screen and call draw_player_label with the
// colour of its kind (player_label_colour). Names come from the server and are drawn
// as text, never as a format, cleaned and bounded as every window shows such names.
#pragma once

#include <imgui.h>

#include <string>

namespace vessarine {

inline constexpr float label_name_size = 17;      // pixels
inline constexpr float label_guild_size = 13.94f; // pixels

// point: the screen spot just above the head; the name line ends 15 px above it. An
// empty guild name draws no guild line.
void draw_player_label(ImDrawList* list, ImVec2 point, const std::string& name_sent, ImU32 colour, bool game_master,
                       const std::string& guild_sent);

// The name colour of another player: orange for a party member whatever the side,
// else by side; own is the player's own hero.
ImU32 player_label_colour(bool own, bool party_member, const std::string& side);

} // namespace vessarine
