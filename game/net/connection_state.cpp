/*
 * Maps a connection state to a string literal, which the caller must not free; the switch has no
 * default, so a value matching no case reaches the last return.
 */
#include "game/net/connection_state.h"

namespace vessarine::net {

const char* connection_state_name(connection_state state)
{
    switch (state) {
    case connection_state::offline:
        return "offline";
    case connection_state::connecting:
        return "connecting";
    case connection_state::connected:
        return "connected";
    case connection_state::logged_in:
        return "logged in";
    case connection_state::playing:
        return "playing";
    case connection_state::failed:
        return "failed";
    }
    return "unknown";
}

} // namespace vessarine::net
