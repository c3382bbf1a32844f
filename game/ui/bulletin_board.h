// The window "Bulletin Board" of the townsfolk who keep one: the player's honour,
// rank and the ladder of the most honoured players ("Players"), and the player's
// guild standing and the ladder of the most honoured guilds ("Guilds"). While it is
// open it asks for fresh standings at most every 30 seconds; the per-frame interface
// sends the request when draw says so.
//
// One record owned by play for the run; main thread only, inside the ImGui frame.
// Names and sides on the ladders come from outside and are drawn unformatted.
#pragma once

#include "game/net/client_records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vessarine {

inline constexpr double board_ask_seconds = 30;

// What one draw shows; the caller reads it from the net client.
struct board_inputs {
    std::int64_t honour = 0;
    std::string player_name;
    std::vector<net::honour_row> ladder;
    std::int64_t own_place = 0; // 0: none
    std::vector<net::guild_honour_row> guild_ladder;
    std::string guild_name; // empty: in no guild
    std::int64_t guild_place = 0;
    std::int64_t guild_honour = 0;
};

struct board_panel {
    bool is_open() const { return open; }
    // Opening asks at once.
    void set_open(bool value);
    // Draws the window when open; true on the frames on which the standings should be
    // asked for. now: ImGui time in seconds.
    bool draw(const board_inputs& in, double now);
    // The same at ImGui's clock.
    bool draw(const board_inputs& in);

    bool open = false;
    float drawn_height = 0; // pixels: the window as last drawn
    double last_ask = 0;    // ImGui time of the last request; negative: ask at once
};

} // namespace vessarine
