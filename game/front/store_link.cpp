/*
 * Answers the store's calls by forwarding them straight to client_. Results are returned by value,
 * and nothing is cached here.
 */
#include "game/front/store_link.h"

#include "game/net/client.h"

namespace vessarine {

std::string client_store_link::web_token() const { return client_.web_token(); }
std::vector<std::string> client_store_link::skins_owned() const { return client_.skins_owned(); }
std::string client_store_link::skin_worn() const { return client_.skin_worn(); }
std::vector<net::boost> client_store_link::boosts_owned() const { return client_.boosts_owned(); }
// Takes the class from the client's own character record, unlike its neighbours, which forward to
// a client method of the same name.
std::string client_store_link::hero_class() const { return client_.own_character().class_name; }
void client_store_link::send_wear_skin(const std::string& skin_id) { client_.send_wear_skin(skin_id); }
void client_store_link::send_token_refresh(const std::string& token) { client_.send_token_refresh(token); }

} // namespace vessarine
