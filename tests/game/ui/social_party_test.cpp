// The party panel in the interface harness: the member list's layout and rows, the
// player menu's one line about partying, and the actions the presses leave.
#include "game/ui/party_panel.h"

#include "tests/support/imgui_frame.h"

#include <gtest/gtest.h>

namespace vessarine {
namespace {

using zorl::test::squeezed;

// Drives a party_panel through simulated ImGui frames and checks it from outside: by the text
// drawn, the window rectangles and the actions it holds. The fixture owns the roster and the
// invitation and hands them to the panel on every frame, so a test changes these fields, steps the
// frames and looks again. Presses go through click_text, and the test then collects the outcome
// with take_action. The arithmetic of rows and columns is tested on its own, with no frames at
// all.
constexpr std::uint32_t own_id = 5;

net::party_member member(std::uint32_t id, const std::string& name, float health, float max_health,
                         const std::string& level_name = "town/square", const std::string& class_name = "warrior")
{
    net::party_member m;
    m.unit_id = id;
    m.name = name;
    m.class_name = class_name;
    m.health = health;
    m.max_health = max_health;
    m.level_name = level_name;
    return m;
}

// Puts the player first and then the mates, with ids counting from 101: roster_of(3) holds 5, 101
// and 102. The player is there even for a count of 0, since the loop only adds the others.
std::vector<net::party_member> roster_of(std::size_t count)
{
    std::vector<net::party_member> roster{member(own_id, "Ardo", 100, 100)};
    for (std::size_t k = 1; k < count; ++k)
        roster.push_back(member(static_cast<std::uint32_t>(100 + k), "Mate" + std::to_string(k), 50, 100));
    return roster;
}

using zorl::test::shows;

struct social_party : ::testing::Test {
    zorl::test::imgui_frame ui{ImVec2(1280, 800)};
    party_panel panel;
    std::vector<net::party_member> roster;
    net::party_invitation invitation;

    std::function<void()> drawing()
    {
        // The lambda keeps this and no copies, so a change to roster or invitation shows in the
        // next frame drawn.
        return [this] { panel.draw(roster, invitation, own_id); };
    }
    void click_text(const std::string& text)
    {
        ui.step(drawing(), 2); // auto-sized windows show from their second frame
        ImVec2 at;
        // A failure here leaves only this helper; the calling test runs on without the click.
        ASSERT_TRUE(ui.text_centre(text, at)) << text << " in " << ui.drawn_text();
        ui.click(at, drawing());
    }
};

TEST(social_party_layout, columns_and_row_heights)
{
    struct layout_case {
        std::size_t members;
        float room;
        bool two_columns;
        float width;
        float row_height;
    } cases[] = {
        {3, 300, false, 210, 42}, // plenty of room: the tallest rows
        {5, 190, false, 210, 34}, // 38 - 4 per member: one column of the lowest rows
        {5, 180, true, 344, 42},  // 32 per member: two columns of three rows
        {8, 150, true, 344, 34},  // 33.5 floored would be 33: never below 34
        {7, 160, true, 344, 36},  // 4 rows of 40 - 4
    };
    // The cases sit on both sides of the column switch: five members in 190 get 190 / 5 - 4 = 34
    // and stay in one column, while 180 gives 32 and splits them. Three rows would then have 180 /
    // 3 - 4 = 56 each, which is cut to the top height of 42.
    for (const layout_case& c : cases) {
        const party_list_layout got = party_layout_for(c.members, c.room);
        EXPECT_EQ(got.two_columns, c.two_columns) << c.members << " in " << c.room;
        EXPECT_EQ(got.window_width, c.width) << c.members << " in " << c.room;
        EXPECT_EQ(got.row_height, c.row_height) << c.members << " in " << c.room;
    }
}

TEST_F(social_party, a_party_of_one_shows_no_list)
{
    roster = roster_of(1);
    ui.step(drawing(), 2);
    ImVec2 lo, hi;
    EXPECT_FALSE(ui.window_rect("party", lo, hi));
    roster = roster_of(2);
    ui.step(drawing(), 2);
    ASSERT_TRUE(ui.window_rect("party", lo, hi));
    EXPECT_EQ(lo.x, 12);
    EXPECT_EQ(lo.y, 146);
    EXPECT_TRUE(shows(ui.drawn_text(), "Ardo (you)"));
}

TEST_F(social_party, the_menu_says_the_first_thing_that_holds)
{
    struct menu_case {
        const char* what;
        std::size_t members;
        bool asked_is_member;
        bool same_side;
        bool may_party;
        bool guild_officer;
        const char* line; // null: the invite button
        bool guild_button;
    } cases[] = {
        {"a party of eight", 8, false, true, true, false, "your party is full", false},
        {"already a member", 3, true, true, true, false, "already with you", false},
        {"other side, no parties across", 2, false, false, false, true, "not of your side", false},
        {"other side, parties across", 2, false, false, true, true, nullptr, false},
        {"same side, an officer asks", 2, false, true, true, true, nullptr, true},
        {"full and a member: member first", 8, true, true, true, false, "already with you", false},
    };
    // The cases fix the order of the checks: membership is told before a full party, and the other
    // side is refused only when may_party is false. The guild button needs an officer and the same
    // side, so an officer asking across sides gets the party button alone.
    for (const menu_case& c : cases) {
        SCOPED_TRACE(c.what);
        roster = roster_of(c.members);
        // 77 is in no roster built here; their ids are 5 and then 101 to 107 at most.
        const std::uint32_t asked = c.asked_is_member ? roster.back().unit_id : 77;
        // A new panel drops the menu left open by the case before, and the officer flag has to be
        // set again after it.
        panel = party_panel{};
        panel.set_can_invite_to_guild(c.guild_officer);
        ui.mouse(ImVec2(400, 300), false);
        ui.step(drawing());
        panel.ask_player_menu(asked, "Gorm", c.same_side, c.may_party);
        ui.step(drawing(), 2);
        const std::string drawn = ui.drawn_text();
        // The lines that should be missing are checked too, so a case fails if two reasons are
        // drawn together.
        for (const char* line : {"your party is full", "already with you", "not of your side"})
            EXPECT_EQ(shows(drawn, line), c.line != nullptr && std::string(line) == c.line) << line;
        EXPECT_EQ(shows(drawn, "invite to party"), c.line == nullptr);
        EXPECT_EQ(shows(drawn, "invite to guild"), c.guild_button);
    }
}

TEST_F(social_party, menu_presses_leave_one_action_and_close_it)
{
    roster = roster_of(2);
    panel.set_can_invite_to_guild(true);
    // The menu opens at the pointer, so the pointer is placed and a frame drawn before the menu is
    // asked for.
    ui.mouse(ImVec2(400, 300), false);
    ui.step(drawing());
    panel.ask_player_menu(77, "Gorm", true, true);
    ui.step(drawing(), 2);
    ImVec2 lo, hi;
    ASSERT_TRUE(ui.window_rect("##player_menu", lo, hi));
    EXPECT_EQ(lo.x, 400);
    EXPECT_EQ(lo.y, 300);
    EXPECT_EQ(hi.x - lo.x, 170);
    click_text("invite to party");
    EXPECT_EQ(panel.take_action(), party_action::invite_to_party);
    // Taking the action clears it but not action_unit_id, which can still be read afterwards.
    EXPECT_EQ(panel.action_unit_id, 77u);
    EXPECT_EQ(panel.take_action(), party_action::none); // taken once
    EXPECT_FALSE(panel.has_player_menu());
    EXPECT_EQ(panel.player_menu_unit(), 0u);

    // click_text draws the frames a new menu needs, so no step stands between asking and pressing.
    panel.ask_player_menu(78, "Hild", true, true);
    click_text("invite to guild");
    EXPECT_EQ(panel.take_action(), party_action::invite_to_guild);
    EXPECT_EQ(panel.guild_invite_name, "Hild");
    EXPECT_EQ(panel.action_unit_id, 78u);

    panel.ask_player_menu(79, "Ivo", true, true);
    click_text("cancel");
    EXPECT_EQ(panel.take_action(), party_action::none);
    EXPECT_FALSE(panel.has_player_menu());
}

TEST_F(social_party, invitation_and_list_buttons)
{
    roster = roster_of(3);
    invitation.pending = true;
    invitation.inviter_name = "Hild";
    // A countdown below zero must read 0s, not -2s.
    invitation.seconds_left = -2;
    ui.step(drawing(), 2);
    EXPECT_TRUE(shows(ui.drawn_text(), "Hild asks you into their party."));
    EXPECT_TRUE(shows(ui.drawn_text(), "0s to answer"));
    click_text("join");
    EXPECT_EQ(panel.take_action(), party_action::join);
    // The invitation belongs to the fixture and is still pending after the first press, so its
    // other button can be pressed as well.
    click_text("decline");
    EXPECT_EQ(panel.take_action(), party_action::decline);
    invitation.pending = false;
    click_text("leave party");
    EXPECT_EQ(panel.take_action(), party_action::leave_party);
    click_text("Mate2");
    EXPECT_EQ(panel.take_action(), party_action::aim_at_member);
    EXPECT_EQ(panel.action_unit_id, roster[2].unit_id);
}

TEST_F(social_party, rows_show_where_members_are_and_their_health)
{
    // Each mate brings one edge or more: another level, a maximum of 0, and a name with printf
    // codes and the ## at which ImGui cuts its labels, joined to a class that does not exist.
    roster = {member(own_id, "Ardo", 100, 100), member(101, "Faraway", 30, 60, "woods/edge"),
              member(102, "Hollow", 1, 0), member(103, "%s%n##x", 5, 10, "town/square", "no_such_class")};
    ui.step(drawing(), 2);
    const std::string drawn = ui.drawn_text();
    EXPECT_TRUE(shows(drawn, "(woods/edge)"));
    EXPECT_FALSE(shows(drawn, "(town/square)"));
    EXPECT_TRUE(shows(drawn, "30 / 60"));
    EXPECT_TRUE(shows(drawn, "1 / 1")) << "a maximum of 0 counts as 1";
    EXPECT_TRUE(shows(drawn, "%s%n##x")) << "an outside name is drawn as typed";

    // The veil darkens the row of the member elsewhere, unless targeted.
    const auto veils = [&] {
        // Counts vertices of exactly this colour and alpha, not rows, so the checks ask only for
        // some or none.
        int n = 0;
        const ImDrawData* data = ui.draw_data();
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                if (v.col == IM_COL32(12, 9, 6, 110))
                    ++n;
        return n;
    };
    EXPECT_GT(veils(), 0);
    panel.set_target(101);
    ui.step(drawing(), 2);
    EXPECT_EQ(veils(), 0);
}

} // namespace
} // namespace vessarine
