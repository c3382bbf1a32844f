/*
 * Wraps a Steam back end behind a running flag: until start succeeds, and again after shut_down,
 * the queries answer neutral values and the back end is left alone. Once running, pump_callbacks
 * is the only place where results arrive. It queues purchase answers and hands ticket callbacks to
 * take_ticket, which matches them to the handle stored by request_web_ticket and moves the ticket
 * state on. The owner then polls the state and collects tickets and purchase answers.
 */
#include "game/net/steam.h"

#include "engine/console.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace vessarine {

steam::steam() : api_(&no_steam_library()) {}

steam::steam(steam_api& api) : api_(&api) {}

steam::~steam() { shut_down(); }

bool steam::start()
{
    // Calling start again while running is harmless; a failed start leaves the flag false, so a
    // later call tries the back end afresh.
    if (running_)
        return true;
    if (!std::getenv("SteamAppId") && !std::getenv("SteamGameId"))
        return false;
    char message[steam_message_size] = {};
    if (api_->init_flat(message) != 0) {
        message[steam_message_size - 1] = '\0'; // a back end that filled the whole buffer
        start_message_ = message;
        zorl::console_red({"vessarine-vevoze: Steam did not start:", start_message_});
        return false;
    }
    start_message_.clear();
    api_->manual_dispatch_init();
    pipe_ = api_->steam_pipe();
    // The flag must be set before the greeting below, because persona_name and app_id answer empty
    // and 0 while it is false.
    running_ = true;
    zorl::console_green(
        {"vessarine-vevoze: running through Steam as", persona_name(), "in app", std::to_string(app_id())});
    return true;
}

void steam::pump_callbacks()
{
    if (!running_)
        return;
    api_->run_frame(pipe_);
    steam_callback callback;
    while (api_->next_callback(pipe_, callback)) {
        // The size is checked first because the whole record is copied out; a shorter callback is
        // skipped but still freed below.
        if (callback.id == steam_purchase_callback && callback.data &&
            callback.size >= sizeof(steam_purchase_response)) {
            steam_purchase_response response;
            std::memcpy(&response, callback.data, sizeof response);
            purchases_.push_back({response.order_id, response.authorised != 0});
        } else if (callback.id == steam_web_ticket_callback) {
            take_ticket(callback);
        }
        // Freed only after both branches have copied what they need, since data is not valid
        // beyond this call.
        api_->free_last_callback(pipe_);
        callback = {};
    }
}

void steam::take_ticket(const steam_callback& callback)
{
    // The three leading fields take 12 bytes, so a callback of 252 bytes is accepted and can carry
    // at most 240 ticket bytes; the full record size is not required.
    constexpr std::size_t head = offsetof(steam_web_ticket_response, bytes);
    if (!callback.data || callback.size < head)
        return;
    const auto* record = static_cast<const unsigned char*>(callback.data);
    std::uint32_t ticket = 0;
    std::int32_t result = 0, length = 0;
    std::memcpy(&ticket, record + offsetof(steam_web_ticket_response, ticket), sizeof ticket);
    std::memcpy(&result, record + offsetof(steam_web_ticket_response, result), sizeof result);
    std::memcpy(&length, record + offsetof(steam_web_ticket_response, length), sizeof length);
    // Only the latest request counts: an answer for an older handle must not overwrite the state
    // or text of the new one.
    if (ticket != ticket_handle_)
        return; // for a ticket cancelled since
    // A length past the bytes the callback carries is a broken callback: it is
    // not read beyond its end, and the ticket counts as failed.
    const std::size_t carried = std::min(callback.size - head, steam_web_ticket_capacity);
    if (result != 1 || length <= 0 || static_cast<std::size_t>(length) > carried) {
        ticket_state_ = ticket_failed;
        return;
    }
    const auto* bytes = record + head;
    static constexpr char digits[] = "0123456789abcdef";
    ticket_text_.clear();
    ticket_text_.reserve(static_cast<std::size_t>(length) * 2);
    // Each byte becomes two digits, high half first: 0xAF gives "af", so the text is twice as long
    // as the ticket.
    for (std::int32_t i = 0; i < length; ++i) {
        ticket_text_.push_back(digits[bytes[i] >> 4]);
        ticket_text_.push_back(digits[bytes[i] & 15]);
    }
    ticket_state_ = ticket_ready;
}

std::string steam::persona_name() const
{
    if (!running_)
        return {};
    const char* name = api_->persona_name();
    return name ? name : "";
}

std::string steam::game_language() const
{
    if (!running_)
        return "english";
    const char* language = api_->current_game_language();
    return language && *language ? language : "english";
}

std::uint32_t steam::app_id() const { return running_ ? api_->app_id() : 0; }

std::uint64_t steam::user_id() const { return running_ ? api_->steam_id() : 0; }

bool steam::overlay_enabled() const { return running_ && api_->overlay_enabled(); }

void steam::request_web_ticket(const std::string& identity)
{
    if (!running_) {
        ticket_state_ = ticket_failed;
        return;
    }
    // The handle outlives the ticket's arrival and its collection, so a ticket already taken is
    // cancelled here too, or in shut_down, and not before.
    if (ticket_handle_ != 0)
        api_->cancel_auth_ticket(ticket_handle_);
    ticket_text_.clear();
    ticket_handle_ = api_->auth_ticket_for_web_api(identity.c_str());
    // A zero handle means no callback will follow, so the state goes straight to failed instead of
    // waiting for one.
    ticket_state_ = ticket_handle_ == 0 ? ticket_failed : ticket_waiting;
}

std::string steam::take_web_ticket()
{
    std::string ticket = std::move(ticket_text_);
    // A moved-from string has an unspecified value, so it is cleared explicitly.
    ticket_text_.clear();
    ticket_state_ = ticket_none;
    return ticket;
}

std::optional<steam::purchase_answer> steam::next_purchase_answer()
{
    if (purchases_.empty())
        return std::nullopt;
    const auto answer = purchases_.front();
    purchases_.pop_front();
    return answer;
}

void steam::shut_down()
{
    if (!running_)
        return;
    // Cancelling needs a started library, so it comes before shutdown; the cleared flag then makes
    // a second call, such as the destructor's, do nothing.
    if (ticket_handle_ != 0) {
        api_->cancel_auth_ticket(ticket_handle_);
        ticket_handle_ = 0;
    }
    api_->shutdown();
    running_ = false;
}

} // namespace vessarine
