// Decoders of the messages that take a connection from "connected" to "playing" and
// move the player between levels: welcome, refused, logged in, the hero list,
// entered world, travelled, placements, the respawn cost and the raise offer.
#include "engine/console.h"
#include "game/data/level_name.h"
#include "game/net/decoding.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>

namespace vessarine::net {

namespace {

std::int64_t system_milliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A level name from the server is kept only when it passes the shared check, so no
// later step can make a path of anything else; the refusal goes to the console
// (which strips control characters).
bool level_name_usable(const std::string& name)
{
    if (is_valid_level_name(name))
        return true;
    zorl::console_red({"vessarine-vevoze: could not load the level the server named", name});
    return false;
}

} // namespace

// State "connected" even when short (but never out of "failed"); the clock only from
// a whole body.
void decoding::welcome(client& c, message_reader& r)
{
    r.get_u32();
    const std::uint64_t server_ms = r.get_u64();
    const std::uint64_t shift_minutes = r.get_u64();
    if (r.ok()) {
        c.server_time_known_ = true;
        // Held to the 64-bit range: a clock near 2^64 would overflow the difference.
        const __int128 offset = __int128(server_ms) - system_milliseconds();
        c.server_time_offset_ms_ = std::int64_t(std::clamp<__int128>(offset, INT64_MIN, INT64_MAX));
        c.server_clock_shift_minutes_ = shift_minutes;
    }
    if (c.move_state(connection_state::connected))
        c.welcomed_ = true;
}

// A short body would give the empty text; it leaves the last error as it was rather
// than blanking the reason the player needs to see. The state does not change. A
// refusal decoded once the connection has failed (it came before the failure) leaves
// the failure's text, so the card always says why the connection ended.
void decoding::refused(client& c, message_reader& r)
{
    r.get_u8();
    std::string text = r.get_string();
    if (!r.ok() || c.failed())
        return;
    if (c.refusals_.size() == client::refusal_limit)
        c.refusals_.pop_front();
    c.refusals_.push_back(text);
    std::lock_guard lock(c.mutex_);
    c.last_error_.swap(text);
    ++c.error_count_;
}

// State "logged in" even when short; game master only from a whole body.
void decoding::logged_in(client& c, message_reader& r)
{
    r.get_u64();
    r.get_string();
    const std::uint8_t master = r.get_u8();
    c.game_master_ = r.ok() && master != 0;
    c.move_state(connection_state::logged_in);
}

// The list is emptied first and each hero appended as it is read (tested first). A
// hero that runs short is not appended: its empty fields would show as a real hero.
void decoding::character_list(client& c, message_reader& r)
{
    c.own_statuses_.clear();
    c.letters_.clear();
    c.letters_version_ = 0;
    c.heroes_.clear();
    c.heroes_received_ = true;
    const std::uint16_t count = r.get_u16();
    for (std::uint16_t i = 0; i < count && r.ok(); ++i) {
        character_entry hero;
        hero.id = r.get_u64();
        hero.name = r.get_string();
        hero.side = r.get_string();
        hero.level_name = r.get_string();
        hero.level = r.get_u16();
        hero.coins = r.get_u64();
        hero.class_name = r.get_string();
        hero.weapon = r.get_string();
        hero.weapon_level = r.get_u8();
        hero.offhand = r.get_string();
        hero.offhand_level = r.get_u8();
        hero.armour = r.get_string();
        if (!r.ok())
            break;
        c.heroes_.push_back(std::move(hero));
    }
}

// The fields are stored one by one as they are read, but only those read whole: a
// body that ends early keeps the good fields before the cut and leaves the later
// ones as they were, instead of overwriting them with zeros. The state, the
// entered-world flag and the players change only for a whole body, and never on a
// failed connection: that one must not send the game into the world.
void decoding::entered_world(client& c, message_reader& r)
{
    c.own_statuses_.clear();
    const std::uint32_t unit_id = r.get_u32();
    if (r.ok())
        c.own_unit_id_ = unit_id;
    const std::uint64_t hero_id = r.get_u64();
    if (r.ok())
        c.own_hero_.id = hero_id;
    std::string text = r.get_string();
    if (r.ok())
        c.own_hero_.name = std::move(text);
    text = r.get_string();
    if (r.ok())
        c.own_hero_.side = std::move(text);
    text = r.get_string();
    if (r.ok())
        c.own_hero_.class_name = std::move(text);
    text = r.get_string();
    if (r.ok()) {
        if (!level_name_usable(text))
            text.clear();
        c.own_hero_.level_name = text;
        c.level_name_ = std::move(text);
    }
    float x = 0, y = 0, z = 0;
    r.get_vec3(x, y, z);
    if (r.ok()) {
        // Set when x or z is not 0; y plays no part. A NaN is no place to put anyone.
        const bool finite = !std::isnan(x) && !std::isnan(y) && !std::isnan(z);
        c.spawn_set_ = finite && (x != 0 || z != 0);
        c.spawn_x_ = finite ? x : 0;
        c.spawn_y_ = finite ? y : 0;
        c.spawn_z_ = finite ? z : 0;
    }
    const bool first = r.get_u8() != 0;
    if (r.ok())
        c.first_level_flag_ = first;
    const bool market = r.get_u8() != 0;
    if (!r.ok())
        return;
    c.level_has_market_ = market;

    if (!c.move_state(connection_state::playing))
        return;
    c.entered_world_ = true;
    c.players_.clear();
    std::vector<election_candidate> old;
    {
        std::lock_guard lock(c.mutex_);
        c.election_.received = false;
        c.election_.first_seconds = 0;
        c.election_.second_seconds = 0;
        c.election_.may_vote = false;
        c.election_.standing = false;
        c.election_.voted_for = 0;
        c.election_.candidates.swap(old);
    }
}

void decoding::travelled(client& c, message_reader& r)
{
    c.own_statuses_.clear();
    std::string level = r.get_string();
    const bool first = r.get_u8() != 0;
    const bool market = r.get_u8() != 0;
    const bool load = r.get_u8() != 0;
    if (!r.ok() || !level_name_usable(level))
        return;
    c.own_hero_.level_name = level;
    c.first_level_flag_ = first;
    c.level_has_market_ = market;
    if (load)
        c.moved_to_level_ = level;
    c.level_name_ = std::move(level);
}

void decoding::place_player(client& c, message_reader& r)
{
    placement spot;
    r.get_vec3(spot.x, spot.y, spot.z);
    spot.facing = r.get_f32();
    if (!r.ok())
        return;
    if (std::isnan(spot.x) || std::isnan(spot.y) || std::isnan(spot.z) || std::isnan(spot.facing))
        return;
    c.placements_.push_back(spot);
}

void decoding::respawn_cost(client& c, message_reader& r)
{
    const bool costs_experience = r.get_u8() != 0;
    if (r.ok())
        c.respawn_costs_experience_ = costs_experience;
}

// Taken whenever the name is not empty, whole or not; a short body gives 0 seconds.
void decoding::raise_offer(client& c, message_reader& r)
{
    std::string name = r.get_string();
    const float seconds = r.get_f32();
    if (name.empty())
        return;
    std::lock_guard lock(c.mutex_);
    c.raiser_name_.swap(name);
    c.raise_time_left_ = seconds;
}

} // namespace vessarine::net
