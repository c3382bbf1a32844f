// The HUD's interface layer through the harness: the target readout's cases, the
// status strip's window, tooltips and take-off requests, and the slot labels' cuts.
#include "game/ui/hud_panel.h"
#include "game/world/remote_avatar.h"
#include "game/world/skills.h"

#include "tests/support/imgui_frame.h"

#include <gtest/gtest.h>
#include <imgui.h>

namespace {

using namespace vessarine;

class ui_hud_readouts : public ::testing::Test {
protected:
    void SetUp() override { ui.use_game_fonts(); }
    zorl::test::imgui_frame ui{ImVec2(1280, 800)};
    hud_panel hud{nullptr};
    remote_avatar hero{1, "Ayla", faction::humans, 100};
};

status_effect readout_effect(status_kind kind, std::string id, std::string label, float seconds = 20, float power = 0)
{
    status_effect e;
    e.kind = kind;
    e.id = std::move(id);
    e.label = std::move(label);
    e.seconds_left = seconds;
    e.power = power;
    return e;
}

TEST_F(ui_hud_readouts, the_target_readout_cases)
{
    const auto draw = [&] { hud.draw_target_readout(); };
    ImVec2 min, max;
    ui.step(draw);
    EXPECT_FALSE(ui.window_rect("##target_readout", min, max)); // no target: nothing at all

    hud.target_name = "%s%n##x";
    hud.target_frame_position = {500, 18};
    hud.target_frame_size = {280, 46};
    hud.target_max_health = 200;
    hud.target_health = -5;
    std::string shown = ui.text_of(draw);
    EXPECT_NE(shown.find("%s%n##x"), std::string::npos) << shown; // a level-0 unit: the name alone
    EXPECT_EQ(shown.find("Lv"), std::string::npos);
    EXPECT_NE(shown.find("0/200"), std::string::npos) << shown; // a negative health reads 0
    // The name in white.
    const auto name = ui.find_text("%s%n##x");
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.back().colour, IM_COL32(255, 255, 255, 255));

    hud.target_level = 9;
    hud.target_band = 4;
    hud.target_boss = true; // no icon cache: "!!" in red
    shown = ui.text_of(draw);
    EXPECT_NE(shown.find("!!Lv9%s%n##x"), std::string::npos) << shown;
    const auto mark = ui.find_text("!!");
    ASSERT_FALSE(mark.empty());
    EXPECT_EQ(mark[0].colour, ImGui::ColorConvertFloat4ToU32(ImVec4(1, 0.25f, 0.2f, 1)));
    const auto level = ui.find_text("Lv9");
    ASSERT_FALSE(level.empty());
    EXPECT_EQ(level.back().colour, ImGui::ColorConvertFloat4ToU32(ImVec4(1, 0.25f, 0.2f, 1))); // band 4
}

TEST_F(ui_hud_readouts, the_strip_shows_what_is_on_you_and_takes_blessings_off)
{
    read_skills(R"({"skills": [{"id": "song", "name": "Battle Song"}]})");
    const auto draw = [&] { hud.draw_effects(hero, nullptr); };
    ImVec2 min, max;
    ui.step(draw);
    EXPECT_FALSE(ui.window_rect("##what_is_on_you", min, max)); // nothing on, no badge: no window

    hero.effects().add(readout_effect(status_kind::frailty, "rot", "%s%n##x"));
    status_effect song = readout_effect(status_kind::might, "", "", 75); // no id, no label
    song.cause = "song";
    hero.effects().add(song);
    hero.effects().add(readout_effect(status_kind::ward, "skin", "Stone Skin", 10, 0));
    ui.step(draw);
    ASSERT_TRUE(ui.window_rect("##what_is_on_you", min, max));
    EXPECT_FLOAT_EQ(min.x, 25);
    EXPECT_FLOAT_EQ(min.y, 106);

    // Hovering a blessing explains it; a ward of power 0 shows no number.
    ui.mouse(ImVec2(27 + 12, 120), false);
    ui.step(draw);
    std::string shown = ui.text_of(draw);
    EXPECT_NE(shown.find("BattleSong2minutesleftdouble-clicktotakeoff"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('0'), std::string::npos) << shown;

    // Double-clicking a curse asks nothing; a blessing without an id asks by its name.
    const auto double_click = [&](ImVec2 at) {
        ui.click(at, draw);
        ui.mouse(at, true);
        ui.step(draw);
        ui.mouse(at, false);
        ui.step(draw);
    };
    double_click(ImVec2(325 + 12, 120));
    EXPECT_EQ(hud.take_take_off(), "");
    ui.mouse(ImVec2(325 + 12, 120), false);
    shown = ui.text_of(draw);
    EXPECT_NE(shown.find("%s%n##x20secondsleft"), std::string::npos) << shown; // the curse's label as typed
    EXPECT_EQ(shown.find("double-click"), std::string::npos);

    std::string asked;
    const auto taking = [&] {
        draw();
        if (std::string request = hud.take_take_off(); !request.empty())
            asked = request;
    };
    ui.click(ImVec2(27 + 12, 120), taking);
    ui.mouse(ImVec2(27 + 12, 120), true);
    ui.step(taking);
    ui.mouse(ImVec2(27 + 12, 120), false);
    ui.step(taking);
    EXPECT_EQ(asked, "Battle Song");
    EXPECT_TRUE(hud.take_off_request.empty());

    // The badge alone.
    hero.effects().clear();
    hud.set_honour_protected(true);
    ui.mouse(ImVec2(325 + 12, 120), false);
    ui.step(draw);
    shown = ui.text_of(draw);
    EXPECT_NE(shown.find("PPityUnder100honour:killingyouisworthnothing,andyourkillsareworthhalf(10insteadof20)."
                         "Itliftswhenyoureach100."),
              std::string::npos)
        << shown;
    read_skills("");
}

TEST_F(ui_hud_readouts, slot_labels_break_between_words_are_cut_to_fit_and_grey_when_unusable)
{
    hud.slot_labels.assign(8, hud_slot_label{});
    hud.slot_labels[0].name = "Fox";
    hud.slot_labels[0].name_anchor = {437, 708};
    hud.slot_labels[1].name = "Thunderous Avalanche of Doom";
    hud.slot_labels[1].name_anchor = {495, 708};
    hud.slot_labels[1].usable = false;
    hud.slot_labels[2].key_label = "F";
    hud.slot_labels[2].slot_corner = {527, 724};
    const std::string shown = ui.text_of([&] { hud.draw_slot_labels(); });
    EXPECT_NE(shown.find("Fox"), std::string::npos) << shown;
    const std::size_t cut = shown.find("Thun");
    ASSERT_NE(cut, std::string::npos) << shown;
    // Shadow and text, each cut to fit 56 px and ending in ".".
    const std::string rest = shown.substr(cut, shown.find('.', cut) + 1 - cut);
    EXPECT_NE(shown.find(rest + rest), std::string::npos) << shown;
    EXPECT_LT(rest.size(), 12u) << rest;
    EXPECT_GT(rest.size(), 3u) << rest;

    const auto thun = ui.find_text("Thun");
    ASSERT_EQ(thun.size(), 2u); // shadow, then text
    EXPECT_EQ(thun[1].colour, IM_COL32(140, 135, 125, 255));
    const auto fox = ui.find_text("Fox");
    ASSERT_EQ(fox.size(), 2u);
    EXPECT_EQ(fox[1].colour, IM_COL32(235, 230, 210, 255));
    EXPECT_LT(fox[1].centre.x, 437); // centred on the anchor: its first letter left of it
    EXPECT_GT(fox[1].centre.x, 437 - 20);

    // A name of three words too wide for one line of 56 px is broken between them and
    // read whole, on two lines that end at the anchor's line and keep to the slot.
    hud.slot_labels.assign(8, hud_slot_label{});
    hud.slot_labels[3].name = "Small Mana Draught";
    hud.slot_labels[3].name_anchor = {611, 708};
    const std::string drawn = ui.text_of([&] { hud.draw_slot_labels(); });
    for (const char* word : {"Small", "Mana", "Draught"})
        EXPECT_NE(drawn.find(word), std::string::npos) << word << " in " << drawn;
    EXPECT_EQ(drawn.find("."), std::string::npos) << drawn;
    float top = 1e9f, bottom = -1e9f, left = 1e9f, right = -1e9f;
    for (const auto& g : ui.drawn_glyphs()) {
        top = std::min(top, g.centre.y);
        bottom = std::max(bottom, g.centre.y);
        left = std::min(left, g.centre.x);
        right = std::max(right, g.centre.x);
    }
    EXPECT_GT(bottom - top, 6.0f) << "one line";
    EXPECT_GT(top, 708.0f - 2 * ImGui::GetTextLineHeight());
    EXPECT_LT(bottom, 708.0f + ImGui::GetTextLineHeight());
    EXPECT_GT(left, 611.0f - 29);
    EXPECT_LT(right, 611.0f + 29);
}

} // namespace
