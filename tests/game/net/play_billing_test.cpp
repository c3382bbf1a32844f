/*
 * Checks how product names become store ids, and that billing stays unavailable and hands out
 * nothing even after it is started and asked.
 */
#include "game/net/play_billing.h"

#include <gtest/gtest.h>

namespace {

namespace billing = vessarine::play_billing;

TEST(play_billing, product_ids_swap_every_dash_for_an_underscore)
{
    EXPECT_EQ(billing::product_id("boost"), "boost");
    // Neighbouring and trailing dashes each get their own underscore; none are merged or trimmed.
    EXPECT_EQ(billing::product_id("skin-ember-cloak--x-"), "skin_ember_cloak__x_");
    EXPECT_EQ(billing::product_id(""), "");
}

TEST(play_billing, is_never_available_and_never_yields_anything)
{
    billing::start();
    EXPECT_FALSE(billing::available());
    billing::query_products({"skin-ember", "boost-10"});
    EXPECT_EQ(billing::price("skin-ember"), "");
    EXPECT_FALSE(billing::launch_purchase("skin-ember"));
    // Asking again must not make anything turn up later.
    for (int poll = 0; poll < 100; ++poll) {
        billing::query_purchases();
        EXPECT_FALSE(billing::next_purchase());
        EXPECT_FALSE(billing::next_price());
    }
}

} // namespace
