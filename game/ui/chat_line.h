// One chat message as the game-server client queues it for the chat panel.
#pragma once

#include <cstdint>
#include <string>

namespace vessarine {

struct chat_line {
    std::uint8_t channel = 0; // 0..4
    std::string sender;
    std::string text; // may hold item links
    bool game_master = false;

    bool operator==(const chat_line&) const = default;
};

} // namespace vessarine
