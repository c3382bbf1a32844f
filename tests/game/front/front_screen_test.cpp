// The front screen's per-frame decisions, driven frame by frame with a stand-in
// client moving through the connection states, against the loopback test website:
// the remembered token, the password and browser tokens and "Remember me", the
// Steam flow, the automatic sign-in, creating a hero, the boosts and the words the
// cards show.
#include "game/front/front_screen.h"

#include "game/net/token_file.h"
#include "tests/game/front/front_test_link.h"
#include "tests/game/net/scoped_env.h"
#include "tests/support/paths.h"
#include "tests/support/test_site.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using namespace vessarine;
using front_test::fake_link;
using front_test::fake_steam;
using state = net::connection_state;
using strings = std::vector<std::string>;

// Packs the bytes into six-bit groups, high bits first, and maps each group to a letter of the
// URL-safe alphabet. A single "{" is 0x7B: its top six bits give 30, "e", and the two left over
// give 48, "w", so the result is "ew".
std::string base64url(std::string_view bytes)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : bytes) {
        // The accumulator is never masked. At most four unread bits are left from the byte before,
        // so twelve bits matter at most, and the older ones shift out of the unsigned value
        // without harm.
        bits = (bits << 8) | c;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += alphabet[(bits >> count) & 63];
        }
    }
    // Two or four bits may be left over. They are moved to the top of a last six-bit group filled
    // with zeros, and no "=" padding follows, as the parts of a web token carry none.
    if (count > 0)
        out += alphabet[(bits << (6 - count)) & 63];
    return out;
}

// Builds a token of three parts joined by dots, of which just the middle one varies: a JSON object
// whose exp is now plus the given seconds. With 3600 it expires in an hour; the other two parts
// are constants, so nothing here signs the token.
std::string token_expiring_in(std::int64_t seconds)
{
    // exp counts seconds since the Unix epoch, so the wall clock is needed here; the steady clock
    // used for the time limit below has no such fixed start.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return "eyJhbGciOiJIUzI1NiJ9." + base64url("{\"exp\":" + std::to_string(now + seconds) + "}") + ".c2ln";
}

class front_screen_flow : public ::testing::Test {
protected:
    // Members are built in the order they are declared, not in the order written here: home must
    // exist before config reads its path, and link before screen is handed its address. Reordering
    // the declarations would break this.
    front_screen_flow() : config("XDG_CONFIG_HOME", home.path().string()), screen(&link, "") {}

    // Runs frame until done holds (a frame is one call of frame), at most 5 s.
    bool frames_until(const std::function<void()>& frame, const std::function<bool()>& done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < limit) {
            // The frame runs before the check, so done sees the state that this frame left, and at
            // least one frame runs even when done already holds.
            frame();
            if (done())
                return true;
            // The site's answers arrive from background tasks that the frames merely poll; the
            // short sleep gives them time instead of spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The loop for tests where step_sign_in alone makes up a frame; the Steam tests pass their own
    // frame to frames_until.
    bool sign_in_until(const std::function<bool()>& done)
    {
        return frames_until([&] { screen.step_sign_in(); }, done);
    }

    // Destruction runs backwards through these four: the screen goes while its client still lives,
    // and the environment variable is put back before its directory goes.
    zorl::test::temp_dir home;
    test::scoped_env config;
    fake_link link;
    front_screen screen;
};

// Follows a saved token through one whole start: left alone until connected, exchanged at the
// site, saved in its new form and sent to the client. The later frames and the request count show
// that none of this happens twice.
TEST_F(front_screen_flow, a_remembered_token_is_refreshed_written_back_and_sent_once)
{
    zorl::test::test_site site;
    site.answer("POST", "/game/token/refresh", 200, R"({"token":"fresh.token.two"})");
    screen.set_site(site.url());
    // An hour of life is well above the 60 seconds at which a token is left alone, so this one
    // qualifies for a refresh.
    net::save_token(token_expiring_in(3600));

    // Nothing is tried before the client is connected.
    for (state st : {state::offline, state::connecting}) {
        link.st = st;
        screen.step_sign_in();
    }
    EXPECT_FALSE(screen.stored_token_tried);
    link.st = state::connected;
    // The first connected frame merely starts the refresh; a later one finds the answer and sends
    // the login, hence the loop rather than a single step.
    ASSERT_TRUE(sign_in_until([&] { return !link.sent.empty(); }));
    EXPECT_EQ(link.take_sent(), strings{"login token fresh.token.two"});
    EXPECT_EQ(net::load_token(), "fresh.token.two");
    EXPECT_TRUE(screen.token_sent);
    EXPECT_FALSE(screen.token_refresh.valid()); // the future is dropped once taken
    for (int frame = 0; frame < 5; ++frame)
        screen.step_sign_in();
    EXPECT_TRUE(link.sent.empty());
    ASSERT_EQ(site.requests().size(), 1u);

    // Signed in: the mark that a token went is cleared, so a later "Try again" is free;
    // so it is when the connection the token went on is lost before any answer.
    link.st = state::logged_in;
    // settle_sent_token clears the mark on two different states, logged_in here and failed below.
    // The token is sent again in between to set the mark anew, or the second check would prove
    // nothing.
    screen.settle_sent_token();
    EXPECT_FALSE(screen.token_sent);
    link.st = state::connected;
    screen.sign_in_with_token("fresh.token.two");
    link.st = state::failed;
    screen.settle_sent_token();
    EXPECT_FALSE(screen.token_sent);
}

// A failed refresh must not cost the player the sign-in: the old token is sent instead and the
// file keeps it. The second half takes the other branch, where the token has too little life left
// to be used at all.
TEST_F(front_screen_flow, an_empty_refresh_answer_sends_the_old_token_and_short_lived_tokens_stay_put)
{
    zorl::test::test_site site;
    site.answer("POST", "/game/token/refresh", 500, "{}");
    screen.set_site(site.url());
    const std::string old = token_expiring_in(3600);
    net::save_token(old);
    link.st = state::connected;
    ASSERT_TRUE(sign_in_until([&] { return !link.sent.empty(); }));
    EXPECT_EQ(link.take_sent(), strings{"login token " + old});
    EXPECT_EQ(net::load_token(), old);

    // A token valid for 60 seconds or less is neither refreshed nor sent, and stays.
    fake_link other;
    other.st = state::connected;
    // A second screen is needed because the first has already spent its one try at the stored
    // token. Both share the site, so the request count staying at 1 shows that this screen asked
    // for nothing.
    front_screen later(&other, "");
    later.set_site(site.url());
    // Exactly on the limit: 60 seconds left counts as too short, and any time that passes before
    // the check can only lower it.
    const std::string brief = token_expiring_in(60);
    net::save_token(brief);
    for (int frame = 0; frame < 5; ++frame)
        later.step_sign_in();
    EXPECT_TRUE(later.stored_token_tried);
    EXPECT_TRUE(other.sent.empty());
    EXPECT_EQ(net::load_token(), brief);
    EXPECT_EQ(site.requests().size(), 1u);
}

TEST_F(front_screen_flow, a_refreshed_token_is_written_back_whatever_remember_me_says)
{
    // The remembered token was kept when the player chose so; its fresh one replaces it.
    zorl::test::test_site site;
    site.answer("POST", "/game/token/refresh", 200, R"({"token":"fresh.token.two"})");
    screen.set_site(site.url());
    net::save_token(token_expiring_in(3600));
    screen.remember_me = false;
    link.st = state::connected;
    ASSERT_TRUE(sign_in_until([&] { return !link.sent.empty(); }));
    EXPECT_EQ(link.take_sent(), strings{"login token fresh.token.two"});
    EXPECT_EQ(net::load_token(), "fresh.token.two");
}

// A refusal text may already be standing when a token is sent. The test pins down that such an old
// refusal leaves the file alone, while a new one with identical words deletes it, so comparing the
// text alone would not be enough.
TEST_F(front_screen_flow, only_a_refusal_after_the_token_went_removes_the_token_file)
{
    link.st = state::connected;
    // Marks the stored token as already tried, so step_sign_in does not pick up the file saved
    // below and start a refresh of its own.
    screen.stored_token_tried = true;
    link.refuse("Wrong password."); // left over from an earlier try
    net::save_token("kept.token.one");
    screen.sign_in_with_token("kept.token.one");
    for (int frame = 0; frame < 3; ++frame)
        screen.step_sign_in();
    EXPECT_TRUE(screen.token_sent);
    EXPECT_EQ(net::load_token(), "kept.token.one");

    link.refuse("Wrong password."); // the same words, but the server's answer to this token
    screen.step_sign_in();
    EXPECT_FALSE(screen.token_sent);
    EXPECT_FALSE(std::filesystem::exists(net::token_path()));
}

// Runs the password sign-in once with "Remember me" on and once with it off, then with an empty
// name and with a refusal. The password field is emptied only when a token comes back; the name
// stays in all cases.
TEST_F(front_screen_flow, the_password_sign_in_keeps_or_forgets_its_token_and_the_password_until_it_succeeds)
{
    zorl::test::test_site site;
    site.answer("POST", "/game/password-sign-in", 200, R"({"token":"pass.word.token"})");
    screen.set_site(site.url());
    screen.stored_token_tried = true;
    link.st = state::connected;
    for (const bool remember : {true, false}) {
        SCOPED_TRACE(remember);
        // An older token is put in place before both passes. With remember on it must be
        // overwritten, and with it off the file must be gone, which shows that the old token is
        // removed and not just that the new one goes unsaved.
        net::save_token("old.token.here");
        // The client never reaches logged_in here, so the mark from the pass before would still be
        // set; it is cleared by hand.
        screen.token_sent = false;
        screen.remember_me = remember;
        std::snprintf(screen.name_field, sizeof screen.name_field, "%s", "ilse");
        std::snprintf(screen.password_field, sizeof screen.password_field, "%s", "secret");
        screen.press_sign_in();
        ASSERT_TRUE(screen.password_task.valid());
        EXPECT_STREQ(screen.password_field, "secret"); // what the player typed stays while it runs
        screen.press_sign_in();                        // one task at a time
        ASSERT_TRUE(sign_in_until([&] { return !link.sent.empty(); }));
        EXPECT_EQ(link.take_sent(), strings{"login token pass.word.token"});
        EXPECT_STREQ(screen.name_field, "ilse");
        EXPECT_STREQ(screen.password_field, ""); // signed in: the password goes
        if (remember) {
            EXPECT_EQ(net::load_token(), "pass.word.token");
        } else {
            EXPECT_FALSE(std::filesystem::exists(net::token_path()));
        }
    }
    const auto seen = site.requests();
    // Two passes with two presses each, yet two requests in all: the second press of each pass
    // started nothing.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].body.find("secret"), std::string::npos);

    // An empty name or password sends nothing; a refusal shows the site's words.
    site.answer("POST", "/game/password-sign-in", 401, R"({"error":"No such account."})");
    screen.token_sent = false;
    std::snprintf(screen.password_field, sizeof screen.password_field, "%s", "secret");
    screen.name_field[0] = 0;
    screen.press_sign_in();
    EXPECT_FALSE(screen.password_task.valid());
    std::snprintf(screen.name_field, sizeof screen.name_field, "%s", "ilse");
    screen.press_sign_in();
    ASSERT_TRUE(sign_in_until([&] { return !screen.sign_in_error.empty(); }));
    EXPECT_EQ(screen.sign_in_error, "No such account.");
    EXPECT_TRUE(link.sent.empty());
    // Refused: both fields keep what was typed, to be mended and sent again.
    EXPECT_STREQ(screen.name_field, "ilse");
    EXPECT_STREQ(screen.password_field, "secret");
}

// Walks steam_step through both of its paths. Signing in goes 0, 1 while the ticket is awaited, 2
// while the site answers, and back to 0; linking does the same through 3 and 4.
TEST_F(front_screen_flow, steam_signs_in_links_and_reports_a_missing_ticket)
{
    zorl::test::test_site site;
    site.answer("POST", "/game/steam/sign-in", 200, R"({"token":"steam.web.token"})");
    site.answer("POST", "/game/steam/link", 200, R"({})");
    screen.set_site(site.url());
    fake_steam steam;
    screen.set_steam(&steam);
    const auto frame = [&] { screen.update_steam_sign_in(); };

    // Not connected: nothing starts. Connected: the automatic start, once.
    link.st = state::connecting;
    frame();
    EXPECT_EQ(screen.steam_step, 0);
    link.st = state::connected;
    // The same call that first sees the connection also asks for the ticket, so the step is 1 as
    // soon as it returns.
    frame();
    EXPECT_EQ(screen.steam_step, 1);
    EXPECT_EQ(steam.asked, strings{"vessarine-site"});
    frame(); // waiting for the ticket
    EXPECT_EQ(screen.steam_step, 1);
    steam.answer("0aff00");
    frame();
    EXPECT_EQ(screen.steam_step, 2);
    ASSERT_TRUE(frames_until(frame, [&] { return screen.steam_step == 0; }));
    EXPECT_EQ(link.take_sent(), strings{"login token steam.web.token"});
    ASSERT_EQ(site.requests().size(), 1u);
    EXPECT_EQ(site.requests()[0].body, R"({"create":false,"persona":"Ilse","ticket":"0aff00"})");
    // The stored token is never tried through Steam.
    screen.step_sign_in();
    EXPECT_FALSE(screen.stored_token_tried);

    // A missing ticket: the message, and the step goes back to 0. No second automatic start.
    screen.token_sent = false;
    // The automatic start is already spent, so the ticket is asked for directly. That makes two
    // requests to Steam so far, and the idle frames below must not add a third.
    screen.ask_steam_ticket();
    steam.ticket_state = 3;
    frame();
    EXPECT_EQ(screen.steam_step, 0);
    EXPECT_EQ(screen.steam_message, "Steam would not say who you are. Is it still running?");
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(steam.asked.size(), 2u);

    // Linking: the browser's token while through Steam, then signed in: 0 -> 3 in the same call.
    screen.link_token = "browser.web.token";
    link.st = state::logged_in;
    frame();
    EXPECT_EQ(screen.steam_step, 3);
    EXPECT_EQ(steam.asked.size(), 3u);
    steam.answer("beef");
    frame();
    EXPECT_EQ(screen.steam_step, 4);
    ASSERT_TRUE(frames_until(frame, [&] { return screen.steam_step == 0; }));
    EXPECT_EQ(screen.link_message, "Your Steam account now signs in as this account.");
    EXPECT_TRUE(screen.link_token.empty());
    EXPECT_EQ(site.requests().back().body, R"({"ticket":"beef","token":"browser.web.token"})");
}

// Three answers that must not lead to a login: an account unknown to the site, a refusal with its
// own words, and a good token that arrives after the connection has gone.
TEST_F(front_screen_flow, steam_answers_first_time_refusal_and_a_token_while_not_connected)
{
    zorl::test::test_site site;
    screen.set_site(site.url());
    fake_steam steam;
    screen.set_steam(&steam);
    screen.steam_tried = true; // no automatic start
    link.st = state::connected;
    const auto frame = [&] { screen.update_steam_sign_in(); };
    struct row {
        int status;
        const char* body;
        state when_answered;
        bool first_time;
        const char* message;
        strings sent;
    };
    // The first row carries a token as well as the unknown flag, to show that the flag wins. The
    // last has a usable token but an offline client, so it is dropped without a message.
    const row rows[] = {
        {200, R"({"token":"t","unknown":true})", state::connected, true, "", {}},
        {403, R"({"error":"Banned for a day."})", state::connected, false, "Banned for a day.", {}},
        {200, R"({"token":"late.token"})", state::offline, false, "", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.body);
        site.answer("POST", "/game/steam/sign-in", r.status, r.body);
        screen.steam_first_time = false;
        link.st = state::connected;
        screen.ask_steam_ticket();
        steam.answer("aa");
        frame();
        ASSERT_EQ(screen.steam_step, 2);
        // The state changes only after the request is under way at step 2, so the answer is
        // handled in the new state while the request itself began on a live connection.
        link.st = r.when_answered;
        ASSERT_TRUE(frames_until(frame, [&] { return screen.steam_step == 0; }));
        EXPECT_EQ(screen.steam_first_time, r.first_time);
        EXPECT_EQ(screen.steam_message, r.message);
        EXPECT_EQ(link.take_sent(), r.sent);
    }
}

// While the browser sign-in is waiting, the automatic start is put off and not used up:
// steam_tried stays false, so it can still happen when the wait ends.
TEST_F(front_screen_flow, a_waiting_browser_sign_in_holds_the_automatic_steam_start_back)
{
    // A browser that only notes it was called.
    zorl::test::temp_dir bin;
    const auto script = bin.write("xdg-open", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // The script's directory comes first in PATH, so its xdg-open is found before an installed one
    // and no real browser opens. The rest of PATH is kept for the shell, and an unset PATH becomes
    // an empty string, since a null pointer must not be added to a std::string.
    test::scoped_env path("PATH", bin.path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : ""));
    zorl::test::test_site site;
    screen.set_site(site.url());
    fake_steam steam;
    screen.set_steam(&steam);
    link.st = state::connected;
    screen.browser.start(site.url());
    ASSERT_EQ(screen.browser.state(), net::browser_sign_in::waiting);
    for (int frame = 0; frame < 3; ++frame)
        screen.update_steam_sign_in();
    EXPECT_TRUE(steam.asked.empty());
    EXPECT_FALSE(screen.steam_tried);

    // Once it ends, the automatic start goes, once.
    screen.browser.stop();
    for (int frame = 0; frame < 3; ++frame)
        screen.update_steam_sign_in();
    EXPECT_EQ(steam.asked, strings{"vessarine-site"});
}

// Drives the unattended start from login to entering the world. Each step waits for what the
// client reports, and the account is made only after the login was refused, so a slow server does
// not cause one to be created.
TEST_F(front_screen_flow, the_automatic_sign_in_waits_for_a_refusal_before_making_the_account)
{
    screen.set_auto_sign_in("Ilse", "pw", "smorcs");
    EXPECT_STREQ(screen.name_field, "Ilse");
    EXPECT_STREQ(screen.password_field, ""); // not in the shown field
    EXPECT_EQ(screen.new_hero_side, 1);
    link.st = state::connected;
    // Feeds the time in slices of about 0.1 s, as frames would, because the screen adds up the
    // time it is given and reads no clock.
    const auto seconds = [&](float s) {
        for (float t = 0; t < s; t += 0.1f)
            screen.step_auto_sign_in(0.1f);
    };
    seconds(0.5f);
    EXPECT_TRUE(link.sent.empty()); // below 0.9 s
    // Brings the total to about 1 s, past the 0.9 s threshold that the first half second stayed
    // under.
    seconds(0.5f);
    EXPECT_EQ(link.take_sent(), strings{"login Ilse pw"});
    seconds(3.0f); // no answer yet: no account is made on a timer
    EXPECT_TRUE(link.sent.empty());
    link.refuse("No such account.");
    seconds(1.0f);
    EXPECT_EQ(link.take_sent(), strings{"create account Ilse pw"});
    // The password is held apart from the visible field for as long as it may be needed again: the
    // login and then the account creation both use it, after which it is wiped.
    EXPECT_TRUE(screen.auto_password.empty());

    link.st = state::logged_in;
    seconds(2.0f);
    EXPECT_EQ(link.take_sent(), strings{"create character Ilse smorcs magician"});
    // The hero's appearance in the list is what lets the sign-in go on; it enters with the id from
    // the list, 9.
    link.add_hero(9, "Ilse", "smorcs", "magician", 1);
    seconds(3.0f);
    EXPECT_EQ(link.take_sent(), strings{"enter world 9"});
}

// Covers the life of a create request: sent once, then "Create" stays locked until either a
// refusal or the new hero's arrival releases it.
TEST_F(front_screen_flow, create_awaits_the_new_hero_and_a_repeated_refusal_frees_create_again)
{
    link.st = state::logged_in;
    screen.settle_heroes();
    EXPECT_TRUE(screen.new_hero_open); // no heroes: the card opens by itself
    std::snprintf(screen.new_hero_name, sizeof screen.new_hero_name, "%s", "Ab");
    EXPECT_FALSE(screen.can_create());
    std::snprintf(screen.new_hero_name, sizeof screen.new_hero_name, "%s", "Borin");
    screen.calling = 7; // clamped: warrior
    screen.new_hero_side = 1;
    screen.press_create();
    EXPECT_EQ(link.take_sent(), strings{"create character Borin smorcs warrior"});
    EXPECT_TRUE(screen.awaiting_new_hero);
    EXPECT_FALSE(screen.can_create());

    // Refused twice with the same words: each refusal frees "Create".
    for (int refusal = 0; refusal < 2; ++refusal) {
        // Each pass frees the button, sends again, and then settles without a new refusal. That
        // last settle must leave the wait in place, though the old refusal text is still there.
        link.refuse("That name is taken.");
        screen.settle_create();
        EXPECT_FALSE(screen.awaiting_new_hero) << refusal;
        screen.press_create();
        screen.settle_create();
        EXPECT_TRUE(screen.awaiting_new_hero) << refusal;
        link.take_sent();
    }

    // The new hero is second in the list, so a chosen index of 1 shows that it was looked for and
    // not simply left at the first entry.
    link.add_hero(4, "Anna", "humans", "priest", 3);
    link.add_hero(5, "Borin", "smorcs", "warrior", 1);
    screen.settle_heroes();
    EXPECT_FALSE(screen.awaiting_new_hero);
    EXPECT_FALSE(screen.new_hero_open);
    EXPECT_EQ(screen.chosen_hero, 1);
    EXPECT_EQ(screen.stage_side(), "smorcs");
    screen.press_enter_world();
    EXPECT_EQ(link.take_sent(), strings{"enter world 5"});

    // The chosen index is clamped into the list, here and for the stage's side.
    screen.chosen_hero = 9;
    EXPECT_EQ(screen.stage_side(), "smorcs");
    screen.chosen_hero = -3;
    EXPECT_EQ(screen.stage_side(), "humans");
    screen.settle_heroes();
    EXPECT_EQ(screen.chosen_hero, 0);
}

// Logging out clears what could sign the player in again, the token file and the password, but
// keeps the name for the next try. It then reconnects, to the default address first and to the one
// given to set_server the second time.
TEST_F(front_screen_flow, log_out_forgets_the_token_and_password_and_reconnects)
{
    net::save_token("a.b.c");
    std::snprintf(screen.name_field, sizeof screen.name_field, "%s", "ilse");
    std::snprintf(screen.password_field, sizeof screen.password_field, "%s", "secret");
    screen.new_hero_open = true;
    screen.chosen_hero = 2;
    screen.log_out();
    EXPECT_FALSE(std::filesystem::exists(net::token_path()));
    EXPECT_STREQ(screen.name_field, "ilse");
    EXPECT_STREQ(screen.password_field, "");
    EXPECT_TRUE(screen.stored_token_tried);
    EXPECT_FALSE(screen.new_hero_open);
    EXPECT_EQ(screen.chosen_hero, 0);
    screen.set_server("10.1.2.3", 9000);
    screen.log_out();
    EXPECT_EQ(link.take_sent(), (strings{"connect 127.0.0.1 7777", "connect 10.1.2.3 9000"}));

    screen.exit_requested = true;
    // Reading the request also clears it, so one press of "Exit" is reported a single time.
    EXPECT_TRUE(screen.take_exit_request());
    EXPECT_FALSE(screen.take_exit_request());
}

TEST(front_screen_words, hero_names_callings_sides_and_level_names)
{
    struct name_row {
        const char* name;
        bool valid;
    };
    // The rows sit on both sides of the limits: 2 characters fail and 3 pass, 12 pass and 13 fail.
    // Letters outside ASCII are refused along with spaces and underscores.
    for (const name_row& r : {name_row{"ab", false}, name_row{"abc", true}, name_row{"Abc123XYZ789", true},
                              name_row{"Abc123XYZ7890", false}, name_row{"ab c", false}, name_row{"ab_c", false},
                              name_row{"Bj\xC3\xB6rn", false}, name_row{"", false}})
        EXPECT_EQ(is_valid_hero_name(r.name), r.valid) << r.name;

    // The lookups are exact, case included: an id that does not match falls back to "Adventurer",
    // or to "Humans" for a side, so the caller always has a word to show.
    EXPECT_STREQ(calling_name("rogue"), "Rogue");
    EXPECT_STREQ(calling_name("Rogue"), "Adventurer");
    EXPECT_STREQ(calling_name(""), "Adventurer");
    EXPECT_STREQ(side_word("smorcs"), "Smorcs");
    EXPECT_STREQ(side_word("Smorcs"), "Humans");

    // Underscores and hyphens turn into spaces and the letter after them is capitalised; a space
    // already there does not have that effect, so "old town" gains just its first capital. Doubled
    // separators stay doubled.
    EXPECT_EQ(readable_level_name("dark_forest-edge"), "Dark Forest Edge");
    EXPECT_EQ(readable_level_name("old town"), "Old town");
    EXPECT_EQ(readable_level_name("a__b"), "A  B");
    EXPECT_EQ(readable_level_name(""), "");

    EXPECT_EQ(boosts_to_spend(1), "1 boost to spend");
    EXPECT_EQ(boosts_to_spend(2), "2 boosts to spend");
    EXPECT_EQ(boosts_to_spend(0), "0 boosts to spend");

    char typed[16] = "Bo rin-the_1st";
    keep_letters_and_digits(typed);
    EXPECT_STREQ(typed, "Borinthe1st");
}

// The search takes list order, not the smallest fitting boost, and the boost's level must be
// strictly greater than the hero's. At level 5 the list 20, 10 gives "large"; at level 10 the list
// 10, 20 skips the equal one and also gives "large".
TEST(front_screen_words, the_first_boost_above_the_heros_level_wins)
{
    const std::vector<net::boost> ten_twenty{{"small", 10}, {"large", 20}};
    const std::vector<net::boost> twenty_ten{{"large", 20}, {"small", 10}};
    struct row {
        const std::vector<net::boost>* boosts;
        std::int64_t level;
        const char* expected; // null: none
    };
    for (const row& r : {row{&ten_twenty, 12, "large"}, row{&ten_twenty, 25, nullptr}, row{&ten_twenty, 5, "small"},
                         row{&twenty_ten, 5, "large"}, row{&twenty_ten, 20, nullptr}, row{&ten_twenty, 10, "large"}}) {
        const net::boost* b = boost_above(*r.boosts, r.level);
        // The null case is kept apart because a missing boost has no name to compare, and the
        // ASSERT stops the test before a null pointer would be read.
        if (r.expected) {
            ASSERT_NE(b, nullptr) << r.level;
            EXPECT_EQ(b->name, r.expected) << r.level;
        } else {
            EXPECT_EQ(b, nullptr) << r.level;
        }
    }
}

} // namespace
