// The places in the per-frame interface of the windows that are not part of this
// build yet: the store and appearance windows, the party panel, the guild window
// and bulletin board, the letters window, the menu, the game-master window, the
// minimap and world map, and the quest dialogue. Each step keeps its place in the
// frame's order as one call here; each does nothing (or answers "nothing asked")
// until its window exists and is wired in.
#pragma once

#include <cstdint>
#include <string>

namespace vessarine {

struct interface_frame_context;
struct quest;

namespace pending {

// Frame steps, in the frame's order.
void draw_store_window(interface_frame_context& c);
void draw_appearance_window(interface_frame_context& c); // with its walk-away check
// The board (with its walk-away check) and the guild window, its news and invitation.
void draw_board_and_guild(interface_frame_context& c);
void add_guild_news(interface_frame_context& c, const std::string& line);
// The party panel with the hero's target, before the toolbar.
void draw_party_panel(interface_frame_context& c);
// The party frame's bottom edge as drawn this frame; 0 when none was.
float party_frame_bottom(interface_frame_context& c);
// The party panel's pending action (0 for none) and what it names.
struct party_request {
    int action = 0;
    std::uint32_t unit_id = 0;
    std::string guild_invite_name;
};
party_request take_party_action(interface_frame_context& c);
void draw_maps(interface_frame_context& c);
void draw_menu(interface_frame_context& c);
void draw_quest_dialog(interface_frame_context& c); // with its walk-away check and answers
// The menu's pending action: 1 disconnect, 2 exit, 3 show the notes again; 0 none.
int take_menu_action(interface_frame_context& c);
bool take_menu_settings_changed(interface_frame_context& c);
void close_menu(interface_frame_context& c);
void set_letter_result(interface_frame_context& c, const std::string& text, bool ok);
void draw_letters_window(interface_frame_context& c); // with its outgoing requests
bool letters_window_open(interface_frame_context& c);
// With its command and the hero's speed while unseen; for game masters only.
void draw_game_master_window(interface_frame_context& c);

// What the toolbar and the townsfolk open.
void toggle_letters(interface_frame_context& c);
void toggle_world_map(interface_frame_context& c);
void toggle_game_master_window(interface_frame_context& c);
void toggle_store(interface_frame_context& c);
void toggle_menu(interface_frame_context& c);
void open_quest_dialog(interface_frame_context& c, const std::string& giver, const quest& q, int state);
void open_appearance_window(interface_frame_context& c, const std::string& townsperson);
void open_guild_window(interface_frame_context& c, bool on_election_tab);
void open_board(interface_frame_context& c);

} // namespace pending
} // namespace vessarine
