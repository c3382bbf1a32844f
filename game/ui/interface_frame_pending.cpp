#include "game/ui/interface_frame_pending.h"

namespace vessarine::pending {

void draw_store_window(interface_frame_context&) {}
void draw_appearance_window(interface_frame_context&) {}
void draw_board_and_guild(interface_frame_context&) {}
void add_guild_news(interface_frame_context&, const std::string&) {}
void draw_party_panel(interface_frame_context&) {}
party_request take_party_action(interface_frame_context&) { return {}; }
void draw_maps(interface_frame_context&) {}
void draw_menu(interface_frame_context&) {}
void draw_quest_dialog(interface_frame_context&) {}
int take_menu_action(interface_frame_context&) { return 0; }
bool take_menu_settings_changed(interface_frame_context&) { return false; }
void close_menu(interface_frame_context&) {}
void set_letter_result(interface_frame_context&, const std::string&, bool) {}
void draw_letters_window(interface_frame_context&) {}
bool letters_window_open(interface_frame_context&) { return false; }
void draw_game_master_window(interface_frame_context&) {}

void toggle_letters(interface_frame_context&) {}
void toggle_world_map(interface_frame_context&) {}
void toggle_game_master_window(interface_frame_context&) {}
void toggle_store(interface_frame_context&) {}
void toggle_menu(interface_frame_context&) {}
void open_quest_dialog(interface_frame_context&, const std::string&, const quest&, int) {}
void open_appearance_window(interface_frame_context&, const std::string&) {}
void open_guild_window(interface_frame_context&, bool) {}
void open_board(interface_frame_context&) {}

} // namespace vessarine::pending
