// The side-leader election: the second tab of the "Guild" window (guild_panel.h
// declares its draw, election.cpp holds it) and the way it writes durations.
#pragma once

#include <cstdint>
#include <string>

namespace vessarine {

inline constexpr const char* warchief_title = "Warchief";
inline constexpr std::int64_t standing_price = 500000; // coins, never given back
inline constexpr int vote_level = 35;
inline constexpr std::int64_t vote_honour = 1000;
inline constexpr double election_ask_seconds = 3; // while the tab is shown

// Minutes taken upward: "2 min", "1 h 0 min", "1 day 0 h", "2 days 7 h". Zero or
// negative seconds read "1 min".
std::string format_duration(double seconds);

} // namespace vessarine
