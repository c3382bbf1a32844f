// Two players meet: two real clients, each on an X server of its own, against one
// local test server and website (tests/game/main/local_play.h). Each sees the other
// walk, hears what the other says and joins the other's party; the screens are saved
// in test-output/ (client_meeting_<who>_<step>.png).
#include "tests/game/main/local_play.h"

#include <gtest/gtest.h>

namespace client_meeting_test {
namespace {

using namespace std::chrono_literals;
using vessarine::net::message_kind;
using vessarine::test::box;
using vessarine::test::count_in;
using vessarine::test::pixel_spot;
using vessarine::test::rgba8;
using vessarine::test::screen_image;

// The name over another player's head: light blue for one of the humans, orange for
// one of the party (tests/game/main/local_play.h's places keep the HUD out of it).
bool human_label(rgba8 c) { return c.b > 220 && c.g > 180 && c.g < 235 && c.r > 140 && c.r < 200; }
bool party_label(rgba8 c) { return c.r > 220 && c.g > 130 && c.g < 190 && c.b < 90; }

// The middle of each label of that colour over the world: its lines of letters, the
// letters of one line joined.
std::vector<pixel_spot> labels(const screen_image& s, const vessarine::test::pixel_test& colour)
{
    std::vector<pixel_spot> out;
    const box world{0, 150, vessarine::test::places::window_width, 530};
    for (const auto& line : vessarine::test::runs_in(s, world, colour, false, 2)) {
        for (const auto& name : vessarine::test::runs_in(s, {0, line.from, world.x1, line.to + 1}, colour, true, 10)) {
            if (name.to - name.from >= 20)
                out.push_back({(name.from + name.to) / 2, (line.from + line.to) / 2});
        }
    }
    return out;
}

// The party window under the HUD's readouts, a health bar for each member.
int party_rows(const screen_image& s)
{
    return int(vessarine::test::runs_in(s, {16, 144, 220, 320}, vessarine::test::health_red, false).size());
}

// The lines of text in the chat window.
int chat_lines(const screen_image& s)
{
    return int(vessarine::test::runs_in(
                   s, vessarine::test::places::chat_lines, [](rgba8 c) { return c.r + c.g + c.b > 300; }, false, 2)
                   .size());
}

TEST(client_meeting, two_players_see_each_other_walk_talk_and_party)
{
    vessarine::test::local_world world;
    vessarine::test::local_client ann(world, "client_meeting_anwen");
    vessarine::test::local_client bob(world, "client_meeting_borin");
    ASSERT_TRUE(ann.ready()) << ann.output();
    ASSERT_TRUE(bob.ready()) << bob.output();
    ASSERT_TRUE(ann.sign_in_and_create("Anwen")) << ann.output();
    ASSERT_TRUE(bob.sign_in_and_create("Borin")) << bob.output();
    ASSERT_TRUE(ann.enter_world()) << ann.output();
    ASSERT_TRUE(bob.enter_world()) << bob.output();
    ASSERT_TRUE(ann.wait_to_print("vessarine-vevoze:,Borin,(,humans")) << ann.output();
    const auto before = ann.shot("met");
    ASSERT_TRUE(before);

    // Borin walks off ahead and to the left (Anwen stands still, so the last place the
    // server heard is his); Anwen sees his name go with him.
    ASSERT_TRUE(bob.walk_to(3, 1, 1.0f)) << bob.moves_text();
    const auto there = ann.shot_when("sees_borin_walk", [&](const screen_image& s) {
        for (const pixel_spot& now : labels(s, human_label)) {
            bool was_there = false;
            for (const pixel_spot& old : labels(*before, human_label))
                was_there =
                    was_there || (std::abs(old.first - now.first) < 10 && std::abs(old.second - now.second) < 10);
            if (!was_there && now.first < 640)
                return true;
        }
        return false;
    });
    ASSERT_TRUE(there) << "Anwen does not see Borin where he went";
    pixel_spot bob_label{};
    for (const pixel_spot& now : labels(*there, human_label)) {
        if (now.first < 640 && now.second > bob_label.second)
            bob_label = now;
    }
    bob.shot("walked");

    // Anwen says hello to the city: Borin's chat shows it.
    const int bob_lines = chat_lines(*bob.shot("before_hello"));
    ASSERT_TRUE(ann.say("hello Borin")) << ann.chat_text();
    EXPECT_TRUE(bob.shot_when("hears_anwen", [&](const screen_image& s) { return chat_lines(s) > bob_lines; }))
        << "Borin's chat does not show Anwen's line";

    // Anwen asks him into a party from his menu (a right click on him, under his
    // name); he joins from the invitation, and each sees the other's name in the
    // party's orange and a party of two.
    bool invited = false;
    for (const int below : {50, 80, 30, 110}) {
        ann.click(bob_label.first, bob_label.second + below, 3);
        // The menu opens at the pointer: his name, then "invite to party".
        invited = ann.click_button_until({bob_label.first + 85, bob_label.second + below + 48},
                                         [&] { return world.has_received(message_kind::party_invite); });
        if (invited)
            break;
    }
    ann.shot("invited");
    ASSERT_TRUE(invited) << "no party invitation went out";
    ASSERT_TRUE(bob.click_button_until(
        {560, 268}, [&] { return world.has_received(message_kind::party_answer); }, 60s))
        << "Borin sees no invitation";
    // (She stands behind his back, out of his sight.)
    EXPECT_TRUE(ann.shot_when("party", [](const screen_image& s) {
        return party_rows(s) >= 2 && !labels(s, party_label).empty();
    })) << "Anwen sees no party of two, or Borin not in the party's colour";
    EXPECT_TRUE(bob.shot_when("party", [](const screen_image& s) { return party_rows(s) >= 2; }))
        << "Borin sees no party of two";
}

} // namespace
} // namespace client_meeting_test
