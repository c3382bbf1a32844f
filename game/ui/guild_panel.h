// The window "Guild": the tab of the player's guild (the roll of members, asking
// somebody in, promoting, demoting and removing, leaving; or, in no guild, founding
// one at a guild master) and the "Warchief" tab with the side leader and the election
// (election.cpp), then the latest guild news line. Also the popup "A guild asks" that
// answers a guild invitation. Both send through the net client at once.
//
// One record owned by play for the run; main thread only, inside the ImGui frame.
// Guild, member and candidate names come from outside and are drawn unformatted.
#pragma once

#include "game/main/ui/ui_outside_text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vessarine {

namespace net {
class client;
}

inline constexpr std::int64_t guild_founding_price = 100000; // coins

struct guild_panel {
    // The key G.
    void toggle();
    // Opening or closing through here clears the two questions.
    void set_open(bool value);
    // Opens (when closed) with the election tab selected.
    void open_on_election();
    void set_news(std::string_view text) { news = ui::outside_line(text); }
    bool is_open() const { return open; }

    void draw(net::client& connection, bool at_guild_master, std::int64_t coins, const std::string& player_name);
    // The election tab's contents.
    void draw_election(net::client& connection, bool at_guild_master, std::int64_t coins);
    // Drawn whether or not the window is open.
    void draw_invitation(net::client& connection);

    bool open = false;
    float drawn_height = 0; // pixels: the window as last drawn
    char found_name[32] = {};
    char ask_name[32] = {};
    bool confirm_leave = false;
    bool show_election = false;
    bool confirm_stand = false;
    double last_election_ask = 0; // ImGui time, seconds
    std::string news;

private:
    void draw_roll(net::client& connection, const std::string& player_name);
    void draw_founding(net::client& connection, bool at_guild_master, std::int64_t coins);
    void clear_questions();
};

} // namespace vessarine
