// The chat window through the interface harness: the kept lines, the channel tabs,
// the input and what it hands out, and text from other players shown as typed.
#include "game/items/item_defs.h"
#include "game/ui/chat_panel.h"

#include "tests/support/imgui_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace vessarine;

chat_line line(std::uint8_t channel, std::string sender, std::string text, bool gm = false)
{
    return chat_line{channel, std::move(sender), std::move(text), gm};
}

struct ui_foundation_chat_panel : ::testing::Test {
    void SetUp() override
    {
        item_defs().clear();
        item_def golden;
        golden.id = "sword_golden";
        golden.name = "Golden Sword";
        golden.rarity = rarity::legendary;
        item_defs().push_back(golden);
    }
    void TearDown() override { item_defs().clear(); }

    zorl::test::imgui_frame ui{ImVec2(1280, 800)};
    chat_panel panel;
    std::function<void()> draw = [this] { panel.draw_window({{left, top}, {left + 440, bottom}}); };

    // The window's tab row and input, in screen pixels: the window stands 16 px from
    // the lower-left corner and is 440 x 240.
    static constexpr float left = 16, top = 800 - 16 - 240, bottom = 800 - 16;
    ImVec2 input_at() const { return ImVec2(left + 300, bottom - 20); }

    void focus_the_input()
    {
        panel.focus_input();
        ui.step(draw, 3);
    }
};

TEST_F(ui_foundation_chat_panel, the_log_keeps_the_newest_300)
{
    for (int i = 1; i <= 301; ++i)
        panel.log.add(line(0, "a", std::to_string(i)));
    ASSERT_EQ(panel.log.lines().size(), 300u);
    EXPECT_EQ(panel.log.lines().front().text, "2");
    EXPECT_EQ(panel.log.lines().back().text, "301");
}

TEST_F(ui_foundation_chat_panel, window_is_placed_in_the_lower_left)
{
    ui.step(draw, 2);
    ImVec2 min, max;
    ASSERT_TRUE(ui.window_rect("chat", min, max));
    EXPECT_FLOAT_EQ(min.x, left);
    EXPECT_FLOAT_EQ(min.y, top);
    EXPECT_FLOAT_EQ(max.x, left + 440);
    EXPECT_FLOAT_EQ(max.y, bottom);
}

TEST_F(ui_foundation_chat_panel, names_and_texts_from_players_are_shown_as_typed)
{
    panel.log.add(line(0, "%s%n##x", "100% [[sword_golden:3]] %d"));
    panel.log.add(line(4, "", "server says hi"));
    panel.log.add(line(3, "Boss", "loud", true));
    ui.step(draw);
    const std::string shown = ui.text_of(draw);
    EXPECT_NE(shown.find("City%s%n##x:100%[GoldenSword+3]%d"), std::string::npos) << shown;
    // A system line has only its tag and text; a game master's name has the mark.
    EXPECT_NE(shown.find("Newsserversayshi"), std::string::npos) << shown;
    EXPECT_NE(shown.find("WorldGMBoss:loud"), std::string::npos) << shown;
}

TEST_F(ui_foundation_chat_panel, tabs_filter_and_world_and_news_always_show)
{
    panel.log.add(line(0, "c", "city-line"));
    panel.log.add(line(1, "n", "near-line"));
    panel.log.add(line(2, "p", "party-line"));
    panel.log.add(line(3, "w", "world-line"));
    panel.log.add(line(4, "", "news-line"));
    ui.step(draw, 2);

    {
        const std::string all = ui.text_of(draw);
        for (const char* text : {"city-line", "near-line", "party-line", "world-line", "news-line"})
            EXPECT_NE(all.find(zorl::test::squeezed(text)), std::string::npos) << text;
    }
    // "Party" is the last tab of the row under the title: the first tab met from the
    // right is it.
    const float tab_row = top + 40;
    for (float x = left + 430; x > left && !panel.filter_on; x -= 6)
        ui.click(ImVec2(x, tab_row), draw);
    ASSERT_TRUE(panel.filter_on) << "no tab found along the row";
    EXPECT_EQ(panel.filter_channel, 2);
    EXPECT_EQ(panel.say_channel, 2); // a channel tab writes there too
    ui.step(draw);
    const std::string party = ui.text_of(draw);
    EXPECT_NE(party.find("party-line"), std::string::npos);
    EXPECT_NE(party.find("world-line"), std::string::npos);
    EXPECT_NE(party.find("news-line"), std::string::npos);
    EXPECT_EQ(party.find("city-line"), std::string::npos);
    EXPECT_EQ(party.find("near-line"), std::string::npos);
}

TEST_F(ui_foundation_chat_panel, enter_hands_out_a_line_once_and_empty_enter_nothing)
{
    focus_the_input();
    ui.press(ImGuiKey_Enter, draw);
    std::uint8_t channel = 9;
    std::string text = "untouched";
    EXPECT_FALSE(panel.take_outgoing(channel, text));
    EXPECT_EQ(channel, 9);
    EXPECT_EQ(text, "untouched");

    focus_the_input();
    ui.type("hello [[sword_golden]]");
    ui.step(draw);
    EXPECT_STREQ(panel.input, "hello [[sword_golden]]");
    ui.press(ImGuiKey_Enter, draw);
    EXPECT_STREQ(panel.input, "");
    ASSERT_TRUE(panel.take_outgoing(channel, text));
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(text, "hello [[sword_golden]]");
    EXPECT_FALSE(panel.take_outgoing(channel, text));
    EXPECT_TRUE(panel.log.lines().empty()); // typing never adds to the log
}

TEST_F(ui_foundation_chat_panel, typing_and_pasting_stop_at_255_characters)
{
    focus_the_input();
    for (int i = 0; i < 30; ++i) {
        ui.type("ééééééééééé"); // 11 characters, 22 bytes, a frame each
        ui.step(draw);
    }
    EXPECT_EQ(chat::utf8_length(panel.input), 255);
    EXPECT_EQ(std::strlen(panel.input), 510u); // whole characters only
}

TEST_F(ui_foundation_chat_panel, a_paste_is_cut_at_255_characters)
{
    focus_the_input();
    // A paste delivers everything in one frame, which the character filter alone
    // cannot see: the edit callback cuts it.
    ui.set_clipboard(std::string(1000, 'x'));
    ui.ctrl(true);
    ui.press(ImGuiKey_V, draw);
    ui.ctrl(false);
    ui.step(draw);
    EXPECT_EQ(std::string(panel.input), std::string(255, 'x'));
}

TEST_F(ui_foundation_chat_panel, the_chip_cycles_the_say_channel)
{
    ui.step(draw, 2);
    // The chip is the first item of the input row, at the window's left.
    const ImVec2 chip(left + 40, bottom - 22);
    ui.click(chip, draw);
    EXPECT_EQ(panel.say_channel, 1);
    ui.click(chip, draw);
    EXPECT_EQ(panel.say_channel, 2);
    ui.click(chip, draw);
    EXPECT_EQ(panel.say_channel, 0);
}

} // namespace

namespace {

TEST_F(ui_foundation_chat_panel, the_list_follows_the_newest_line_and_draws_only_what_is_seen)
{
    for (int i = 0; i < 300; ++i)
        panel.log.add(line(0, "p", "message-" + std::to_string(i) + "-end"));
    ui.step(draw, 3);
    const std::string shown = ui.text_of(draw);
    EXPECT_NE(shown.find("message-299-end"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("message-0-end"), std::string::npos);
    EXPECT_TRUE(panel.stick_to_end);

    // Scrolled up, new lines do not pull the view down.
    ui.mouse(ImVec2(left + 200, top + 100), false);
    ui.wheel(20);
    ui.step(draw, 2);
    EXPECT_FALSE(panel.stick_to_end);
    panel.log.add(line(0, "p", "newest-line"));
    EXPECT_EQ(ui.text_of(draw).find("newest-line"), std::string::npos);
}

TEST_F(ui_foundation_chat_panel, all_keeps_the_party_channel_until_the_chip_is_pressed)
{
    ui.step(draw, 2);
    const float tab_row = top + 40;
    for (float x = left + 430; x > left && !panel.filter_on; x -= 6)
        ui.click(ImVec2(x, tab_row), draw);
    ASSERT_EQ(panel.say_channel, 2);
    // "All" is the first tab.
    for (float x = left + 8; x < left + 200 && panel.filter_on; x += 6)
        ui.click(ImVec2(x, tab_row), draw);
    ASSERT_FALSE(panel.filter_on);
    EXPECT_EQ(panel.say_channel, 2);
    ui.click(ImVec2(left + 40, bottom - 22), draw);
    EXPECT_EQ(panel.say_channel, 0);
}

} // namespace
