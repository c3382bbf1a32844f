// Saved pictures of the four item windows and the game master's item list with the
// fixture's items, drawn in the game's fonts and theme by ImGui's GL renderer:
// test-output/gl_item_windows_*.png.
#include "game/net/client.h"
#include "game/ui/altar_panel.h"
#include "game/ui/bag_panel.h"
#include "game/ui/gm_panel.h"
#include "game/ui/market_counter.h"
#include "game/ui/marketplace_panel.h"

#include "tests/game/ui/item_windows_fixture.h"
#include "tests/support/gl_test.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/imgui_picture.h"
#include "tests/support/test_game_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vessarine {
namespace {

using zorl::test::rgba8;

// The sizes below are measured against this display, so a change here moves the positions the
// tests expect: the bag's left edge at 1280 - 424 = 856, the marketplace's at (1280 - 620) / 2 =
// 330.
constexpr int picture_width = 1280, picture_height = 800;

// Gives each test its own ImGui frame, picture surface and bag over the GL context of the base
// class. A test fills the bag, lets shoot() draw and save a panel, then checks the window's place,
// the drawn text and the number of pixels in a given colour.
class gl_item_windows : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        // The base class goes first, because the frame and the picture made below need its GL
        // context.
        gl_test::SetUp();
        frame = std::make_unique<zorl::test::imgui_frame>(ImVec2(picture_width, picture_height));
        fonts = frame->use_game_fonts();
        shot = std::make_unique<zorl::test::panel_picture>(picture_width, picture_height);
        test::load_fixture_items();
        hero.set_wearer("warrior", test::fixture_attributes(20, 30, 10, 5));
        hero.set_coins(1234);
    }
    void TearDown() override
    {
        // The definitions are reached through a function and outlive the test, so they are emptied
        // here. The picture and the frame are then released in reverse order of making, before the
        // base class finishes.
        item_defs().clear();
        shot.reset();
        frame.reset();
        gl_test::TearDown();
    }

    // Draws a few frames, keeps the last as the picture and answers its pixels.
    void shoot(const std::string& name, const std::function<void()>& draw)
    {
        // A failed ASSERT leaves this helper but not the test that called it, which goes on to its
        // own checks.
        ASSERT_TRUE(shot->ok());
        // Three frames run first because a window that sizes itself shows from its second frame.
        // The fourth, drawn after new_frame(), is the one rendered.
        frame->step(draw, 3);
        shot->new_frame();
        frame->step(draw);
        shot->render(name, backdrop);
    }
    // Pixels inside the rectangle for which the test holds.
    template <class F>
    int count(ImVec2 min, ImVec2 max, F test) const
    {
        // Bounds are cut to whole pixels and the far edge is left out: from 10.7 to 13.2 the
        // columns 10, 11 and 12 are tested. An empty rectangle gives 0.
        int n = 0;
        for (int y = static_cast<int>(min.y); y < static_cast<int>(max.y); ++y)
            for (int x = static_cast<int>(min.x); x < static_cast<int>(max.x); ++x)
                if (test(shot->at(x, y)))
                    ++n;
        return n;
    }
    // The two rarity tests cannot both hold for one pixel, since this one needs red below 130 and
    // the violet one red above 150.
    static bool rare_blue(rgba8 p) { return p.b > 200 && p.r < 130 && p.g > 120 && p.g < 190; }
    static bool epic_violet(rgba8 p) { return p.r > 150 && p.b > 190 && p.g < 140; }

    // Made once the GL context stands.
    std::unique_ptr<zorl::test::imgui_frame> frame;
    std::unique_ptr<zorl::test::panel_picture> shot;
    bool fonts = false;
    // Too dark for the colour tests in this file, so backdrop showing inside a rectangle adds
    // nothing to a count.
    rgba8 backdrop{40, 60, 50, 255};
    std::unique_ptr<icon_cache> icons = test::blank_icons();
    bag hero;
};

TEST_F(gl_item_windows, the_bag_with_worn_gear_stacks_and_levels)
{
    ASSERT_TRUE(fonts);
    hero.add("sword", 1, 2);
    hero.add("axe", 3, 1);
    hero.add("arrows", 37);
    hero.add("potion", 4);
    hero.add("mail", 1);
    ASSERT_EQ(hero.wear("mail", 0), wear_result::worn_ok);
    bag_panel panel;
    panel.set_open(true);
    shoot("gl_item_windows_bag", [&] { panel.draw(ImVec2(picture_width, picture_height), hero, *icons); });

    ImVec2 min, max;
    ASSERT_TRUE(frame->window_rect("Bag", min, max));
    EXPECT_EQ(min.x, picture_width - 424);
    EXPECT_EQ(min.y, 60);
    // The rare sword's and the epic axes' edges and glows.
    EXPECT_GT(count(min, max, rare_blue), 100);
    EXPECT_GT(count(min, max, epic_violet), 100);
    // Outside the window the backdrop is untouched.
    EXPECT_TRUE(zorl::test::near(shot->at(100, 100), backdrop, 1));
    // The needles are written without blanks, so a number is followed directly by its word, as in
    // "1234coins".
    const std::string shown = frame->drawn_text();
    EXPECT_NE(shown.find("+2"), std::string::npos);
    EXPECT_NE(shown.find("37"), std::string::npos);
    EXPECT_NE(shown.find("1234coins"), std::string::npos) << shown;
}

TEST_F(gl_item_windows, the_altar_with_swords_on_the_bench)
{
    ASSERT_TRUE(fonts);
    hero.add("sword", 3, 1);
    hero.add("axe", 2, 1);
    altar_panel altar;
    altar.set_title("Rezirad");
    altar.open();
    const auto draw = [&] { altar.draw(hero, nullptr); };
    // The button has to be on screen before its centre can be looked up. Two axes are too few to
    // combine, so the swords have the one "lay out" button.
    frame->step(draw, 2);
    ImVec2 at;
    ASSERT_TRUE(frame->text_centre("lay out", at));
    frame->click(at, draw);
    // The outcome is set by hand and nothing is combined, so all three swords stay on the bench.
    // The four frames of shoot() take about 0.07 s, well within the 0.75 s the flash lasts.
    altar.show_outcome(false);
    shoot("gl_item_windows_altar", draw);

    ImVec2 min, max;
    ASSERT_TRUE(frame->window_rect("Rezirad###forge", min, max));
    // The enabled bench cells' gold outlines and the red failure flash.
    const int gold = count(min, max, [](rgba8 p) { return p.r > 180 && p.g > 140 && p.g < 190 && p.b < 100; });
    const int red = count(min, max, [](rgba8 p) { return p.r > 170 && p.g < 110 && p.b < 100; });
    EXPECT_GT(gold, 200);
    EXPECT_GT(red, 30);
    const std::string shown = frame->drawn_text();
    EXPECT_NE(shown.find("40%chance"), std::string::npos) << shown;
    EXPECT_NE(shown.find("failed--onelost"), std::string::npos);
}

TEST_F(gl_item_windows, the_counter_with_stock_and_the_bag)
{
    ASSERT_TRUE(fonts);
    hero.set_coins(20);
    hero.add("arrows", 20);
    hero.add("axe", 1);
    hero.add("charm", 1);
    trader merchant = test::fixture_trader();
    market_counter counter;
    counter.open(&merchant);
    shoot("gl_item_windows_counter", [&] { counter.draw(hero, nullptr); });

    ImVec2 min, max;
    // ImGui shows the part before "###" and takes the window's identity from the rest; the lookup
    // uses the full name.
    ASSERT_TRUE(frame->window_rect("Hedda the Merchant###counter", min, max));
    EXPECT_NEAR(max.x - min.x, 780, 1);
    EXPECT_NEAR((min.x + max.x) * 0.5f, picture_width * 0.5f, 1);
    // Prices above the 20 coins in the warning colour; the epic axe's name.
    const int warning =
        count(min, max, [](rgba8 p) { return p.r > 180 && p.g > 80 && p.g < 130 && p.b > 60 && p.b < 110; });
    EXPECT_GT(warning, 40);
    EXPECT_GT(count(min, max, epic_violet), 20);
    const std::string shown = frame->drawn_text();
    // The hero carries a charm, but it is bound and must not be listed for sale.
    EXPECT_EQ(shown.find("BoundCharm"), std::string::npos);
}

TEST_F(gl_item_windows, the_marketplace_with_an_offer)
{
    ASSERT_TRUE(fonts);
    auto log = std::make_shared<zorl::test::session_log>();
    zorl::test::test_game_server server(zorl::test::scripted_session(log, false));
    net::client connection;
    connection.connect("127.0.0.1", server.port());
    // Applies what has arrived, then asks the condition, until it holds or 30 seconds have passed.
    // A silent server thus fails the ASSERT instead of hanging the test.
    const auto pump_until = [&](auto done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            connection.apply_received();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    };
    ASSERT_TRUE(pump_until([&] { return connection.state() == net::connection_state::connected; }));
    connection.send_login("ardo", "secret");
    // Each request waits for the answer to the one before; without this wait characters()[0] could
    // read an empty list.
    ASSERT_TRUE(pump_until([&] { return !connection.characters().empty(); }));
    connection.send_enter_world(connection.characters()[0].id);
    ASSERT_TRUE(pump_until([&] { return !connection.market_offers().empty(); }));

    marketplace_panel market;
    market.set_open(true);
    shoot("gl_item_windows_market", [&] { market.draw(picture_width, hero, connection); });
    // Stopped after the picture is taken, because the panel draws its offers from the connection.
    connection.stop();

    ImVec2 min, max;
    ASSERT_TRUE(frame->window_rect("Marketplace", min, max));
    EXPECT_EQ(min.x, (picture_width - 620) * 0.5f);
    EXPECT_EQ(min.y, 70);
    // Gorm's rare sword +1 is named in its glow colour.
    EXPECT_GT(count(min, max, rare_blue), 30);
    EXPECT_NE(frame->drawn_text().find("Gorm"), std::string::npos);
}

TEST_F(gl_item_windows, the_game_masters_item_list_names_each_item_beside_its_rarity)
{
    ASSERT_TRUE(fonts);
    gm_panel panel;
    panel.open();
    shoot("gl_item_windows_game_master", [&] { panel.draw({}, {}, {}); });
    // Each row: the swatch, the name in the item's colour, then its rarity, dimmed.
    ImVec2 name_min, name_max;
    ASSERT_TRUE(frame->text_rect("IronSword", name_min, name_max)) << frame->drawn_text();
    ASSERT_NE(frame->drawn_text().find("IronSwordrare"), std::string::npos) << frame->drawn_text();
    ImVec2 suffix_min, suffix_max;
    // This takes the first "rare" drawn. The two checks that follow tie it to the sword's row:
    // right of the name and on the same line.
    ASSERT_TRUE(frame->text_rect("rare", suffix_min, suffix_max, 0));
    EXPECT_GT(suffix_min.x, name_max.x + 2) << "the rarity is drawn over the name";
    EXPECT_LT(std::abs(suffix_max.y - name_max.y), 1.5f) << "not on the name's line";
    // In the picture: the name's blue stands alone where the name is, and no blue
    // reaches into the dimmed rarity word.
    EXPECT_GT(count(name_min, name_max, rare_blue), 20);
    // One blue pixel here would mean that the name runs into the rarity.
    EXPECT_EQ(count(suffix_min, suffix_max, rare_blue), 0);
    // Looks for greyish pixels. The rare blue cannot pass, as its blue exceeds its red by more
    // than 70.
    EXPECT_GT(count(suffix_min, suffix_max, [](rgba8 p) { return p.r > 90 && std::abs(p.r - p.b) < 60; }), 10);
}

} // namespace
} // namespace vessarine
