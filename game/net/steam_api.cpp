/*
 * Supplies the back end used when there is no Steam client library: a stateless object whose start
 * always fails.
 */
#include "game/net/steam_api.h"

#include <cstring>

namespace vessarine {

namespace {

// The non-zero result of init_flat keeps the wrapper's running flag false, so the other overrides
// exist to complete the interface and return only zero, false or null.
class missing_library final : public steam_api {
public:
    int init_flat(char (&message)[steam_message_size]) override
    {
        static constexpr char text[] = "the Steam client library is not installed with the game";
        // The size includes the terminating null, so the copy below always leaves a complete C
        // string in the message.
        static_assert(sizeof text <= steam_message_size);
        std::memcpy(message, text, sizeof text);
        return 1;
    }
    void manual_dispatch_init() override {}
    std::int32_t steam_pipe() override { return 0; }
    void run_frame(std::int32_t) override {}
    bool next_callback(std::int32_t, steam_callback&) override { return false; }
    void free_last_callback(std::int32_t) override {}
    void shutdown() override {}
    std::uint32_t auth_ticket_for_web_api(const char*) override { return 0; }
    void cancel_auth_ticket(std::uint32_t) override {}
    std::uint64_t steam_id() override { return 0; }
    std::uint32_t app_id() override { return 0; }
    bool overlay_enabled() override { return false; }
    const char* persona_name() override { return nullptr; }
    const char* current_game_language() override { return nullptr; }
};

} // namespace

steam_api& no_steam_library()
{
    // Built on the first call and shared by every caller, who gets a reference and must not delete
    // it.
    static missing_library library;
    return library;
}

} // namespace vessarine
