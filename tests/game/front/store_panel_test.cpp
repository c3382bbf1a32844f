// The store window driven headless through the interface harness with a stand-in
// client: the rows and their actions, the sign-in notice, the browser purchase and
// its exact address, a token from the browser while the window is closed, the Steam
// flow and the token refresh against the loopback test site.
#include "game/front/store_panel.h"

#include "game/main/ui/ui_palette.h"
#include "game/net/token_file.h"
#include "tests/game/front/store_test_support.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/test_site.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

using vessarine::store_panel;
using zorl::test::squeezed;

// A level of 0 with an empty class name makes a skin any hero can wear; a level above 0 makes a
// boost to that level, and a class name ties a skin to that class.
store_panel::offer make_offer(const char* id, const char* name, std::int32_t level = 0, const char* class_name = "")
{
    store_panel::offer o;
    o.id = id;
    o.name = name;
    o.level = level;
    o.class_name = class_name;
    o.description = std::string("About ") + name + ".";
    return o;
}

// Steps one character past each match, so overlapping matches count too: "aa" is found twice in
// "aaa". The match is case-sensitive, and an empty part would count text.size() + 1 places.
std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Posts a form to the browser listener as the website's page would, from that origin.
void post_to_listener(const std::string& opened_url, const std::string& origin, const std::string& token)
{
    // Cuts a parameter out of the opened address: from behind "name=" up to the next '&', or to
    // the end for the last one. With "...&port=4000&state=ab", value("port") gives "4000" and
    // value("state") gives "ab". The value is not percent-decoded.
    auto value = [&](const std::string& name) {
        const auto at = opened_url.find(name + "=") + name.size() + 1;
        return opened_url.substr(at, opened_url.find('&', at) - at);
    };
    // The token goes into the form as it stands, without encoding, so callers must pass one free
    // of '&', '+' and '%'. The state is echoed from the opened address to tie the post to that
    // purchase.
    const std::string body = "token=" + token + "&state=" + value("state");
    const std::string request = "POST /signed-in HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: " + origin +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(value("port"))));
    // ASSERT_EQ needs a function returning void, and on failure it leaves this helper alone; the
    // calling test runs on and then fails in its own wait for the token.
    ASSERT_EQ(::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[512];
    // Reads and discards the reply until the listener closes the connection or the read fails, so
    // the socket is not closed while the listener is still answering.
    while (::recv(s, buffer, sizeof buffer, 0) > 0) {}
    ::close(s);
}

// Holds one panel, one recording client and one interface frame per test. Nothing happens in the
// panel between frames here: a test changes the client or the store, then draws to let the panel
// notice.
class store_window : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the flag set, draw() does not read a catalogue from disk, which would otherwise
        // take the place of the offers a test assigns.
        store.catalogue_loaded = true; // the tests give the offers
        store.set_site("http://127.0.0.1:9");
    }
    void frame(int frames = 1)
    {
        ui.step([&] { store.draw(ImVec2(1280, 800), client); }, frames);
    }
    // Draws a frame before reading, so the result reflects whatever the test has just changed.
    // Drawn text comes back without blanks, which is why the tests look for "Takeoff" or
    // "AshCape".
    std::string text()
    {
        frame();
        return ui.drawn_text();
    }
    // Clicks the occurrence-th place that reads as the text; false when it is not drawn.
    bool click(const std::string& label, int occurrence = 0)
    {
        // A fresh frame first, so the position looked up belongs to the present layout and not to
        // one from before the last change.
        frame();
        ImVec2 at;
        if (!ui.text_centre(label, at, occurrence))
            return false;
        // Success means that the label was drawn and clicked, not that the button took the click.
        // A disabled button also gives true, so tests check store.buying or client.sent
        // afterwards.
        ui.click(at, [&] { store.draw(ImVec2(1280, 800), client); });
        return true;
    }
    // The colour the first glyph of the text was drawn in.
    ImU32 colour_of(const std::string& label)
    {
        const auto found = ui.find_text(label);
        return found.empty() ? 0 : found[0].colour;
    }

    zorl::test::imgui_frame ui;
    store_panel store;
    store_test::fake_client client;
};

TEST_F(store_window, draws_nothing_while_closed_and_opens_520_by_460_without_a_picture)
{
    zorl::test::temp_dir dir;
    dir.write("skins/catalog.json", R"({"skins": [{"id": "cape", "name": "Ash Cape"}]})");
    // A panel of its own, because the fixture's has catalogue_loaded set already and would never
    // show the read on opening.
    store_panel fresh;
    fresh.set_site("http://127.0.0.1:9"); // no call leaves this computer
    fresh.set_data_root(dir.path().string());
    auto draw = [&] { fresh.draw(ImVec2(1280, 800), client); };
    ui.step(draw);
    EXPECT_EQ(ui.drawn_text().find("Store"), std::string::npos);
    EXPECT_FALSE(fresh.catalogue_loaded); // read on the first open frame only

    fresh.toggle();
    EXPECT_TRUE(fresh.is_open());
    ui.step(draw);
    ImVec2 min, max;
    ASSERT_TRUE(ui.window_rect("Store", min, max));
    EXPECT_EQ(max.x - min.x, 520.0f);
    EXPECT_EQ(max.y - min.y, 460.0f);
    EXPECT_NE(ui.drawn_text().find("AshCape"), std::string::npos);

    // Read once in the store's life, even when the file changes.
    dir.write("skins/catalog.json", R"({"skins": [{"id": "halo", "name": "Halo"}]})");
    ui.step(draw);
    ASSERT_EQ(fresh.offers.size(), 1u);
    EXPECT_EQ(fresh.offers[0].id, "cape");

    store_panel empty;
    empty.set_site("http://127.0.0.1:9");
    // The folder "none" does not exist, so the catalogue cannot be read; the window must still
    // open and say that it has nothing to sell.
    empty.set_data_root((dir.path() / "none").string());
    empty.toggle();
    ui.step([&] { empty.draw(ImVec2(1280, 800), client); });
    EXPECT_NE(ui.drawn_text().find("Nothingforsaleyet."), std::string::npos);
}

TEST_F(store_window, owned_skins_are_worn_and_taken_off_by_the_heros_class)
{
    // One row for each outcome with a warrior as hero: the cape is owned and fits any class
    // (Wear), the halo is owned but for priests ("owned"), the hood is being worn (Take off), and
    // the veil is not owned (Buy).
    store.offers = {make_offer("cape", "Ash Cape"), make_offer("halo", "Halo", 0, "priest"),
                    make_offer("hood", "Hood", 0, "warrior"), make_offer("veil", "Veil")};
    client.owned = {"hood", "halo", "cape"};
    client.worn = "hood";
    store.toggle();
    const std::string shown = text();
    EXPECT_EQ(count_of(shown, "owned"), 1u); // the priest's halo on a warrior
    EXPECT_EQ(count_of(shown, "Takeoff"), 1u);
    EXPECT_EQ(count_of(shown, "Wear"), 1u);
    EXPECT_EQ(count_of(shown, "Buy"), 1u); // the veil, not owned
    EXPECT_NE(shown.find("(priest)"), std::string::npos);

    ASSERT_TRUE(click("Wear"));
    // The fake client records the wish to wear the cape but leaves worn at "hood", so the hood's
    // button still reads "Take off" here.
    ASSERT_TRUE(click("Takeoff"));
    // Taking a skin off is sent as wearing the empty id, hence the trailing blank in the second
    // entry.
    EXPECT_EQ(client.sent, (std::vector<std::string>{"wear skin cape", "wear skin "}));

    client.hero.clear(); // no hero: every owned skin just reads "owned"
    EXPECT_EQ(count_of(text(), "owned"), 3u);
}

TEST_F(store_window, a_boost_counts_the_owned_boosts_of_its_level)
{
    store.offers = {make_offer("b20", "To Twenty", 20), make_offer("b30", "To Thirty", 30)};
    // Two boosts of level 20 give "2 waiting to be spent" on the first row. The level 10 boost
    // matches no offer and the level 30 row has none, so the phrase appears once.
    client.boosts = {{"b20", 20}, {"b10", 10}, {"b20", 20}};
    store.toggle();
    const std::string shown = text();
    EXPECT_EQ(count_of(shown, "waitingtobespent"), 1u);
    EXPECT_NE(shown.find("2waitingtobespent"), std::string::npos);
    // Owning a boost does not take its Buy button away, unlike a skin: another of the same level
    // can be bought.
    EXPECT_EQ(count_of(shown, "Buy"), 2u);
}

TEST_F(store_window, without_a_subject_no_buy_button_works_and_the_window_says_why)
{
    store.offers = {make_offer("cape", "Ash Cape"), make_offer("b20", "To Twenty", 20)};
    store.toggle();
    // A token that names no subject must count the same as having no token, since the purchase
    // address needs an account to name.
    for (const std::string& token : {std::string(), store_test::anonymous_token}) {
        client.token = token;
        EXPECT_NE(text().find(squeezed("The store needs you signed in through the website.")), std::string::npos);
        // Both clicks land on drawn but disabled buttons, so click() succeeds while buying and
        // status stay empty.
        ASSERT_TRUE(click("Buy"));
        ASSERT_TRUE(click("Buy", 1));
        EXPECT_EQ(store.buying, "");
        EXPECT_EQ(store.status, "");
    }
    store_test::fake_steam steam;
    // With a running Steam wrapper the same lack of a subject is explained by Steam instead of the
    // website.
    store.set_steam(&steam);
    EXPECT_NE(text().find(squeezed("The store needs you signed in through Steam.")), std::string::npos);
    client.token = store_test::signed_in_token;
    EXPECT_EQ(text().find("Thestoreneedsyou"), std::string::npos);
}

TEST_F(store_window, an_offer_not_yet_on_sale_shows_its_notice_and_badges_their_tone)
{
    store.offers = {make_offer("cape", "Ash Cape"), make_offer("hood", "Hood"), make_offer("veil", "Veil")};
    // "listed" decides which rows are shown and "products" which of them can be bought. The cape
    // and the hood are listed but not for sale; the cape has a notice under "waiting". Tones are
    // matched exactly: "ember" gives the ember colour, while "Ember" falls back to light gold.
    store.apply_on_sale(std::string(R"({"products": ["veil"], "listed": ["cape", "hood", "veil"],
        "waiting": {"cape": "At midsummer."},
        "badges": {"cape": {"text": "Soon", "tone": "ember"}, "veil": {"text": "Sale", "tone": "Ember"}}})"));
    store.toggle();
    const std::string shown = text();
    EXPECT_NE(shown.find("Atmidsummer."), std::string::npos);
    EXPECT_NE(shown.find("comingsoon"), std::string::npos); // the hood has no notice
    EXPECT_EQ(colour_of("Soon"), vessarine::ui::ember(1.0f));
    EXPECT_EQ(colour_of("Sale"), vessarine::ui::light_gold(1.0f));
    EXPECT_EQ(colour_of("Atmidsummer."), vessarine::ui::ember(1.0f));

    // The first two Buy buttons are disabled: only the veil's starts a purchase.
    store_test::fake_browser browser;
    ASSERT_TRUE(click("Buy", 0));
    ASSERT_TRUE(click("Buy", 1));
    EXPECT_EQ(store.buying, "");
    ASSERT_TRUE(click("Buy", 2));
    EXPECT_EQ(store.buying, "veil");
    // Ends the wait for the browser while the fake browser's folder and PATH still stand; the
    // store is a fixture member and outlives them.
    store.browser.stop();
}

TEST_F(store_window, buying_in_the_browser_opens_the_encoded_address_and_cancel_abandons_it)
{
    // The blank in the id and the blank and plus in the account "acct 7+" test the encoding: they
    // must arrive as %20, %20 and %2B. A bare plus could be read as a blank in a query.
    store.offers = {make_offer("glow cape", "Glow Cape"), make_offer("hood", "Hood")};
    store_test::fake_browser browser;
    store.toggle();
    const std::string before = text();
    EXPECT_EQ(before.find("notavailable"), std::string::npos); // Google Play is never available here

    ASSERT_TRUE(click("Buy"));
    EXPECT_EQ(store.buying, "glow cape");
    EXPECT_EQ(store.status, "Finish in your browser.");
    const std::string opened = store.browser.opened_url();
    const std::string address = "http://127.0.0.1:9/store/buy/glow%20cape?account=acct%207%2B&port=";
    // The port and state differ from run to run, so the comparison covers the address up to
    // "port=" and the state is just looked for.
    EXPECT_EQ(opened.substr(0, address.size()), address);
    EXPECT_NE(opened.find("&state="), std::string::npos);
    // The script runs in a process of its own, so its file may come later than the click. It
    // writes under another name and renames at the end, so once the file exists its content is
    // complete.
    ASSERT_TRUE(store_test::eventually([&] { return std::filesystem::exists(browser.argv_file()); }));
    EXPECT_EQ(browser.argv(), "1\n" + opened + "\n"); // one argument, exactly the address

    const std::string during = text();
    EXPECT_NE(during.find("inbrowser..."), std::string::npos);
    EXPECT_NE(during.find("Finishinyourbrowser."), std::string::npos);
    // The glow cape's row now reads "in browser..." in place of its button, so the first Buy drawn
    // is the hood's.
    ASSERT_TRUE(click("Buy")); // the hood's Buy is disabled meanwhile
    EXPECT_EQ(store.buying, "glow cape");

    ASSERT_TRUE(click("cancel"));
    EXPECT_EQ(store.browser.state(), vessarine::net::browser_sign_in::idle);
    EXPECT_EQ(store.buying, "");
    EXPECT_EQ(store.status, "");
    EXPECT_EQ(text().find("cancel"), std::string::npos);
}

TEST_F(store_window, a_browser_that_does_not_open_shows_the_address_to_open_by_hand)
{
    // xdg-open finds no browser (it says so on the terminal and ends with 3).
    store.offers = {make_offer("cape", "Ash Cape")};
    store_test::fake_browser browser("echo 'xdg-open: no method available' >&2\nexit 3\n");
    store.toggle();
    ASSERT_TRUE(click("Buy"));
    // Built after the click, because the address with its port and state exists only once the
    // purchase has started.
    const std::string by_hand = "open this in a browser: " + store.browser.opened_url();
    // The failure of xdg-open shows up some time after the click, and the status changes as frames
    // are drawn, so the wait draws one on each try.
    ASSERT_TRUE(store_test::eventually([&] {
        frame();
        return store.status == by_hand;
    })) << store.status;
    EXPECT_EQ(store.buying, "cape"); // still waiting for the page opened by hand
    const std::string shown = text();
    EXPECT_EQ(shown.find("Finishinyourbrowser."), std::string::npos) << shown;
    EXPECT_NE(shown.find("openthisinabrowser:"), std::string::npos) << shown;
    ASSERT_TRUE(click("cancel"));
    EXPECT_EQ(store.status, "");
}

TEST_F(store_window, a_token_from_the_browser_completes_the_purchase_with_the_window_closed)
{
    zorl::test::temp_dir config;
    // Points the token file into a temporary folder, so the test neither reads nor overwrites the
    // real one. Declared after config, so the variable is restored before the folder is removed.
    vessarine::test::scoped_env xdg("XDG_CONFIG_HOME", config.path().string());
    store.offers = {make_offer("cape", "Ash Cape")};
    store_test::fake_browser browser;
    store.toggle();
    ASSERT_TRUE(click("Buy"));
    store.toggle(); // closed while the browser is out
    frame();
    // The origin given is the site set in SetUp, as the website's own page would send it.
    post_to_listener(store.browser.opened_url(), "http://127.0.0.1:9", "paid.tok");
    // The frames go on although the window is closed: draw() is what collects the token and
    // finishes the purchase, and it must do so without showing anything.
    ASSERT_TRUE(store_test::eventually([&] {
        frame();
        return store.buying.empty();
    }));
    EXPECT_EQ(store.status, "Thank you! It is yours.");
    EXPECT_EQ(vessarine::net::load_token(), "paid.tok"); // stored even without an earlier file
    EXPECT_EQ(client.sent, (std::vector<std::string>{"token refresh paid.tok"}));
    EXPECT_FALSE(store.is_open());
}

class store_steam_flow : public store_window {
protected:
    void SetUp() override
    {
        store_window::SetUp();
        // The site and the Steam wrapper are set before toggle(), because opening the window
        // starts the on-sale fetch at once, from the address known at that moment.
        store.set_site(site.url());
        store.set_steam(&steam);
        store.offers = {make_offer("cape", "Ash Cape"), make_offer("hood", "Hood")};
        store.toggle();
    }
    // Frames until the status reads so.
    bool status_becomes(const std::string& wanted)
    {
        return store_test::eventually([&] {
            frame();
            return store.status == wanted;
        });
    }
    // Gives the bodies posted to one path in the order they came. A body that is not JSON throws
    // and so fails the test.
    std::vector<nlohmann::json> bodies(const std::string& path) const
    {
        std::vector<nlohmann::json> out;
        for (const auto& r : site.requests())
            if (r.path == path)
                out.push_back(nlohmann::json::parse(r.body));
        return out;
    }

    // Must stay above xdg, whose initialiser reads this folder's path; members are built in the
    // order they are declared.
    zorl::test::temp_dir config;
    vessarine::test::scoped_env xdg{"XDG_CONFIG_HOME", config.path().string()};
    zorl::test::test_site site;
    store_test::fake_steam steam;
};

TEST_F(store_steam_flow, a_confirmed_purchase_finishes_only_its_own_order)
{
    site.answer("POST", "/game/steam/buy", 200, R"({"order": "77"})");
    site.answer("POST", "/game/steam/finish", 200, R"({"state": "completed", "token": "paid.tok"})");
    ASSERT_TRUE(click("Buy"));
    EXPECT_EQ(store.status, "Asking Steam...");
    ASSERT_TRUE(status_becomes("Confirm the purchase in the Steam overlay."));
    // The site names the order as a string, "77", and the panel keeps it as a number to compare
    // with Steam's answers.
    EXPECT_EQ(store.steam_order, 77u);
    EXPECT_NE(text().find("withSteam..."), std::string::npos);
    const nlohmann::json buy = {{"token", store_test::signed_in_token}, {"product", "cape"}, {"language", "german"}};
    // at(0) throws when no request was made, where [0] would read past the end.
    EXPECT_EQ(bodies("/game/steam/buy").at(0), buy);

    steam.answers = {{5, true}};
    frame();
    EXPECT_TRUE(steam.answers.empty());
    EXPECT_EQ(store.steam_order, 77u); // another order's answer is dropped
    EXPECT_TRUE(bodies("/game/steam/finish").empty());

    // The panel's own order sits between two strangers. One frame must empty the queue, act on 77
    // and ignore 6 and 78, including the refusal that comes after the match.
    steam.answers = {{6, false}, {77, true}, {78, false}};
    frame();
    EXPECT_TRUE(steam.answers.empty());
    // Zero stands for no order awaiting Steam's answer; it is reset as soon as the answer is
    // taken, before the site has confirmed.
    EXPECT_EQ(store.steam_order, 0u);
    ASSERT_TRUE(status_becomes("Thank you! It is yours."));
    const nlohmann::json finish = {{"token", store_test::signed_in_token}, {"order", "77"}, {"authorised", true}};
    // Comparing the whole list also proves that the finish was posted just once.
    EXPECT_EQ(bodies("/game/steam/finish"), std::vector<nlohmann::json>{finish});
    EXPECT_EQ(store.buying, "");
    EXPECT_EQ(vessarine::net::load_token(), "paid.tok");
    EXPECT_EQ(client.sent, (std::vector<std::string>{"token refresh paid.tok"}));
}

TEST_F(store_steam_flow, cancelled_refused_and_orderless_purchases_end_with_the_sites_word)
{
    site.answer("POST", "/game/steam/buy", 200, R"({"order": "9"})");
    site.answer("POST", "/game/steam/finish", 200, R"({"state": "cancelled"})");
    ASSERT_TRUE(click("Buy"));
    ASSERT_TRUE(status_becomes("Confirm the purchase in the Steam overlay."));
    steam.answers = {{9, false}};
    frame();
    // The refusal in the overlay shows at once, but the site is still told; its "cancelled" state
    // then brings the final words.
    EXPECT_EQ(store.status, "Cancelled.");
    ASSERT_TRUE(status_becomes("Nothing was bought."));
    EXPECT_EQ(store.buying, "");
    EXPECT_TRUE(client.sent.empty());

    struct refusal {
        int status;
        const char* body;
        const char* shown;
    };
    // The site's own error text is shown when there is one, and a general sentence when a refusal
    // carries none. A 200 without an order, or with one such as "-1" that is no valid number,
    // counts as no purchase.
    for (const refusal& r :
         {refusal{403, R"({"error": "No such product."})", "No such product."},
          refusal{500, "{}", "The website refused."}, refusal{200, "{}", "The website named no purchase."},
          refusal{200, R"({"order": "-1"})", "The website named no purchase."}}) {
        site.answer("POST", "/game/steam/buy", r.status, r.body);
        ASSERT_TRUE(click("Buy", 1));
        // Shows that a new purchase really began; the last two cases end in the same words, so the
        // status alone could be left from the case before.
        EXPECT_EQ(store.buying, "hood");
        ASSERT_TRUE(status_becomes(r.shown)) << store.status;
        EXPECT_EQ(store.buying, "");
        EXPECT_EQ(store.steam_order, 0u);
    }
}

TEST_F(store_steam_flow, each_opening_refreshes_the_token_once)
{
    site.answer("POST", "/game/token/refresh", 200, R"({"token": "fresh.tok"})");
    auto refreshes = [&] {
        std::size_t n = 0;
        for (const auto& r : site.requests())
            n += r.path == "/game/token/refresh";
        return n;
    };
    ASSERT_TRUE(store_test::eventually([&] {
        frame();
        return !client.sent.empty();
    }));
    EXPECT_EQ(client.sent, (std::vector<std::string>{"token refresh fresh.tok"}));
    EXPECT_EQ(vessarine::net::load_token(), ""); // no token file: none is made
    frame(5);
    EXPECT_EQ(refreshes(), 1u);

    // The next opening refreshes again, and now rewrites the file that exists.
    vessarine::net::save_token("remembered.tok");
    site.answer("POST", "/game/token/refresh", 200, R"({"token": "fresher.tok"})");
    // Closing and opening again is what allows another refresh; further frames in the same opening
    // do not.
    store.toggle();
    store.toggle();
    ASSERT_TRUE(store_test::eventually([&] {
        frame();
        return client.sent.size() == 2;
    }));
    EXPECT_EQ(client.sent.back(), "token refresh fresher.tok");
    EXPECT_EQ(vessarine::net::load_token(), "fresher.tok");
    // The request carries "fresh.tok", which the client took over from the first refresh, and not
    // "remembered.tok" from the file: the panel sends the client's token.
    const nlohmann::json refresh = {{"token", "fresh.tok"}};
    EXPECT_EQ(bodies("/game/token/refresh").back(), refresh);

    // A failed refresh changes nothing and is not tried again in this opening.
    site.answer("POST", "/game/token/refresh", 500, "{}");
    store.toggle();
    store.toggle();
    ASSERT_TRUE(store_test::eventually([&] {
        frame();
        // The count rises when the request reaches the site, before the panel has its answer.
        // Waiting for token_refresh to turn invalid as well makes sure the failure has been taken
        // in before the checks.
        return refreshes() == 3 && !store.token_refresh.valid();
    }));
    frame(5);
    EXPECT_EQ(refreshes(), 3u);
    EXPECT_EQ(client.sent.size(), 2u);
    EXPECT_EQ(vessarine::net::load_token(), "fresher.tok");
}

TEST_F(store_steam_flow, an_on_sale_answer_is_applied_only_while_the_window_is_drawn_open)
{
    // Polls the pending answer without taking it and without drawing, so the test decides when the
    // panel may apply it.
    auto fetched = [&] {
        return store_test::eventually(
            [&] { return store.on_sale_request.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    };
    // The opening in SetUp fetched before there was an answer: that fetch goes first.
    ASSERT_TRUE(fetched());
    // Takes the first fetch's answer out of the way, so that the next opening's fetch is the one
    // being watched.
    store.take_on_sale_answer();
    store.toggle();
    site.answer("GET", "/store/on-sale.json", 200, R"({"products": ["hood"]})");
    store.toggle();
    ASSERT_TRUE(fetched());
    store.toggle(); // closed
    // The answer is ready by now, yet frames drawn while closed must leave products unset.
    frame(3);
    EXPECT_FALSE(store.products.has_value());
    store.toggle();
    // text() draws a single frame, and the answer is applied in time for its rows: without a
    // "listed" entry, just the products on sale are shown, so the cape is gone.
    const std::string shown = text();
    EXPECT_EQ(store.products, (std::set<std::string>{"hood"}));
    EXPECT_EQ(shown.find("AshCape"), std::string::npos);
    EXPECT_NE(shown.find("Hood"), std::string::npos);
}

} // namespace
