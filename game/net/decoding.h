// The handlers of the decoding pass, one per server-to-client kind, grouped as the
// decode_*.cpp files hold them, and the kind table that apply_received dispatches
// through. Internal to the client: only client_state.cpp and the decoders include it.
//
// Every handler reads its fields in wire order through the checked reader and, unless
// its comment names an exception, builds its result in locals and stores it only when
// the reader is still ok after the last field, so a short body changes nothing.
#pragma once

#include "game/net/client.h"
#include "game/net/message_reader.h"

namespace vessarine::net {

struct decoding {
    using handler = void (*)(client&, message_reader&);
    // The handler of a kind; null for kinds the client ignores (pong, its own kinds,
    // anything unknown).
    static handler handler_of(std::uint8_t kind);

    // A uint8 count and that many statuses, read through; kinds above 14 are skipped.
    static status_effects read_statuses(message_reader& r);

    // Signing in, heroes and the player's level (decode_sign_in.cpp).
    static void welcome(client& c, message_reader& r);
    static void refused(client& c, message_reader& r);
    static void logged_in(client& c, message_reader& r);
    static void character_list(client& c, message_reader& r);
    static void entered_world(client& c, message_reader& r);
    static void travelled(client& c, message_reader& r);
    static void place_player(client& c, message_reader& r);
    static void respawn_cost(client& c, message_reader& r);
    static void raise_offer(client& c, message_reader& r);

    // Other players, monsters and world events (decode_world.cpp).
    static void player_joined(client& c, message_reader& r);
    static void player_left(client& c, message_reader& r);
    static void player_moved(client& c, message_reader& r);
    static void players_moved(client& c, message_reader& r);
    static void player_geared(client& c, message_reader& r);
    static void player_health(client& c, message_reader& r);
    static void player_statuses(client& c, message_reader& r);
    static void player_guild(client& c, message_reader& r);
    static void world_event(client& c, message_reader& r);
    static void monster_spawned(client& c, message_reader& r);
    static void monster_moved(client& c, message_reader& r);
    static void monsters_moved(client& c, message_reader& r);
    static void monster_hurt(client& c, message_reader& r);
    static void monster_died(client& c, message_reader& r);
    static void monster_departed(client& c, message_reader& r);
    static void monster_statuses(client& c, message_reader& r);

    // Bag, loot, experience, market, skins and boosts (decode_goods.cpp).
    static void inventory(client& c, message_reader& r);
    static void loot_dropped(client& c, message_reader& r);
    static void loot_taken(client& c, message_reader& r);
    static void experience_gained(client& c, message_reader& r);
    static void market_page(client& c, message_reader& r);
    static void market_result(client& c, message_reader& r);
    static void drink_result(client& c, message_reader& r);
    static void skins_owned(client& c, message_reader& r);
    static void level_access(client& c, message_reader& r);
    static void boosts_owned(client& c, message_reader& r);
    static void skin_worn(client& c, message_reader& r);

    // Party, guild, letters, chat, elections and the game master (decode_social.cpp).
    static void party_invited(client& c, message_reader& r);
    static void party_roster(client& c, message_reader& r);
    static void guild_info(client& c, message_reader& r);
    static void guild_invited(client& c, message_reader& r);
    static void guild_news(client& c, message_reader& r);
    static void letters(client& c, message_reader& r);
    static void letter_result(client& c, message_reader& r);
    static void chat(client& c, message_reader& r);
    static void election_info(client& c, message_reader& r);
    static void warchiefs(client& c, message_reader& r);
    static void honour_board(client& c, message_reader& r);
    static void gm_reply(client& c, message_reader& r);
    static void gm_bosses(client& c, message_reader& r);
};

} // namespace vessarine::net
