// Buying and selling in the local test server's town: the traders at the client's own
// prices, and the market with the figures' offers, heroes selling to each other (the
// seller paid when it sells), taking an offer back, and what is refused.
#include "tests/support/world_fixture.h"

#include "game/items/item_defs.h"
#include "game/items/traders.h"

#include <algorithm>
#include <optional>

namespace zorl::test {
namespace {

// Trades are made through real clients, and each is followed to both ends: the goods in the bag
// and the coins paid or earned. Traders answer a refusal with a chat line, the market answers each
// request with a result text. The market helpers rest on the client's last decoded page, so page()
// or a trade that refreshes it has to come before offer_of.
struct local_world_market : world_fixture {
    // Searches only the page the client holds and asks the server nothing. It gives a copy of the
    // seller's first offer, which stays usable when the page changes, or nothing if the seller has
    // none there.
    static std::optional<vessarine::net::market_offer> offer_of(const world_player& p, const std::string& seller)
    {
        for (const auto& o : p.c.market_offers()) {
            if (o.seller == seller)
                return o;
        }
        return std::nullopt;
    }

    // Sends the request and waits for its market result.
    static std::string result_of(world_player& p, const std::function<void()>& request)
    {
        // Counted before the request goes out, so an earlier "done" cannot be taken for this one's
        // result.
        const std::size_t before = p.market_results.size();
        request();
        if (!p.until([&] { return p.market_results.size() > before; }))
            return "no answer";
        return p.market_results.back();
    }

    // Asks for the page and waits for it (a page decoded before does not count).
    static bool page(world_player& p, std::uint8_t which)
    {
        // Taking the flag also clears it, so its value is dropped here on purpose.
        p.c.take_market_page_received();
        p.c.send_market_browse(which);
        // Page 1 is the hero's own offers. A page of the other kind arriving first uses up the
        // flag without ending the wait, which goes on until the right one comes.
        return p.until([&] { return p.c.take_market_page_received() && p.c.market_page_is_own() == (which == 1); });
    }
};

TEST_F(local_world_market, the_traders_sell_and_buy_at_the_prices_the_counter_shows)
{
    start();
    auto ann = enter("ann", "Tess");
    ASSERT_TRUE(ann);
    const auto& merchant = *vessarine::find_trader("merchant");
    const auto& draught = *vessarine::find_item_def("potion_health_small");
    const auto& mana = *vessarine::find_item_def(world_starter_item);

    ann->c.send_trader_buy("merchant", "potion_health_small", 3);
    ASSERT_TRUE(ann->until([&] { return ann->c.inventory().count_of("potion_health_small", 0) == 3; }));
    // The price comes from the trader's own rule, so the test follows a change of prices.
    const std::int64_t paid = 3 * merchant.buy_price(draught, 0);
    EXPECT_EQ(ann->c.inventory().coins(), world_starting_coins - paid);

    ASSERT_TRUE(ann->take_welcome());
    ann->c.send_trader_sell("merchant", world_starter_item, 0, 2);
    ASSERT_TRUE(ann->until([&] { return ann->c.inventory().count_of(world_starter_item, 0) == 1; }));
    // Two of the three welcome draughts are sold, which leaves one and makes the second sale of
    // two below impossible.
    EXPECT_EQ(ann->c.inventory().coins(), world_starting_coins - paid + 2 * merchant.sell_price(mana, 0));

    // What a trader does not deal in, more than the bag holds (25 stacks), more than the hero has.
    ann->c.send_trader_buy("merchant", "sword_rare", 1);
    ASSERT_TRUE(ann->until([&] { return ann->heard("", "The trader will not sell you that."); }));
    ann->c.send_trader_buy("merchant", "potion_health_small", 500);
    ann->c.send_trader_sell("merchant", world_starter_item, 0, 2);
    ASSERT_TRUE(ann->until([&] { return ann->heard("", "The trader will not take that."); }));
    // Lines without a sender are the world's own: two refused purchases and one refused sale make
    // three. This is also how the refusal of the 500 is checked, as its text is not awaited.
    EXPECT_EQ(std::count_if(ann->chat.begin(), ann->chat.end(), [](const auto& l) { return l.sender.empty(); }), 3);
    EXPECT_EQ(ann->c.inventory().count_of("potion_health_small", 0), 3);
    EXPECT_EQ(ann->c.inventory().count_of(world_starter_item, 0), 1);
}

TEST_F(local_world_market, the_figures_offers_are_on_sale_and_one_bought_is_gone)
{
    start();
    auto ann = enter("ann", "Tess");
    ASSERT_TRUE(ann);
    EXPECT_TRUE(ann->c.level_has_market());
    ASSERT_TRUE(page(*ann, 0));
    ASSERT_EQ(ann->c.market_offers().size(), 4u);
    for (const char* seller : {"Gorm", "Hild", "Wren", "Urzog"})
        EXPECT_TRUE(offer_of(*ann, seller)) << seller;
    // Copied, because the id is used once more after the offer has left the page.
    const auto hild = *offer_of(*ann, "Hild");
    EXPECT_EQ(hild.item, "potion_health");
    EXPECT_EQ(hild.count, 5u);
    EXPECT_EQ(hild.price, 40u);
    EXPECT_FALSE(hild.own);

    EXPECT_EQ(result_of(*ann, [&] { ann->c.send_market_buy(hild.id); }), "done");
    ASSERT_TRUE(ann->until([&] { return ann->c.inventory().count_of("potion_health", 0) == 5; }));
    EXPECT_EQ(ann->c.inventory().coins(), world_starting_coins - 40);
    // No page is asked for here: after a purchase the buyer's page is brought up to date by
    // itself.
    ASSERT_TRUE(ann->until([&] { return ann->c.market_offers().size() == 3 && !offer_of(*ann, "Hild"); }));
    EXPECT_EQ(result_of(*ann, [&] { ann->c.send_market_buy(hild.id); }), "refused: no such thing");

    // Nothing of the market beyond the town.
    ann->c.send_travel("wildmark", 0, 0, -64, 0);
    ASSERT_TRUE(ann->until([&] { return ann->c.level_name() == "wildmark"; }));
    EXPECT_EQ(result_of(*ann, [&] { ann->c.send_market_browse(0); }), "refused: not allowed");
}

// Tess starts with three draughts. Two go up for 30, Bram buys them, and the third goes up for 99
// and comes back, so she ends with one draught and 30 coins more.
TEST_F(local_world_market, a_hero_sells_to_another_is_paid_and_takes_back_what_did_not_sell)
{
    start();
    auto ann = enter("ann", "Tess");
    auto bob = enter("bob", "Bram");
    ASSERT_TRUE(ann && bob);
    ASSERT_TRUE(ann->take_welcome());

    EXPECT_EQ(result_of(*ann, [&] { ann->c.send_market_sell(world_starter_item, 0, 2, 30); }), "done");
    // Putting something up brings the seller her own page without asking, which is where the
    // offer's id is found.
    ASSERT_TRUE(ann->until([&] { return ann->c.market_page_is_own() && ann->c.market_offers().size() == 1; }));
    const auto put_up = ann->c.market_offers()[0];
    EXPECT_TRUE(put_up.own);
    EXPECT_EQ(put_up.count, 2u);
    EXPECT_EQ(ann->c.inventory().count_of(world_starter_item, 0), 1);
    EXPECT_EQ(result_of(*ann, [&] { ann->c.send_market_buy(put_up.id); }), "refused: not allowed") << "her own";
    EXPECT_EQ(result_of(*ann, [&] { ann->c.send_market_sell(world_starter_item, 0, 2, 30); }), "refused: no such thing")
        << "one left";

    // Bram has looked at no page yet, and offer_of can only find what his client has been sent.
    ASSERT_TRUE(page(*bob, 0));
    ASSERT_TRUE(offer_of(*bob, "Tess"));
    EXPECT_EQ(result_of(*bob, [&] { bob->c.send_market_buy(put_up.id); }), "done");
    ASSERT_TRUE(bob->until([&] { return bob->c.inventory().count_of(world_starter_item, 0) == 2; }));
    // The price is for the whole lot: two draughts cost him 30, not 60, and Tess below gets the
    // same 30 with nothing held back.
    EXPECT_EQ(bob->c.inventory().coins(), world_starting_coins - 30);
    ASSERT_TRUE(ann->until([&] { return ann->c.inventory().coins() == world_starting_coins + 30; })) << "Tess is paid";
    ASSERT_TRUE(page(*ann, 1));
    // A sold offer stays on the seller's own page, marked as sold, but can no longer be withdrawn.
    ASSERT_EQ(ann->c.market_offers().size(), 1u);
    EXPECT_TRUE(ann->c.market_offers()[0].sold);
    EXPECT_EQ(result_of(*ann, [&] { ann->c.send_market_withdraw(put_up.id); }), "refused: no such thing");

    // The last draught put up and taken back.
    EXPECT_EQ(result_of(*ann, [&] { ann->c.send_market_sell(world_starter_item, 0, 1, 99); }), "done");
    ASSERT_TRUE(ann->until([&] { return ann->c.market_offers().size() == 2; }));
    // The sold lot is still listed beside the new one, so the offer is picked by its mark and not
    // by its place.
    const auto second = *std::find_if(ann->c.market_offers().begin(), ann->c.market_offers().end(),
                                      [](const auto& o) { return !o.sold; });
    // Another hero's offer is answered like one that does not exist, unlike buying one's own,
    // which is "not allowed".
    EXPECT_EQ(result_of(*bob, [&] { bob->c.send_market_withdraw(second.id); }), "refused: no such thing") << "not his";
    EXPECT_EQ(result_of(*ann, [&] { ann->c.send_market_withdraw(second.id); }), "done");
    ASSERT_TRUE(ann->until([&] { return ann->c.inventory().count_of(world_starter_item, 0) == 1; }));
}

} // namespace
} // namespace zorl::test
