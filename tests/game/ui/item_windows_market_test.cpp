// The marketplace window, the counter's requests and drinking against the loopback
// game server: what the window queues arrives as market, trader and drink frames,
// decoded and asserted here, and the pages the server answers with are shown.
#include "game/items/drinks.h"
#include "game/net/client.h"
#include "game/net/message_reader.h"
#include "game/ui/log_panel.h"
#include "game/ui/market_counter.h"
#include "game/ui/marketplace_panel.h"
#include "game/world/unit.h"

#include "tests/game/ui/item_windows_fixture.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/test_game_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

namespace vessarine {
namespace {

using zorl::test::bytes;
using zorl::test::squeezed;

using zorl::test::shows;

// The smallest unit a drink_context can point at as its player: it supplies the position override
// and stands at the origin.
class standing : public unit {
public:
    standing() : unit("hero", faction::humans, 100) {}
    glm::vec3 position() const override { return glm::vec3(0.0f); }
};

// Puts a client in the playing state against a scripted server on this machine. Tests draw a
// window, let it queue requests, then read back the frames the server logged. Answers reach the
// client's state only when apply_received runs, so waiting goes through pump_until.
struct item_windows_online : ::testing::Test {
    void SetUp() override
    {
        test::load_fixture_items();
        hero.set_wearer("warrior", test::fixture_attributes(20, 30, 10, 5));
        hero.set_coins(250);
        connection.connect("127.0.0.1", server.port());
        // Each step needs the answer to the one before: the login needs a connection, and
        // characters()[0] needs a list that is not empty. A failed ASSERT here ends SetUp, and
        // GoogleTest then skips the test body.
        ASSERT_TRUE(pump_until([&] { return connection.state() == net::connection_state::connected; }));
        connection.send_login("ardo", "secret");
        ASSERT_TRUE(pump_until([&] { return !connection.characters().empty(); }));
        connection.send_enter_world(connection.characters()[0].id);
        ASSERT_TRUE(pump_until([&] { return connection.state() == net::connection_state::playing; }));
        // The world's own market page (everybody's offers) has arrived with it.
        ASSERT_TRUE(pump_until([&] { return !connection.market_offers().empty(); }));
    }
    void TearDown() override
    {
        // The connection is stopped before the item table is emptied. The table is shared by the
        // whole process, so clearing it keeps one test's items out of the next.
        connection.stop();
        item_defs().clear();
    }

    // Applies what has arrived and then asks the condition, about every 2 ms, until it holds or 30
    // seconds pass. It returns false on timeout instead of failing, so callers wrap it in
    // ASSERT_TRUE.
    template <class F>
    bool pump_until(F done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            connection.apply_received();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Every request the server has logged once a marker ("drink" of a made-up id)
    // sent now has arrived: so nothing sent before it is still on its way.
    std::vector<bytes> requests_so_far()
    {
        // The counter makes each marker unique. With a repeated name, the marker of an earlier
        // call would match at once and the list would come back before the latest requests had
        // arrived.
        const std::string marker = "marker" + std::to_string(++markers);
        connection.send_drink(marker);
        std::vector<bytes> seen;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // The log is fetched afresh on every pass because the server goes on adding to it
            // while this thread waits.
            seen = log->requests();
            for (const bytes& b : seen) {
                net::message_reader r(b);
                if (r.kind() == net::message_kind::drink && r.get_string() == marker)
                    return seen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Adds a failure without stopping, then returns what was seen, so the caller's own checks
        // still run and show what did arrive.
        ADD_FAILURE() << "the marker never arrived";
        return seen;
    }
    // Filters the log by its first byte, the message kind. Each call sends a marker of its own, so
    // asking for drinks also returns markers. The start index counts positions in the whole log,
    // not among the matching messages.
    std::vector<bytes> of_kind(net::message_kind kind, std::size_t from = 0)
    {
        std::vector<bytes> out;
        const std::vector<bytes> all = requests_so_far();
        for (std::size_t i = from; i < all.size(); ++i)
            if (!all[i].empty() && net::message_kind(all[i][0]) == kind)
                out.push_back(all[i]);
        return out;
    }
    // The byte after the kind is the page asked for: 0 for everybody's offers, 1 for the player's
    // own. The list keeps the order of sending, so tests compare the whole history.
    std::vector<int> browse_pages()
    {
        std::vector<int> pages;
        for (const bytes& b : of_kind(net::message_kind::market_browse))
            pages.push_back(b.at(1));
        return pages;
    }
    // Finds the text where it was last drawn and clicks its middle; occurrence chooses among equal
    // texts. The ASSERT leaves only this helper, so after a miss the calling test carries on.
    void click_text(const std::string& text, const std::function<void()>& draw, int occurrence = 0)
    {
        ui.step(draw); // a popup or an auto-sized window shows from its second frame
        ImVec2 at;
        ASSERT_TRUE(ui.text_centre(text, at, occurrence)) << text << " in " << ui.drawn_text();
        ui.click(at, draw);
    }

    // The order of these members matters. The log exists before the server whose script writes to
    // it, and members are destroyed in reverse, so the client goes before the server.
    std::shared_ptr<zorl::test::session_log> log = std::make_shared<zorl::test::session_log>();
    zorl::test::test_game_server server{zorl::test::scripted_session(log, false)};
    net::client connection;
    zorl::test::imgui_frame ui{ImVec2(1280, 800)};
    bag hero;
    marketplace_panel market;
    int markers = 0;
    // Captures the fixture itself, so each frame draws the current bag and connection.
    std::function<void()> draw_market = [this] { market.draw(1280, hero, connection); };
};

TEST_F(item_windows_online, a_tab_asks_for_its_page_once_and_again_after_reopening)
{
    market.set_open(true);
    ui.step(draw_market, 5);
    EXPECT_EQ(browse_pages(), std::vector<int>{0}) << "one browse on entering the tab";
    ui.step(draw_market, 5);
    EXPECT_EQ(browse_pages(), std::vector<int>{0}) << "staying asks nothing more";

    click_text("yours", draw_market);
    EXPECT_TRUE(shows(ui.text_of(draw_market), "asking...")) << "until the own page is applied";
    // The click added one request for page 1. The label "asking..." covers the time until the
    // answer is applied, so the old page is not shown as the player's own.
    EXPECT_EQ(browse_pages(), (std::vector<int>{0, 1}));
    ASSERT_TRUE(pump_until([&] { return connection.market_page_is_own(); }));
    const std::string own = ui.text_of(draw_market);
    // Tables draw column by column.
    EXPECT_TRUE(shows(own, "thing bow +2 herb x5 coins 300 10 state sold up paid take back")) << own;

    // The window is drawn while closed for two frames and then opened with "yours" still selected.
    // That tab asks again, giving 0, 1, 1, because offers may have changed in the meantime.
    market.set_open(false);
    ui.step(draw_market, 2);
    market.set_open(true);
    ui.step(draw_market, 3);
    EXPECT_EQ(browse_pages(), (std::vector<int>{0, 1, 1})) << "the selected tab asks again";

    click_text("take back", draw_market);
    const auto withdrawals = of_kind(net::message_kind::market_withdraw);
    ASSERT_EQ(withdrawals.size(), 1u);
    net::message_reader r(withdrawals[0]);
    // The request names the offer by its 64-bit id, not by its row, so it stays right if the page
    // changes in between.
    EXPECT_EQ(r.get_u64(), 62u);

    click_text("for sale", draw_market);
    ASSERT_TRUE(pump_until([&] { return !connection.market_page_is_own(); }));
    // Going back to "for sale" asks for page 0 again, since the client was showing the own page
    // until then.
    EXPECT_EQ(browse_pages(), (std::vector<int>{0, 1, 1, 0}));
    ui.step(draw_market);
    const std::string all = ui.text_of(draw_market);
    EXPECT_TRUE(shows(all, "thing Iron Sword +1 seller Gorm coins 120 buy")) << all;
    click_text("buy", draw_market);
    const auto buys = of_kind(net::message_kind::market_buy);
    ASSERT_EQ(buys.size(), 1u);
    net::message_reader b(buys[0]);
    EXPECT_EQ(b.get_u64(), 55u);
}

TEST_F(item_windows_online, putting_a_stack_up_sends_it_and_the_form_returns_to_nothing)
{
    std::vector<bag_slot> list(bag::slot_count);
    // Slot 4 holds four potions of level 0. The gaps in the bag matter: picked_slot must give the
    // bag index 4, not the place in the drop-down list.
    list[4] = bag_slot{"potion", 4, 0, 0};
    list[7] = bag_slot{"charm", 1, 0, 0}; // bound: never offered
    hero.set_slots(list);
    market.set_open(true);
    ui.step(draw_market, 2);
    click_text("sell", draw_market);
    EXPECT_TRUE(shows(ui.text_of(draw_market), "nothing"));
    ImVec2 combo;
    ASSERT_TRUE(ui.text_centre("nothing", combo));
    ui.click(combo, draw_market);
    ui.step(draw_market);
    EXPECT_FALSE(shows(ui.drawn_text(), "Bound Charm"));
    click_text("Health potion", draw_market);
    EXPECT_EQ(market.picked_slot(), 4);
    // Picking a stack proposes all of it, and the asking price is for the whole amount, not for
    // one piece.
    EXPECT_EQ(market.amount(), 4);
    const trader* merchant = find_trader("merchant");
    // Mirrors the suggestion: the level-0 price at the trader "merchant" when there is one,
    // otherwise 10 each.
    const std::int64_t each = merchant ? merchant->sell_price(*find_item_def("potion"), 0) : 10;
    EXPECT_EQ(market.asking_price(), each * 4);

    click_text("put it up", draw_market);
    EXPECT_EQ(market.picked_slot(), -1);
    const auto sells = of_kind(net::message_kind::market_sell);
    ASSERT_EQ(sells.size(), 1u);
    net::message_reader r(sells[0]);
    // The fields are read in the order sent: item id, level as one byte, count, then the total
    // price.
    EXPECT_EQ(r.get_string(), "potion");
    EXPECT_EQ(r.get_u8(), 0);
    EXPECT_EQ(r.get_u32(), 4u);
    EXPECT_EQ(r.get_u64(), static_cast<std::uint64_t>(each * 4));

    // After putting something up, "yours" asks nothing (the sale marks it asked).
    const std::size_t before = browse_pages().size();
    click_text("yours", draw_market);
    EXPECT_EQ(browse_pages().size(), before);
}

TEST_F(item_windows_online, the_suggested_price_never_wraps)
{
    EXPECT_EQ(suggested_market_price("nobody_knows", 0, 4), 40) << "10 each without a definition";
    item_def gold = test::fixture_item("gold_bar", "Gold Bar", item_kind::material, rarity::legendary,
                                       std::numeric_limits<std::int64_t>::max() / 2, 50);
    item_defs().push_back(gold);
    EXPECT_EQ(suggested_market_price("gold_bar", 3, 50), std::numeric_limits<std::int32_t>::max());
    item_def bar = test::fixture_item("silver_bar", "Silver Bar", item_kind::material, rarity::rare, 100'000'000, 50);
    item_defs().push_back(bar);
    // 4,000,000,000 fits in 64 bits but is above 2,147,483,647, so this covers the limit on the
    // result, apart from the overflow above.
    EXPECT_EQ(suggested_market_price("silver_bar", 0, 50), std::numeric_limits<std::int32_t>::max())
        << "80,000,000 x 50 is past the field's range";
}

TEST_F(item_windows_online, the_counter_request_becomes_one_trader_message_per_line)
{
    // A leading 2 sells and a 1 buys, as the kinds of the messages sent show; a default request
    // sends nothing.
    counter_request sale{2, "merchant", {{"potion", 0, 3}, {"arrows", 1, 20}}};
    send_counter_request(connection, sale);
    send_counter_request(connection, counter_request{1, "outfitter", {{"mail", 0, 1}}});
    send_counter_request(connection, counter_request{}); // nothing
    const auto sells = of_kind(net::message_kind::trader_sell);
    ASSERT_EQ(sells.size(), 2u);
    struct line {
        std::string trader, item;
        int level;
        std::uint32_t count;
    };
    // Two lines make two messages, in order, each repeating the trader, so the server can handle
    // every line by itself.
    const line expected[] = {{"merchant", "potion", 0, 3}, {"merchant", "arrows", 1, 20}};
    for (std::size_t i = 0; i < 2; ++i) {
        net::message_reader r(sells[i]);
        EXPECT_EQ(r.get_string(), expected[i].trader);
        EXPECT_EQ(r.get_string(), expected[i].item);
        EXPECT_EQ(r.get_u8(), expected[i].level);
        EXPECT_EQ(r.get_u32(), expected[i].count);
        // Both the reads and the length are checked: nothing may follow the count, or the two
        // sides would disagree about the layout.
        EXPECT_TRUE(r.ok() && r.remaining() == 0);
    }
    const auto buys = of_kind(net::message_kind::trader_buy);
    ASSERT_EQ(buys.size(), 1u);
    net::message_reader r(buys[0]);
    EXPECT_EQ(r.get_string(), "outfitter");
    EXPECT_EQ(r.get_string(), "mail");
    // A purchase has no level byte: the count follows the item id directly.
    EXPECT_EQ(r.get_u32(), 1u);
}

TEST_F(item_windows_online, drinks_ask_the_server_and_the_log_shows_the_answer)
{
    log_panel player_log;
    standing player;
    float cooldown = 0;
    drink_context context;
    // The context holds plain pointers to the bag, the player and the cooldown, so these must
    // outlive it.
    context.hero_bag = &hero;
    context.player = &player;
    context.drink_cooldown = &cooldown;
    context.send_drink = [&](const std::string& id) { connection.send_drink(id); };
    context.log = [&](const std::string& text, const glm::vec4& c) {
        player_log.add(text, ImVec4(c.r, c.g, c.b, c.a));
    };
    // Adds two potions of level 1, so the first attempt finds nothing drinkable and logs "none
    // left". The single level-0 potion added next lets the second attempt send a request.
    hero.add("potion", 2, 1); // only a level-0 copy can be drunk
    drink_from_bag(context, "potion");
    hero.add("potion", 1, 0);
    drink_from_bag(context, "potion");
    drink_from_bag(context, "potion"); // the cooldown runs: nothing, and no line
    const auto drinks = of_kind(net::message_kind::drink);
    ASSERT_EQ(drinks.size(), 2u) << "one drink and the marker";
    net::message_reader r(drinks[0]);
    EXPECT_EQ(r.get_string(), "potion");

    // Sending the request logs nothing by itself; the line appears when the effect is applied.
    // 49.5 is shown as 50, and it is the second line because the attempt during the cooldown added
    // none.
    apply_drink(context, *find_item_def("potion"), false, 49.5f);
    ASSERT_EQ(player_log.lines().size(), 2u);
    EXPECT_EQ(player_log.lines()[0].text, "none left");
    EXPECT_EQ(player_log.lines()[1].text, "+50 hp (Health potion)") << "a half goes away from zero";
    const std::string drawn = ui.text_of([&] { player_log.draw(ImVec2(0, 0), ImVec2(0, 0)); });
    EXPECT_TRUE(shows(drawn, "+50 hp (Health potion)"));
}

} // namespace
} // namespace vessarine
