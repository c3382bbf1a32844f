// The states of the game-server connection, kept by the client as an atomic integer,
// and their names as the interface and the console show them.
#pragma once

#include <cstdint>

namespace vessarine::net {

enum class connection_state : std::int32_t {
    offline = 0,
    connecting = 1,
    connected = 2,
    logged_in = 3,
    playing = 4,
    failed = 5,
};

// "offline", "connecting", "connected", "logged in", "playing", "failed"; any other
// value gives "unknown".
const char* connection_state_name(connection_state state);

} // namespace vessarine::net
