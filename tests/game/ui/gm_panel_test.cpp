// The game-master window through the interface harness: the command each control
// records (code and text), the item search, the count limits, the boss list, the
// confirmations that guard kick, ban and closing a level, and the answer lines kept
// while the window is closed.
#include "game/items/item_defs.h"
#include "game/net/client_records.h"
#include "game/ui/gm_panel.h"

#include "tests/support/imgui_frame.h"

#include <gtest/gtest.h>

namespace {

using namespace vessarine;
using zorl::test::squeezed;

// A stack_max of 1 means the item does not stack. The count limits depend on it, so a test that
// needs a stacking item must pass a larger one, as the tonic does with 5.
item_def item(const char* id, const char* name, rarity r, item_kind kind, std::int32_t stack_max = 1,
              bool retired = false)
{
    item_def d;
    d.id = id;
    d.name = name;
    d.rarity = r;
    d.kind = kind;
    d.stack_max = stack_max;
    d.retired = retired;
    return d;
}

// Each frame hands the panel the three lists below and moves its pending command into sent. Tests
// act by clicking on drawn text, then compare sent with the expected code and text pairs.
class ui_gm_panel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The items are chosen so that "epic" tells the fields apart: the first has it as its
        // rarity, the tonic only in its id, and the blade in its name and rarity although it is
        // retired.
        item_defs() = {
            item("doom_sword", "Doom Sword", rarity::epic, item_kind::sword),
            item("epic_tonic", "Tonic", rarity::common, item_kind::consumable, 5),
            item("old_blade", "Old Epic Blade", rarity::epic, item_kind::sword, 1, true),
            item("rock", "Rock", rarity::common, item_kind::material),
        };
        // The second name holds printf specifiers and ImGui's ## mark. Used as a format string or
        // a plain label it would come out changed, so finding it whole proves that it is drawn as
        // text.
        players.push_back(player(4, "Bram"));
        players.push_back(player(9, "%s%n##x"));
        bosses = {{"wyrm", "Ashen Wyrm", 30, "the Peaks"}, {"hag", "Bog ##Hag", 12, "the Fen"}};
        ui.use_game_fonts();
        // The window has to be open and drawn before a test starts, because click looks labels up
        // in text that is already drawn.
        panel.open();
        step(2);
    }
    // The item list is global, so what SetUp put there would otherwise reach the tests that run
    // later.
    void TearDown() override { item_defs().clear(); }

    static net::player_entry player(std::uint32_t id, const char* name)
    {
        net::player_entry p;
        p.id = id;
        p.name = name;
        return p;
    }

    // One frame as the per-frame interface runs it: every pending command is kept.
    void frame()
    {
        // A moved-from vector has no guaranteed contents. The clear below makes it surely empty,
        // so that each answer line is handed over in one frame only.
        panel.draw(players, std::move(replies), bosses);
        replies.clear();
        gm_panel::command c = panel.take_command();
        if (c.pending)
            sent.push_back({c.code, c.text});
    }
    void step(int n = 1)
    {
        // Every frame goes through frame(), also those inside a click or a key press, so a command
        // is collected whichever of them records it.
        ui.step([&] { frame(); }, n);
    }
    std::string text()
    {
        // Draws a fresh frame first, so that changes a test has just made to the replies or bosses
        // show up. Calling ui.drawn_text() directly reads the last frame as it was.
        step();
        return ui.drawn_text();
    }
    // Labels are written without spaces, as the drawn text is read back. Occurrence 0 is the first
    // match and -1 the last.
    void click(const std::string& label, int occurrence = 0)
    {
        ImVec2 at;
        // A failed assertion here leaves only this helper, not the test that called it, so later
        // checks still run and may fail as a consequence.
        ASSERT_TRUE(ui.text_centre(label, at, occurrence)) << label << " in " << ui.drawn_text();
        ui.click(at, [&] { frame(); });
        // One more frame draws what the click changed, such as a confirmation, so the next click
        // can find it.
        step();
    }
    // Clicks the field whose caption (drawn after it) reads label, at an x offset
    // from the caption's start, then replaces what it holds with text.
    void type_into(ImVec2 at, const std::string& typed)
    {
        ui.click(at, [&] { frame(); });
        ui.ctrl(true);
        // Ctrl+A selects the old contents, so the typed text replaces them instead of being added.
        ui.press(ImGuiKey_A, [&] { frame(); });
        ui.ctrl(false);
        ui.type(typed);
        step();
        // The typed text needs the frame above to arrive before Enter ends the edit. The count
        // tests read the limited value only after this.
        ui.press(ImGuiKey_Enter, [&] { frame(); });
        step();
    }
    void page(const char* label) { click(label); }

    zorl::test::imgui_frame ui;
    gm_panel panel;
    std::vector<net::player_entry> players;
    std::vector<std::string> replies;
    std::vector<net::gm_boss> bosses;
    std::vector<std::pair<int, std::string>> sent;
};

TEST(gm_panel, the_item_search_looks_at_id_name_rarity_and_kind_in_small_letters)
{
    struct row {
        const char* filter; // as lowered by the window
        bool doom_sword, epic_tonic, rock;
    };
    const item_def doom = item("doom_sword", "Doom Sword", rarity::epic, item_kind::sword);
    const item_def tonic = item("epic_tonic", "Tonic", rarity::common, item_kind::consumable, 5);
    const item_def rock = item("rock", "Rock", rarity::common, item_kind::material);
    // The doom sword matches "sword epic" only if its fields are joined with single spaces and the
    // rarity comes right after the name: "... doom sword epic ...".
    const row rows[] = {
        {"", true, true, true},
        {"epic", true, true, false},
        {"sword", true, false, false},
        {"material", false, false, true},
        {"common", false, true, true},
        {"doom sword", true, false, false},
        {"sword epic", true, false, false}, // across the fields, in the joined order
        {"xyz", false, false, false},
    };
    for (const row& r : rows) {
        EXPECT_EQ(gm_item_matches(doom, r.filter), r.doom_sword) << r.filter;
        EXPECT_EQ(gm_item_matches(tonic, r.filter), r.epic_tonic) << r.filter;
        EXPECT_EQ(gm_item_matches(rock, r.filter), r.rock) << r.filter;
    }
    EXPECT_EQ(gm_most_items(doom), 12);
    // Four stacks of 5 make 20.
    EXPECT_EQ(gm_most_items(tonic), 20);
}

TEST_F(ui_gm_panel, the_list_leaves_retired_items_out_and_filters_in_small_letters)
{
    std::string shown = text();
    EXPECT_NE(shown.find("DoomSword"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Rock"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("OldEpicBlade"), std::string::npos) << "retired, even with no filter";
    EXPECT_NE(shown.find("picksomethingabove"), std::string::npos);

    ImVec2 min, max;
    ASSERT_TRUE(ui.text_rect("name,id,rarityorkind", min, max));
    // This caption lies inside the empty field, so the click goes onto the text itself. The
    // capitals check that the window lowers the filter before matching.
    type_into(ImVec2(min.x + 5, (min.y + max.y) / 2), "EPIC");
    shown = ui.drawn_text();
    EXPECT_NE(shown.find("DoomSword"), std::string::npos) << "rarity epic";
    EXPECT_NE(shown.find("Tonic"), std::string::npos) << "epic in its id";
    EXPECT_EQ(shown.find("Rock"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("OldEpicBlade"), std::string::npos) << shown;
}

TEST_F(ui_gm_panel, making_an_item_sends_id_level_and_count_within_the_limits)
{
    click("DoomSword");
    EXPECT_NE(text().find("Make1xDoomSword"), std::string::npos) << ui.drawn_text();
    click("+2");
    ImVec2 min, max;
    ASSERT_TRUE(ui.text_rect("howmany", min, max));
    // The caption stands to the right of its field, so the point goes back over the inner spacing
    // and then 110 px to land inside the field.
    const ImVec2 field(min.x - ImGui::GetStyle().ItemInnerSpacing.x - 110.0f, (min.y + max.y) / 2);

    type_into(field, "1000");
    EXPECT_EQ(panel.item_count(), 12) << "an item that does not stack: at most 12";
    type_into(field, "0");
    EXPECT_EQ(panel.item_count(), 1);
    type_into(field, "3");
    // The button's label carries count, name and level, so finding it also checks that the window
    // shows the values it is about to send.
    click("Make3xDoomSword+2");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::pair<int, std::string>{7, "doom_sword 2 3"}));

    // A stacking item is made at +0 only, up to four stacks.
    click("Tonic");
    EXPECT_NE(ui.drawn_text().find("+0only:itstacks"), std::string::npos) << ui.drawn_text();
    // The +2 picked for the sword does not carry over to an item that stacks.
    EXPECT_EQ(panel.item_level(), 0);
    type_into(field, "1000");
    EXPECT_EQ(panel.item_count(), 20);
    click("Make20xTonic");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].second, "epic_tonic 0 20");
}

TEST_F(ui_gm_panel, a_boss_is_called_up_only_once_picked_and_while_the_server_offers_it)
{
    page("Bosses");
    std::string shown = ui.drawn_text();
    EXPECT_NE(shown.find("AshenWyrm--level30,ofthePeaks"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Bog##Hag--level12,oftheFen"), std::string::npos) << "the server's names as sent";
    click("Pickoneabove");
    EXPECT_TRUE(sent.empty()) << "disabled without a pick";

    // The level in the label makes this the row in the list. The command below carries the boss's
    // id, not its shown name.
    click("Bog##Hag--level12");
    click("CallupBog##Hag");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::pair<int, std::string>{8, "hag"}));

    // This removes the hag, the boss just picked. The pick lapses with it and the button returns
    // to its prompt.
    bosses.pop_back(); // the server no longer offers it
    EXPECT_NE(text().find("Pickoneabove"), std::string::npos) << ui.drawn_text();

    click("Sendawayeveryboss");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], (std::pair<int, std::string>{9, ""}));

    bosses.clear();
    EXPECT_NE(text().find("theserverhasnamednone"), std::string::npos);
}

TEST_F(ui_gm_panel, unseen_kick_ban_and_levels_send_their_codes_with_confirmations_where_they_bite)
{
    page("Players&levels");
    std::string shown = ui.drawn_text();
    EXPECT_NE(shown.find("%s%n##x"), std::string::npos) << "a player's name as typed: " << shown;

    click("unseen");
    EXPECT_TRUE(panel.is_unseen());
    EXPECT_EQ(panel.speed_factor(), 5.0f);
    click("unseen");
    EXPECT_EQ(panel.speed_factor(), 1.0f);
    ASSERT_EQ(sent.size(), 2u);
    // Code 0 goes out when unseen is switched on and code 1 when it is switched off, both without
    // text.
    EXPECT_EQ(sent[0], (std::pair<int, std::string>{0, ""}));
    EXPECT_EQ(sent[1], (std::pair<int, std::string>{1, ""}));
    sent.clear();

    // The list is a child region, drawn after the window's own items: the typed
    // "kick ban unban" come first, then each row's "kick ban" and name.
    // The second row's kick asks first; "no" takes the question back.
    click("kick", -1);
    EXPECT_TRUE(sent.empty());
    click("no");
    EXPECT_TRUE(sent.empty());
    // The "no" dropped the question, so kick has to be pressed again before there is a "yes" to
    // click.
    click("kick", -1);
    click("yes");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::pair<int, std::string>{2, "%s%n##x"}));
    click("ban", 2); // after the typed ban and the ban in "unban": the first row's
    click("yes");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], (std::pair<int, std::string>{3, "Bram"}));
    sent.clear();

    // Empty inputs leave their buttons disabled.
    click("unban");
    click("openit");
    click("closeit");
    EXPECT_TRUE(sent.empty());

    ImVec2 min, max;
    ASSERT_TRUE(ui.text_rect("orbyname", min, max));
    // Unlike the item search, these captions stand above their fields, so the click goes 12 px
    // below the text.
    type_into(ImVec2(min.x + 5, max.y + 12), "Crook");
    click("unban");
    ASSERT_TRUE(ui.text_rect("alevel,byitsname", min, max));
    type_into(ImVec2(min.x + 5, max.y + 12), "dorazid");
    click("openit");
    click("closeit");
    // The two are the unban and the opening, which go out at once. The close follows only after
    // "yes", so it comes last in the expected order.
    EXPECT_EQ(sent.size(), 2u) << "closing asks first";
    click("yes");
    const std::vector<std::pair<int, std::string>> expected{{4, "Crook"}, {6, "dorazid"}, {5, "dorazid"}};
    EXPECT_EQ(sent, expected);
    EXPECT_NE(ui.drawn_text().find("Crook"), std::string::npos) << "inputs keep their text";
}

TEST_F(ui_gm_panel, the_last_six_answer_lines_are_kept_also_while_closed)
{
    // The frames go on calling draw while the window is closed, and that is how the answers still
    // reach it.
    panel.close();
    for (int i = 1; i <= 7; ++i)
        replies.push_back("line " + std::to_string(i));
    step();
    ASSERT_EQ(panel.replies().size(), 6u);
    EXPECT_EQ(panel.replies().front(), "line 2");
    EXPECT_EQ(panel.replies().back(), "line 7");

    panel.open();
    replies.push_back("100%d done");
    const std::string shown = text();
    EXPECT_EQ(shown.find("line2"), std::string::npos);
    EXPECT_NE(shown.find("line3"), std::string::npos);
    EXPECT_NE(shown.find("100%ddone"), std::string::npos) << shown;
}

} // namespace
