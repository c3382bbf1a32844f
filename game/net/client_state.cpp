// The client's received state: the kind table and the per-frame decoding pass, the
// per-frame clocks, the accessors, copies and take operations. Main thread only; the
// members marked "mutex" in client.h are written and copied under the client mutex.
#include "game/net/decoding.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vessarine::net {

namespace {

// One table gives each server kind its handler, so nothing is decoded in two places.
constexpr std::array<decoding::handler, 256> make_handlers()
{
    // The braces set all entries to null, so a kind that gets no handler below stays null, and
    // apply_body takes that as a message to ignore.
    std::array<decoding::handler, 256> table{};
    // Returns a reference to the table's own entry, so assigning through it fills the slot. The
    // kind is narrowed to a byte, and with 256 entries no byte can index past the end.
    auto at = [&table](message_kind kind) -> decoding::handler& { return table[std::uint8_t(kind)]; };
    at(message_kind::welcome) = &decoding::welcome;
    at(message_kind::refused) = &decoding::refused;
    at(message_kind::logged_in) = &decoding::logged_in;
    at(message_kind::character_list) = &decoding::character_list;
    at(message_kind::entered_world) = &decoding::entered_world;
    at(message_kind::player_joined) = &decoding::player_joined;
    at(message_kind::player_left) = &decoding::player_left;
    at(message_kind::player_moved) = &decoding::player_moved;
    at(message_kind::world_event) = &decoding::world_event;
    at(message_kind::inventory) = &decoding::inventory;
    at(message_kind::market_page) = &decoding::market_page;
    at(message_kind::market_result) = &decoding::market_result;
    at(message_kind::travelled) = &decoding::travelled;
    at(message_kind::player_geared) = &decoding::player_geared;
    at(message_kind::monster_spawned) = &decoding::monster_spawned;
    at(message_kind::monster_moved) = &decoding::monster_moved;
    at(message_kind::monster_hurt) = &decoding::monster_hurt;
    at(message_kind::monster_died) = &decoding::monster_died;
    at(message_kind::loot_dropped) = &decoding::loot_dropped;
    at(message_kind::loot_taken) = &decoding::loot_taken;
    at(message_kind::experience_gained) = &decoding::experience_gained;
    at(message_kind::party_invited) = &decoding::party_invited;
    at(message_kind::party_roster) = &decoding::party_roster;
    at(message_kind::player_health) = &decoding::player_health;
    at(message_kind::player_statuses) = &decoding::player_statuses;
    at(message_kind::place_player) = &decoding::place_player;
    at(message_kind::respawn_cost) = &decoding::respawn_cost;
    at(message_kind::gm_reply) = &decoding::gm_reply;
    at(message_kind::drink_result) = &decoding::drink_result;
    at(message_kind::raise_offer) = &decoding::raise_offer;
    at(message_kind::honour_board) = &decoding::honour_board;
    at(message_kind::players_moved) = &decoding::players_moved;
    at(message_kind::monsters_moved) = &decoding::monsters_moved;
    at(message_kind::skins_owned) = &decoding::skins_owned;
    at(message_kind::chat) = &decoding::chat;
    at(message_kind::level_access) = &decoding::level_access;
    at(message_kind::boosts_owned) = &decoding::boosts_owned;
    at(message_kind::guild_info) = &decoding::guild_info;
    at(message_kind::guild_invited) = &decoding::guild_invited;
    at(message_kind::guild_news) = &decoding::guild_news;
    at(message_kind::skin_worn) = &decoding::skin_worn;
    at(message_kind::player_guild) = &decoding::player_guild;
    at(message_kind::monster_statuses) = &decoding::monster_statuses;
    at(message_kind::monster_departed) = &decoding::monster_departed;
    at(message_kind::letters) = &decoding::letters;
    at(message_kind::letter_result) = &decoding::letter_result;
    at(message_kind::election_info) = &decoding::election_info;
    at(message_kind::warchiefs) = &decoding::warchiefs;
    at(message_kind::gm_bosses) = &decoding::gm_bosses;
    return table;
}

// Built at compile time, so the table is ready before any code runs and is never written
// afterwards.
constexpr std::array<decoding::handler, 256> handlers = make_handlers();

// Uses the steady clock, which does not jump when the system time is set, so countdowns aged with
// it run evenly.
double seconds_since(std::chrono::steady_clock::time_point then)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - then).count();
}

} // namespace

// May return null; the caller must test the result before calling it.
decoding::handler decoding::handler_of(std::uint8_t kind) { return handlers[kind]; }

// ---------------------------------------------------------------- the pass

void client::apply_received()
{
    // The previous pass left decoding_ empty, so the swap trades an empty list for the waiting
    // bodies and the connection thread is held up only briefly.
    take_received(decoding_); // one swap under the lock
    if (decoding_.empty())
        return;
    apply_frames(decoding_);
    // The bodies go back to the connection thread, which fills their storage with
    // later frames; the list keeps its capacity.
    {
        std::lock_guard lock(mutex_);
        for (std::vector<std::uint8_t>& body : decoding_) {
            // The limit is on the bodies already waiting to be reused, not on this pass. With a
            // limit of 64 and 60 waiting, four more go back and the rest stay in decoding_.
            if (returned_bodies_.size() >= returned_body_limit)
                break;
            returned_bodies_.push_back(std::move(body));
        }
    }
    // Frees the bodies that were not handed back. This happens after the lock is released, so the
    // connection thread does not wait for it.
    decoding_.clear();
}

void client::apply_frames(const frame_list& bodies)
{
    player_index_fresh_ = false; // the game may have changed the players since the last pass
    // Bodies are applied in list order, because a later one may build on an earlier one, such as a
    // move of a player who has just joined.
    for (const auto& body : bodies)
        apply_body(body);
}

void client::apply_body(std::span<const std::uint8_t> body)
{
    message_reader r(body);
    if (body.empty())
        return;
    // A kind without a handler is skipped silently and the pass goes on with the next body.
    if (const decoding::handler h = decoding::handler_of(std::uint8_t(r.kind())))
        h(*this, r);
}

// ---------------------------------------------------------------- players

void client::store_motion(player_entry& p, float x, float y, float z, std::uint8_t mode, float facing)
{
    // Only the reported values change here. The shown ones follow over the next frames in
    // advance(), so the avatar glides and does not jump.
    p.reported_x = x;
    p.reported_y = y;
    p.reported_z = z;
    p.reported_facing = facing;
    // Keeps movement_mode within 0..5 whatever the server sent: 5 stays 5, while 6 or 200 becomes
    // 0.
    p.movement_mode = mode >= 6 ? 0 : mode;
}

void client::set_player_motion(std::uint32_t id, float x, float y, float z, std::uint8_t mode, float facing)
{
    player_index_fresh_ = false; // called from outside the pass: the list may have changed
    // An id that is not in the list is ignored; no player is created for it.
    if (player_entry* p = find_player(id))
        store_motion(*p, x, y, z, mode, facing);
}

// The first entry with the id. A sorted (id, position) index is rebuilt when the list
// changed, so a burst of moves over many players costs n log n, not n squared.
player_entry* client::find_player(std::uint32_t id)
{
    // A short list is scanned directly. This path never reads the index, so it does not matter
    // here whether the index is fresh.
    if (players_.size() < 16) {
        for (player_entry& p : players_) {
            if (p.id == id)
                return &p;
        }
        return nullptr;
    }
    if (!player_index_fresh_) {
        player_index_.clear();
        for (std::size_t i = 0; i < players_.size(); ++i)
            player_index_.emplace_back(players_[i].id, std::uint32_t(i));
        // Pairs sort by id and then by position, so if an id occurs twice its earliest entry comes
        // first, which matches what the short scan returns.
        std::sort(player_index_.begin(), player_index_.end());
        player_index_fresh_ = true;
    }
    // Position 0 makes this the smallest possible pair for the id. With (5,2), (7,0), (7,3), a
    // search for 7 lands on (7,0). A search for 6 lands there too, and the id test below turns it
    // into null.
    const auto found = std::lower_bound(player_index_.begin(), player_index_.end(), std::pair(id, std::uint32_t(0)));
    if (found == player_index_.end() || found->first != id)
        return nullptr;
    // Points into the vector, so it must not be kept across anything that adds or removes players.
    return &players_[found->second];
}

void client::add_player(player_entry p)
{
    // Taken before the push: the size is then the position the new player will get, and p.id is
    // read before p is moved from.
    const auto entry = std::pair(p.id, std::uint32_t(players_.size()));
    players_.push_back(std::move(p));
    // Adding to a stale index would be wasted work, as find_player throws it away and rebuilds it.
    if (!player_index_fresh_)
        return; // built on the next lookup
    // A burst of joins then costs a shift per join, not a sort per join.
    player_index_.insert(std::upper_bound(player_index_.begin(), player_index_.end(), entry), entry);
}

// ---------------------------------------------------------------- per-frame clocks

void client::advance(float dt)
{
    {
        std::lock_guard lock(mutex_);
        // Stops at exactly 0 and does not go negative. raiser_name_ is not cleared when the time
        // runs out; clear_raise_offer() does that.
        if (raise_time_left_ > 0)
            raise_time_left_ = std::max(0.0f, raise_time_left_ - dt);
    }
    own_statuses_.tick(status_ticks_, dt);
    if (party_invitation_.pending) {
        party_invitation_.seconds_left -= dt;
        // An invitation that runs out is only dropped locally; no refusal is sent for it.
        if (party_invitation_.seconds_left <= 0)
            drop_party_invitation();
    }
    // The share of the remaining gap closed this frame. At 60 frames a second it is 12/60 = 0.2; a
    // slow frame of 0.1 s would give 1.2, and the cap makes it land on the reported place instead
    // of overshooting.
    const float f = std::min(1.0f, 12.0f * dt);
    for (player_entry& p : players_) {
        p.shown_x += (p.reported_x - p.shown_x) * f;
        p.shown_y += (p.reported_y - p.shown_y) * f;
        p.shown_z += (p.reported_z - p.shown_z) * f;
        // The shorter way round, from -180 up to 180. From 350 shown to 10 reported: 10 - 350 +
        // 540 = 200, less 180 is +20, not -340. The 540 is 180 plus a full circle, which keeps
        // fmod's argument positive for facings within 0..360.
        const float turn = std::fmod(p.reported_facing - p.shown_facing + 540.0f, 360.0f) - 180.0f;
        // Applies part of the turn and wraps back under 360. With f = 0.2 the example goes 4 + 350
        // + 360 = 714, which wraps to 354; the added circle keeps a left turn past 0 from going
        // negative.
        p.shown_facing = std::fmod(turn * f + p.shown_facing + 360.0f, 360.0f);
    }
}

// ---------------------------------------------------------------- connect

void client::reset_received()
{
    welcomed_ = false;
    refusals_.clear();
    heroes_.clear();
    heroes_received_ = false;
    players_.clear();
    // The index holds positions in the list just cleared, so it must be rebuilt before its next
    // use.
    player_index_fresh_ = false;
    party_.clear();
    drop_party_invitation();
    own_hero_ = {};
    level_name_.clear();
    entered_world_ = false;
    // What belongs to one account must not show under the next one, whichever way it
    // signs in: letters, market, guild, skins, boosts and the bag go too.
    letters_.clear();
    letters_version_ = 0;
    market_offers_.clear();
    market_page_is_own_ = false;
    bag_ = bag();
    bag_received_ = false;
    // Held from here to the end of the function, because the members below are guarded by the
    // mutex while those above belong to the main thread.
    std::lock_guard lock(mutex_);
    guild_ = {};
    guild_invitation_ = {};
    guild_news_.clear();
    skins_owned_.clear();
    skin_worn_.clear();
    boosts_owned_.clear();
}

// ---------------------------------------------------------------- reads and copies

int client::unread_letters() const
{
    // Counted afresh on each call, so a letter marked by send_letter_read is left out at once and
    // no separate counter has to be kept in step.
    return int(std::count_if(letters_.begin(), letters_.end(), [](const letter& l) { return !l.read; }));
}

// The returned copy is made before the lock is released, so the caller never holds a reference
// into guarded data. The other copying accessors below work the same way.
std::vector<honour_row> client::honour_ladder() const
{
    std::lock_guard lock(mutex_);
    return honour_board_.players;
}

std::uint64_t client::own_place() const
{
    std::lock_guard lock(mutex_);
    return honour_board_.own_place;
}

std::vector<guild_honour_row> client::guild_ladder() const
{
    std::lock_guard lock(mutex_);
    return honour_board_.guilds;
}

std::string client::own_guild_name() const
{
    std::lock_guard lock(mutex_);
    return honour_board_.own_guild;
}

std::uint64_t client::own_guild_place() const
{
    std::lock_guard lock(mutex_);
    return honour_board_.own_guild_place;
}

std::uint64_t client::own_guild_honour() const
{
    std::lock_guard lock(mutex_);
    return honour_board_.own_guild_honour;
}

std::string client::skin_worn() const
{
    std::lock_guard lock(mutex_);
    return skin_worn_;
}

std::vector<std::string> client::skins_owned() const
{
    std::lock_guard lock(mutex_);
    return skins_owned_;
}

std::vector<boost> client::boosts_owned() const
{
    std::lock_guard lock(mutex_);
    return boosts_owned_;
}

std::vector<std::string> client::level_access() const
{
    std::lock_guard lock(mutex_);
    return level_access_;
}

// Assigns into the caller's vector, which lets a caller that asks often reuse its storage where
// level_access() makes a new vector each time.
void client::level_access_into(std::vector<std::string>& out) const
{
    std::lock_guard lock(mutex_);
    out = level_access_;
}

guild_info client::guild() const
{
    std::lock_guard lock(mutex_);
    return guild_;
}

// The same reuse for the guild, whose member list would otherwise be allocated anew on each call
// to guild().
void client::guild_into(guild_info& out) const
{
    std::lock_guard lock(mutex_);
    out = guild_;
}

guild_invitation client::guild_invitation() const
{
    std::lock_guard lock(mutex_);
    return guild_invitation_;
}

std::vector<gm_boss> client::gm_bosses() const
{
    std::lock_guard lock(mutex_);
    return gm_bosses_;
}

std::string client::raiser_name() const
{
    std::lock_guard lock(mutex_);
    return raiser_name_;
}

// Needs no ageing on read, unlike the election times, because advance() already counts the stored
// value down.
float client::raise_time_left() const
{
    std::lock_guard lock(mutex_);
    return raise_time_left_;
}

warchief_state client::warchiefs() const
{
    warchief_state copy;
    warchiefs_into(copy);
    return copy;
}

void client::warchiefs_into(warchief_state& out) const
{
    {
        // Only the copy is made under the lock; the ageing below works on out and leaves
        // warchiefs_ as received.
        std::lock_guard lock(mutex_);
        out = warchiefs_;
    }
    // Before the first message receive_time is only its default, so an elapsed time taken from it
    // would mean nothing.
    if (out.received) {
        const double elapsed = seconds_since(out.receive_time);
        // Each call subtracts the whole time since receipt from the original value. With 100 s
        // received, a call after 30 s gives 70 and one after 40 s gives 60; ageing the stored
        // value as well would count the first 30 s twice.
        out.seconds_to_election_day = std::max(0.0, out.seconds_to_election_day - elapsed);
        out.seconds_to_voting_close = std::max(0.0, out.seconds_to_voting_close - elapsed);
    }
}

election_info client::election() const
{
    election_info copy;
    {
        std::lock_guard lock(mutex_);
        copy = election_;
    }
    // Ages the copy in the same way as warchiefs_into, and a duration that has run out reads 0,
    // not less.
    if (copy.received) {
        const double elapsed = seconds_since(copy.receive_time);
        copy.first_seconds = std::max(0.0, copy.first_seconds - elapsed);
        copy.second_seconds = std::max(0.0, copy.second_seconds - elapsed);
    }
    return copy;
}

bool client::server_time(std::int64_t& seconds) const
{
    // Until the server's time is known the result is false and seconds is left untouched, so the
    // caller must check before using it.
    if (!server_time_known_)
        return false;
    using namespace std::chrono;
    // The local clock in milliseconds, corrected by the offset, then cut to seconds and shifted by
    // whole minutes. For example 1000500 ms with an offset of 2500 gives 1003 s, and a shift of 60
    // minutes makes it 4603.
    const std::int64_t now_ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Worked out wide and held to the 64-bit range: the clock and the shift come from
    // the server, and any value of theirs would otherwise overflow.
    const __int128 wide =
        (__int128(now_ms) + server_time_offset_ms_) / 1000 + __int128(server_clock_shift_minutes_) * 60;
    seconds = std::int64_t(std::clamp<__int128>(wide, INT64_MIN, INT64_MAX));
    return true;
}

// ---------------------------------------------------------------- take operations

bool client::take_entered_world() { return std::exchange(entered_world_, false); }

bool client::take_spawn_position(float& x, float& y, float& z)
{
    // Reading the flag also clears it, so each position is handed out once; on false the three
    // outputs keep what the caller had in them.
    if (!std::exchange(spawn_set_, false))
        return false;
    x = spawn_x_;
    y = spawn_y_;
    z = spawn_z_;
    return true;
}

// An empty result means there is no level change to act on, since taking the name leaves an empty
// one behind.
std::string client::take_moved_to_level() { return std::exchange(moved_to_level_, {}); }
// Clears only the flag; the bag itself stays.
bool client::take_inventory_received() { return std::exchange(bag_received_, false); }

std::uint64_t client::take_experience_gained(std::uint64_t& second_value)
{
    // Only the gained amount is reset by taking it. The second value is copied and kept, so it is
    // filled in even when the function returns 0.
    second_value = experience_second_;
    return std::exchange(experience_gained_, 0);
}

std::vector<loot_event> client::take_loot_events() { return std::exchange(loot_events_, {}); }
void client::take_monster_events(std::vector<monster_event>& out)
{
    // Emptied before the swap, or the caller's old events would become the client's new ones. The
    // two vectors trade storage, so a caller that passes the same one each frame avoids fresh
    // allocations.
    out.clear();
    out.swap(monster_events_);
}

void client::take_world_events(std::vector<world_event_message>& out)
{
    out.clear();
    out.swap(world_events_);
}

std::vector<placement> client::take_placements() { return std::exchange(placements_, {}); }
std::vector<chat_line> client::take_chat_lines() { return std::exchange(chat_lines_, {}); }
std::vector<std::string> client::take_gm_replies() { return std::exchange(gm_replies_, {}); }

std::string client::take_letter_result(bool* ok)
{
    // The caller may pass null if it wants only the text. The flag is read before it is reset, and
    // both are cleared together so that an old success cannot be paired with a later text.
    if (ok)
        *ok = letter_result_ok_;
    letter_result_ok_ = false;
    return std::exchange(letter_result_, {});
}

std::string client::take_market_result() { return std::exchange(market_result_, {}); }

std::vector<std::string> client::take_guild_news()
{
    std::vector<std::string> lines;
    std::lock_guard lock(mutex_);
    // Trades the guarded list for an empty one, so no line is copied while the mutex is held.
    lines.swap(guild_news_);
    return lines;
}

std::string client::take_drink_result(float& health)
{
    std::lock_guard lock(mutex_);
    health = drink_health_;
    // Reset together with the item name, so a second call without a new result gives 0 and an
    // empty string, not an old health value.
    drink_health_ = 0;
    return std::exchange(drink_item_, {});
}

bool client::take_action_bar_received() { return std::exchange(action_bar_received_, false); }
bool client::take_party_changed() { return std::exchange(party_changed_, false); }
bool client::take_market_page_received() { return std::exchange(market_page_received_, false); }

std::string client::take_refusal()
{
    // Refusals come out one per call, oldest first, and the rest stay queued. An empty string
    // means that none is waiting.
    if (refusals_.empty())
        return {};
    std::string text = std::move(refusals_.front());
    refusals_.pop_front();
    return text;
}

void client::clear_raise_offer()
{
    // One lock covers both members, so another thread that takes the mutex cannot find the name
    // gone and the time still running.
    std::lock_guard lock(mutex_);
    raiser_name_.clear();
    raise_time_left_ = 0;
}

} // namespace vessarine::net
