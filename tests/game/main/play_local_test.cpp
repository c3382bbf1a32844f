// The whole game played as a player meets it: the real client against the local test
// server (the loopback game server's scripted world) and the test website, on an X
// server of the test's own, driven with X events (tests/game/main/local_play.h). Each
// step saves the screen in test-output/ (client_play_<step>.png) and checks what the
// server received.
#include "tests/game/main/local_play.h"

#include <gtest/gtest.h>

#include <cmath>

namespace client_play_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vessarine::net::message_kind;
using vessarine::test::box;
using vessarine::test::count_in;
using vessarine::test::find_in;
using vessarine::test::pixel_spot;
using vessarine::test::rgba8;
using vessarine::test::run;
using vessarine::test::runs_in;
using vessarine::test::screen_image;
namespace places = vessarine::test::places;

const std::string running_line = "vessarine-vevoze: drawing props to,";

// The window's places that the steps look at. The trader's counter is 780 x 460 in
// the middle: its column of pictures of what is for sale starts at its left, under the
// header. The bag's cells, six to a row at the window's right.
constexpr box counter_icons{255, 250, 300, 500};
constexpr int bag_slot_y = 299;
constexpr int bag_slot_x(int slot) { return 875 + slot * 125 / 2; }
int in_bag_slot(const screen_image& s, int slot, const vessarine::test::pixel_test& test)
{
    return count_in(s, {bag_slot_x(slot), bag_slot_y, bag_slot_x(slot) + 46, bag_slot_y + 44}, test);
}
bool bag_shows_drink(const screen_image& s) { return in_bag_slot(s, 0, vessarine::test::health_red) > 100; }
// The target's frame at the top of the window, its health bar red while it lives.
bool target_alive(const screen_image& s) { return count_in(s, {510, 48, 770, 58}, vessarine::test::health_red) > 500; }

// The trade dialog's bronze button (Next, then Buy, left of Cancel), in the dialog
// that sits in the middle over the counter.
std::optional<pixel_spot> trade_button(const screen_image& s)
{
    return find_in(s, {450, 380, 830, 560}, vessarine::test::bronze_face);
}

// The game menu, 280 wide in the window's middle: its first button, Resume, has the
// bronze face (a row of it across the button), and the others follow one under
// another, their letters in bronze: Options, Disconnect, and Exit under a rule.
constexpr box menu_box{505, 280, 775, 540};
std::optional<pixel_spot> menu_resume(const screen_image& s)
{
    for (int y = menu_box.y0; y < menu_box.y1; ++y) {
        const box row{menu_box.x0, y, menu_box.x1, y + 1};
        if (count_in(s, row, vessarine::test::bronze_face) >= 60)
            return find_in(s, row, vessarine::test::bronze_face);
    }
    return std::nullopt;
}

// The leave window's buttons: their letters are in bronze, over the sky.
using places::exit_button;
using places::log_out_button;
bool has_letters(const screen_image& s, box b) { return count_in(s, b, vessarine::test::bronze) > 15; }

// The field's ratlings and where each stands (the scripted world's), and where the
// hero looks at them from: past them, so that the camera behind the hero (it looks
// down the z axis) has both ahead of it, whatever the frame rate did to the way there.
struct ratling {
    std::uint32_t id;
    float x, z;
};
const ratling field_ratlings[] = {{zorl::test::world_first_monster, 0, -57},
                                  {zorl::test::world_first_monster + 1, 5, -52}};
constexpr float watch_x = 2.5f, watch_z = -44;

// A monster's health bar has nothing written over it; a player's has the name a few
// pixels above (and the guild's over that): near a hundred light pixels, where the
// tips of the grass behind a monster's bar light a few.
bool label_over(const screen_image& s, pixel_spot bar)
{
    const auto letter = [](rgba8 c) { return c.r + c.g + c.b > 330 && !vessarine::test::health_red(c); };
    return count_in(s, {std::max(0, bar.first - 16), std::max(0, bar.second - 30), bar.first + 80, bar.second - 3},
                    letter) > 40;
}

// The monsters' bars over the world, the nearest the camera (lowest) first.
std::vector<pixel_spot> monster_bars(const screen_image& s)
{
    std::vector<pixel_spot> out;
    for (const pixel_spot& bar : vessarine::test::world_health_bars(s)) {
        if (!label_over(s, bar))
            out.push_back(bar);
    }
    std::sort(out.begin(), out.end(), [](const pixel_spot& a, const pixel_spot& b) { return a.second > b.second; });
    return out;
}

// The target's bar over the world: the bar inside the frame of the target's light
// yellow, two pixels wide and three out from the bar. The place of the bar's left end.
std::optional<pixel_spot> target_bar(const screen_image& s)
{
    const auto frame = [&](int x, int y) {
        const rgba8 c = s.at(x, y);
        return c.r > 225 && c.g > 210 && c.b > 60 && c.b < 150;
    };
    const auto run = [&](int x, int y, int dx, int dy, int n) {
        for (int i = 0; i < n; ++i) {
            if (!frame(x + i * dx, y + i * dy))
                return false;
        }
        return true;
    };
    for (int y = 0; y + 6 < places::window_height; ++y) {
        for (int x = 0; x + 30 < places::window_width; ++x) {
            if (places::in_hud(x, y) || !run(x, y, 1, 0, 30) || !run(x, y + 1, 1, 0, 30) || !run(x, y, 0, 1, 6))
                continue;
            return pixel_spot{x + 3, y + 3};
        }
    }
    return std::nullopt;
}

TEST(client_play, signs_in_creates_a_hero_and_plays)
{
    vessarine::test::local_world world;
    vessarine::test::local_client play(world, "client_play");
    ASSERT_TRUE(play.ready()) << "no X server of the test's own (Xvfb), or no window: " << play.output();
    ASSERT_TRUE(play.wait_until([&] { return world.log().hello().has_value(); })) << play.output();
    ASSERT_TRUE(play.wait_to_print(running_line));
    ASSERT_TRUE(play.wait_for_front());
    play.shot("front");

    // Sign in with a name and password: the site makes the account, the game server
    // takes the site's token.
    play.click(640, 427);
    play.type("Ann");
    play.click(640, 481);
    play.type("secret1");
    play.shot("credentials");
    play.tap(XK_Return);
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::login_token); })) << play.output();
    ASSERT_TRUE(play.wait_for_new_hero_card()) << play.output();
    play.shot("new_hero");
    EXPECT_TRUE(fs::exists(play.token_file())) << "the sign-in was not remembered";

    // A hero named Tamsin, a magician of the humans (the card's first choices).
    play.click(1062, 237);
    play.type("Tamsin");
    play.click(1062, 522);
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::create_character); }));
    const auto created = play.received(message_kind::create_character).front();
    vessarine::net::message_reader asked(created);
    EXPECT_EQ(asked.get_string(), "Tamsin");
    EXPECT_EQ(asked.get_string(), "humans");
    EXPECT_EQ(asked.get_string(), "magician");
    ASSERT_TRUE(play.wait_for_hero_list()) << "no Enter the World button";
    play.shot("hero_list");

    // Into the town, beside Vell the merchant.
    ASSERT_TRUE(play.enter_world()) << "no hero's health bar in the HUD: " << play.output();
    ASSERT_TRUE(play.has_received(message_kind::enter_world));
    const auto town = play.shot("town");
    ASSERT_TRUE(town);

    // A few steps forward, still within his reach: the server hears where the hero went.
    ASSERT_TRUE(play.walk_to(6, 6, 2)) << play.moves_text();
    play.shot("walked");

    // Talking to him opens his counter, and the bag beside it; its first row for sale
    // is the small health draught, its red picture at the row's start.
    ASSERT_TRUE(play.press_until(XK_e, [&] { return play.printed("Vell,:,Merchant") >= 1; })) << play.output();
    const auto counter = play.sight(
        "counter", [](const screen_image& s) { return find_in(s, counter_icons, vessarine::test::health_red); });
    ASSERT_TRUE(counter) << "no counter";
    const pixel_spot drink_row = counter->at;
    EXPECT_GT(count_in(counter->image,
                       {drink_row.first - 4, drink_row.second, drink_row.first + 16, drink_row.second + 20},
                       vessarine::test::health_red),
              100)
        << "the first row's picture is no red draught";

    // Its row asks how many (the draught stacks): one, Next, then Buy in the
    // confirmation, each the dialog's bronze button.
    play.click(drink_row.first + 90, drink_row.second + 4);
    const auto next = play.sight("trade_amount", trade_button);
    ASSERT_TRUE(next) << "no trade dialog";
    play.click(next->at.first + 20, next->at.second + 10);
    const auto buy = play.sight("trade_confirm", [&](const screen_image& s) {
        const auto button = trade_button(s);
        return button && button->second != next->at.second ? button : std::nullopt;
    });
    ASSERT_TRUE(buy) << "no confirmation";
    play.click(buy->at.first + 20, buy->at.second + 10);
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::trader_buy); }));
    const auto purchase = play.received(message_kind::trader_buy).front();
    vessarine::net::message_reader bought(purchase);
    EXPECT_EQ(bought.get_string(), "merchant");
    EXPECT_EQ(bought.get_string(), zorl::test::world_drink);
    EXPECT_EQ(bought.get_u32(), 1u);
    EXPECT_EQ(play.received(message_kind::trader_buy).size(), 1u);

    // Left, to the middle of the street: out of his reach the counter closes, and the
    // bag, left open, holds the draught in its first slot.
    ASSERT_TRUE(play.walk_to(0, 6, 2)) << play.moves_text();
    const auto with_drink = play.shot_when("bag_drink", bag_shows_drink);
    ASSERT_TRUE(with_drink) << "no draught in the bag";
    ASSERT_TRUE(play.press_until(
        XK_b, [&] { return play.screen_shows([](const screen_image& s) { return !bag_shows_drink(s); }); }));

    // Back through the gate's portal, to the field.
    ASSERT_TRUE(play.travel_through(0, 34)) << play.moves_text() << play.output();
    const auto travel = play.received(message_kind::travel).front();
    EXPECT_EQ(vessarine::net::message_reader(travel).get_string(), "wildmark");
    ASSERT_TRUE(play.wait_to_print("vessarine-vevoze: entered,The Wildmark")) << play.output();
    ASSERT_TRUE(play.wait_for_world()) << "no HUD in the field";
    // Past the ratlings, which then stand ahead of the camera (a key still held as the
    // hero went through the portal may have carried it on: it walks from where it is).
    ASSERT_TRUE(play.walk_to(watch_x, watch_z, 1.5f)) << play.moves_text();
    play.shot("field");

    // A monster's health bar over the world, wherever the way there left the camera,
    // once it stands still (the same place twice running): a click on the monster
    // under it makes it the target, and the bar's first skill strikes it until it has
    // taken the two blows that kill it. The bar found first may be the other one's, or
    // a click may miss; each bar seen is tried, the nearest first.
    const auto field = play.sight("field_ratling", [](const screen_image& s) {
        const auto bars = monster_bars(s);
        return bars.empty() ? std::nullopt : std::optional<pixel_spot>(bars.front());
    });
    ASSERT_TRUE(field) << "no ratling's health bar";
    EXPECT_TRUE(vessarine::test::health_red(field->image.at(335, places::bar_y))) << "the hero is not whole";
    const auto casts_at = [&](std::uint32_t id) {
        int n = 0;
        for (const auto& frame : play.received(message_kind::cast)) {
            vessarine::net::message_reader r(frame);
            r.get_string();
            const std::uint8_t target = r.get_u8();
            n += r.get_u32() == id && target == 0 ? 1 : 0;
        }
        return n;
    };
    const auto struck = [&]() -> const ratling* {
        for (const ratling& r : field_ratlings) {
            if (casts_at(r.id) > 0)
                return &r;
        }
        return nullptr;
    };
    std::optional<pixel_spot> ratling_bar;
    for (const pixel_spot& bar : monster_bars(field->image)) {
        // Under its bar, from the bar's middle down to where the body stands.
        for (const int below : {40, 80, 120, 20}) {
            const int x = bar.first + 30, y = std::min(bar.second + below, places::window_height - 1);
            if (!play.click_until(
                    x, y, [&] { return play.screen_shows(target_alive); }, 20s))
                continue;
            // The target: the first skill goes at it, the key held down until the
            // client casts (a press while the bar cools down does nothing).
            if (play.press_until(
                    XK_1, [&] { return struck() != nullptr; }, 45s)) {
                ratling_bar = bar;
                break;
            }
            play.tap(XK_Escape); // not a monster (no cast): let it go
        }
        if (ratling_bar)
            break;
    }
    ASSERT_TRUE(ratling_bar) << "no ratling became the target and was struck" << play.output();
    const ratling& target = *struck();
    const ratling& other = target.id == field_ratlings[0].id ? field_ratlings[1] : field_ratlings[0];

    // Up to it before the blow that kills it. Its loot lies where it falls, and a closed
    // chest lasts 20 s of the client's time: on a slow machine the way there after the
    // kill can take longer. The hero stands two metres beside it, on the side away from
    // the other ratling; its bar there is the one in the target's frame.
    const float side_x = target.x + (other.x < target.x ? 2.0f : -2.0f);
    const auto beside = [&] {
        const auto at = play.last_move();
        const float d = at ? std::hypot(at->x - target.x, at->z - target.z) : 99.0f;
        return d >= 1.0f && d <= 2.8f;
    };
    for (int tries = 0; tries < 4 && !beside(); ++tries)
        play.walk_to(side_x, target.z, 0.75f);
    ASSERT_TRUE(beside()) << play.moves_text();
    const auto near_bar = play.sight("beside_ratling", target_bar);
    ASSERT_TRUE(near_bar) << "no target's frame over a ratling beside the hero";
    ratling_bar = near_bar->at;

    for (int tries = 0; tries < 20 && casts_at(target.id) < 2; ++tries) {
        const std::size_t before = play.received(message_kind::cast).size();
        play.press_until(
            XK_1, [&] { return play.received(message_kind::cast).size() > before; }, 30s);
    }
    ASSERT_EQ(casts_at(target.id), 2) << play.output();
    // It bit back: the hero's bar has lost its end. And its own bars are empty or gone,
    // over it and in the target's frame.
    const auto after_kill = play.shot_when("ratling_killed", [&](const screen_image& s) {
        return vessarine::test::health_red(s.at(290, places::bar_y)) &&
            !vessarine::test::health_red(s.at(335, places::bar_y)) && !target_alive(s) &&
            count_in(
                s, {ratling_bar->first - 10, ratling_bar->second - 4, ratling_bar->first + 70, ratling_bar->second + 5},
                vessarine::test::health_red) == 0;
    });
    ASSERT_TRUE(after_kill) << "the hero is whole, or the ratling's health bar stayed";

    // Its loot lies where it fell, within the hero's reach: the client picks it up (the
    // player's setting), and the bag shows it after the draught.
    EXPECT_EQ(casts_at(other.id), 0) << "the other ratling was struck too";
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::take_loot); }))
        << play.moves_text() << play.output();
    play.shot("looted");
    // The bag's second and third slots hold the pelts' tan pictures; the fourth is empty.
    const auto pelts_shown = [](const screen_image& s) {
        return in_bag_slot(s, 1, vessarine::test::tan) > 100 && in_bag_slot(s, 2, vessarine::test::tan) > 100;
    };
    ASSERT_TRUE(play.press_until(XK_b, [&] { return play.screen_shows(pelts_shown); })) << "no pelts in the bag";
    const auto bag = play.shot_when("bag", pelts_shown);
    ASSERT_TRUE(bag);
    EXPECT_TRUE(bag_shows_drink(*bag)) << "the draught left the bag's first slot";
    EXPECT_EQ(in_bag_slot(*bag, 3, vessarine::test::tan), 0) << "something in the bag's fourth slot";

    // Gorm's line in the chat window, empty in the town before.
    EXPECT_EQ(count_in(*town, {70, 608, 345, 628}, vessarine::test::bright), 0);
    EXPECT_GT(count_in(*bag, {70, 608, 345, 628}, vessarine::test::bright), 60) << "no chat line from Gorm";
    ASSERT_TRUE(play.press_until(
        XK_b, [&] { return play.screen_shows([](const screen_image& s) { return !bag_shows_drink(s); }); }));

    // Back through the field's portal, ahead of the camera, to the town.
    ASSERT_TRUE(play.travel_through(0, -72)) << play.moves_text() << play.output();
    const auto home = play.received(message_kind::travel).back();
    EXPECT_EQ(vessarine::net::message_reader(home).get_string(), "dorazid");
    ASSERT_TRUE(play.wait_to_print("vessarine-vevoze: entered,Dorazid", 2)) << play.output();
    // The HUD again (the bar's right part: its left is under the health figures).
    ASSERT_TRUE(play.wait_for_pixel(290, places::bar_y, vessarine::test::health_red));
    play.shot("back_in_town");

    // Signing out. No window of the back step's order is open, and the target went
    // with the field's ratlings: Escape opens the game menu.
    ASSERT_TRUE(play.press_until(XK_Escape, [&] {
        return play.screen_shows([](const screen_image& s) { return menu_resume(s).has_value(); });
    })) << "no game menu";
    const auto menu = play.sight("menu", menu_resume);
    ASSERT_TRUE(menu) << "no game menu";
    // Disconnect, the third of its buttons.
    const std::vector<run> rows = runs_in(menu->image, {menu_box.x0, menu->at.second, menu_box.x1, menu_box.y1},
                                          vessarine::test::bronze_face, false);
    ASSERT_GE(rows.size(), 4u) << "the menu has not its four buttons";
    const std::vector<run> letters = runs_in(menu->image, {menu_box.x0, rows[2].from, menu_box.x1, rows[2].to + 1},
                                             vessarine::test::bronze_face, true, 12);
    play.click((letters.front().from + letters.back().to) / 2, (rows[2].from + rows[2].to) / 2);
    ASSERT_TRUE(play.wait_until([&] { return play.has_received(message_kind::leave_world); })) << play.output();
    EXPECT_EQ(play.printed("vessarine-vevoze: leaving the world"), 1);

    // The heroes view, its leave window with Log out beside Exit.
    const auto heroes = play.shot_when("heroes_again", [](const screen_image& s) {
        return vessarine::test::bronze(s.at(600, 644)) && has_letters(s, log_out_button) && has_letters(s, exit_button);
    });
    ASSERT_TRUE(heroes) << "no heroes view with Log out";
    play.click((log_out_button.x0 + log_out_button.x1) / 2, (log_out_button.y0 + log_out_button.y1) / 2);

    // The credentials card again (its browser button in bronze), the leave window with
    // Exit alone, and the sign-in forgotten.
    const auto signed_out = play.shot_when("signed_out", [](const screen_image& s) {
        return vessarine::test::bronze(s.at(640, 300)) && !has_letters(s, log_out_button) &&
            has_letters(s, exit_button);
    });
    ASSERT_TRUE(signed_out) << "no credentials card";
    EXPECT_FALSE(fs::exists(play.token_file())) << "the sign-in was kept";

    // Exit ends the program cleanly (under the sanitizers: with nothing to report).
    play.click((exit_button.x0 + exit_button.x1) / 2, (exit_button.y0 + exit_button.y1) / 2);
    const auto end = play.process().finish();
    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_EQ(end.err.find("Sanitizer"), std::string::npos) << end.err;
    EXPECT_EQ(end.err.find("runtime error"), std::string::npos) << end.err;
}

// Signed in and in the town when the server goes away: the client shows the
// connection's error and is back on the front screen.
TEST(client_play, a_server_that_dies_mid_session_leaves_the_player_on_the_front_screen)
{
    vessarine::test::local_world world;
    vessarine::test::local_client play(world, "client_play");
    ASSERT_TRUE(play.ready()) << "no X server of the test's own (Xvfb), or no window: " << play.output();
    ASSERT_TRUE(play.sign_in_and_create("Bram"));
    ASSERT_TRUE(play.enter_world());

    // The front screen's card (its browser button in bronze), and under its buttons
    // the connection's error in red.
    world.stop_server();
    const auto shot = play.shot_when("server_gone", [&](const screen_image& s) {
        return !vessarine::test::health_red(s.at(places::bar_x, places::bar_y)) &&
            vessarine::test::bronze(s.at(640, 300)) && find_in(s, {470, 636, 600, 656}, vessarine::test::ember);
    });
    ASSERT_TRUE(shot) << "no card with the connection's error";
    EXPECT_TRUE(play.process().running());
}

} // namespace
} // namespace client_play_test
