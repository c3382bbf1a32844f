// The seam between the Steam wrapper and the Steam client library: the few flat
// calls and the two callbacks the game uses, behind one interface, so the game
// builds and runs on a machine without the library (no_steam_library) and tests
// drive the wrapper with a scripted stand-in. A back end that loads the real
// library implements this interface; the wrapper depends on nothing else.
//
// The callback records here are this layer's own: a back end copies what the
// library delivers into them, and the wrapper reads only these.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vessarine {

inline constexpr int steam_purchase_callback = 152;   // the user answered an in-game purchase
inline constexpr int steam_web_ticket_callback = 168; // a web-API ticket asked for earlier arrived
inline constexpr std::size_t steam_message_size = 1024;
// The most ticket bytes a web-API ticket callback can carry.
inline constexpr std::size_t steam_web_ticket_capacity = 2560;

// One callback as manual dispatch hands it over; data stays valid until the
// next free_last_callback.
struct steam_callback {
    int id = 0;
    const void* data = nullptr;
    std::size_t size = 0; // bytes at data
};

// Callback 152.
struct steam_purchase_response {
    std::uint32_t app_id = 0;
    std::uint64_t order_id = 0;
    std::uint8_t authorised = 0; // not 0: the user confirmed
};

// Callback 168.
struct steam_web_ticket_response {
    std::uint32_t ticket = 0; // the handle the ticket was asked for under
    std::int32_t result = 0;  // 1 is success
    std::int32_t length = 0;  // ticket bytes, as Steam reports it
    std::uint8_t bytes[steam_web_ticket_capacity] = {};
};

// The flat calls, named after the library's own. Main thread only.
class steam_api {
public:
    virtual ~steam_api() = default;

    // SteamAPI_InitFlat: 0 when started, else a failure with a text in message.
    virtual int init_flat(char (&message)[steam_message_size]) = 0;
    // SteamAPI_ManualDispatch_Init: callbacks then come only through the pump.
    virtual void manual_dispatch_init() = 0;
    virtual std::int32_t steam_pipe() = 0;
    virtual void run_frame(std::int32_t pipe) = 0;
    virtual bool next_callback(std::int32_t pipe, steam_callback& callback) = 0;
    virtual void free_last_callback(std::int32_t pipe) = 0;
    virtual void shutdown() = 0;

    // ISteamUser: a ticket handle, 0 when refused; the ticket comes as callback 168.
    virtual std::uint32_t auth_ticket_for_web_api(const char* identity) = 0;
    virtual void cancel_auth_ticket(std::uint32_t ticket) = 0;
    virtual std::uint64_t steam_id() = 0;

    virtual std::uint32_t app_id() = 0;              // ISteamUtils
    virtual bool overlay_enabled() = 0;              // ISteamUtils
    virtual const char* persona_name() = 0;          // ISteamFriends; may be null
    virtual const char* current_game_language() = 0; // ISteamApps; may be null
};

// The back end of a machine without the Steam client library: starting fails
// with a message that says so, and nothing else is ever called.
steam_api& no_steam_library();

} // namespace vessarine
