// The game-server client: one object for the whole run, through which the game talks
// to the game server. connect starts a connection thread that may ask the website
// where the server is, opens the TCP connection, sends the hello, then pings, sends
// what the game queued and collects the frames the server sends. The main thread
// queues requests and, once a frame, takes the received bodies to decode them.
//
// Threads and locks: construction, connect, stop, queue, the accessors and the
// decoder run on the main thread; one connection thread runs per connect. The one
// client mutex guards every member marked "mutex" below; the thread holds it only
// briefly and never across a network call, and no other lock is taken while it is
// held. The state is an atomic integer changed by exchange, the stop flag an atomic
// bool. connect, stop and the destructor never wait on the network: the thread's
// waits (the server finder, the name lookup, the connect, the socket) end as soon as
// stop asks; a finder or a name lookup still running is left to end on its own.
//
// The main thread also asks things of the server through the senders (client_senders.cpp),
// and once a frame decodes what it answered into the received state with
// apply_received (client_state.cpp and the decode_*.cpp files, one per group of
// kinds). Members marked "main" belong to the main thread and take no lock.
//
// The game connection is plain TCP, as the server speaks it: it is not encrypted.
#pragma once

#include "game/items/bag.h"
#include "game/net/client_records.h"
#include "game/net/connection_state.h"
#include "game/net/frame_splitter.h"
#include "game/net/message_writer.h"

#include "game/ui/chat_line.h"
#include "game/world/attributes.h"
#include "game/world/skill_bar.h"
#include "game/world/status_effects.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vessarine::net {

class message_reader;
struct decoding;

inline constexpr std::uint32_t protocol_version = 48;
inline constexpr std::size_t max_hello_digests = 4096;                // pairs the hello carries at most
inline constexpr std::chrono::seconds ping_interval{15};              // the first ping goes 15 s after the hello
inline constexpr std::chrono::milliseconds poll_interval{16};         // longest wait of one loop turn
inline constexpr std::chrono::milliseconds connect_timeout{20000};    // a connect not answered by then fails
inline constexpr std::chrono::milliseconds find_server_timeout{5000}; // the server finder's request
// Bytes received in one loop turn at most: a peer that floods the socket cannot keep
// the thread from delivering, pinging, sending or seeing the stop flag.
inline constexpr std::size_t receive_burst_limit = 1 << 20;

inline constexpr float move_send_interval = 0.1f;        // seconds between "move" checks
inline constexpr std::size_t chat_text_characters = 255; // UTF-8 characters a chat line carries
inline constexpr std::size_t letter_items_max = 6;
inline constexpr std::size_t chat_queue_max = 512;
inline constexpr float party_invitation_seconds = 30;

// Motion values of "move".
enum class motion : std::uint8_t { standing = 0, walking = 1, running = 2, dead = 4, resting = 5 };

// Lower-case hex SHA-256 of "vessarine-vevoze:" and the first line of
// /etc/machine-id, or of /var/lib/dbus/machine-id when the first cannot be opened or
// its first line is empty; empty text when neither gives a line. Computed each call.
std::string device_id();
// The same from the two files given (the tests point it elsewhere).
std::string device_id_from(const std::string& machine_id_path, const std::string& fallback_path);

using file_digest_list = std::vector<std::pair<std::string, std::string>>; // (data-file name, hex digest)
using frame_list = std::vector<std::vector<std::uint8_t>>;

class client {
public:
    client();
    ~client(); // stop, then free everything
    client(const client&) = delete;
    client& operator=(const client&) = delete;

    // Where the next connect asks for the server's address; empty: host and port as given.
    void set_find_server_url(std::string url);
    // The data manifest the hello carries, in its order.
    void set_file_digests(file_digest_list digests);

    // Ends any earlier connection (stop), clears the connection's members, then starts
    // a new thread in state "connecting". Returns at once.
    void connect(const std::string& host, int port);
    // Asks the thread to end, joins it (at most about one poll interval), state "offline".
    void stop();

    // Frames the body and appends it to the send buffer; frames leave in queue order,
    // after the hello. What is queued while no connection runs is dropped by the next
    // connect.
    void queue(const message_writer& body);

    // Once "failed", only connect leaves it: messages decoded after the failure (those
    // that came before it) change neither the state nor the last error.
    connection_state state() const { return connection_state(state_.load()); }
    // Whether the server greeted this connection with "welcome" (whole or short); a
    // server that accepts and says nothing leaves it false.
    bool welcomed() const { return welcomed_; }
    std::string last_error() const;
    // Bumped each time an error text is set (a refusal, a failed connection), so a
    // caller can tell a new refusal from an old one that reads the same.
    std::uint64_t error_count() const;
    std::string web_token() const;

    // The decoder's first step: moves every body received so far into out (replacing
    // its contents), in arrival order, and leaves the client's list empty.
    void take_received(frame_list& out);

    // ---- requests (no sender waits; a failed precondition sends nothing) ----------
    // Account and heroes, in any state.
    void send_login(const std::string& account, const std::string& password);
    void send_create_account(const std::string& account, const std::string& password);
    void send_credentials(bool create, const std::string& account, const std::string& password);
    void send_login_token(const std::string& token);
    void send_token_refresh(const std::string& token);
    void send_create_character(const std::string& name, const std::string& side, const std::string& class_name);
    void send_enter_world(std::uint64_t hero_id);
    void send_redeem_boost(const std::string& boost_name, std::uint64_t hero_id);
    // Queues "leave world", then goes back to "logged in" with no other players, no
    // party and no party invitation.
    void leave_world();
    void send_wear_skin(const std::string& skin_id); // empty takes the skin off

    // Playing only (state "playing"). send_move is called every frame with the frame
    // time; it looks every 0.1 s and sends when the motion changed, the position moved
    // 0.01 or more or the facing turned 0.5 degrees or more.
    void send_move(float x, float y, float z, float facing, motion how, float dt);
    void send_travel(const std::string& level_name, float x, float y, float z, float facing);
    void send_rest(bool sitting_down);
    void send_respawn();
    // One "cast" per strike; amount and the effect fields come from the cast's roll.
    void send_cast_at_monster(const std::string& spell, std::uint32_t monster_id, float amount,
                              std::uint8_t effect_code, std::uint8_t status, float status_seconds);
    void send_cast_at_point(const std::string& spell, float x, float y, float z, float radius, float amount,
                            std::uint8_t effect_code, std::uint8_t status, float status_seconds);
    void send_cast_untargeted(const std::string& spell, float amount, std::uint8_t effect_code, std::uint8_t status,
                              float status_seconds);
    void send_cast_at_player(const std::string& spell, std::uint32_t player_id, float amount, std::uint8_t effect_code,
                             std::uint8_t status, float status_seconds);
    void send_casting(const std::string& spell, float cast_time); // above 0 begins, else ends
    void send_cancel_status(const std::string& status_name);
    void send_report_inventory(const bag& b);
    void send_take_loot(std::uint32_t loot_id);
    void send_drink(const std::string& item);
    void send_trader_buy(const std::string& trader, const std::string& item, std::uint32_t count);
    void send_trader_sell(const std::string& trader, const std::string& item, std::uint8_t level, std::uint32_t count);
    void send_market_browse(std::uint8_t page); // 0 "for sale", 1 "yours"
    void send_market_sell(const std::string& item, std::uint8_t level, std::uint32_t count, std::uint64_t price);
    void send_market_buy(std::uint64_t offer_id);
    void send_market_withdraw(std::uint64_t offer_id);
    void send_spend_point(std::uint8_t mode, const std::string& name);
    void send_add_stat(attribute which);
    void send_learn_skill(const std::string& skill_id);
    void send_reset_stats();
    void send_reset_skills();
    void send_action_bar(const skill_bar& bar);
    void send_party_invite(std::uint32_t player_id);
    // Drops the pending invitation in any state; the answer goes only while playing.
    void send_party_answer(bool join);
    void send_party_leave();
    // The guild requests go in any state.
    void send_guild_create(const std::string& name);
    void send_guild_invite(const std::string& player_name);
    void send_guild_answer(bool accept); // clears the guild invitation first
    void send_guild_leave();
    void send_guild_kick(const std::string& member_name);
    void send_guild_promote(const std::string& member_name, std::uint8_t rank); // 1 officer, 0 member
    // The text is cut before its 256th UTF-8 character.
    void send_chat(std::uint8_t channel, const std::string& text);
    // At most 6 items (id, level, count; a negative count goes as 0); more sends nothing.
    void send_letter(const std::string& recipient, const std::string& subject, const std::string& body,
                     const std::vector<bag_slot>& items);
    void send_letter_read(std::uint64_t letter_id); // marks the letter read here at once
    void send_letter_take(std::uint64_t letter_id);
    void send_letter_delete(std::uint64_t letter_id);
    void send_election_ask();
    void send_election_stand();
    void send_election_vote(std::uint64_t candidate_id);
    void send_ask_board();
    void send_gm_command(std::uint8_t action, const std::string& argument);

    // ---- the per-frame decoding pass -------------------------------------------------
    // Decodes every body received since the last call into the received state, in
    // arrival order. Nothing a message holds makes it fail.
    void apply_received();
    // The pass over bodies given here instead of the received ones, in order, and one
    // body, its kind byte first (the tests, the fuzzer and the benchmark feed bodies
    // straight in).
    void apply_frames(const frame_list& bodies);
    void apply_body(std::span<const std::uint8_t> body);
    // The per-frame clocks: raise offer, own statuses, party invitation, the shown
    // positions of other players. dt in seconds.
    void advance(float dt);
    // The first player with this id gets the reported position, facing (degrees) and
    // motion (6 and above stored as 0); nothing when no player has the id.
    void set_player_motion(std::uint32_t id, float x, float y, float z, std::uint8_t mode, float facing);

    // ---- received state: plain reads (main thread) -----------------------------------
    const std::vector<character_entry>& characters() const { return heroes_; }
    // Whether a hero list came on this connection: until then an empty list says
    // nothing about the account.
    bool characters_received() const { return heroes_received_; }
    std::vector<player_entry>& players() { return players_; }
    const std::vector<player_entry>& players() const { return players_; }
    std::uint32_t own_unit_id() const { return own_unit_id_; }
    const character_entry& own_character() const { return own_hero_; }
    const std::string& level_name() const { return level_name_; }
    bool first_level_flag() const { return first_level_flag_; }
    bool level_has_market() const { return level_has_market_; }
    float health() const { return health_; }
    float max_health() const { return max_health_; }
    std::uint32_t level() const { return level_; }
    std::uint64_t experience() const { return experience_; }
    std::uint64_t experience_needed() const { return experience_needed_; }
    std::uint64_t honour() const { return honour_; }
    std::uint32_t stat_points() const { return stat_points_; }
    std::uint32_t skill_points() const { return skill_points_; }
    const vessarine::attributes& attributes() const { return attributes_; }
    const vessarine::school_points& school_points() const { return school_points_; }
    const skill_bar& action_bar() const { return action_bar_; }
    const status_effects& own_statuses() const { return own_statuses_; }
    const bag& inventory() const { return bag_; }
    bool respawn_costs_experience() const { return respawn_costs_experience_; }
    bool is_game_master() const { return game_master_; }
    const std::vector<party_member>& party() const { return party_; }
    const vessarine::net::party_invitation& party_invitation() const { return party_invitation_; }
    const std::vector<letter>& letters() const { return letters_; }
    std::uint64_t letters_version() const { return letters_version_; }
    int unread_letters() const; // counted on every call
    const std::vector<market_offer>& market_offers() const { return market_offers_; }
    bool market_page_is_own() const { return market_page_is_own_; }
    // The honour board (copies under the mutex).
    std::vector<honour_row> honour_ladder() const;
    std::uint64_t own_place() const;
    std::vector<guild_honour_row> guild_ladder() const;
    std::string own_guild_name() const;
    std::uint64_t own_guild_place() const;
    std::uint64_t own_guild_honour() const;

    // ---- received state: copies under the mutex --------------------------------------
    std::string skin_worn() const;
    std::vector<std::string> skins_owned() const;
    std::vector<boost> boosts_owned() const;
    std::vector<std::string> level_access() const;
    guild_info guild() const;
    vessarine::net::guild_invitation guild_invitation() const;
    std::vector<gm_boss> gm_bosses() const;
    std::string raiser_name() const;
    float raise_time_left() const;
    // Both copies have their two remaining times aged by the time since they arrived.
    warchief_state warchiefs() const;
    // The same copies into the caller's record, which keeps its storage: a caller that
    // asks every frame allocates nothing while the state stays the same size.
    void guild_into(guild_info& out) const;
    void level_access_into(std::vector<std::string>& out) const;
    void warchiefs_into(warchief_state& out) const;
    election_info election() const;

    // ---- take operations: each hands over and resets -------------------------------
    bool take_entered_world();
    bool take_spawn_position(float& x, float& y, float& z);
    std::string take_moved_to_level();
    bool take_inventory_received();
    // The experience gained since the last call, and the last message's second value.
    std::uint64_t take_experience_gained(std::uint64_t& second_value);
    std::vector<loot_event> take_loot_events();
    std::vector<placement> take_placements();
    std::vector<chat_line> take_chat_lines();
    // The monster and world events, handed over into the caller's list (its old
    // entries dropped), which gives the client the caller's capacity back: a game
    // update that keeps its lists from frame to frame allocates nothing for these
    // queues once warm.
    void take_monster_events(std::vector<monster_event>& out);
    void take_world_events(std::vector<world_event_message>& out);
    std::vector<std::string> take_gm_replies();
    std::string take_letter_result(bool* ok = nullptr);
    std::string take_market_result();
    std::vector<std::string> take_guild_news();
    // The drunk item's id (empty: none), and the health to show.
    std::string take_drink_result(float& health);
    bool take_action_bar_received();
    bool take_party_changed();
    bool take_market_page_received();
    // The text of the oldest "refused" message not yet taken; empty when none is
    // left. Several may come in one burst: each is taken once, in the order they came.
    std::string take_refusal();
    void clear_raise_offer();

    // False until a whole "welcome" set the server clock; then the server's time in
    // whole seconds.
    bool server_time(std::int64_t& seconds) const;

    // Every member of the received state as text, one "name: value" line each, for
    // review and for tests that show a message changed nothing.
    std::string dump_state() const;

private:
    friend struct decoding;

    // Copies of the connection's settings, taken under the mutex when the thread starts.
    struct target {
        std::string host;
        uint16_t port = 0;
        std::string find_server_url;
    };

    void run();
    // Finder, name lookup and connect; the connected socket, or -1 after fail() or a stop.
    int open_connection(const target& where);
    // Each returns false when the connection ends (error reported, or stopped).
    bool send_queued(int sock, std::vector<std::uint8_t>& outgoing);
    // spares: bodies handed back by the decoding pass, whose storage the next frames
    // fill (the connection thread's own list).
    bool receive_burst(int sock, frame_splitter& splitter, frame_list& arrived, frame_list& spares);
    void deliver(frame_list& arrived, frame_list& spares);
    void queue_hello();
    void fail(const std::string& error);
    void set_state(connection_state s) { state_.exchange(int(s)); }
    // The state a message (or leave_world) moves the connection to; a failed one stays
    // failed (only connect leaves it). Answers whether it moved.
    bool move_state(connection_state s);
    bool failed() const { return state() == connection_state::failed; }
    // What connect forgets of the last connection's received state.
    void reset_received();
    bool playing() const { return state() == connection_state::playing; }
    // The one writer the senders reuse (main thread), restarted for each request.
    message_writer& start(message_kind kind);
    void drop_party_invitation() { party_invitation_ = {}; }
    player_entry* find_player(std::uint32_t id);
    // Appends a player whose id is not in the list yet, keeping the index in step.
    void add_player(player_entry p);
    static void store_motion(player_entry& p, float x, float y, float z, std::uint8_t mode, float facing);

    std::thread thread_; // main thread only
    int wake_ = -1;      // eventfd, readable from stop until the thread is joined
    std::atomic<bool> stop_{false};
    std::atomic<int> state_{int(connection_state::offline)};

    mutable std::mutex mutex_;
    std::string host_;                      // mutex
    std::string find_server_url_;           // mutex
    uint16_t port_ = 0;                     // mutex
    std::string last_error_;                // mutex
    std::uint64_t error_count_ = 0;         // mutex
    std::vector<std::uint8_t> send_buffer_; // mutex
    frame_list received_;                   // mutex
    frame_list returned_bodies_;            // mutex: decoded bodies for the connection thread to fill again
    file_digest_list file_digests_;         // mutex
    std::string web_token_;                 // mutex

    // Requests (main).
    message_writer writer_{message_kind::hello};
    float move_clock_ = 0; // seconds gathered toward the next "move" check
    bool move_sent_ = false;
    float sent_x_ = 0, sent_y_ = 0, sent_z_ = 0, sent_facing_ = 0;
    motion sent_motion_ = motion::standing;

    // The decoding pass's own scratch list (main); it keeps its capacity.
    frame_list decoding_;
    // The most decoded bodies handed back for reuse (each at most a frame's largest
    // body); more are freed.
    static constexpr std::size_t returned_body_limit = 32;

    // Received state (main unless marked mutex).
    bool welcomed_ = false;
    std::deque<std::string> refusals_; // refusals' texts until taken, oldest first
    // The most refusals kept untaken (a server that sends nothing else); older ones
    // are dropped.
    static constexpr std::size_t refusal_limit = 16;
    bool server_time_known_ = false;
    std::int64_t server_time_offset_ms_ = 0;
    std::uint64_t server_clock_shift_minutes_ = 0;
    bool game_master_ = false;
    std::vector<character_entry> heroes_;
    bool heroes_received_ = false;
    std::uint32_t own_unit_id_ = 0;
    character_entry own_hero_;
    std::string level_name_;
    bool first_level_flag_ = false;
    bool level_has_market_ = false;
    bool entered_world_ = false;
    bool spawn_set_ = false;
    float spawn_x_ = 0, spawn_y_ = 0, spawn_z_ = 0;
    std::string moved_to_level_;
    std::vector<placement> placements_;
    bool respawn_costs_experience_ = false;
    std::string raiser_name_;   // mutex
    float raise_time_left_ = 0; // mutex; seconds
    std::vector<player_entry> players_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> player_index_; // (id, position), sorted
    bool player_index_fresh_ = false;
    std::vector<status_tick> status_ticks_; // advance's scratch list; the reports are not used here
    float health_ = 0, max_health_ = 0;
    status_effects own_statuses_;
    std::vector<monster_event> monster_events_;
    std::vector<world_event_message> world_events_;
    bag bag_;
    bool bag_received_ = false;
    std::vector<loot_event> loot_events_;
    std::uint64_t experience_gained_ = 0;
    std::uint64_t experience_second_ = 0;
    std::uint32_t level_ = 1;
    std::uint64_t experience_ = 0, experience_needed_ = 0;
    std::uint32_t stat_points_ = 0, skill_points_ = 0;
    vessarine::attributes attributes_;
    vessarine::school_points school_points_;
    skill_bar action_bar_;
    bool action_bar_received_ = false;
    std::uint64_t honour_ = 0;
    std::vector<market_offer> market_offers_;
    bool market_page_is_own_ = false;
    bool market_page_received_ = false;
    std::string market_result_;
    std::string drink_item_;                // mutex
    float drink_health_ = 0;                // mutex
    std::vector<std::string> skins_owned_;  // mutex
    std::string skin_worn_;                 // mutex
    std::vector<boost> boosts_owned_;       // mutex
    std::vector<std::string> level_access_; // mutex
    std::vector<party_member> party_;
    bool party_changed_ = false;
    vessarine::net::party_invitation party_invitation_;
    guild_info guild_;                                  // mutex
    vessarine::net::guild_invitation guild_invitation_; // mutex
    std::vector<std::string> guild_news_;               // mutex
    std::vector<letter> letters_;
    std::uint64_t letters_version_ = 0;
    std::string letter_result_;
    bool letter_result_ok_ = false;
    std::vector<chat_line> chat_lines_;
    election_info election_;                    // mutex
    warchief_state warchiefs_;                  // mutex
    vessarine::net::honour_board honour_board_; // mutex
    std::vector<std::string> gm_replies_;
    std::vector<gm_boss> gm_bosses_; // mutex
};

} // namespace vessarine::net
