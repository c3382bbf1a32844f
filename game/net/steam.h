// The game's one view of Steam: started at start-up when the game was launched
// by Steam, it gives the persona name, the game language, web-API tickets for
// the website's Steam sign-in and Steam's answers to in-game purchases. Without
// Steam every operation answers a neutral value and the game runs unchanged.
// play owns the one instance; the front screen and the store borrow it.
//
// Main thread only, no lock: callbacks arrive only inside pump_callbacks.
#pragma once

#include "game/net/steam_api.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace vessarine {

class steam {
public:
    enum ticket_states : std::int32_t { ticket_none = 0, ticket_waiting = 1, ticket_ready = 2, ticket_failed = 3 };

    struct purchase_answer {
        std::uint64_t order = 0; // Steam's order id
        bool authorised = false;
    };

    // Starts nothing; the library seam defaults to this machine's (none).
    steam();
    explicit steam(steam_api& api);
    ~steam();
    steam(const steam&) = delete;
    steam& operator=(const steam&) = delete;

    // Starts Steam when SteamAppId or SteamGameId is set; true while it runs.
    bool start();
    // Once a frame: lets Steam work and takes every callback it queued.
    void pump_callbacks();
    bool running() const { return running_; }
    const std::string& start_message() const { return start_message_; }

    std::string persona_name() const;  // empty without Steam
    std::string game_language() const; // "english" without Steam or without an answer
    std::uint32_t app_id() const;
    std::uint64_t user_id() const;
    bool overlay_enabled() const;

    // Asks for a web-API ticket for the identity, cancelling the one before.
    void request_web_ticket(const std::string& identity);
    std::int32_t web_ticket_state() const { return ticket_state_; }
    // The ticket as lower-case hexadecimal, moved out; the state becomes 0.
    std::string take_web_ticket();

    std::optional<purchase_answer> next_purchase_answer();

    void shut_down();

private:
    void take_ticket(const steam_callback& callback);

    steam_api* api_;
    bool running_ = false;
    std::string start_message_;
    std::int32_t pipe_ = 0;
    std::int32_t ticket_state_ = ticket_none;
    std::uint32_t ticket_handle_ = 0;
    std::string ticket_text_;
    std::deque<purchase_answer> purchases_;
};

// The identity the website's Steam sign-in asks tickets for.
inline constexpr const char* steam_site_identity = "vessarine-site";

} // namespace vessarine
