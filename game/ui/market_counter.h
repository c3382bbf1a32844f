// The trader's counter: the window that opens when the player talks to a trader.
// The left column lists what the trader sells, the right column the bag's items it
// would take (tickable for a bulk sale), and a modal dialog asks how many and for a
// confirmation. The counter never sends anything: a confirmed trade is a request
// that the per-frame interface takes after the draw and sends, one trader message
// per line (send_counter_request).
//
// One counter owned by the game's interface state for the run; main thread only,
// inside the ImGui frame. Names and greetings come from data and are drawn unformatted.
#pragma once

#include "game/items/bag.h"
#include "game/items/item_def.h"
#include "game/items/traders.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vessarine {

class icon_cache;

namespace net {
class client;
}

struct counter_line {
    std::string item;
    std::uint8_t level = 0;
    std::int32_t count = 0;
};

struct counter_request {
    std::int32_t kind = 0; // 0 nothing, 1 buy, 2 sell
    std::string trader;    // the trader's id
    std::vector<counter_line> lines;
};

class market_counter {
public:
    static constexpr std::int32_t stack_buy_limit = 5000;

    void open(const trader* who);
    // Also resets the dialog and the ticks; a pending request stays.
    void close();
    void toggle(const trader* who);
    const trader* trader_served() const { return window_open ? serving : nullptr; }
    bool is_open() const { return window_open; }

    // Opens the dialog: straight to the confirmation of one item unless the item
    // stacks and more than one is allowed.
    void begin_trade(bool buy, const std::string& item_id, std::uint8_t item_level, std::int32_t largest);
    counter_request take_request();

    void draw(const bag& b, icon_cache* icons);

    // While the trade dialog is up the keys are its own: it is modal, and it answers
    // only its buttons, so the game's keys and its back step must leave them alone.
    bool holds_keys() const { return window_open && step_ != 0; }

    // What the dialog and the ticks hold, for the caller and for tests.
    int step() const { return step_; }
    bool buying() const { return buying_; }
    const std::string& dialog_item() const { return item_; }
    std::int32_t count() const { return count_; }
    std::int32_t max_count() const { return max_count_; }
    const std::set<std::uint64_t>& ticked() const { return ticked_; }

private:
    void reset_dialog();
    void draw_for_sale(const bag& b, icon_cache* icons);
    void draw_yours(const bag& b, icon_cache* icons);
    bool qualifies(const bag_slot& slot) const;
    void draw_trade_dialog(const bag& b, icon_cache* icons);

    const trader* serving = nullptr;
    bool window_open = false;
    counter_request request;
    int step_ = 0; // 0 none, 1 choosing the amount, 2 confirming
    bool buying_ = true;
    std::string item_;
    std::uint8_t level_ = 0;
    std::int32_t count_ = 1;
    std::int32_t max_count_ = 1;
    std::set<std::uint64_t> ticked_;
    std::string title_; // the window's title and id, kept between frames
};

// The largest amount a click on a stock row offers: coins / price, capped at 5000
// for stacking items and at 1 for others, and at least 1.
std::int32_t largest_purchase(std::int64_t coins, std::int64_t price, const item_def& item);

// The item's icon as a 28 x 28 image, or an empty space of that size; then the
// same line.
void draw_item_icon(icon_cache* icons, const std::string& item_id);

// Why the wearer cannot use the item ("not for a priest", "needs 12 strength, 8
// dexterity"), or empty.
std::string requirement_text(const item_def& item, const bag& b);

// Sends a taken request: one trader buy or sell per line. Nothing for kind 0.
void send_counter_request(net::client& connection, const counter_request& request);

} // namespace vessarine
