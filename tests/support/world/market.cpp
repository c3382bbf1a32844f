// The town's two traders, at the client's own prices (with no item table loaded the
// merchant sells only the small health draught, for 4), and the market kept in the
// town: a few offers of figures from the start, what heroes put up, buying an offer
// whole, taking an unsold one back; the seller is paid when it sells.
#include "tests/support/world/world.h"

#include "game/items/item_defs.h"
#include "game/items/traders.h"

#include <algorithm>

namespace zorl::test::world {

namespace {

constexpr std::uint32_t trader_most = 500; // of one thing in one go

// The reason is sent only with a refusal; success always writes 0 there.
bytes market_result(bool done, std::uint8_t reason)
{
    message_writer m(message_kind::market_result);
    m.put_u8(done ? 1 : 0);
    m.put_u8(done ? 0 : reason);
    m.put_u64(0);
    return m.bytes();
}

// With own set, lists the hero's offers, sold ones included, so the seller can see what went.
// Otherwise it lists everyone's unsold offers, the hero's among them, and the last byte of each
// row marks those.
bytes market_page(world_state& w, const std::string& hero_name, bool own)
{
    std::vector<const offer*> shown;
    for (const offer& o : w.offers) {
        if (own ? o.seller == hero_name : !o.sold)
            shown.push_back(&o);
    }
    message_writer m(message_kind::market_page);
    m.put_u8(own ? 1 : 0);
    m.put_u16(std::uint16_t(shown.size()));
    for (const offer* o : shown) {
        m.put_u64(o->id);
        m.put_string(o->item);
        m.put_string(o->seller);
        m.put_u8(o->level);
        m.put_u32(o->count);
        m.put_u64(o->price);
        m.put_u64(o->price);
        m.put_u8(o->sold ? 1 : 0);
        m.put_u8(o->seller == hero_name ? 1 : 0);
    }
    return m.bytes();
}

// Sends the refusal itself, so callers have only to stop when it returns false.
bool at_market(visitor& v)
{
    if (v.in_world->level_name == town)
        return true;
    send(v, market_result(false, 6));
    return false;
}

// Asked before a purchase or a return, because adding to a bag may place fewer than requested, as
// letter_take allows for; here the whole count has to fit.
bool has_room_for(const vessarine::bag& b, const std::string& item, std::uint32_t count, std::uint8_t level)
{
    return b.has_room(vessarine::bag_slot{item, std::int32_t(count), level, 0});
}

} // namespace

// The price is for the whole offer, not for one piece: the five potions cost 40 together.
void starting_offers(world_state& w)
{
    w.offers.push_back({w.next_offer++, "sword_rare", world_chat_sender, 1, 1, 120, false});
    w.offers.push_back({w.next_offer++, "potion_health", "Hild", 0, 5, 40, false});
    w.offers.push_back({w.next_offer++, "ring_sapphire", "Wren", 0, 1, 200, false});
    w.offers.push_back({w.next_offer++, "bow_rare", "Urzog", 2, 1, 350, false});
}

// each stays 0 unless a trader stocks the item or the fallback applies, and 0 is then refused like
// any other bad request. The bag is sent back whether or not the sale went through.
void trader_buy(world_state& w, visitor& v, const std::string& trader_name, const std::string& item,
                std::uint32_t count)
{
    vessarine::bag& b = v.in_world->bag;
    const vessarine::item_def* def = vessarine::find_item_def(item);
    const vessarine::trader* t = def ? vessarine::find_trader(trader_name) : nullptr;
    std::int64_t each = 0;
    if (t && t->stocks(*def))
        each = t->buy_price(*def, 0);
    else if (!def && trader_name == "merchant" && item == world_drink)
        each = std::int64_t(world_drink_price);
    const std::int64_t price = each * std::int64_t(count);
    // The limit on count is tested before has_room_for, so the narrowing to a signed number there
    // sees at most 500. Coins are checked here too, so the payment below is covered.
    if (each <= 0 || count == 0 || count > trader_most || !has_room_for(b, item, count, 0) || b.coins() < price) {
        notice(v, "The trader will not sell you that.");
    } else {
        b.add(item, std::int32_t(count));
        b.spend_coins(price);
        w.dirty = true;
        w.say(v.in_world->name + " bought " + std::to_string(count) + " " + item);
    }
    send(v, inventory_body(b));
}

// An item without a definition finds no trader, leaving each at 0 and the sale refused. At 3 coins
// each, 4 pieces bring in 12.
void trader_sell(world_state& w, visitor& v, message_reader& r)
{
    const std::string trader_name = r.get_string(), item = r.get_string();
    const std::uint8_t level = r.get_u8();
    const std::uint32_t count = r.get_u32();
    if (!r.ok())
        return;
    vessarine::bag& b = v.in_world->bag;
    const vessarine::item_def* def = vessarine::find_item_def(item);
    const vessarine::trader* t = def ? vessarine::find_trader(trader_name) : nullptr;
    const std::int64_t each = t ? t->sell_price(*def, level) : 0;
    // The limit of 500 comes before the cast, which therefore cannot turn the count negative.
    if (each <= 0 || count == 0 || count > trader_most || b.count_unbound(item, level) < std::int32_t(count)) {
        notice(v, "The trader will not take that.");
    } else {
        b.take_unbound(item, std::int32_t(count), level);
        b.add_coins(each * std::int64_t(count));
        w.dirty = true;
        w.say(v.in_world->name + " sold " + std::to_string(count) + " " + item);
    }
    send(v, inventory_body(b));
}

void market_browse(world_state& w, visitor& v, bool own)
{
    if (at_market(v))
        send(v, market_page(w, v.in_world->name, own));
}

// The goods leave the bag when they are put up and live in the offer until it is bought or
// withdrawn.
void market_sell(world_state& w, visitor& v, message_reader& r)
{
    const std::string item = r.get_string();
    const std::uint8_t level = r.get_u8();
    const std::uint32_t count = r.get_u32();
    const std::uint64_t price = r.get_u64();
    if (!r.ok() || !at_market(v))
        return;
    vessarine::bag& b = v.in_world->bag;
    // Compared in 64 bits, so that a count above 2,147,483,647 does not turn negative and slip
    // through.
    if (item.empty() || count == 0 || price == 0 || b.count_unbound(item, level) < std::int64_t(count)) {
        send(v, market_result(false, 5));
        return;
    }
    b.take_unbound(item, std::int32_t(count), level);
    w.offers.push_back({w.next_offer++, item, v.in_world->name, level, count, price, false});
    w.dirty = true;
    w.say(v.in_world->name + " put up " + std::to_string(count) + " " + item);
    send(v, market_result(true, 0));
    send(v, inventory_body(b));
    send(v, market_page(w, v.in_world->name, true));
}

// Answers 5 when the offer is gone or sold, and 6 when it is the buyer's own, does not fit or
// cannot be paid for. The page of unsold offers follows in each case, so the buyer's view is
// brought up to date.
void market_buy(world_state& w, visitor& v, std::uint64_t id)
{
    if (!at_market(v))
        return;
    vessarine::bag& b = v.in_world->bag;
    const auto it = std::find_if(w.offers.begin(), w.offers.end(), [&](const offer& o) { return o.id == id; });
    if (it == w.offers.end() || it->sold) {
        send(v, market_result(false, 5));
    } else if (it->seller == v.in_world->name || !has_room_for(b, it->item, it->count, it->level) ||
               !b.spend_coins(std::int64_t(it->price))) {
        send(v, market_result(false, 6));
    } else {
        b.add(it->item, std::int32_t(it->count), it->level);
        it->sold = true;
        w.dirty = true;
        w.say(v.in_world->name + " bought " + it->item + " from " + it->seller);
        // A hero is paid at once, in the world or not, and the offer stays marked as sold for the
        // seller's own page.
        if (hero* seller = hero_of_name(w, it->seller)) {
            seller->bag.add_coins(std::int64_t(it->price));
            if (visitor* there = visitor_of_name(w, seller->name))
                send(*there, inventory_body(seller->bag));
        } else {
            w.offers.erase(it); // a figure's offer is gone once sold
        }
        send(v, market_result(true, 0));
        send(v, inventory_body(b));
    }
    send(v, market_page(w, v.in_world->name, false));
}

void market_withdraw(world_state& w, visitor& v, std::uint64_t id)
{
    if (!at_market(v))
        return;
    vessarine::bag& b = v.in_world->bag;
    // Id and seller must both match, so asking for another's offer gets the same answer as asking
    // for one that does not exist.
    const auto it = std::find_if(w.offers.begin(), w.offers.end(),
                                 [&](const offer& o) { return o.id == id && o.seller == v.in_world->name; });
    if (it == w.offers.end() || it->sold) {
        send(v, market_result(false, 5));
    } else if (!has_room_for(b, it->item, it->count, it->level)) {
        send(v, market_result(false, 6));
    } else {
        // Goes before the erase, which ends the life of the offer that it points to.
        b.add(it->item, std::int32_t(it->count), it->level);
        w.offers.erase(it);
        w.dirty = true;
        send(v, market_result(true, 0));
        send(v, inventory_body(b));
    }
    send(v, market_page(w, v.in_world->name, true));
}

} // namespace zorl::test::world
