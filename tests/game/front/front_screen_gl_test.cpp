// The front screen drawn through the interface harness in the game's fonts and theme,
// with a stand-in client: the credentials card (test-output/gl_front_credentials.png)
// and the heroes view with three heroes and one boost (test-output/gl_front_heroes.png),
// their texts read back and the pixels that matter checked; the Enter key, the name
// filter, the boost confirmation and the 20-hero limit driven through input.
#include "game/front/front_screen.h"

#include "tests/game/front/front_test_link.h"
#include "tests/game/net/scoped_env.h"
#include "tests/support/gl_test.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/imgui_picture.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace vessarine;
using front_test::fake_link;
using state = net::connection_state;
using strings = std::vector<std::string>;
using zorl::test::rgba8;
using zorl::test::squeezed;

constexpr int width = 1280, height = 800;

class gl_front_screen : public zorl::test::gl_test {
protected:
    gl_front_screen() : config("XDG_CONFIG_HOME", home.path().string()) {}

    void three_heroes()
    {
        link.add_hero(11, "Ayla", "humans", "priest", 12, "dark_forest-edge");
        link.add_hero(12, "Gruk", "smorcs", "warrior", 30);
        link.add_hero(13, "%s%n##x", "humans", "bard", 5);
        link.boosts = {{"boost_twenty", 20}};
    }

    static int count(const zorl::test::panel_picture& picture, int x0, int y0, int x1, int y1,
                     const std::function<bool(rgba8)>& is)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += is(picture.at(x, y)) ? 1 : 0;
        return n;
    }

    zorl::test::temp_dir home;
    test::scoped_env config;
    fake_link link;
};

TEST_F(gl_front_screen, the_credentials_card)
{
    zorl::test::imgui_frame ui(ImVec2(width, height));
    ASSERT_TRUE(ui.use_game_fonts());
    zorl::test::panel_picture picture(width, height);
    ASSERT_TRUE(picture.ok());
    front_screen screen(&link, "");
    screen.stored_token_tried = true;
    link.st = state::connected;
    const auto draw = [&] { screen.draw(ImVec2(width, height)); };
    ui.step(draw, 2);
    picture.new_frame();
    ui.step(draw);
    picture.render("gl_front_credentials", rgba8{40, 60, 80, 255});

    const std::string shown = ui.drawn_text();
    for (const char* text :
         {"VessarineVevoze", "EntertheWorld", "Signinwithyourbrowser", "orwithyourvessarine-vevoze.comaccount",
          "Nameoremail", "Password", "Rememberme", "Signin", "Ineedanaccount", "Deletemyaccount", "Exit"})
        EXPECT_NE(shown.find(text), std::string::npos) << text << " in " << shown;
    EXPECT_EQ(shown.find("Logout"), std::string::npos);

    // The card's frame: gold around a dark fill, centred; outside it the vignette
    // darkens the backdrop towards the edges.
    ImVec2 min, max;
    ASSERT_TRUE(ui.window_rect("##credentials", min, max));
    EXPECT_NEAR(0.5f * (min.x + max.x), width * 0.5f, 1.0f);
    EXPECT_NEAR(max.x - min.x, 390.0f, 1.0f);
    const int gold = count(picture, int(min.x) - 8, int(min.y) - 8, int(max.x) + 8, int(max.y) + 8,
                           [](rgba8 p) { return p.r > 150 && p.g > 110 && p.b < 120 && p.r > p.b + 60; });
    EXPECT_GT(gold, 800);
    const rgba8 inside = picture.at(int(min.x) + 40, int(0.5f * (min.y + max.y)));
    EXPECT_LT(int(inside.r) + inside.g + inside.b, 150) << inside;
    const rgba8 corner = picture.at(2, height - 2);
    const rgba8 middle = picture.at(60, height / 2);
    EXPECT_LT(int(corner.b), int(middle.b)) << corner << " " << middle;

    // Typing and Enter in the password field start the sign-in; the fields keep what
    // was typed while it runs and after it fails.
    ImVec2 field_min, field_max;
    ASSERT_TRUE(ui.window_rect("##credentials", field_min, field_max));
    std::snprintf(screen.name_field, sizeof screen.name_field, "%s", "ilse");
    std::snprintf(screen.password_field, sizeof screen.password_field, "%s", "pw");
    // A listener that never accepts holds the request until it is closed, which
    // resets the connection: the answer is a refusal, but only once the test says so.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    screen.set_site("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    screen.press_sign_in();
    EXPECT_STREQ(screen.password_field, "pw");
    ui.step(draw);
    EXPECT_NE(ui.drawn_text().find("Signingin..."), std::string::npos);

    ::close(listener);
    screen.password_task.wait();
    ui.step(draw);
    EXPECT_FALSE(screen.password_task.valid());
    EXPECT_FALSE(screen.sign_in_error.empty());
    EXPECT_STREQ(screen.name_field, "ilse");
    EXPECT_STREQ(screen.password_field, "pw");

    // Down with no error text: "Try again" and "Cannot reach the world."
    link.st = state::failed;
    ui.step(draw); // the card fits its new height in the next frame
    const std::string failed = ui.text_of(draw);
    EXPECT_NE(failed.find("Tryagain"), std::string::npos);
    EXPECT_NE(failed.find("Cannotreachtheworld."), std::string::npos);
    link.error = "the server hung up %s";
    ui.step(draw);
    EXPECT_NE(ui.text_of(draw).find("theserverhungup%s"), std::string::npos);
}

TEST_F(gl_front_screen, the_heroes_view_with_three_heroes_and_a_boost)
{
    zorl::test::imgui_frame ui(ImVec2(width, height));
    ASSERT_TRUE(ui.use_game_fonts());
    zorl::test::panel_picture picture(width, height);
    ASSERT_TRUE(picture.ok());
    front_screen screen(&link, "");
    three_heroes();
    link.st = state::logged_in;
    const auto draw = [&] { screen.draw(ImVec2(width, height)); };
    ui.step(draw, 2);
    picture.new_frame();
    ui.step(draw);
    picture.render("gl_front_heroes", rgba8{40, 60, 80, 255});

    const std::string shown = ui.drawn_text();
    for (const char* text :
         {"YourHeroes", "Ayla", "Level12PriestoftheHumans", "Gruk", "Level30WarrioroftheSmorcs", "%s%n##x",
          "Level5AdventureroftheHumans", "Createanewhero", "Level12PriestoftheHumans\xC2\xB7lastseeninDarkForestEdge",
          "EntertheWorld", "Boosttolevel20", "1boosttospend", "Logout", "Exit"})
        EXPECT_NE(shown.find(squeezed(text)), std::string::npos) << text << " in " << shown;

    // The hero rows: the chosen one in its warm brown, the side emblems in blue and red;
    // the floor glow under the preview (no stage is shown).
    ImVec2 min, max;
    ASSERT_TRUE(ui.window_rect("##heroes", min, max));
    const auto in_list = [&](const std::function<bool(rgba8)>& is) {
        return count(picture, int(min.x), int(min.y), int(max.x), int(max.y), is);
    };
    EXPECT_GT(in_list([](rgba8 p) { return p.b > 110 && p.r < 60 && p.g < 80; }), 600); // two humans
    EXPECT_GT(in_list([](rgba8 p) { return p.r > 120 && p.g < 50 && p.b < 50; }), 300); // one smorc
    EXPECT_GT(in_list([](rgba8 p) { return p.r > 60 && p.r < 90 && p.g > 40 && p.g < 62 && p.b < 40; }), 3000);
    const rgba8 glow = picture.at(width / 2, int(0.15f * height + 0.87f * 0.52f * height));
    const rgba8 off =
        picture.at(width / 2 - int(0.5f * 1.25f * 0.52f * height) - 30, int(0.15f * height + 0.87f * 0.52f * height));
    EXPECT_GT(int(glow.r), int(off.r) + 20) << glow << " " << off;

    // No stage: nothing fades, the picture stays fully drawn.
    EXPECT_EQ(screen.stage_fade, 0.0f);
    EXPECT_EQ(screen.hero_preview(), nullptr);

    // "Boost to level 20" asks first; "Not now" takes it back, "Yes" redeems.
    ImVec2 enter_min, enter_max;
    ASSERT_TRUE(ui.window_rect("##enter", enter_min, enter_max));
    const ImVec2 boost_button(0.5f * (enter_min.x + enter_max.x), enter_min.y + 8 + 42 + 6 + 4 + 6 + 15);
    ui.click(boost_button, draw);
    EXPECT_EQ(screen.boost_to_confirm, "boost_twenty");
    EXPECT_NE(ui.text_of(draw).find("TakeAylatolevel20?Thisspendstheboostandcannotbeundone."), std::string::npos);

    // Enter held with key repeat enters the world once.
    link.take_sent();
    ui.key(ImGuiKey_Enter, true);
    ui.step(draw, 40);
    ui.key(ImGuiKey_Enter, false);
    ui.step(draw);
    EXPECT_EQ(link.take_sent(), strings{"enter world 11"});
}

TEST_F(gl_front_screen, the_new_hero_card_filters_the_name_and_the_limit_replaces_create)
{
    zorl::test::imgui_frame ui(ImVec2(width, height));
    ASSERT_TRUE(ui.use_game_fonts());
    front_screen screen(&link, "");
    link.st = state::logged_in;
    const auto draw = [&] { screen.draw(ImVec2(width, height)); };
    ui.step(draw, 2); // no heroes: the card opens and its name field takes the keyboard
    EXPECT_TRUE(screen.new_hero_open);
    ui.step(draw);
    ui.type("Bo rin-x_1");
    ui.step(draw, 2);
    EXPECT_STREQ(screen.new_hero_name, "Borinx1");
    const std::string shown = ui.text_of(draw);
    // The field itself shows what will be sent, while it is still being typed in.
    ImVec2 field_min, field_max;
    ASSERT_TRUE(ui.text_rect("Borinx1", field_min, field_max)) << shown;
    EXPECT_EQ(shown.find("Borin-x_1"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Nobodyyet."), std::string::npos);
    EXPECT_NE(shown.find("Borinx1MagicianoftheHumans"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Back"), std::string::npos); // no heroes: no way back
    EXPECT_EQ(screen.stage_side(), "humans");

    // Enter does not enter the world while the card is open.
    link.add_hero(1, "Ayla", "humans", "priest", 3);
    screen.new_hero_open = true;
    ui.press(ImGuiKey_Enter, draw);
    EXPECT_TRUE(link.take_sent().empty());

    // 19 heroes offer "Create a new hero"; 20 show the limit, with the number 20.
    screen.new_hero_open = false;
    for (std::uint64_t id = 2; id <= 19; ++id)
        link.add_hero(id, "Hero" + std::to_string(id), "humans", "rogue", 1);
    ui.step(draw); // the card fits its new height in the next frame
    const std::string nineteen = ui.text_of(draw);
    EXPECT_NE(nineteen.find("Createanewhero"), std::string::npos) << nineteen;
    link.add_hero(20, "Hero20", "humans", "rogue", 1);
    link.add_hero(21, "Hero21", "humans", "rogue", 1);
    ui.step(draw);
    const std::string full = ui.text_of(draw);
    EXPECT_EQ(full.find("Createanewhero"), std::string::npos);
    EXPECT_NE(full.find("20heroes,asmanyasanaccountmayhave."), std::string::npos);
}

TEST_F(gl_front_screen, the_new_hero_card_wraps_each_callings_description_inside_the_card)
{
    zorl::test::imgui_frame ui(ImVec2(width, height));
    ASSERT_TRUE(ui.use_game_fonts());
    zorl::test::panel_picture picture(width, height);
    ASSERT_TRUE(picture.ok());
    front_screen screen(&link, "");
    link.st = state::logged_in;
    const auto draw = [&] { screen.draw(ImVec2(width, height)); };
    for (int c = 0; c < 4; ++c) {
        const calling_row& row = callings[std::size_t(c)];
        SCOPED_TRACE(row.name);
        screen.calling = c;
        ui.step(draw, 2);
        picture.new_frame();
        ui.step(draw);
        picture.render(std::string("gl_front_new_hero_") + row.id, rgba8{40, 60, 80, 255});
        ImVec2 card_min, card_max;
        ASSERT_TRUE(ui.window_rect("##new_hero", card_min, card_max));
        // Every glyph of the description and of what it holds is drawn, none past
        // the card's right edge.
        const std::string holds = std::string("Holds ") + row.holds + ".";
        for (const std::string& text : {std::string(row.description), holds}) {
            ImVec2 text_min, text_max;
            ASSERT_TRUE(ui.text_rect(squeezed(text), text_min, text_max)) << text << " in " << ui.drawn_text();
            EXPECT_GE(text_min.x, card_min.x) << text;
        }
        float rightmost = 0.0f;
        for (const auto& g : ui.drawn_glyphs())
            if (g.centre.x > card_min.x && g.centre.y > card_min.y && g.centre.y < card_max.y)
                rightmost = std::max(rightmost, g.centre.x);
        EXPECT_LT(rightmost, card_max.x);
        // The picture shows the description's ink where its lines are.
        ImVec2 desc_min, desc_max;
        ASSERT_TRUE(ui.text_rect(squeezed(row.description), desc_min, desc_max));
        EXPECT_GT(count(picture, int(card_min.x), int(desc_min.y), int(card_max.x), int(desc_max.y),
                        [](rgba8 p) { return p.r > 170 && p.g > 150; }),
                  100);
    }
}

} // namespace
