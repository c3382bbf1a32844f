// A saved picture of the chat window with item links, drawn in the game's fonts and
// theme by ImGui's GL renderer: test-output/gl_chat_lines.png.
#include "game/items/item_defs.h"
#include "game/ui/chat_panel.h"

#include "tests/support/gl_test.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/imgui_picture.h"

#include <gtest/gtest.h>

namespace {

using namespace vessarine;
using zorl::test::rgba8;

class gl_chat_lines : public zorl::test::gl_test {
protected:
    void TearDown() override
    {
        item_defs().clear();
        gl_test::TearDown();
    }
};

TEST_F(gl_chat_lines, links_show_in_their_rarity_colours)
{
    item_defs().clear();
    item_def golden;
    golden.id = "sword_golden";
    golden.name = "Golden Sword";
    golden.rarity = rarity::legendary;
    item_defs().push_back(golden);
    item_def ring;
    ring.id = "copper_ring";
    ring.name = "Copper Ring";
    ring.rarity = rarity::rare;
    item_defs().push_back(ring);

    constexpr int width = 640, height = 400;
    zorl::test::imgui_frame ui(ImVec2(width, height));
    ASSERT_TRUE(ui.use_game_fonts());
    zorl::test::panel_picture picture(width, height);
    ASSERT_TRUE(picture.ok());

    chat_panel chat;
    chat.log.add(chat_line{0, "Ayla", "selling [[sword_golden:3]] and [[copper_ring]] cheap", false});
    chat.log.add(chat_line{1, "Borin", "who has [[nobody_knows]]?", false});
    chat.log.add(chat_line{2, "Cael", "[[sword_golden]] [[sword_golden:1]] [[copper_ring:2]]", false});
    chat.log.add(chat_line{3, "Herald", "the gates open at dusk", true});
    chat.log.add(chat_line{4, "", "Server restarts in 10 minutes", false});
    chat.log.add(chat_line{0, "%s%n##x", "100% [[copper_ring]]", false});

    const auto draw = [&] { chat.draw_window({{16, height - 16 - 240}, {16 + 440, height - 16}}); };
    ui.step(draw, 2);
    picture.new_frame();
    ui.step(draw);
    picture.render("gl_chat_lines", rgba8{50, 80, 60, 255});

    // The window: 440 x 240, 16 px from the lower-left corner.
    const int left = 16, top = height - 16 - 240, right = 16 + 440, bottom = height - 16;
    int orange = 0, blue = 0, white = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const rgba8 p = picture.at(x, y);
            if (p.r > 200 && p.g > 110 && p.g < 180 && p.b < 90)
                ++orange; // legendary (1.0, 0.62, 0.18)
            if (p.b > 200 && p.r < 120 && p.g > 120 && p.g < 190)
                ++blue; // rare (0.35, 0.62, 1.0)
            if (p.r > 235 && p.g > 235 && p.b > 235)
                ++white; // an unknown id's link
        }
    EXPECT_GT(orange, 150);
    EXPECT_GT(blue, 150);
    EXPECT_GT(white, 12); // thin strokes: only the brightest pixels count

    // Outside the window the backdrop is untouched; inside, the window darkens it.
    EXPECT_TRUE(zorl::test::near(picture.at(width - 20, 20), rgba8{50, 80, 60, 255}, 1)) << picture.at(width - 20, 20);
    const rgba8 inside = picture.at(right - 30, bottom - 60);
    EXPECT_LT(inside.g, 80);

    // What the picture shows, read back: names and texts as typed.
    const std::string shown = ui.drawn_text();
    EXPECT_NE(shown.find("Ayla:selling[GoldenSword+3]and[CopperRing]cheap"), std::string::npos) << shown;
    EXPECT_NE(shown.find("%s%n##x:100%[CopperRing]"), std::string::npos) << shown;
}

} // namespace
