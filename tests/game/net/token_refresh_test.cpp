/*
 * Checks the two calls that obtain a token from the website: refreshing an old one and signing in
 * with a password. Whole calls run against a local test_site, which gives prepared answers and
 * records the requests, so both the returned value and the exact path and body can be compared.
 * The rules for reading a reply are tested apart from the network, by handing a status and body
 * straight to the reading functions. An answer must be prepared before the call that needs it.
 */
#include "game/net/token_refresh.h"

#include "tests/support/test_site.h"

#include <gtest/gtest.h>

namespace {

using vessarine::net::http_reply;
using zorl::test::test_site;

TEST(web_token_refresh, posts_the_old_token_and_returns_the_fresh_one)
{
    test_site site;
    site.answer("POST", "/game/token/refresh", 200, R"({"token":"fresh.token.two","extra":1})");
    // The quote inside the old token shows that the body is built with JSON escaping, not by
    // joining strings; the unknown "extra" member in the reply is ignored.
    EXPECT_EQ(vessarine::net::refresh_token(site.url(), "old\"token", 6000), "fresh.token.two");
    const auto seen = site.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/game/token/refresh");
    EXPECT_EQ(seen[0].body, R"({"token":"old\"token"})");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
}

TEST(web_token_calls, use_the_site_address_as_handed_in)
{
    // The path follows the address straight on: a trailing "/" is not the calls' to
    // take off, and gives a doubled one.
    test_site site;
    // The answers are prepared under the doubled path, so a call that tidied the address would
    // miss them.
    site.answer("POST", "//game/token/refresh", 200, R"({"token":"fresh"})");
    site.answer("POST", "//game/password-sign-in", 200, R"({"token":"signed"})");
    EXPECT_EQ(vessarine::net::refresh_token(site.url("/"), "old", 6000), "fresh");
    EXPECT_EQ(vessarine::net::password_sign_in(site.url("/"), "ilse", "pw", 10000).token, "signed");
    const auto seen = site.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "//game/token/refresh");
    EXPECT_EQ(seen[1].path, "//game/password-sign-in");
}

TEST(web_token_refresh, sends_nothing_without_a_site_or_a_token_and_fails_quietly_otherwise)
{
    test_site site;
    // A usable answer stands ready, so an empty result together with an empty request list shows
    // that the call stopped before sending.
    site.answer("POST", "/game/token/refresh", 200, R"({"token":"t"})");
    EXPECT_EQ(vessarine::net::refresh_token("", "old", 6000), "");
    EXPECT_EQ(vessarine::net::refresh_token(site.url(), "", 6000), "");
    EXPECT_TRUE(site.requests().empty());
    // A token never goes to a plain-http site elsewhere than this computer.
    EXPECT_EQ(vessarine::net::refresh_token("http://example.invalid", "old", 6000), "");
    // Plain http is allowed to this computer, so this one gets as far as connecting and fails
    // there.
    EXPECT_EQ(vessarine::net::refresh_token("http://127.0.0.1:1", "old", 6000), "");

    // A token counts only as a string member of an object in a 200 reply; the 401 row has a
    // well-formed token and is still refused.
    const std::pair<int, const char*> refusals[] = {
        {200, R"({"token":5})"}, {200, R"({"token":null})"}, {200, "<html>proxy</html>"},
        {200, R"(["token"])"},   {401, R"({"token":"t"})"},
    };
    for (const auto& [status, body] : refusals)
        EXPECT_EQ(vessarine::net::read_refreshed_token(http_reply{status, body}), "") << status << " " << body;
    // No reply at all is read like a refusal.
    EXPECT_EQ(vessarine::net::read_refreshed_token(std::nullopt), "");
}

TEST(web_password_sign_in, posts_login_and_password_and_takes_the_token)
{
    test_site site;
    site.answer("POST", "/game/password-sign-in", 200, R"({"token":"signed.in.token"})");
    // The password mixes a non-ASCII letter with quotes: the letter must go out as plain UTF-8 and
    // the quotes escaped.
    const auto answer = vessarine::net::password_sign_in(site.url(), "ilse@example.com", "p\u00e4ss \"w\"", 10000);
    EXPECT_EQ(answer.token, "signed.in.token");
    EXPECT_EQ(answer.error, "");
    EXPECT_FALSE(answer.browser);
    const auto seen = site.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/game/password-sign-in");
    // Compared as whole text, so member order and spacing count too.
    EXPECT_EQ(seen[0].body, "{\"login\":\"ilse@example.com\",\"password\":\"p\u00e4ss \\\"w\\\"\"}");

    // Bytes that are not UTF-8 still make a request rather than a failure.
    (void)vessarine::net::password_sign_in(site.url(), "ilse", "bad\xff", 10000);
    // The lone byte 0xff is sent as EF BF BD, the UTF-8 form of the replacement character U+FFFD.
    // The requests are fetched again because seen was copied before this call.
    EXPECT_EQ(site.requests().at(1).body, "{\"login\":\"ilse\",\"password\":\"bad\xef\xbf\xbd\"}");
}

TEST(web_password_sign_in, refusals_give_the_sites_sentence_or_a_fixed_one)
{
    const std::string site = "https://play.example.com/";
    // The fixed sentence names the host alone, without the scheme or the closing slash.
    const std::string fallback = "play.example.com could not sign you in just now.";
    struct row {
        int status;
        const char* body;
        std::string token, error;
        bool browser;
    };
    // With status 200 a string token wins and any error beside it is dropped; with another status
    // a token is never taken. The browser flag needs a JSON true, so "yes" and 1 leave it false,
    // and it is kept even when the sentence is the fixed one.
    const row rows[] = {
        {401, R"({"error":"That password is not right.","browser":true})", "", "That password is not right.", true},
        {200, R"({"error":"ignored","token":"tok"})", "tok", "", false},
        {200, R"({"token":5})", "", fallback, false},
        {200, R"({"token":null,"browser":true})", "", fallback, true},
        {401, R"({"token":"never from a refusal"})", "", fallback, false},
        {502, "<html><body>Bad gateway</body></html>", "", fallback, false},
        {403, R"(["browser",true])", "", fallback, false},
        {403, R"("a string")", "", fallback, false},
        {403, "null", "", fallback, false},
        {403, R"({"error":7,"browser":"yes"})", "", fallback, false},
        {403, R"({"browser":1})", "", fallback, false},
    };
    for (const auto& r : rows) {
        const auto answer = vessarine::net::read_password_answer(site, http_reply{r.status, r.body});
        EXPECT_EQ(answer.token, r.token) << r.body;
        EXPECT_EQ(answer.error, r.error) << r.body;
        EXPECT_EQ(answer.browser, r.browser) << r.body;
    }
    const auto unreachable = vessarine::net::password_sign_in("http://127.0.0.1:1", "ilse", "pw", 10000);
    // The port is left out of the sentence as well.
    EXPECT_EQ(unreachable.error, "Could not reach 127.0.0.1.");
    EXPECT_EQ(unreachable.token, "");
}

// Over real TLS: the password goes out, and a redirect is never followed with it.
TEST(web_password_sign_in, over_https_the_password_is_never_carried_through_a_redirect)
{
    test_site site(test_site::transport::https);
    site.answer("POST", "/game/password-sign-in", 200, R"({"token":"tls.token"})");
    // A success first, so that the empty token further down cannot be blamed on the TLS
    // connection.
    EXPECT_EQ(vessarine::net::password_sign_in(site.url(), "ilse", "pw", 10000).token, "tls.token");

    // 307 asks a client to repeat the same method and body at the new address, which would hand
    // the password on. The target answers with a token, so following it would show in the result
    // as well as in the recorded paths.
    site.answer("POST", "/game/password-sign-in", 307, "", {{"Location", "/elsewhere"}});
    site.answer("POST", "/elsewhere", 200, R"({"token":"stolen"})");
    const auto moved = vessarine::net::password_sign_in(site.url(), "ilse", "pw", 10000);
    EXPECT_EQ(moved.token, "");
    for (const auto& request : site.requests())
        EXPECT_NE(request.path, "/elsewhere");
}

} // namespace
