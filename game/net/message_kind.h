// The kind byte that opens every message body of the game-server protocol, with the
// name of each kind. Client-to-server kinds use 1..46 and 95..97, server-to-client
// kinds 64..94 and 98..116; "chat" (102) goes both ways. Every other value is unused,
// but a byte from the wire may hold any of them, so the type is an open enumeration.
#pragma once

#include <cstdint>

namespace vessarine::net {

enum class message_kind : std::uint8_t {
    // client to server
    hello = 1,
    login = 2,
    create_account = 3,
    list_characters = 4, // named only: never sent by this client
    create_character = 5,
    enter_world = 6,
    move = 7,
    leave_world = 8,
    ping = 9,
    report_inventory = 10,
    market_browse = 11,
    market_sell = 12,
    market_buy = 13,
    market_withdraw = 14,
    travel = 15,
    cast = 16,
    take_loot = 17,
    party_invite = 18,
    party_answer = 19,
    party_leave = 20,
    spend_point = 21,
    set_action_bar = 22,
    respawn = 23,
    casting = 24,     // a cast begins or ends (no name)
    trader_buy = 25,  // no name
    trader_sell = 26, // no name
    gm_command = 27,  // no name
    drink = 28,       // no name
    login_token = 29,
    token_refresh = 30,
    redeem_boost = 31,
    guild_create = 32,
    guild_invite = 33,
    guild_answer = 34,
    guild_leave = 35,
    guild_kick = 36,
    guild_promote = 37,
    wear_skin = 38,
    letter_box = 39, // named only: never sent by this client
    letter_send = 40,
    letter_read = 41,
    letter_take = 42,
    letter_delete = 43,
    election_ask = 44,
    election_stand = 45,
    election_vote = 46,

    // server to client
    welcome = 64,
    refused = 65,
    logged_in = 66,
    character_list = 67,
    entered_world = 68,
    player_joined = 69,
    player_left = 70,
    player_moved = 71,
    world_event = 72,
    pong = 73, // ignored by the client
    inventory = 74,
    market_page = 75,
    market_result = 76,
    travelled = 77,
    player_geared = 78,
    monster_spawned = 79,
    monster_moved = 80,
    monster_hurt = 81,
    monster_died = 82,
    loot_dropped = 83,
    loot_taken = 84,
    experience_gained = 85,
    party_invited = 86,
    party_roster = 87,
    player_health = 88,
    player_statuses = 89,
    place_player = 90, // no name
    respawn_cost = 91, // no name
    gm_reply = 92,     // no name
    drink_result = 93, // no name
    raise_offer = 94,  // no name

    // client to server again
    cancel_status = 95, // no name
    rest = 96,          // no name
    ask_board = 97,     // no name

    // server to client again
    honour_board = 98, // no name
    players_moved = 99,
    monsters_moved = 100,
    skins_owned = 101,
    chat = 102, // both ways
    level_access = 103,
    boosts_owned = 104,
    guild_info = 105,
    guild_invited = 106,
    guild_news = 107,
    skin_worn = 108,
    player_guild = 109,
    monster_statuses = 110,
    monster_departed = 111,
    letters = 112,
    letter_result = 113,
    election_info = 114,
    warchiefs = 115,
    gm_bosses = 116,
};

// The kind's name as the client spells it ("hello", "player joined"); "unknown" for
// the kinds that have no name (24..28, 90..98) and for every unused value.
const char* message_kind_name(message_kind kind);

} // namespace vessarine::net
