// The bulletin board's requests on a clock of the test's own and what its two tabs
// show, and the Warchief statues and labels that a side-leader state makes of a
// level's statues.
#include "game/level/statues.h"
#include "game/net/client.h"
#include "game/net/message_writer.h"
#include "game/ui/bulletin_board.h"
#include "game/ui/side_leaders.h"

#include "tests/support/imgui_frame.h"

#include <gtest/gtest.h>

namespace vessarine {
namespace {

using zorl::test::squeezed;

using zorl::test::shows;

TEST(social_board, asks_at_once_then_every_30_seconds_while_open)
{
    zorl::test::imgui_frame ui;
    board_panel board;
    // The panel starts closed, so the first call to at() below has to count no request.
    board_inputs in;
    double clock = 100;
    int asks = 0;
    const auto at = [&](double t) {
        clock = t;
        // Each call draws one frame at time t and adds one to asks when draw returns true, so asks
        // holds the requests of the whole test and not those of the last frame.
        ui.step([&] { asks += board.draw(in, clock) ? 1 : 0; });
    };
    at(100);
    EXPECT_EQ(asks, 0) << "closed";
    board.set_open(true);
    at(100);
    EXPECT_EQ(asks, 1);
    board.set_open(true); // already open: no new request
    // The last ask was at 100, so 129.9 is 29.9 s later and still too early, while 130 is exactly
    // 30 s later and asks. The next 30 s run from there, so 159, 29 s on, stays quiet.
    for (double t : {101.0, 110.0, 129.9})
        at(t);
    EXPECT_EQ(asks, 1);
    at(130);
    EXPECT_EQ(asks, 2);
    at(159);
    EXPECT_EQ(asks, 2);
    board.set_open(false);
    // 70 s have passed since the ask at 130, so only the closed state keeps this frame from
    // asking.
    at(200);
    EXPECT_EQ(asks, 2);
    board.set_open(true);
    at(201);
    EXPECT_EQ(asks, 3) << "opening again asks at once";
}

TEST(social_board, players_tab)
{
    zorl::test::imgui_frame ui;
    board_panel board;
    board.set_open(true);
    board_inputs in;
    in.player_name = "Ardo";
    // Neither row carries the player's name, which is what lets the "You are #7." line show. The
    // second row has an empty name and side, so drawing has to cope with those too.
    in.ladder = {{"Gorm", "smorcs", "warrior", 17, 900}, {"", "", "priest", 3, 120}};
    const auto drawn = [&] { return ui.text_of([&] { board.draw(in, 0); }); };

    // 99 is one short of the 100 set further down, hence "1 more to Footman" and the rank still
    // being Pity.
    in.honour = 99;
    in.own_place = 7;
    // One frame goes by before any text is read, because a tab's contents are not there on the
    // first frame.
    ui.step([&] { board.draw(in, 0); });
    std::string text = drawn();
    EXPECT_TRUE(shows(text, "Pity"));
    EXPECT_TRUE(shows(text, "1 more to Footman"));
    EXPECT_TRUE(shows(text, "You are #7."));

    in.honour = 100;
    text = drawn();
    EXPECT_FALSE(shows(text, "Pity"));

    // own_place is still 7 here, so the line can only vanish because the ladder now holds a row
    // named Ardo.
    in.ladder.push_back({"Ardo", "humans", "rogue", 13, 100});
    text = drawn();
    EXPECT_FALSE(shows(text, "You are #7.")) << "the player's own row is on the ladder";

    // Far past the top rank there is no next one to count towards, so the "more to" line must give
    // way to the closing text.
    in.honour = 1'000'000'000;
    text = drawn();
    EXPECT_TRUE(shows(text, "The highest there is."));
    EXPECT_FALSE(shows(text, "more to"));
}

TEST(social_board, guilds_tab_and_outside_names)
{
    zorl::test::imgui_frame ui;
    board_panel board;
    board.set_open(true);
    board_inputs in;
    // The name holds printf conversions and the "##" after which ImGui hides the rest of a label.
    // It comes out whole only if it is drawn as plain text, neither as a format string nor as a
    // widget's label.
    in.guild_ladder = {{"%s%n##x", "smorcs", 12, 4000}};
    in.guild_name = "%s%n##x";
    in.guild_place = 1;
    in.guild_honour = 4000;
    const auto frame = [&] { board.draw(in, 0); };
    // Two frames let the tab bar lay itself out, so that the place found for "Guilds" is where the
    // click lands.
    ui.step(frame, 2);
    ImVec2 tab;
    ASSERT_TRUE(ui.text_centre("Guilds", tab));
    ui.click(tab, frame);
    const std::string text = ui.text_of(frame);
    EXPECT_TRUE(shows(text, "%s%n##x-- 4000 honour, #1"));
    EXPECT_TRUE(shows(text, "Most honoured guilds"));
}

// An empty warchief makes an ordinary statue, while a side's name makes a seat. The scale of 2
// enters the expected label height, and "stone_robe" is the armour a seat keeps when the server's
// is unknown.
level::statue seat(const std::string& id, const std::string& warchief, glm::vec3 at = glm::vec3(0))
{
    level::statue s;
    s.id = id;
    s.warchief = warchief;
    s.position = at;
    s.scale = 2;
    s.armour = "stone_robe";
    return s;
}

net::warchief leader(const std::string& side, const std::string& name, const std::string& guild)
{
    net::warchief w;
    w.side = side;
    w.name = name;
    w.guild = guild;
    w.class_name = "rogue";
    w.weapon = "dagger";
    w.weapon_level = 9; // out of range from the server
    return w;
}

TEST(social_side_leaders, statues_and_labels_by_seat)
{
    // The leaders are listed in another order than the seats, so the results below show that
    // statues and labels follow the order of the seats.
    net::warchief_state state;
    state.leaders = {leader("humans", "Ardo", "Ravens"), leader("elves", "Elwin", ""), leader("smorcs", "", "")};
    const std::vector<level::statue> seats = {seat("fountain", ""), seat("humans_seat", "humans", {10, 1, 20}),
                                              seat("smorcs_seat", "smorcs"), seat("elves_seat", "elves")};
    // The ground height is half of x, so the humans' seat at x = 10 stands on ground 5 high.
    const warchief_plan plan = plan_warchief_statues(state, seats, [](float x, float) { return x / 2; });

    ASSERT_EQ(plan.labels.size(), 3u);
    EXPECT_EQ(plan.labels[0].title, "Warchief of the Humans");
    EXPECT_EQ(plan.labels[0].subtitle, "Ardo  \xC2\xB7  Ravens");
    // Seat height 1, ground 5, 1.75 for each unit of scale 2, and a gap of 0.3 give 9.8.
    EXPECT_FLOAT_EQ(plan.labels[0].position.y, 1 + 5 + 2 * 1.75f + 0.3f);
    EXPECT_EQ(plan.labels[1].title, "Warchief of the Smorcs");
    EXPECT_EQ(plan.labels[1].subtitle, "The seat is empty");
    EXPECT_EQ(plan.labels[2].title, "Warchief of the Humans") << "any other side is titled for the humans";
    EXPECT_EQ(plan.labels[2].subtitle, "Elwin") << "no guild: the name alone";

    // The fountain unchanged, the two held seats dressed, the empty seat left out.
    ASSERT_EQ(plan.statues.size(), 3u);
    EXPECT_EQ(plan.statues[0], seats[0]);
    EXPECT_EQ(plan.statues[1].id, "humans_seat");
    EXPECT_EQ(plan.statues[1].class_name, "rogue");
    EXPECT_EQ(plan.statues[1].side, "humans");
    // leader() sent 9, which is brought down to 3.
    EXPECT_EQ(plan.statues[1].weapon_level, 3);
    EXPECT_EQ(plan.statues[2].id, "elves_seat");
    // The statue keeps its true side, although the label above it is titled for the humans.
    EXPECT_EQ(plan.statues[2].side, "elves");
}

TEST(social_side_leaders, unknown_texts_from_the_server_keep_the_seats_own)
{
    net::warchief_state state;
    net::warchief odd = leader("humans", "Ardo", "");
    odd.class_name = "../../etc/passwd";
    odd.armour = "no_such_armour";
    state.leaders = {odd};
    const warchief_plan plan = plan_warchief_statues(state, {seat("s", "humans")}, nullptr);
    ASSERT_EQ(plan.statues.size(), 1u);
    // seat() sets no class, so "warrior" is what remains once the unknown class name is turned
    // down.
    EXPECT_EQ(plan.statues[0].class_name, "warrior");
    EXPECT_EQ(plan.statues[0].armour, "stone_robe");
}

TEST(social_side_leaders, a_level_without_seats_is_unchanged)
{
    net::warchief_state state;
    state.leaders = {leader("humans", "Ardo", "Ravens")};
    // Neither statue names a side, so the leader in the state has nowhere to go and the list must
    // come back equal.
    const std::vector<level::statue> plain = {seat("a", ""), seat("b", "")};
    const warchief_plan plan = plan_warchief_statues(state, plain, nullptr);
    EXPECT_EQ(plan.statues, plain);
    EXPECT_TRUE(plan.labels.empty());
}

TEST(social_side_leaders, a_rebuild_stores_the_version_it_built)
{
    net::client connection;
    net::message_writer w(net::message_kind::warchiefs);
    w.put_u8(1);
    // The six strings of the single leader, in the same order as in warchiefs_body of the guild
    // tests. The reader takes fields by position, so a change of layout has to be made in both
    // places.
    for (const char* text : {"smorcs", "Grak", "Tusks", "warrior", "", ""})
        w.put_string(text);
    w.put_u8(0);
    w.put_string("");
    w.put_u8(0);
    w.put_u8(1);
    w.put_u64(3600);
    w.put_u64(0);
    w.put_u16(14);
    w.put_u8(0);
    connection.apply_body(w.bytes());
    // The same message is applied a second time to move the version on to 2, which tells a stored
    // version apart from a mere flag set to 1.
    connection.apply_body(w.bytes());

    level here;
    here.statues = {seat("smorcs_seat", "smorcs")};
    statues scene_statues(nullptr, nullptr, "");
    std::uint32_t built = 0;
    // Two old labels are there beforehand, so the size of 1 below shows that a rebuild replaces
    // the list and does not add to it.
    std::vector<statue_label> labels{statue_label{}, statue_label{}};
    place_warchief_statues(warchief_statues{connection, built, labels, here, nullptr, scene_statues});
    EXPECT_EQ(built, 2u);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].subtitle, "Grak  \xC2\xB7  Tusks");
}

} // namespace
} // namespace vessarine
