// The quest dialogue through the interface harness: the answers each quest state
// offers, what each answer reports, closing by the title bar, the width on a narrow
// screen and walking away from the giver.
#include "game/data/quests.h"
#include "game/ui/quest_dialog.h"

#include "tests/support/imgui_frame.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace vessarine;
using zorl::test::squeezed;

// Runs the dialogue in an ImGui harness and checks what it draws and what it answers. In the
// fixture, frame() calls draw() and keeps each non-zero result in answers; shown() and click()
// both drive their frames through it, so the list records what the player chose. A test opens the
// dialogue, calls shown() to get it drawn and then clicks a label by its text. The tests for the
// width and for walking away build their own dialogue instead.
class ui_quest_dialog : public ::testing::Test {
protected:
    void SetUp() override { ui.use_game_fonts(); }

    // Frames until the dialogue has drawn; every answer is kept.
    void frame()
    {
        // Zero means that no answer was given in this frame. Refusing or closing gives zero too,
        // so the tests look at is_open() as well as at the list.
        const std::int32_t answer = dialog.draw(screen);
        if (answer != 0)
            answers.push_back(answer);
    }
    std::string shown()
    {
        // A new ImGui window can need a second frame to settle its size, so texts and positions
        // are read after two.
        ui.step([&] { frame(); }, 2);
        return ui.drawn_text();
    }
    bool click(const std::string& label)
    {
        ImVec2 at;
        // A label that is not on screen gives false without running a frame, which is why callers
        // assert on the result.
        if (!ui.text_centre(label, at))
            return false;
        ui.click(at, [&] { frame(); });
        return true;
    }

    zorl::test::imgui_frame ui;
    glm::vec2 screen{1280, 800};
    quest_dialog dialog;
    std::vector<std::int32_t> answers;
};

quest fixture(bool words_only, std::string finished_text = "The rats are gone. Thank you.")
{
    // The values go in by position: id, title, normal text, finished text, words only.
    return {"rats", "Rats in the Cellar", "Clear the cellar of rats.", std::move(finished_text), words_only};
}

TEST_F(ui_quest_dialog, each_state_offers_its_answers_and_reports_the_one_chosen)
{
    // The button and text columns have no spaces because they are compared with the drawn text,
    // which comes back without them. An answer of 0 means the list must stay empty.
    struct row {
        bool words_only;
        std::int32_t state;
        const char* finished_text;
        std::vector<std::string> buttons; // in order; the first is clicked
        const char* text;
        std::int32_t answer;
    };
    // Being words only changes the buttons but not the text: in state 2 such a quest still shows
    // its finished text, with Farewell in place of Complete.
    const row rows[] = {
        {false, 0, "The rats are gone.", {"Accept", "Notnow"}, "Clearthecellarofrats.", 1},
        {false, 1, "The rats are gone.", {"Farewell"}, "Clearthecellarofrats.", 0},
        {false, 2, "The rats are gone.", {"Complete"}, "Theratsaregone.", 2},
        {false, 2, "", {"Complete"}, "Clearthecellarofrats.", 2}, // no finished text: the normal one
        {false, 3, "The rats are gone.", {"Farewell"}, "Clearthecellarofrats.", 0},
        {true, 0, "The rats are gone.", {"Farewell"}, "Clearthecellarofrats.", 0},
        {true, 2, "The rats are gone.", {"Farewell"}, "Theratsaregone.", 0}, // words only, whatever the state
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "words_only " << r.words_only << " state " << r.state);
        // All rows share one dialogue and one list. Without the clearing, the 1 from the first row
        // would still be there when the second expects nothing.
        answers.clear();
        dialog.open("Old Marta", fixture(r.words_only, r.finished_text), r.state);
        const std::string text = shown();
        EXPECT_NE(text.find("RatsintheCellar"), std::string::npos) << text;
        EXPECT_NE(text.find("OldMarta"), std::string::npos) << text;
        EXPECT_NE(text.find(r.text), std::string::npos) << text;
        // All four labels are checked, so a button that should be absent fails the row just as a
        // missing one does.
        for (const char* other : {"Accept", "Notnow", "Complete", "Farewell"}) {
            const bool wanted = std::find(r.buttons.begin(), r.buttons.end(), other) != r.buttons.end();
            EXPECT_EQ(text.find(other) != std::string::npos, wanted) << other << " in " << text;
        }
        ASSERT_TRUE(click(r.buttons.front()));
        EXPECT_FALSE(dialog.is_open());
        EXPECT_EQ(answers, r.answer ? std::vector<std::int32_t>{r.answer} : std::vector<std::int32_t>{});
        // The id outlives the closing, so the receiver of an answer can still tell which quest it
        // belongs to.
        EXPECT_EQ(dialog.quest_id(), "rats");
        EXPECT_EQ(dialog.draw(screen), 0) << "a closed dialogue answers nothing";
    }
}

TEST_F(ui_quest_dialog, not_now_and_the_title_bar_close_answer_nothing)
{
    dialog.open("Old Marta", fixture(false), 0);
    // Called for its frames alone: the label has to be drawn before it can be found and clicked.
    shown();
    ASSERT_TRUE(click("Notnow"));
    EXPECT_FALSE(dialog.is_open());
    EXPECT_TRUE(answers.empty());

    dialog.open("Old Marta", fixture(false), 0);
    shown();
    ImVec2 min, max;
    // ImGui takes a window's identity from the part after "###", so this finds it whatever title
    // is displayed.
    ASSERT_TRUE(ui.window_rect("###quest_dialog", min, max));
    // A title bar is one line of text plus the frame padding above and below it: a font of 16 with
    // a padding of 3 gives 22, and the click lands 11 below the top edge.
    const float font = ImGui::GetFontSize(), title = font + 2.0f * ImGui::GetStyle().FramePadding.y;
    // ImGui's close button sits at the right end of the title bar.
    ui.click(ImVec2(max.x - ImGui::GetStyle().FramePadding.x - font / 2.0f, min.y + title / 2.0f), [&] { frame(); });
    EXPECT_FALSE(dialog.is_open());
    EXPECT_TRUE(answers.empty());
}

TEST(quest_dialog, a_narrow_screen_gives_a_narrower_dialogue)
{
    // A 400 wide screen cannot hold the usual 420, so 360 is expected, which leaves 20 on either
    // side when centred.
    for (const auto& [width, expected] : {std::pair{1280.0f, 420.0f}, std::pair{400.0f, 360.0f}}) {
        zorl::test::imgui_frame narrow(ImVec2(width, 800));
        quest_dialog d;
        d.open("Old Marta", fixture(false), 0);
        narrow.step([&] { d.draw({width, 800}); }, 2);
        ImVec2 min, max;
        ASSERT_TRUE(narrow.window_rect("###quest_dialog", min, max));
        EXPECT_FLOAT_EQ(max.x - min.x, expected);
        EXPECT_NEAR((min.x + max.x) / 2.0f, width / 2.0f, 1.0f);
    }
}

TEST_F(ui_quest_dialog, texts_from_the_data_are_shown_as_typed)
{
    // These texts would come out changed if they were used as printf formats or as ImGui labels,
    // where "##" hides what follows it.
    dialog.open("%s%n##x", {"q", "Title ##1 %d", "100% sure", "", false}, 0);
    const std::string text = shown();
    EXPECT_NE(text.find("%s%n##x"), std::string::npos) << text;
    EXPECT_NE(text.find("Title##1%d"), std::string::npos) << text;
    EXPECT_NE(text.find("100%sure"), std::string::npos) << text;
}

TEST(quest_dialog, walking_past_twice_the_reach_closes_without_an_answer)
{
    quest_dialog dialog;
    dialog.open("Old Marta", fixture(false), 0);
    // The place is x and z on the ground, so the height of 50 below does not count. From x 10 to
    // 16 is exactly 6, twice the reach of 3, and still near enough; from z 20 to 26.5 is 6.5 and
    // closes.
    dialog.set_giver_place({10, 20}, 3);
    EXPECT_FALSE(dialog.close_when_walked_away({16, 50, 20})) << "6 m away on the ground is twice the reach";
    EXPECT_TRUE(dialog.is_open());
    EXPECT_TRUE(dialog.close_when_walked_away({10, 0, 26.5f}));
    EXPECT_FALSE(dialog.is_open());
}

} // namespace
