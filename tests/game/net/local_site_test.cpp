// The local test website's sign-in as the client and the local game server meet it:
// its tokens read as web tokens (subject, expiry), last across a restart of the
// client, trade for fresh ones, and stop working once they have expired.
#include "game/net/token_file.h"
#include "game/net/token_refresh.h"

#include "tests/support/scripted_world.h"
#include "tests/support/test_site.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using zorl::test::account_of_token;
using zorl::test::test_site;

std::int64_t seconds_now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST(local_site, its_tokens_name_the_account_and_last_past_a_restart)
{
    test_site site;
    const auto accounts = site.sign_in_accounts();
    const std::int64_t before = seconds_now();
    const auto first = vessarine::net::password_sign_in(site.url(), " Ann ", "secret1", 10000);
    ASSERT_FALSE(first.token.empty()) << first.error;
    EXPECT_EQ(vessarine::net::token_subject(first.token), "Ann");
    // Good for days, so a remembered sign-in is used when the client starts again.
    EXPECT_GE(vessarine::net::token_expiry(first.token), before + 24 * 3600);
    EXPECT_TRUE(vessarine::net::token_usable(first.token, seconds_now()));
    const auto claims = vessarine::net::token_claims(first.token);
    ASSERT_TRUE(claims.contains("iat") && claims["iat"].is_number_integer()) << claims.dump();
    EXPECT_GE(claims["iat"].get<std::int64_t>(), before);
    EXPECT_LE(claims["iat"].get<std::int64_t>(), seconds_now());
    EXPECT_EQ(account_of_token(accounts, first.token), "Ann");

    // The account's password, once made, is needed; each sign-in gives a token of its own.
    const auto wrong = vessarine::net::password_sign_in(site.url(), "Ann", "secret2", 10000);
    EXPECT_EQ(wrong.token, "");
    EXPECT_EQ(wrong.error, "That name and password do not match.");
    const auto again = vessarine::net::password_sign_in(site.url(), "Ann", "secret1", 10000);
    ASSERT_FALSE(again.token.empty());
    EXPECT_NE(again.token, first.token);

    // A refresh trades a token for a fresh one that the server takes too; the old one
    // keeps working until it expires.
    const std::string fresh = vessarine::net::refresh_token(site.url(), first.token, 6000);
    ASSERT_FALSE(fresh.empty());
    EXPECT_NE(fresh, first.token);
    EXPECT_EQ(vessarine::net::token_subject(fresh), "Ann");
    EXPECT_TRUE(vessarine::net::token_usable(fresh, seconds_now()));
    EXPECT_EQ(account_of_token(accounts, fresh), "Ann");
    EXPECT_EQ(account_of_token(accounts, first.token), "Ann");

    // A token the site never gave, even one shaped like its own, is refused.
    std::string forged = first.token;
    forged.back() = forged.back() == 'A' ? 'B' : 'A';
    EXPECT_EQ(vessarine::net::refresh_token(site.url(), forged, 6000), "");
    EXPECT_EQ(account_of_token(accounts, forged), std::nullopt);
}

TEST(local_site, an_expired_token_is_neither_refreshed_nor_taken_by_the_server)
{
    test_site site;
    const auto accounts = site.sign_in_accounts(0);
    const auto first = vessarine::net::password_sign_in(site.url(), "Bram", "secret1", 10000);
    ASSERT_FALSE(first.token.empty()) << first.error;
    EXPECT_EQ(vessarine::net::token_subject(first.token), "Bram");
    EXPECT_FALSE(vessarine::net::token_usable(first.token, seconds_now()));
    EXPECT_EQ(vessarine::net::refresh_token(site.url(), first.token, 6000), "");
    // The next token the site gives drops it from the accounts the server reads.
    const auto second = vessarine::net::password_sign_in(site.url(), "Bram", "secret1", 10000);
    ASSERT_FALSE(second.token.empty());
    EXPECT_EQ(account_of_token(accounts, first.token), std::nullopt);
}

} // namespace
