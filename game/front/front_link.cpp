/*
 * Passes the front screen's questions and requests on to the game-server client and the Steam
 * wrapper, one call for one call. Neither adapter keeps state of its own beyond a reference, so an
 * answer is whatever the wrapped object says at that moment, and the client and the wrapper must
 * outlive their adapters. The two net headers are needed here because the adapters' header only
 * forward-declares the classes they call.
 */
#include "game/front/front_link.h"

#include "game/net/client.h"
#include "game/net/steam.h"

namespace vessarine {

net::connection_state client_link::state() const { return client_.state(); }
bool client_link::welcomed() const { return client_.welcomed(); }
std::string client_link::last_error() const { return client_.last_error(); }
std::uint64_t client_link::error_count() const { return client_.error_count(); }
// Hands out a reference, not a copy, so a caller should read it afresh each frame and not hold on
// to it; boosts_owned below returns a list of its own.
const std::vector<net::character_entry>& client_link::characters() const { return client_.characters(); }
bool client_link::characters_received() const { return client_.characters_received(); }
std::vector<net::boost> client_link::boosts_owned() const { return client_.boosts_owned(); }
void client_link::connect(const std::string& host, int port) { client_.connect(host, port); }
void client_link::stop() { client_.stop(); }

void client_link::send_login(const std::string& name, const std::string& password)
{
    client_.send_login(name, password);
}

void client_link::send_create_account(const std::string& name, const std::string& password)
{
    client_.send_create_account(name, password);
}

void client_link::send_login_token(const std::string& token) { client_.send_login_token(token); }

void client_link::send_create_character(const std::string& name, const std::string& side, const std::string& calling)
{
    client_.send_create_character(name, side, calling);
}

void client_link::send_enter_world(std::uint64_t hero_id) { client_.send_enter_world(hero_id); }

void client_link::send_redeem_boost(const std::string& boost, std::uint64_t hero_id)
{
    client_.send_redeem_boost(boost, hero_id);
}

bool steam_link::running() const { return steam_.running(); }
void steam_link::request_web_ticket(const std::string& identity) { steam_.request_web_ticket(identity); }
std::int32_t steam_link::web_ticket_state() const { return steam_.web_ticket_state(); }
std::string steam_link::take_web_ticket() { return steam_.take_web_ticket(); }
std::string steam_link::persona_name() const { return steam_.persona_name(); }

} // namespace vessarine
