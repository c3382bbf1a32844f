// The players' market window, "Marketplace": three tabs, "for sale" (everybody's
// offers), "yours" (the player's own) and "sell" (put something from the bag up for
// a price). It reads the net client's market state and queues the market messages
// itself; it keeps no copy of the offers. A page is asked for once when a tab is
// entered after the other one, and again after every opening of the window.
//
// One panel owned by play for the run; main thread only, inside the ImGui frame.
// Sellers' names and item ids come from outside and are drawn unformatted.
#pragma once

#include "game/items/bag.h"

#include <cstdint>
#include <string>

namespace vessarine {

namespace net {
class client;
}

// The display name of one such item, as the offer lists show it.
std::string offer_display_name(const std::string& item_id, std::uint8_t level);

// The asking price of count items at the shop's buying price each (10 without a
// merchant or a definition), worked out in 64 bits and kept within 1..INT32_MAX.
std::int32_t suggested_market_price(const std::string& item_id, std::uint8_t level, std::int32_t count);

class marketplace_panel {
public:
    void set_open(bool value);
    void toggle();
    bool is_open() const { return open; }

    void draw(float screen_width, const bag& b, net::client& connection);

    // The sell form, for the caller and for tests.
    int picked_slot() const { return picked; }
    std::int32_t amount() const { return how_many; }
    std::int32_t asking_price() const { return price; }
    const std::string& result_text() const { return last_result; }

private:
    void draw_for_sale(net::client& connection);
    void draw_yours(net::client& connection);
    void draw_sell(const bag& b, net::client& connection);

    bool open = false;
    bool own_page = false;
    bool asked = false;
    int picked = -1;
    std::int32_t how_many = 1;
    std::int32_t price = 100; // coins for the whole offer
    std::string last_result;
};

} // namespace vessarine
