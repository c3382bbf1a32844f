/*
 * Checks the two store clients, which run a call in the background and hand over its outcome
 * later. Each test sets the site, starts a call, polls until the client is no longer busy and
 * takes the answer, which can be done once. The requests recorded by the local test_site show what
 * was sent. The rules for turning a reply into an answer are tested without a network through the
 * static read_answer functions, including the case of no reply.
 */
#include "game/net/play_site.h"
#include "game/net/steam_site.h"

#include "tests/support/cuts.h"
#include "tests/support/test_site.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using vessarine::net::http_reply;
using vessarine::net::play_site;
using vessarine::net::steam_site;
using zorl::test::test_site;
using namespace std::chrono_literals;

// Works with either client, as both offer busy and take_answer. If the call is still running at
// the deadline, the answer comes back empty and the caller's ASSERT fails, so a stuck call does
// not hang the test.
template <class Client>
auto wait_for_answer(Client& client)
{
    // The steady clock keeps the limit at 30 seconds even if the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (client.busy() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    return client.take_answer();
}

TEST(web_steam_site, each_call_posts_its_body_to_its_path)
{
    test_site site;
    // An empty object is enough for an agreed answer, so one reply serves all four calls.
    site.answer("POST", "*", 200, "{}");
    steam_site client;
    // Every trailing slash is taken off here, unlike in the token calls, which use the address as
    // given.
    client.set_site(site.url("///"));
    EXPECT_EQ(client.site(), site.url());

    struct row {
        // Kept as a function so that the call starts inside the loop, after the answer before it
        // was taken.
        std::function<void()> call;
        const char* path;
        const char* body;
        // The word "enum" is needed because answer also has a member called kind, which hides the
        // type's name.
        enum steam_site::answer::kind kind;
    };
    // The order number goes out as a string: UINT64_MAX is far beyond 2^53, up to which JSON
    // readers that use doubles are exact.
    const row rows[] = {
        {[&] { client.sign_in("0aff00", "Ilse \"the Bold\"", true); }, "/game/steam/sign-in",
         R"({"create":true,"persona":"Ilse \"the Bold\"","ticket":"0aff00"})", steam_site::answer::sign_in},
        {[&] { client.link("web.tok.en", "0aff00"); }, "/game/steam/link",
         R"({"ticket":"0aff00","token":"web.tok.en"})", steam_site::answer::link},
        {[&] { client.buy("web.tok.en", "skin-ember", "english"); }, "/game/steam/buy",
         R"({"language":"english","product":"skin-ember","token":"web.tok.en"})", steam_site::answer::buy},
        {[&] { client.finish("web.tok.en", UINT64_MAX, false); }, "/game/steam/finish",
         R"({"authorised":false,"order":"18446744073709551615","token":"web.tok.en"})", steam_site::answer::finish},
    };
    // Counts along with the site, which keeps all requests: each call must add exactly one.
    std::size_t n = 0;
    for (const auto& r : rows) {
        r.call();
        const auto answer = wait_for_answer(client);
        ASSERT_TRUE(answer) << r.path;
        EXPECT_EQ(answer->kind, r.kind);
        EXPECT_TRUE(answer->agreed);
        const auto seen = site.requests();
        ASSERT_EQ(seen.size(), ++n);
        EXPECT_EQ(seen.back().path, r.path);
        EXPECT_EQ(seen.back().body, r.body);
        EXPECT_EQ(seen.back().header("Content-Type"), "application/json");
    }
}

TEST(web_steam_site, answers_are_read_by_their_rules)
{
    const std::string unexpected = "The website answered with something unexpected.";
    const std::string no_purchase = "The website named no purchase.";
    struct row {
        int status;
        const char* body;
        bool agreed;
        std::string error, token;
        std::uint64_t order;
        bool completed, first_time;
    };
    // In a 200 reply a token or "unknown" of the wrong type spoils the whole answer, while a wrong
    // "error" is ignored. "unknown" sets first_time, and only the exact word "completed" sets
    // completed. An order must be digits that fit 64 bits: "0042" gives 42, while
    // 18446744073709551616 is one too large and leaves 0. With other statuses a string error is
    // passed on, an object without one gives the fixed refusal, and anything else is unexpected.
    const row rows[] = {
        {200, R"({"token":"t","order":"18446744073709551615","state":"completed","unknown":true})", true, "", "t",
         UINT64_MAX, true, true},
        {200, "{}", true, "", "", 0, false, false},
        {200, R"({"state":"Completed"})", true, "", "", 0, false, false},
        {200, R"({"error":7,"state":"completed"})", true, "", "", 0, true, false},
        // An order that is not plain decimal text: no purchase, the rest still read.
        {200, R"({"order":42,"token":"t","state":"completed","unknown":true})", false, no_purchase, "t", 0, true, true},
        {200, R"({"order":"18446744073709551616"})", false, no_purchase, "", 0, false, false},
        {200, R"({"order":"-1"})", false, no_purchase, "", 0, false, false},
        {200, R"({"order":" 12"})", false, no_purchase, "", 0, false, false},
        {200, R"({"order":"12abc"})", false, no_purchase, "", 0, false, false},
        {200, R"({"order":""})", false, no_purchase, "", 0, false, false},
        {200, R"({"order":"0042"})", true, "", "", 42, false, false},
        {200, R"({"token":5})", false, unexpected, "", 0, false, false},
        {200, R"({"unknown":"yes"})", false, unexpected, "", 0, false, false},
        {200, "[1]", false, unexpected, "", 0, false, false},
        {200, R"({"token":"t"} // comment)", false, unexpected, "", 0, false, false},
        {500, R"({"error":"The store is closed."})", false, "The store is closed.", "", 0, false, false},
        {500, R"({"token":"t"})", false, "The website refused.", "", 0, false, false},
        {500, R"({"error":null})", false, unexpected, "", 0, false, false},
        {500, "", false, unexpected, "", 0, false, false},
        {500, "<html>oops</html>", false, unexpected, "", 0, false, false},
    };
    for (const auto& r : rows) {
        const auto answer = steam_site::read_answer(steam_site::answer::buy, http_reply{r.status, r.body});
        EXPECT_EQ(answer.kind, steam_site::answer::buy);
        EXPECT_EQ(answer.agreed, r.agreed) << r.body;
        EXPECT_EQ(answer.error, r.error) << r.body;
        EXPECT_EQ(answer.token, r.token) << r.body;
        EXPECT_EQ(answer.order, r.order) << r.body;
        EXPECT_EQ(answer.completed, r.completed) << r.body;
        EXPECT_EQ(answer.first_time, r.first_time) << r.body;
    }
    // The kind comes from the caller, so it is right even when nothing came back.
    const auto none = steam_site::read_answer(steam_site::answer::link, std::nullopt);
    EXPECT_EQ(none.error, "The website could not be reached.");
    EXPECT_EQ(none.kind, steam_site::answer::link);

    // Agreed when whole. The outer braces are its first and last characters, so losing either end
    // leaves invalid JSON, which must not pass as a purchase.
    const std::string good = R"({"token":"t","order":"123","state":"completed","unknown":false})";
    zorl::test::for_each_cut(std::string_view(good), [](std::string_view cut) {
        EXPECT_FALSE(steam_site::read_answer(steam_site::answer::buy, http_reply{200, std::string(cut)}).agreed);
    });
}

TEST(web_steam_site, an_answer_is_taken_once_and_only_after_its_call_ended)
{
    test_site site;
    // The last argument holds this answer back, so that the checks right after sign_in find the
    // call still running.
    site.answer("POST", "/game/steam/sign-in", 200, R"({"token":"slow","unknown":true})", {}, 0.5);
    site.answer("POST", "/game/steam/link", 200, R"({"token":"linked"})");
    steam_site client;
    EXPECT_FALSE(client.busy());
    EXPECT_FALSE(client.take_answer());
    client.set_site(site.url());

    client.sign_in("ab", "Ilse", false);
    EXPECT_TRUE(client.busy());
    EXPECT_FALSE(client.take_answer()); // still running: nothing, and it stays pending
    const auto answer = wait_for_answer(client);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->token, "slow");
    EXPECT_TRUE(answer->first_time);
    // Taking the answer emptied the client; a second take gives nothing until another call has
    // ended.
    EXPECT_FALSE(client.take_answer());

    // A second call waits for the first; only its own answer can be taken.
    client.sign_in("ab", "Ilse", false);
    client.link("slow", "ab");
    // The first call's answer was never taken and is dropped when the link call replaces it.
    const auto second = wait_for_answer(client);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->kind, steam_site::answer::link);
    EXPECT_EQ(second->token, "linked");
    EXPECT_FALSE(client.take_answer());
    // Two sign-ins and one link: the call whose answer was dropped still reached the site.
    EXPECT_EQ(site.requests().size(), 3u);

    // Destruction waits for a running call.
    {
        // Goes out of scope with its call still running and its answer never taken. The fourth
        // request below shows that the call was not abandoned.
        steam_site leaving;
        leaving.set_site(site.url());
        leaving.sign_in("ab", "Ilse", false);
    }
    EXPECT_EQ(site.requests().size(), 4u);
}

TEST(web_steam_site, an_unreachable_website_is_an_answer)
{
    steam_site client;
    // A failed connection must end the call like any other, with an answer that carries an error;
    // otherwise a caller that polls would wait for nothing.
    client.set_site("http://127.0.0.1:1");
    client.finish("t", 5, true);
    const auto answer = wait_for_answer(client);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->agreed);
    EXPECT_EQ(answer->error, "The website could not be reached.");

    // A ticket never goes to plain http elsewhere than this computer.
    client.set_site("http://example.invalid");
    // The same client is used again: the address set last counts for the next call.
    client.sign_in("ab", "Ilse", true);
    EXPECT_EQ(wait_for_answer(client)->error, "The website could not be reached.");
}

TEST(web_play_site, finish_posts_token_product_and_purchase)
{
    test_site site;
    site.answer("POST", "/game/play/finish", 200, R"({"state":"completed","token":"fresh"})");
    play_site client;
    client.set_site(site.url("/"));
    client.finish("web.tok.en", "skin_ember", "purchase-7");
    const auto answer = wait_for_answer(client);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->agreed);
    EXPECT_TRUE(answer->completed);
    EXPECT_EQ(answer->token, "fresh");
    // The reply holds only a state and a token, so the product must have been carried over from
    // the call itself.
    EXPECT_EQ(answer->product, "skin_ember");
    EXPECT_FALSE(client.take_answer());
    const auto seen = site.requests();
    ASSERT_EQ(seen.size(), 1u);
    // A single slash, although the site was set with one at its end: this client trims the address
    // too.
    EXPECT_EQ(seen[0].path, "/game/play/finish");
    EXPECT_EQ(seen[0].body, R"({"product":"skin_ember","purchase":"purchase-7","token":"web.tok.en"})");
}

TEST(web_play_site, answers_are_read_by_their_rules)
{
    const std::string unexpected = "The website answered with something unexpected.";
    struct row {
        int status;
        const char* body;
        bool agreed, completed;
        std::string error, token;
    };
    // A pending purchase is agreed but not completed, so the two flags must be looked at
    // separately.
    const row rows[] = {
        {200, R"({"state":"pending"})", true, false, "", ""},
        {200, R"({"state":5})", false, false, unexpected, ""},
        {402, R"({"error":"Declined."})", false, false, "Declined.", ""},
        {402, "{}", false, false, "The website refused.", ""},
        {402, "not json", false, false, unexpected, ""},
    };
    for (const auto& r : rows) {
        // The product is handed in beside the reply and must come out unchanged in every row,
        // refusals and unreadable bodies included.
        const auto answer = play_site::read_answer(http_reply{r.status, r.body}, "p");
        EXPECT_EQ(answer.agreed, r.agreed) << r.body;
        EXPECT_EQ(answer.completed, r.completed) << r.body;
        EXPECT_EQ(answer.error, r.error) << r.body;
        EXPECT_EQ(answer.token, r.token) << r.body;
        EXPECT_EQ(answer.product, "p");
    }
    // With no reply the sentence also tells the player that the purchase is kept, which the other
    // client's does not.
    EXPECT_EQ(play_site::read_answer(std::nullopt, "p").error,
              "The website could not be reached. What you bought is kept: open the store again in a moment.");
}

} // namespace
