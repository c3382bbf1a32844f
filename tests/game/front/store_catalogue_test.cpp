// The store's offer list and on-sale state: what the store reads of the skins
// catalogue (boosts first, the level rules, any bad element empties the list), how
// an on-sale document changes what is shown and sold, and the fetch against the
// loopback test site with good, malformed and failing answers.
#include "game/front/store_panel.h"

#include "game/net/site_address.h"
#include "tests/game/front/store_test_support.h"
#include "tests/support/cuts.h"
#include "tests/support/paths.h"
#include "tests/support/test_site.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using vessarine::store_panel;

// Flattens the offers to one string so that order, count and all five fields are compared at once.
// An offer with only an id reads "cape||||0;": empty name, class and description, then the level.
std::string describe(const std::vector<store_panel::offer>& offers)
{
    std::string out;
    for (const auto& o : offers)
        out += o.id + "|" + o.name + "|" + o.class_name + "|" + o.description + "|" + std::to_string(o.level) + ";";
    return out;
}

TEST(store_catalogue, reads_boosts_first_with_the_stores_own_rules)
{
    struct reading {
        const char* text;
        const char* expected;
    };
    // Fractions are cut towards zero (12.9 gives 12, -3.7 gives -3) and true counts as 1.
    // 4294967297 is 2^32 + 1 and so reads as 1, while 4294967295 has all low bits set and reads as
    // -1. "boosts" may be absent but "skins" may not. A missing field takes its default, whereas a
    // null or wrongly typed one counts as broken.
    const reading readings[] = {
        // Boosts after skins in the file still come first; a skin's "level" and a
        // boost's "class" are not read.
        {R"({"skins": [{"id": "halo", "name": "Halo", "class": "priest", "level": 5, "description": "Bright."},
                       {"id": "cape"}],
             "boosts": [{"id": "boost_20", "name": "Twenty", "level": 12.9, "class": "rogue"}]})",
         "boost_20|Twenty|||12;halo|Halo|priest|Bright.|0;cape||||0;"},
        {R"({"boosts": [{"level": true}, {"level": false}, {}, {"level": -3.7}], "skins": []})",
         "||||1;||||0;||||0;||||-3;"},
        // Integers keep their low 32 bits; a huge fraction wraps the same way.
        {R"({"boosts": [{"level": 4294967297}, {"level": 4294967295}, {"level": -4294967297},
                        {"level": 18446744073709551615}, {"level": 4294967298.5}], "skins": []})",
         "||||1;||||-1;||||-1;||||-1;||||2;"},
        {R"({"skins": [{"id": "a", "level": "high", "extra": [1]}]})", "a||||0;"},
        // Anything broken empties the whole list, the boosts already read included.
        {R"({"boosts": [{"id": "b", "level": "12"}], "skins": [{"id": "a"}]})", ""},
        {R"({"boosts": [{"id": "b", "level": 10}]})", ""},
        {R"({"boosts": [{"id": "b", "level": 10}], "skins": [{"id": "a"}, 7]})", ""},
        {R"({"skins": [{"id": "a", "name": 3}]})", ""},
        {R"({"skins": [{"id": "a", "class": null}]})", ""},
        {R"({"boosts": [{"id": "b", "description": false}], "skins": []})", ""},
        {R"({"boosts": [{"id": "b", "level": null}], "skins": []})", ""},
        {R"({"skins": {"id": "a"}})", ""},
        {R"({"boosts": 3, "skins": []})", ""},
        {R"([{"skins": []}])", ""},
        {"{\"skins\": [{\"id\": \"a\"}] /* comment */}", ""},
        {"{\"skins\": [{\"id\": \"a\"}]", ""},
        {"", ""},
    };
    for (const reading& r : readings)
        EXPECT_EQ(describe(vessarine::read_store_offers(r.text)), r.expected) << r.text;
}

TEST(store_catalogue, every_cut_of_a_catalogue_or_an_answer_reads_as_nothing)
{
    const std::string catalogue = R"({"boosts": [{"id": "b", "level": 3}], "skins": [{"id": "a", "name": "A"}]})";
    // The whole text must give two offers first, otherwise the empty results for the cuts would
    // prove nothing.
    ASSERT_EQ(vessarine::read_store_offers(catalogue).size(), 2u);
    zorl::test::for_each_cut(std::string_view(catalogue),
                             [](std::string_view cut) { EXPECT_TRUE(vessarine::read_store_offers(cut).empty()); });

    // Carries all four parts an answer can have, so a cut that got through would show in at least
    // one of the fields checked below.
    const std::string answer = R"({"products": ["a"], "listed": ["a", "b"], "waiting": {"b": "soon"},
                                   "badges": {"a": {"text": "new", "tone": "ember"}}})";
    zorl::test::for_each_cut(std::string_view(answer), [](std::string_view cut) {
        // A new store for each cut, so nothing applied by one could hide or fake the result of the
        // next.
        store_panel store;
        store.selected = "x";
        store.apply_on_sale(std::string(cut));
        EXPECT_FALSE(store.products.has_value());
        EXPECT_FALSE(store.listed.has_value());
        EXPECT_TRUE(store.waiting.empty());
        EXPECT_TRUE(store.badges.empty());
        // A rejected answer leaves even the selection alone, although "x" is no offer of this
        // store.
        EXPECT_EQ(store.selected, "x");
    });
}

TEST(store_catalogue, the_file_is_read_under_the_data_root)
{
    zorl::test::temp_dir dir;
    dir.write("skins/catalog.json", R"({"skins": [{"id": "cape", "name": "Cape"}], "boosts": [{"id": "b20"}]})");
    store_panel store;
    store.set_data_root(dir.path().string());
    store.load_catalogue();
    EXPECT_TRUE(store.catalogue_loaded);
    EXPECT_EQ(describe(store.offers), "b20||||0;cape|Cape|||0;");

    store_panel missing;
    missing.set_data_root((dir.path() / "nowhere").string());
    missing.load_catalogue();
    // A file that is not there still counts as loaded, with an empty list, so the flag says that
    // reading was tried and not that offers exist.
    EXPECT_TRUE(missing.catalogue_loaded);
    EXPECT_TRUE(missing.offers.empty());
}

// Four offers built by hand, with no site and no file. Until a test applies an answer the store
// has no on-sale state at all, which is different from an empty one.
class on_sale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: later tests reach the skins by index, cape at 1, halo at 2 and hood
        // at 3.
        for (const char* id : {"b20", "cape", "halo", "hood"}) {
            store_panel::offer o;
            o.id = id;
            // Apart from its id, the level is the only thing that sets the boost apart from the
            // skins here.
            o.level = std::string(id) == "b20" ? 20 : 0;
            store.offers.push_back(o);
        }
    }
    // Lists the offers the store would show, in their order, and marks those that are shown but
    // cannot be bought. Each entry ends in a space, so the expected strings do too.
    std::string shown() const
    {
        std::string out;
        for (const auto& o : store.offers)
            if (store.is_listed(o))
                out += o.id + (store.is_on_sale(o.id) ? " " : "(not on sale) ");
        return out;
    }

    store_panel store;
};

TEST_F(on_sale, products_and_listed_decide_what_is_shown_and_sold)
{
    EXPECT_EQ(shown(), "b20 cape halo hood "); // before any answer: everything
    // With no products known, nothing is held back, not even an id that is in no offer.
    EXPECT_TRUE(store.is_on_sale("anything at all"));

    // "products" must be present and an array for an answer to count. A lone "listed" is therefore
    // ignored instead of hiding the other three offers.
    for (const char* unchanged : {R"({"listed": ["cape"]})", R"({"products": "cape"})", "not json", "[1, 2]"}) {
        store.apply_on_sale(std::string(unchanged));
        EXPECT_EQ(shown(), "b20 cape halo hood ") << unchanged;
        // The set must stay absent and not become empty, since an empty set would mean that
        // nothing is sold.
        EXPECT_FALSE(store.products.has_value());
    }
    store.apply_on_sale(std::nullopt); // the fetch failed
    EXPECT_EQ(shown(), "b20 cape halo hood ");

    // Only the products, the number skipped and the duplicate collapsed.
    store.apply_on_sale(std::string(R"({"products": ["cape", 3, "b20", "cape"]})"));
    EXPECT_EQ(store.products, (std::set<std::string>{"b20", "cape"}));
    // Without "listed", what is shown falls back to what is sold.
    EXPECT_EQ(shown(), "b20 cape ");

    // An announced offer: shown, not sold, with its notice; the rest of "waiting"
    // and the badges rebuilt from this answer alone.
    store.badges["cape"] = {"old", false};
    // With no products nothing is sold, and only the hood is listed. Of the four badges two are
    // kept: halo's has no text and b20's is not an object. The cape keeps its badge though it is
    // not listed, as badges are not filtered by what is shown.
    store.apply_on_sale(std::string(
        R"({"products": [], "listed": ["hood", 4], "waiting": {"hood": "At midsummer.", "cape": 5},
            "badges": {"hood": {"text": "New", "tone": "Ember"}, "halo": {"tone": "ember"}, "b20": "x",
                       "cape": {"text": "Hot", "tone": "ember"}}})"));
    EXPECT_EQ(shown(), "hood(not on sale) ");
    EXPECT_EQ(store.waiting, (std::map<std::string, std::string>{{"hood", "At midsummer."}}));
    ASSERT_EQ(store.badges.size(), 2u);
    EXPECT_EQ(store.badges.at("hood").text, "New");
    EXPECT_FALSE(store.badges.at("hood").ember); // "Ember" is not "ember"
    EXPECT_TRUE(store.badges.at("cape").ember);

    // A later answer without "listed" shows only the products again.
    store.apply_on_sale(std::string(R"({"products": ["halo"]})"));
    // Each accepted answer replaces the whole state, so parts it leaves out are cleared and not
    // carried over from the answer before.
    EXPECT_FALSE(store.listed.has_value());
    EXPECT_EQ(shown(), "halo ");
    EXPECT_TRUE(store.waiting.empty());
    EXPECT_TRUE(store.badges.empty());
}

TEST_F(on_sale, the_websites_notes_and_badges_are_kept_as_one_bounded_line)
{
    // Far longer than the 32 characters that are kept of a badge.
    const std::string long_word(4000, 'N');
    // These are raw strings, so the backslash escapes reach the JSON parser as written and become
    // control characters only there. The carriage return and line feed together turn into one
    // space. The escape character is dropped, but the printable "[2J" after it stays.
    store.apply_on_sale(R"({"products": [], "listed": ["hood"], "waiting": {"hood": "At\r\nmidsummer.\u001b[2J"},
        "badges": {"hood": {"text": ")" +
                        long_word + R"("}, "cape": {"text": "New\nnow"}}})");
    EXPECT_EQ(store.waiting.at("hood"), "At midsummer.[2J");
    // The dots come on top of the 32 characters, so a shortened badge is 35 long.
    EXPECT_EQ(store.badges.at("hood").text, std::string(32, 'N') + "...");
    EXPECT_EQ(store.badges.at("cape").text, "New now");
}

TEST_F(on_sale, a_selection_no_longer_listed_is_cleared)
{
    store.selected = "cape";
    store.apply_on_sale(std::string(R"({"products": ["cape"], "listed": ["cape", "halo"]})"));
    EXPECT_EQ(store.selected, "cape");
    // The cape is still among the products, yet the selection goes: being listed decides, not
    // being on sale.
    store.apply_on_sale(std::string(R"({"products": ["cape"], "listed": ["halo"]})"));
    EXPECT_EQ(store.selected, "");
    // Applying an answer only clears a selection that is gone. Choosing another is this separate
    // step, and halo is the only skin left to choose.
    store.settle_selection();
    EXPECT_EQ(store.selected, "halo");
}

TEST_F(on_sale, the_selection_prefers_the_last_listed_skin_for_the_wearer)
{
    store.offers[1].class_name = "warrior"; // cape
    store.offers[2].class_name = "priest";  // halo
    store.offers[3].class_name = "warrior"; // hood
    struct pick {
        const char* wearer;
        const char* answer; // nothing: no answer applied
        const char* expected;
        const char* for_everyone = ""; // an offer whose class is taken off for the pick
    };
    // Among the listed skins that fit the wearer the last one wins: cape and hood both fit a
    // warrior, so hood is picked, and cape once the answer leaves hood out. If none fits, the
    // first listed skin is taken.
    const pick picks[] = {
        {"warrior", nullptr, "hood"},
        {"priest", nullptr, "halo"},
        {"magician", nullptr, "cape"}, // none for the class: the first listed skin
        {"", nullptr, "cape"},
        {"warrior", R"({"products": ["halo", "cape"]})", "cape"},
        {"warrior", R"({"products": ["b20"]})", ""}, // a boost is never selected
        // A skin of no class fits every wearer, before the first listed of another's.
        {"magician", nullptr, "halo", "halo"},
        {"warrior", nullptr, "hood", "halo"}, // the later of the two that fit
        {"priest", nullptr, "halo", "cape"},
    };
    for (const pick& p : picks) {
        // Each row starts from a store with no selection, as settling is tested as a first choice
        // here.
        store_panel fresh;
        fresh.offers = store.offers;
        // Rows without for_everyone hold an empty string, which matches none of the four ids, so
        // their classes stay as they are.
        for (store_panel::offer& o : fresh.offers)
            if (o.id == p.for_everyone)
                o.class_name.clear();
        fresh.wearer_class = p.wearer;
        if (p.answer)
            fresh.apply_on_sale(std::string(p.answer));
        fresh.settle_selection();
        EXPECT_EQ(fresh.selected, p.expected) << p.wearer << " " << (p.answer ? p.answer : "") << " " << p.for_everyone;
    }
}

TEST_F(on_sale, google_play_product_ids_find_their_offer)
{
    // Google Play product ids cannot contain hyphens, so the store has to match an underscore form
    // of its own id.
    store.offers[1].id = "cape-of-ash";
    EXPECT_EQ(store.offer_for_product("cape_of_ash"), "cape-of-ash");
    // Only the converted form is looked up, and with exact case. The offer's own id is no product
    // id, and an unmatched one gives an empty string.
    EXPECT_EQ(store.offer_for_product("cape-of-ash"), "");
    EXPECT_EQ(store.offer_for_product("Cape_of_ash"), "");
}

TEST(store_on_sale_fetch, a_held_answer_waits_for_the_window_and_blocks_a_new_fetch)
{
    zorl::test::test_site site;
    site.answer("GET", "/store/on-sale.json", 200, R"({"products": ["cape"], "badges": {"cape": {"text": "-20%"}}})");
    store_panel store;
    // Trailing slashes are taken off the address, so that paths can be added to it without
    // doubling them.
    store.set_site(site.url("///"));
    EXPECT_EQ(store.site, site.url());

    store.toggle(); // opens: the fetch starts
    ASSERT_TRUE(store.on_sale_request.valid());
    // Waiting for zero seconds only asks whether the answer has arrived and does not take it, so
    // the request is still held afterwards.
    ASSERT_TRUE(store_test::eventually(
        [&] { return store.on_sale_request.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    store.toggle(); // closed before anything applied it
    // The site now answers differently, so a second fetch would show up as halo in place of cape.
    site.answer("GET", "/store/on-sale.json", 200, R"({"products": ["halo"]})");
    store.toggle(); // the finished fetch is still held: no new one
    store.take_on_sale_answer();
    EXPECT_EQ(store.products, (std::set<std::string>{"cape"}));
    EXPECT_EQ(store.badges.at("cape").text, "-20%");
    EXPECT_EQ(site.requests().size(), 1u);
    // Once the answer is taken the request is empty again, and the next fetch can start.
    EXPECT_FALSE(store.on_sale_request.valid());
}

TEST(store_on_sale_fetch, failing_and_malformed_answers_change_nothing)
{
    zorl::test::test_site site;
    store_panel store;
    store.set_site(site.url());
    // Gives the store something to lose, so that "changes nothing" can be seen.
    store.apply_on_sale(std::string(R"({"products": ["cape"], "waiting": {"hood": "soon"}})"));
    struct case_ {
        int status;
        const char* body;
    };
    // The 404 carries a well-formed document, which would empty the products if the status were
    // not checked. The 200 answers fail on their bodies instead: one is cut short, one has an
    // object for "products" and one is not JSON.
    for (const case_& c : {case_{404, R"({"products": []})"}, case_{500, ""}, case_{200, "{\"products\": [\"ha"},
                           case_{200, R"({"products": {"halo": 1}})"}, case_{200, "<html>oops</html>"}}) {
        site.answer("GET", "/store/on-sale.json", c.status, c.body);
        store.ask_what_is_on_sale();
        ASSERT_TRUE(store_test::eventually(
            [&] { return store.on_sale_request.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        // Must be taken in each round, even when it failed, because a held answer would block the
        // next fetch.
        store.take_on_sale_answer();
        EXPECT_EQ(store.products, (std::set<std::string>{"cape"})) << c.status << " " << c.body;
        EXPECT_EQ(store.waiting.at("hood"), "soon");
    }
    // One request for each of the five cases: a failure is not retried on its own, nor does it
    // stop later fetches.
    EXPECT_EQ(site.requests().size(), 5u);
    EXPECT_EQ(site.requests()[0].path, "/store/on-sale.json");
}

// The local test website's document, made from the game's own catalogue: the store
// shows every offer, sells all but the last skin, which waits with its notice, and
// puts the badge beside the first.
TEST(store_on_sale_fetch, the_local_site_announces_the_last_skin_of_the_catalogue)
{
    zorl::test::test_site site;
    site.store_on_sale();
    store_panel store;
    store.set_data_root((zorl::test::binary_dir() / "assets").string());
    store.set_site(site.url());
    store.load_catalogue();
    // With fewer than two offers the first and the last would be the same, and the badge and the
    // notice could not be told apart.
    ASSERT_GE(store.offers.size(), 2u);
    store.ask_what_is_on_sale();
    ASSERT_TRUE(store_test::eventually(
        [&] { return store.on_sale_request.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    store.take_on_sale_answer();
    ASSERT_TRUE(store.products.has_value());
    // A reference into the list, so the loop can recognise the last offer by its address. The list
    // must not change while it is in use.
    const store_panel::offer& last = store.offers.back();
    for (const store_panel::offer& o : store.offers) {
        EXPECT_TRUE(store.is_listed(o)) << o.id;
        EXPECT_EQ(store.is_on_sale(o.id), &o != &last) << o.id;
    }
    EXPECT_EQ(store.waiting, (std::map<std::string, std::string>{{last.id, "Arrives with the winter fair."}}));
    ASSERT_EQ(store.badges.size(), 1u);
    EXPECT_EQ(store.badges.begin()->first, store.offers.front().id);
    EXPECT_TRUE(store.badges.begin()->second.ember);
}

TEST(store_purchase_address, encodes_the_id_and_subject_and_goes_only_to_a_secure_site)
{
    // Letters, digits and "_.~-" pass unchanged, and all else is written byte by byte, so the two
    // UTF-8 bytes of the accented letter give two codes.
    EXPECT_EQ(vessarine::net::percent_encode("a-Z_9.~ /?&=%+é"), "a-Z_9.~%20%2F%3F%26%3D%25%2B%C3%A9");

    store_panel store;
    store.set_site("https://shop.example.com/");
    // The slashes inside the id are encoded, so the dots between them cannot act as a step up in
    // the path.
    EXPECT_EQ(store.purchase_address("cape/../x y", "acct 7+"),
              "https://shop.example.com/store/buy/cape%2F..%2Fx%20y?account=acct%207%2B");
    // Dots are not encoded, so an id of just ".." would remain a step up. It is refused with an
    // empty address, as is an empty id.
    EXPECT_EQ(store.purchase_address("..", "acct"), "");
    EXPECT_EQ(store.purchase_address("", "acct"), "");
    // Plain http is accepted for the loopback address, which the local test site uses, but not for
    // the named host below.
    store.set_site("http://127.0.0.1:8080");
    EXPECT_EQ(store.purchase_address("cape", "a"), "http://127.0.0.1:8080/store/buy/cape?account=a");
    store.set_site("http://shop.example.com");
    EXPECT_EQ(store.purchase_address("cape", "a"), "");
}

} // namespace
