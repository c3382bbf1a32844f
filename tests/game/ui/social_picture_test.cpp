// Saved pictures of the social windows in the game's fonts and theme, drawn by
// ImGui's GL renderer: test-output/gl_social_*.png, with the pixels that carry their
// meaning asserted (health bars, the target's gold, the own row, the unread badge).
#include "game/net/client.h"
#include "game/net/message_writer.h"
#include "game/ui/guild_panel.h"
#include "game/ui/letters_panel.h"
#include "game/ui/party_panel.h"

#include "tests/game/ui/item_windows_fixture.h"
#include "tests/support/gl_test.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/imgui_picture.h"

#include <gtest/gtest.h>

namespace vessarine {
namespace {

using zorl::test::rgba8;

// Draws the party, guild and letters panels with the GL renderer, saves each as a picture and
// judges it by counting the pixels that fall within colour ranges. A test first fills the data a
// panel draws from, in the guild tests by feeding encoded messages to a client. It then calls
// shoot, and only after that reads shot for pixels and frame for window rectangles and text, since
// both describe the last frame drawn.
constexpr int social_width = 1280, social_height = 800;

class gl_social : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so that everything made here lives between
        // the two.
        gl_test::SetUp();
        frame = std::make_unique<zorl::test::imgui_frame>(ImVec2(social_width, social_height));
        fonts = frame->use_game_fonts();
        shot = std::make_unique<zorl::test::panel_picture>(social_width, social_height);
        test::load_fixture_items();
    }
    void TearDown() override
    {
        // The item definitions are global, so those loaded in SetUp are emptied here and do not
        // reach later tests. The picture is then released before the frame, in the reverse of the
        // order they were made.
        item_defs().clear();
        shot.reset();
        frame.reset();
        gl_test::TearDown();
    }
    void shoot(const std::string& name, const std::function<void()>& draw)
    {
        ASSERT_TRUE(shot->ok());
        // Three frames go by unrecorded so that auto-sized windows can settle; the fourth, begun
        // with new_frame, is the one rendered.
        frame->step(draw, 3);
        shot->new_frame();
        frame->step(draw);
        shot->render(name, backdrop);
    }
    // The bounds are cut to whole pixels and the upper ones are left out: a window from x 12 to
    // 222 is scanned over columns 12 to 221. Nothing is clipped here, so the rectangle has to lie
    // inside the picture.
    template <class F>
    int count(ImVec2 min, ImVec2 max, F test) const
    {
        int n = 0;
        for (int y = static_cast<int>(min.y); y < static_cast<int>(max.y); ++y)
            for (int x = static_cast<int>(min.x); x < static_cast<int>(max.x); ++x)
                if (test(shot->at(x, y)))
                    ++n;
        return n;
    }
    // The limits are exclusive, so a red of exactly 140 does not count. Ranges are used because
    // blending and smoothed edges shift the colours a little.
    static bool health_red(rgba8 p) { return p.r > 140 && p.g < 70 && p.b < 70; }
    static bool own_gold(rgba8 p) { return p.r > 200 && p.g > 150 && p.g < 215 && p.b < 130; }
    static bool about_green(rgba8 p) { return p.g > 180 && p.r > 110 && p.r < 170 && p.b > 110 && p.b < 170; }

    std::unique_ptr<zorl::test::imgui_frame> frame;
    std::unique_ptr<zorl::test::panel_picture> shot;
    // SetUp only records whether the fonts loaded, so each test asserts this before it draws.
    bool fonts = false;
    // Its red of 40 lies below the lower limit on red in every colour test here, so bare backdrop
    // is never counted.
    rgba8 backdrop{40, 60, 50, 255};
};

net::party_member picture_member(std::uint32_t id, const char* name, const char* class_name, float health,
                                 const char* level_name)
{
    net::party_member m;
    m.unit_id = id;
    m.name = name;
    m.class_name = class_name;
    m.health = health;
    // The fixed maximum makes health read as a percentage of the bar.
    m.max_health = 100;
    m.level_name = level_name;
    return m;
}

TEST_F(gl_social, the_party_with_a_target_and_a_member_elsewhere)
{
    ASSERT_TRUE(fonts);
    party_panel panel;
    // Unit 7 is Gorm, neither the player (5) nor the member elsewhere (8), so the target's look is
    // not mixed with theirs.
    panel.set_target(7);
    const std::vector<net::party_member> roster = {picture_member(5, "Ardo", "rogue", 90, "town/square"),
                                                   picture_member(7, "Gorm", "warrior", 40, "town/square"),
                                                   picture_member(8, "Hild", "priest", 75, "woods/edge")};
    shoot("gl_social_party", [&] { panel.draw(roster, {}, 5); });

    ImVec2 min, max;
    ASSERT_TRUE(frame->window_rect("party", min, max));
    EXPECT_EQ(min.x, 12);
    EXPECT_EQ(max.x - min.x, 210);
    EXPECT_GT(count(min, max, health_red), 600);
    // The target's row: the brown fill under its gold glow.
    ImVec2 lo, hi;
    ASSERT_TRUE(frame->text_rect("Gorm", lo, hi));
    // The band spans the whole width of the window but only the height of the name's text, which
    // keeps other rows out of the count.
    const int gilded = count(ImVec2(min.x, lo.y), ImVec2(max.x, hi.y),
                             [](rgba8 p) { return p.r > 110 && p.r > p.b + 50 && p.g > p.b + 20; });
    EXPECT_GT(gilded, 250);
    // Ardo's row, not the target, has no such fill.
    ASSERT_TRUE(frame->text_rect("Ardo", lo, hi));
    const int plain = count(ImVec2(min.x, lo.y), ImVec2(max.x, hi.y),
                            [](rgba8 p) { return p.r > 110 && p.r > p.b + 50 && p.g > p.b + 20; });
    // Text and bars may pass the same colour test, so this row is held to less than a quarter of
    // the target's count and not to zero.
    EXPECT_LT(plain, gilded / 4);
    // This point is far from the window, which ends at x 222, and shows that the rest of the
    // picture is left alone.
    EXPECT_TRUE(zorl::test::near(shot->at(600, 400), backdrop, 1));
    EXPECT_NE(frame->drawn_text().find("(woods/edge)"), std::string::npos);
}

std::vector<std::uint8_t> picture_guild_body()
{
    // The fields are written bare, one after another, so their order and widths must match what
    // the client reads. The 3 is the number of rows that follow and has to change with them.
    net::message_writer w(net::message_kind::guild_info);
    w.put_string("Wolves");
    w.put_u8(2);
    w.put_u16(3);
    const auto row = [&](const char* name, std::uint8_t rank, bool about) {
        w.put_string(name);
        w.put_string("warrior");
        w.put_u16(20);
        w.put_u64(640);
        w.put_u8(rank);
        w.put_u8(about ? 1 : 0);
    };
    row("Ardo", 2, true);
    row("Gorm", 1, true);
    row("Ivo", 0, false);
    return w.bytes();
}

TEST_F(gl_social, the_guild_roll_of_its_leader)
{
    ASSERT_TRUE(fonts);
    net::client connection;
    // The panel draws from the client's state, so the message is applied before the picture is
    // taken.
    connection.apply_body(picture_guild_body());
    guild_panel panel;
    panel.set_open(true);
    panel.set_news("Ivo joined the guild.");
    shoot("gl_social_guild", [&] { panel.draw(connection, true, 1000, "Ardo"); });

    ImVec2 min, max;
    ASSERT_TRUE(frame->window_rect("Guild", min, max));
    EXPECT_GT(count(min, max, own_gold), 150); // the guild's name and the own row
    EXPECT_GT(count(min, max, about_green), 40);
    const std::string shown = frame->drawn_text();
    EXPECT_NE(shown.find("demote"), std::string::npos);
    // drawn_text gives no spaces, so phrases are sought with theirs removed.
    EXPECT_NE(shown.find("Ivojoinedtheguild."), std::string::npos);
}

TEST_F(gl_social, the_election_tab_on_election_day)
{
    ASSERT_TRUE(fonts);
    net::client connection;
    connection.apply_body(picture_guild_body());
    net::message_writer w(net::message_kind::warchiefs);
    // One entry follows, made of the six strings. The empty ones still have to be written, or the
    // later fields would be read from the wrong place.
    w.put_u8(1);
    for (const char* text : {"humans", "Ardo", "Wolves", "rogue", "", ""})
        w.put_string(text);
    w.put_u8(0);
    w.put_string("");
    w.put_u8(0);
    w.put_u8(1);
    w.put_u64(0);
    w.put_u64(5000);
    w.put_u16(14);
    w.put_u8(0);
    connection.apply_body(w.bytes());
    // The hero, of the humans, and two who stand.
    net::message_writer hero(net::message_kind::entered_world);
    hero.put_u32(5);
    hero.put_u64(101);
    for (const char* text : {"Ardo", "humans", "rogue", "town/square"})
        hero.put_string(text);
    hero.put_vec3(4, 0, 9);
    hero.put_u8(1);
    hero.put_u8(1);
    connection.apply_body(hero.bytes());
    net::message_writer election(net::message_kind::election_info);
    // The same 0 and 5000 as in the warchiefs message, so the two agree.
    election.put_u64(0);
    election.put_u64(5000);
    election.put_u8(1);
    election.put_u8(0);
    // This is Gorm's id from the list below, and the picture must mark it with "your vote".
    election.put_u64(31);
    // Has to equal the number of ids in the loop.
    election.put_u16(2);
    for (std::uint64_t id : {31, 32}) {
        election.put_u64(id);
        election.put_string(id == 31 ? "Gorm" : "Hild");
        election.put_string("Bears");
        election.put_string("warrior");
        election.put_u16(40);
        election.put_u64(0);
        election.put_u32(id == 31 ? 12 : 7);
    }
    connection.apply_body(election.bytes());
    guild_panel panel;
    // Opens the window by itself, so set_open is not called here.
    panel.open_on_election();
    shoot("gl_social_election", [&] { panel.draw(connection, true, 600000, "Ardo"); });

    ImVec2 min, max;
    ASSERT_TRUE(frame->window_rect("Guild", min, max));
    EXPECT_GE(max.x - min.x, 520);
    EXPECT_GT(count(min, max, own_gold), 150);   // the Warchief, the vote and "Today is election day."
    EXPECT_GT(count(min, max, about_green), 40); // in the world now
    const std::string shown = frame->drawn_text();
    EXPECT_NE(shown.find("Todayiselectionday."), std::string::npos) << shown;
    EXPECT_NE(shown.find("StandforWarchief--500,000coins"), std::string::npos);
    EXPECT_NE(shown.find("yourvote"), std::string::npos);
}

TEST_F(gl_social, a_letter_with_things_and_an_unread_one)
{
    ASSERT_TRUE(fonts);
    std::unique_ptr<icon_cache> icons = test::blank_icons();
    std::vector<net::letter> letters(2);
    letters[0].id = 900;
    letters[0].sender = "Mira";
    letters[0].subject = "For the road";
    letters[0].text = "Arrows for you, and a sword.";
    letters[0].sent_at = 1'700'000'000;
    letters[0].read = true;
    letters[0].items = {{"arrows", 0, 20}, {"sword", 2, 1}};
    letters[1].id = 901;
    letters[1].sender = "Gorm";
    letters[1].subject = "News";
    // The read flag of this letter is left at its default, and this letter alone has to bring out
    // the red badges.
    letters[1].sent_at = 1'700'003'000;
    letters_panel panel;
    panel.set_open(true);
    // Set directly, this opens the first letter without a press, so its text and items are in the
    // picture.
    panel.reading_id = 900;
    bag b;
    shoot("gl_social_letter",
          [&] { panel.draw(ImVec2(social_width, social_height), letters, b, *icons, 1'700'010'000); });

    ImVec2 min, max;
    ASSERT_TRUE(frame->window_rect("Letters", min, max));
    // A window 680 wide, centred in 1280, starts at x 300.
    EXPECT_EQ(min.x, (social_width - 680) / 2);
    EXPECT_EQ(max.y - min.y, 500);
    // The unread badges (the tab's and the row's) are red.
    EXPECT_GT(count(min, max, [](rgba8 p) { return p.r > 180 && p.g < 80 && p.b < 80; }), 60);
    const std::string shown = frame->drawn_text();
    EXPECT_NE(shown.find("FromMira"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Takeall"), std::string::npos);
    // The sword's 2 is shown as +2.
    EXPECT_NE(shown.find("+2"), std::string::npos);
}

} // namespace
} // namespace vessarine
