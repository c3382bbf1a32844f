// Decoders of the player's possessions and progress: the bag, loot dropped and taken,
// experience with everything a level brings, market pages and results, the drink
// result, and the account's skins, boosts and level access.
#include "engine/console.h"
#include "game/data/level_name.h"
#include "game/net/decoding.h"
#include "game/net/protocol_texts.h"

namespace vessarine::net {

void decoding::inventory(client& c, message_reader& r)
{
    bag fresh;
    if (!r.get_inventory(fresh))
        return;
    c.bag_ = std::move(fresh);
    c.bag_received_ = true;
    c.own_hero_.coins = std::uint64_t(c.bag_.coins());
}

void decoding::loot_dropped(client& c, message_reader& r)
{
    loot_event e;
    e.event = loot_event_kind::dropped;
    e.loot_id = r.get_u32();
    r.get_vec3(e.x, e.y, e.z);
    e.item = r.get_string();
    e.count = r.get_u32();
    e.item_level = r.get_u8();
    e.coins = r.get_u64();
    e.unit_id = r.get_u32();
    if (r.ok())
        c.loot_events_.push_back(std::move(e));
}

void decoding::loot_taken(client& c, message_reader& r)
{
    loot_event e;
    e.event = loot_event_kind::taken;
    e.loot_id = r.get_u32();
    e.unit_id = r.get_u32();
    e.item = r.get_string();
    e.count = r.get_u32();
    e.item_level = r.get_u8();
    e.coins = r.get_u64();
    if (r.ok())
        c.loot_events_.push_back(std::move(e));
}

void decoding::experience_gained(client& c, message_reader& r)
{
    const std::uint64_t gained = r.get_u64();
    const std::uint64_t second = r.get_u64();
    const std::uint8_t level = r.get_u8();
    const std::uint64_t needed = r.get_u64();
    const std::uint64_t within = r.get_u64();
    const std::uint8_t stat_points = r.get_u8();
    const std::uint8_t skill_points = r.get_u8();
    const std::string attribute_text = r.get_string();
    const std::string school_text = r.get_string();
    const std::string bar_text = r.get_string();
    const std::uint64_t honour = r.get_u64();
    if (!r.ok())
        return;
    // The running sum holds at the largest value rather than wrapping to a small one.
    c.experience_gained_ = gained > UINT64_MAX - c.experience_gained_ ? UINT64_MAX : c.experience_gained_ + gained;
    c.experience_second_ = second;
    c.level_ = level;
    c.experience_needed_ = needed;
    c.experience_ = within;
    c.stat_points_ = stat_points;
    c.skill_points_ = skill_points;
    c.attributes_ = parse_attributes(attribute_text);
    c.school_points_ = parse_school_points(school_text);
    c.action_bar_ = parse_skill_bar(bar_text);
    c.action_bar_received_ = true;
    c.honour_ = honour;
}

// Whole entries; the page is stored only when the whole body was read.
void decoding::market_page(client& c, message_reader& r)
{
    const bool own_page = r.get_u8() != 0;
    const std::uint16_t count = r.get_u16();
    std::vector<market_offer> offers;
    for (std::uint16_t i = 0; i < count; ++i) {
        market_offer o;
        o.id = r.get_u64();
        o.item = r.get_string();
        o.seller = r.get_string();
        o.item_level = r.get_u8();
        o.count = r.get_u32();
        o.price = r.get_u64();
        o.listed_value = r.get_u64();
        o.sold = r.get_u8() != 0;
        o.own = r.get_u8() != 0;
        if (!r.ok())
            return;
        offers.push_back(std::move(o));
    }
    if (!r.ok())
        return;
    c.market_offers_.swap(offers);
    c.market_page_is_own_ = own_page;
    c.market_page_received_ = true;
}

void decoding::market_result(client& c, message_reader& r)
{
    const bool done = r.get_u8() != 0;
    const std::uint8_t reason = r.get_u8();
    r.get_u64();
    if (!r.ok())
        return;
    c.market_result_ = done ? std::string("done") : std::string("refused: ") + refusal_text(reason);
}

// Taken whenever the item id is not empty, whole or not.
void decoding::drink_result(client& c, message_reader& r)
{
    std::string item = r.get_string();
    const float health = r.get_f32();
    if (item.empty())
        return;
    std::lock_guard lock(c.mutex_);
    c.drink_item_.swap(item);
    c.drink_health_ = health;
}

namespace {

// A count (one or two bytes, as the kind says), then that many strings, tested first.
std::vector<std::string> read_texts(message_reader& r, bool wide_count)
{
    const std::size_t count = wide_count ? r.get_u16() : r.get_u8();
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count && r.ok(); ++i)
        texts.push_back(r.get_string());
    return texts;
}

} // namespace

void decoding::skins_owned(client& c, message_reader& r)
{
    std::vector<std::string> skins = read_texts(r, false);
    if (!r.ok())
        return;
    std::lock_guard lock(c.mutex_);
    c.skins_owned_.swap(skins);
}

// Names that fail the shared level-name check are left out of the list: nothing may
// ever make a path of them.
void decoding::level_access(client& c, message_reader& r)
{
    std::vector<std::string> levels = read_texts(r, true);
    if (!r.ok())
        return;
    std::erase_if(levels, [](const std::string& name) {
        if (is_valid_level_name(name))
            return false;
        zorl::console_red({"vessarine-vevoze: could not load the level the server named", name});
        return true;
    });
    std::lock_guard lock(c.mutex_);
    c.level_access_.swap(levels);
}

void decoding::boosts_owned(client& c, message_reader& r)
{
    const std::uint8_t count = r.get_u8();
    std::vector<boost> boosts;
    for (std::uint8_t i = 0; i < count && r.ok(); ++i) {
        boost b;
        b.name = r.get_string();
        b.target_level = r.get_u8();
        boosts.push_back(std::move(b));
    }
    if (!r.ok())
        return;
    std::lock_guard lock(c.mutex_);
    c.boosts_owned_.swap(boosts);
}

void decoding::skin_worn(client& c, message_reader& r)
{
    std::string skin = r.get_string();
    if (!r.ok())
        return;
    std::lock_guard lock(c.mutex_);
    c.skin_worn_.swap(skin);
}

} // namespace vessarine::net
