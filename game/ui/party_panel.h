// The party's three pieces of the HUD: the member list with each member's health
// (shown while the party has more than one member), the popup that answers a party
// invitation, and the small menu that opens on a right click on another player
// (invite to party, invite to guild). The panel never talks to the server: a press
// leaves one pending action that the per-frame interface takes once a frame and
// sends.
//
// One record owned by play for the run; main thread only, inside the ImGui frame.
// Player names come from outside and are drawn unformatted.
#pragma once

#include "game/net/client_records.h"
#include "game/ui/hud_layout.h"

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vessarine {

enum class party_action : int {
    none = 0,
    invite_to_party = 1, // action_unit_id
    invite_to_guild = 2, // guild_invite_name
    join = 3,
    decline = 4,
    leave_party = 5,
    aim_at_member = 6, // action_unit_id
};

// How the member list lays out in the room it has (all in pixels).
struct party_list_layout {
    bool two_columns = false;
    float window_width = 210;
    float row_height = 42;
    int rows = 0;
};
// The layout for members rows, given the height the rows may fill.
party_list_layout party_layout_for(std::size_t members, float room_for_rows);

struct party_panel {
    // Called when the right button is released over another player: the menu opens at
    // the mouse on the next draw.
    void ask_player_menu(std::uint32_t unit_id, const std::string& name, bool same_side, bool may_party);
    void clear_player_menu();
    bool has_player_menu() const { return menu_open; }
    std::uint32_t player_menu_unit() const { return menu_open ? menu_unit_id : 0; }

    // Per-frame setters.
    void set_target(std::uint32_t unit_id) { target_unit_id = unit_id; }
    // Where the member list may stand (the HUD's layout, hud::party_room_for).
    void set_room(const hud::party_room& room) { room_ = room; }
    // The member list's bottom edge as drawn this frame; 0 when it was not drawn.
    float drawn_bottom() const { return drawn_bottom_; }
    void set_can_invite_to_guild(bool value) { can_invite_to_guild = value; }

    // The pending action, reset to none; action_unit_id and guild_invite_name say whom
    // it is about.
    party_action take_action();

    // The menu (when asked for), the invitation (when pending), then the member list.
    void draw(const std::vector<net::party_member>& roster, const net::party_invitation& invitation,
              std::uint32_t own_unit_id);
    void draw_player_menu(const std::vector<net::party_member>& roster);
    void draw_invitation(const net::party_invitation& invitation);
    void draw_members(const std::vector<net::party_member>& roster, std::uint32_t own_unit_id);

    bool menu_open = false;
    std::uint32_t menu_unit_id = 0;
    std::string menu_name;
    bool menu_same_side = false;
    bool menu_may_party = false; // same side, or the level allows parties across sides
    ImVec2 menu_position{0, 0};  // screen pixels; the menu's top-left when it opens
    party_action action = party_action::none;
    std::uint32_t action_unit_id = 0;
    std::string guild_invite_name;
    bool can_invite_to_guild = false; // an officer or the leader of a guild
    std::uint32_t target_unit_id = 0; // 0: no target

private:
    hud::party_room room_{146, 536, 646}; // a 1280 x 800 screen's until set
    float drawn_bottom_ = 0;
};

} // namespace vessarine
