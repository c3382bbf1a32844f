// The scripted world's connections: each plays its own loop (greeting, then what the
// client sends, answered through the world's table of request kinds, and whatever the
// world has for it meanwhile), and ends with its hero leaving the world.
#include "tests/support/scripted_world.h"

#include "tests/support/world/world.h"

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <fstream>

namespace zorl::test {

namespace {

using namespace world;

using request_handler = void (*)(world_state&, visitor&, message_reader&);

// One row of the dispatch table: which request it is, when it counts and what answers it. play
// calls the answer with the world's mutex held, so a handler may change the world and other
// visitors without a lock of its own.
struct request_kind {
    message_kind kind;
    // The letter_box and ask_board rows dereference v.in_world without a test of their own and
    // rely on this being true.
    bool in_world; // only while the connection's hero plays
    request_handler answer;
};

// Every request the client sends, and its answer (pings need none). List characters
// and letter box have no sender in the client; they are answered all the same.
constexpr request_kind requests[] = {
    {message_kind::login, false,
     [](world_state&, visitor& v, message_reader&) {
         // Answered without reading the request: whatever it carries, nothing is looked up and the
         // visitor stays as it was.
         message_writer m(message_kind::refused);
         m.put_u8(10);
         m.put_string("Sign in on the website, then with its token.");
         send(v, m);
     }},
    {message_kind::create_account, false,
     [](world_state&, visitor& v, message_reader&) {
         message_writer m(message_kind::refused);
         m.put_u8(10);
         m.put_string("Accounts are made on the website.");
         send(v, m);
     }},
    {message_kind::login_token, false,
     [](world_state& w, visitor& v, message_reader& r) {
         // Fields are read first and acted on only when the reader is still ok, so a request that
         // could not be read in full changes nothing. Rows that read their own fields follow this
         // pattern; those that pass the reader on leave the check to the function they call.
         const std::string token = r.get_string();
         if (r.ok())
             sign_in(w, v, token);
     }},
    // The connection keeps its account; the fresh token matters to the website alone.
    {message_kind::token_refresh, false, [](world_state&, visitor&, message_reader&) {}},
    {message_kind::create_character, false,
     [](world_state& w, visitor& v, message_reader& r) { create_hero(w, v, r); }},
    {message_kind::enter_world, false,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::uint64_t id = r.get_u64();
         if (r.ok())
             enter_world(w, v, id);
     }},
    {message_kind::redeem_boost, false,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::string boost = r.get_string();
         const std::uint64_t id = r.get_u64();
         if (r.ok())
             redeem_boost(w, v, boost, id);
     }},
    {message_kind::leave_world, false, [](world_state& w, visitor& v, message_reader&) { leave_world(w, v); }},
    {message_kind::list_characters, false,
     [](world_state& w, visitor& v, message_reader&) {
         // A connection that has not signed in has no account, and its request goes unanswered.
         if (!v.account.empty())
             send(v, hero_list_body(w, v.account));
     }},
    {message_kind::wear_skin, false,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::string skin = r.get_string();
         if (r.ok())
             wear_skin(w, v, skin);
     }},
    {message_kind::move, true, [](world_state& w, visitor& v, message_reader& r) { move_hero(w, v, r); }},
    {message_kind::travel, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::string level = r.get_string();
         float x = 0, y = 0, z = 0;
         r.get_vec3(x, y, z);
         const float facing = r.get_f32();
         // Tested before the visitor's position is written, so an unreadable request, or one that
         // names no level, leaves the hero where it stood.
         if (!r.ok() || level.empty())
             return;
         // travel is given only the level's name, so the place and facing of arrival reach it
         // through the visitor and have to be set before the call.
         v.x = x, v.y = y, v.z = z, v.facing = facing;
         travel(w, v, level);
     }},
    {message_kind::rest, true,
     [](world_state& w, visitor& v, message_reader& r) {
         // Any byte but 0 counts as resting, so 1 and 7 mean the same here.
         const std::uint8_t resting = r.get_u8();
         if (r.ok())
             rest(w, v, resting != 0);
     }},
    {message_kind::respawn, true, [](world_state& w, visitor& v, message_reader&) { respawn(w, v); }},
    {message_kind::cast, true, [](world_state& w, visitor& v, message_reader& r) { cast(w, v, r); }},
    {message_kind::casting, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::string spell = r.get_string();
         const float seconds = r.get_f32();
         if (r.ok())
             casting(w, v, spell, seconds);
     }},
    {message_kind::cancel_status, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::string id = r.get_string();
         if (r.ok())
             cancel_status(w, v, id);
     }},
    {message_kind::report_inventory, true,
     [](world_state& w, visitor& v, message_reader& r) { report_inventory(w, v, r); }},
    {message_kind::take_loot, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::uint32_t id = r.get_u32();
         if (r.ok())
             take_loot(w, v, id);
     }},
    {message_kind::drink, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::string item = r.get_string();
         if (r.ok())
             drink(w, v, item);
     }},
    {message_kind::trader_buy, true,
     [](world_state& w, visitor& v, message_reader& r) {
         // The two reads happen left to right, as separate declarators do, so the trader comes off
         // the message before the item. As arguments of one call their order would not be fixed.
         const std::string trader = r.get_string(), item = r.get_string();
         const std::uint32_t count = r.get_u32();
         if (r.ok())
             trader_buy(w, v, trader, item, count);
     }},
    {message_kind::trader_sell, true, [](world_state& w, visitor& v, message_reader& r) { trader_sell(w, v, r); }},
    {message_kind::market_browse, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::uint8_t page = r.get_u8();
         if (r.ok())
             market_browse(w, v, page != 0);
     }},
    {message_kind::market_sell, true, [](world_state& w, visitor& v, message_reader& r) { market_sell(w, v, r); }},
    {message_kind::market_buy, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::uint64_t id = r.get_u64();
         if (r.ok())
             market_buy(w, v, id);
     }},
    {message_kind::market_withdraw, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::uint64_t id = r.get_u64();
         if (r.ok())
             market_withdraw(w, v, id);
     }},
    {message_kind::spend_point, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::uint8_t mode = r.get_u8();
         const std::string name = r.get_string();
         if (r.ok())
             spend_point(w, v, mode, name);
     }},
    {message_kind::set_action_bar, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::string bar = r.get_string();
         if (r.ok())
             set_action_bar(w, v, bar);
     }},
    {message_kind::party_invite, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::uint32_t unit = r.get_u32();
         if (r.ok())
             party_invite(w, v, unit);
     }},
    {message_kind::party_answer, true,
     [](world_state& w, visitor& v, message_reader& r) {
         // Just 1 accepts; 0, 2 or 255 all decline. The guild answer below reads its byte the same
         // way.
         const std::uint8_t answer = r.get_u8();
         if (r.ok())
             party_answer(w, v, answer == 1);
     }},
    {message_kind::party_leave, true, [](world_state& w, visitor& v, message_reader&) { party_leave(w, v); }},
    {message_kind::guild_create, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::string name = r.get_string();
         if (r.ok())
             guild_create(w, v, name);
     }},
    {message_kind::guild_invite, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::string name = r.get_string();
         if (r.ok())
             guild_invite(w, v, name);
     }},
    {message_kind::guild_answer, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::uint8_t answer = r.get_u8();
         if (r.ok())
             guild_answer(w, v, answer == 1);
     }},
    {message_kind::guild_leave, true, [](world_state& w, visitor& v, message_reader&) { guild_leave(w, v); }},
    {message_kind::guild_kick, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::string name = r.get_string();
         if (r.ok())
             guild_kick(w, v, name);
     }},
    {message_kind::guild_promote, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::string name = r.get_string();
         const std::uint8_t rank = r.get_u8();
         if (r.ok())
             guild_promote(w, v, name, rank);
     }},
    {message_kind::chat, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::uint8_t channel = r.get_u8();
         const std::string text = r.get_string();
         if (r.ok())
             chat(w, v, channel, text);
     }},
    {message_kind::letter_box, true,
     [](world_state& w, visitor& v, message_reader&) { send(v, letters_body(w, v.in_world->name)); }},
    {message_kind::letter_send, true, [](world_state& w, visitor& v, message_reader& r) { letter_send(w, v, r); }},
    {message_kind::letter_read, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::uint64_t id = r.get_u64();
         if (r.ok())
             letter_read(w, v, id);
     }},
    {message_kind::letter_take, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::uint64_t id = r.get_u64();
         if (r.ok())
             letter_take(w, v, id);
     }},
    {message_kind::letter_delete, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::uint64_t id = r.get_u64();
         if (r.ok())
             letter_delete(w, v, id);
     }},
    {message_kind::election_ask, true,
     [](world_state& w, visitor& v, message_reader&) { send(v, election_body(w, v)); }},
    {message_kind::election_stand, true, [](world_state& w, visitor& v, message_reader&) { election_stand(w, v); }},
    {message_kind::election_vote, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::uint64_t id = r.get_u64();
         if (r.ok())
             election_vote(w, v, id);
     }},
    {message_kind::ask_board, true,
     [](world_state& w, visitor& v, message_reader&) { send(v, board_body(w, *v.in_world)); }},
    {message_kind::gm_command, true,
     [](world_state& w, visitor& v, message_reader& r) {
         const std::uint8_t action = r.get_u8();
         const std::string text = r.get_string();
         if (r.ok())
             gm_command(w, v, action, text);
     }},
};

// Turns the list of requests into an array indexed by the kind's byte, so finding a handler is one
// lookup. A byte without a row stays null. If two rows shared a kind, the later one would win
// silently. The pointers lead into the requests array, which has static storage and so outlives
// every connection.
constexpr std::array<const request_kind*, 256> request_table()
{
    std::array<const request_kind*, 256> table{};
    for (const request_kind& k : requests)
        table[std::uint8_t(k.kind)] = &k;
    return table;
}

// Built at compile time and constant, so the connection threads read it without a lock. With 256
// entries, a byte taken from a frame cannot index past its end.
constexpr std::array<const request_kind*, 256> answers = request_table();

// The greeting, sent before any request is read. Its fields are a 32-bit number, a 64-bit time and
// another 64-bit number, in that order.
bytes welcome_body()
{
    message_writer m(message_kind::welcome);
    m.put_u32(1);
    // Wall-clock time in milliseconds. A steady clock would not do, as its starting point has no
    // fixed date that a client could compare with.
    m.put_u64(std::uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count()));
    m.put_u64(0);
    return m.bytes();
}

// How long a connection sent away stays open after its last message.
constexpr std::chrono::milliseconds kick_linger{1500};

// Runs one connection from greeting to farewell. Each pass moves the world on, sends what has
// gathered for this visitor and then handles at most one request. The world's mutex is held only
// for short stretches, not while sending or waiting for a frame, so a slow client does not hold up
// the others.
void play(world_state& w, test_game_server::peer& peer, session_log& log)
{
    // Lives on this thread's stack while the shared world holds a pointer to it, so it must leave
    // the list before the function returns.
    visitor v;
    {
        // Released before the hello is awaited. From here on other connections can already fill
        // this visitor's outbox; what they put there waits until the welcome has gone out.
        std::lock_guard lock(w.mutex);
        w.visitors.push_back(&v);
    }
    log.set_hello(peer.read_hello());
    peer.send_frame(welcome_body());
    bool kicked = false;
    while (!peer.stopping() && !peer.closed() && !kicked) {
        const std::vector<bytes> queued = log.take_outgoing();
        std::vector<bytes> out;
        {
            // One lock covers the hand-out, the tick and the collecting, so this visitor's
            // messages from all three leave in the same pass.
            std::lock_guard lock(w.mutex);
            // Whichever connection takes the test's queued messages gives them to every listed
            // visitor, its own included and signed in or not. With three visitors, one queued body
            // lands in three outboxes.
            for (const bytes& body : queued) {
                for (visitor* other : w.visitors)
                    other->outbox.push_back(body);
            }
            // The connections' loops are what drive the world here: each calls tick on every pass,
            // so with two clients it is called about twice as often. It must not count calls as
            // time.
            tick(w);
            // The swap empties the outbox under the lock and leaves the sending for later, outside
            // it.
            out.swap(v.outbox);
            // Copied under the same lock as the outbox, so last words that were queued together
            // with the kick are already in out.
            kicked = v.kicked;
        }
        for (const bytes& body : out)
            peer.send_frame(body);
        if (kicked) {
            // Sent away: the last words go out on their own before the end of the
            // stream, for a client drops what arrives together with that end.
            const auto until = std::chrono::steady_clock::now() + kick_linger;
            // The reads serve as short waits, and what the client still sends is thrown away. It
            // takes about 30 silent waits of 50 ms to fill the 1500 ms; a closed or stopping peer
            // ends them sooner.
            while (!peer.stopping() && !peer.closed() && std::chrono::steady_clock::now() < until)
                peer.read_frame(std::chrono::milliseconds(50));
            break;
        }
        // The short timeout bounds how long a silent client delays the next tick and the sending
        // of its own messages, to about 10 ms.
        const auto frame = peer.read_frame(std::chrono::milliseconds(10));
        // Emptiness is tested before the first byte is read as the kind. Skipping a frame still
        // leads back through the tick and the outbox, so a client that only pings keeps getting
        // its messages.
        if (!frame || frame->empty() || message_kind((*frame)[0]) == message_kind::ping)
            continue;
        // Logged before the lookup, so the log also holds requests of unknown kind and those
        // ignored because no hero is in the world.
        if (w.options.keep_requests)
            log.add(*frame);
        const request_kind* k = answers[(*frame)[0]];
        // An unknown kind is dropped without a reply and the connection goes on.
        if (!k)
            continue;
        message_reader r(*frame);
        // The test for a hero and the answer share one lock, so no other connection can change the
        // visitor between them.
        std::lock_guard lock(w.mutex);
        if (!k->in_world || v.in_world)
            k->answer(w, v, r);
    }
    // Reached by every way out of the loop. The visitor is disconnected while still listed, and
    // both steps happen under one lock, so other threads see it either present or fully gone. The
    // lock, declared after v, is released before v is destroyed.
    std::lock_guard lock(w.mutex);
    disconnect(w, v);
    w.visitors.remove(&v);
}

} // namespace

// Looks the token up in a JSON file shaped like {"tokens": {"abc": "Ann"}}: "abc" gives Ann, "xyz"
// gives nothing. A file that is absent or malformed gives nothing too, rather than an exception.
// The file is opened afresh on each call, so a token added meanwhile is found.
std::optional<std::string> account_of_token(const std::filesystem::path& accounts_file, const std::string& token)
{
    std::ifstream in(accounts_file);
    if (!in || token.empty())
        return std::nullopt;
    // The false turns parse exceptions off. Broken text then yields a discarded value, which is
    // not an object and fails the next test.
    const nlohmann::json kept = nlohmann::json::parse(in, nullptr, false);
    // The order matters: indexing a const JSON object with a key it lacks is undefined, so
    // contains comes before the subscript.
    if (!kept.is_object() || !kept.contains("tokens") || !kept["tokens"].is_object())
        return std::nullopt;
    const auto& tokens = kept["tokens"];
    const auto it = tokens.find(token);
    // A value of another type, such as a number, counts as no account; get would throw on it.
    if (it == tokens.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// Makes the world once, here, and not once per connection. The returned script shares ownership of
// it, so all connections that run the script, or a copy of it, meet in one world, while a second
// call of this function makes a separate one.
test_game_server::script world_session(std::shared_ptr<session_log> log, world_options options)
{
    auto w = std::make_shared<world_state>(std::move(options));
    return [log, w](test_game_server::peer& peer) { play(*w, peer, *log); };
}

} // namespace zorl::test
