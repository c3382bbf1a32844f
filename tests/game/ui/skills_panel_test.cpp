// The skills and stats window and the HUD bar's controls through the interface
// harness: dragging skills and slots between the window and the HUD bar, the lock,
// the requests, the mentor's resets and the attribute cap.
#include "game/items/item_defs.h"
#include "game/ui/caster_slots.h"
#include "game/ui/hud_bar_controls.h"
#include "game/ui/hud_layout.h"
#include "game/ui/skills_panel.h"
#include "game/world/player.h"
#include "game/world/skills.h"

#include "tests/support/imgui_frame.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <imgui_internal.h>

namespace {

using namespace vessarine;
using zorl::test::squeezed;

const glm::vec2 skills_screen{1280, 800};

class ui_skills_panel : public ::testing::Test {
protected:
    void SetUp() override
    {
        read_skills(R"({
            "skills": [
                {"id": "bolt", "name": "Bolt", "spell": {"power": 10}},
                {"id": "nova", "name": "Nova", "spell": {"power": 20}},
                {"id": "flare", "name": "Flare", "spell": {"power": 30}},
                {"id": "punch", "name": "Punch"}
            ],
            "basics": [{"class": "magician", "skills": ["punch"]}],
            "schools": [{"id": "fire", "name": "Fire", "class": "magician", "ladder": ["bolt", "nova", "flare"]}]
        })");
        item_defs().clear();
        item_def tonic;
        tonic.id = "tonic";
        tonic.name = "Tonic";
        tonic.drink.health = 0.3f;
        item_defs().push_back(tonic);
        item_def rock;
        rock.id = "rock";
        rock.name = "Rock";
        item_defs().push_back(rock);

        sheet.name = "Ayla";
        sheet.class_name = "magician";
        sheet.level = 12;
        sheet.skill_points = 1;
        sheet.school_points["fire"] = 10; // bolt and nova learned, flare next
        panel.set_open(true);
        ui.use_game_fonts();
    }
    void TearDown() override
    {
        read_skills("");
        item_defs().clear();
    }

    // One frame as the per-frame interface runs it; the requests are kept.
    void frame()
    {
        panel.draw(skills_screen, sheet, nullptr);
        hud::draw_bar_controls(panel, skills_screen, sheet, nullptr);
        last = panel.take_requests();
        if (last.bar_changed) {
            ++bar_changes;
            sent = last.bar;
        }
    }
    void step(int n = 1)
    {
        ui.step([&] { frame(); }, n);
    }

    ImVec2 hud_slot(int i) const
    {
        const glm::vec2 p = hud::slot_position(skills_screen, static_cast<unsigned>(i));
        return ImVec2(p.x + 26, p.y + 26);
    }
    ImVec2 editor_slot(int k) const
    {
        glm::vec2 p;
        EXPECT_TRUE(panel.editor_slot_corner(k, p)) << k;
        return ImVec2(p.x + 22, p.y + 22);
    }
    ImVec2 cell(const char* id) const
    {
        glm::vec2 p;
        EXPECT_TRUE(panel.skill_cell_corner(id, p)) << id;
        return ImVec2(p.x + 22, p.y + 22);
    }

    // Press at `from`, move past the drag threshold, hover `to`, release there, then
    // let two frames pass so that the end of the drag is seen.
    void drag(ImVec2 from, ImVec2 to)
    {
        ui.mouse(from, false);
        step();
        ui.mouse(from, true);
        step();
        ui.mouse(ImVec2(from.x + 12, from.y + 4), true);
        step();
        ui.mouse(to, true);
        step(2);
        ui.mouse(to, false);
        step();
        step(2);
    }
    void right_click(ImVec2 at)
    {
        ui.mouse(at, false);
        step();
        ImGui::SetCurrentContext(ui.context());
        ImGui::GetIO().MouseDown[1] = true;
        step();
        ImGui::GetIO().MouseDown[1] = false;
        step();
    }

    // Clicks a tab of the window (0 skills, 1 stats) and draws a frame.
    void open_tab(int index)
    {
        ImGui::SetCurrentContext(ui.context());
        ImGuiWindow* window = ImGui::FindWindowByName("###skills and stats");
        ASSERT_NE(window, nullptr);
        ImGuiTabBar* bar = nullptr;
        for (int i = 0; i < GImGui->TabBars.GetMapSize(); ++i)
            if (ImGuiTabBar* each = GImGui->TabBars.TryGetMapData(i))
                bar = each;
        ASSERT_NE(bar, nullptr);
        ASSERT_GT(bar->Tabs.Size, index);
        const ImGuiTabItem& tab = bar->Tabs[index];
        const ImVec2 at(bar->BarRect.Min.x + tab.Offset + tab.Width / 2, (bar->BarRect.Min.y + bar->BarRect.Max.y) / 2);
        ui.click(at, [&] { frame(); });
        step();
    }
    // The "+" small buttons of the last frame (the rightmost column), top to bottom.
    std::vector<zorl::test::imgui_frame::glyph> plus_buttons() const
    {
        std::vector<zorl::test::imgui_frame::glyph> out;
        for (const auto& g : ui.find_text("+"))
            if (g.centre.x > 425)
                out.push_back(g);
        std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.centre.y < y.centre.y; });
        return out;
    }

    zorl::test::imgui_frame ui{ImVec2(1280, 800)};
    skills_panel panel;
    character_sheet sheet;
    skills_panel::requests last;
    int bar_changes = 0;
    skill_bar sent;
};

TEST_F(ui_skills_panel, a_learned_skill_dragged_onto_the_hud_bar_lands_there)
{
    step(2);
    drag(cell("nova"), hud_slot(2));
    EXPECT_EQ(bar_changes, 1);
    EXPECT_EQ(sent.slots[2], "nova");
    EXPECT_EQ(panel.shown_bar(sheet).slots[2], "nova");
    EXPECT_EQ(panel.drag_source_slot, -1);

    // Once the server echoes the bar, the next frame loads the spell into the hero's
    // third slot, which its bar key casts, and hands the HUD the entry to draw there.
    sheet.bar = sent;
    player hero(character_class_id::magician, nullptr, faction::humans, nullptr);
    std::string synced;
    std::vector<std::string> entries;
    ASSERT_TRUE(refill_caster(hero, sheet.bar, 0, synced));
    fill_bar_entries(entries, sheet.bar, 0);
    ASSERT_NE(hero.caster_const().slot(2), nullptr);
    EXPECT_EQ(hero.caster_const().slot(2)->id, "nova");
    EXPECT_EQ(hero.caster_const().slot(1), nullptr) << "only the page's entries are loaded";
    EXPECT_EQ(entries[2], "nova");

    // A locked rung is no drag source.
    drag(cell("flare"), hud_slot(3));
    EXPECT_EQ(bar_changes, 1);
    EXPECT_TRUE(sheet.bar.slots[3].empty());
}

TEST_F(ui_skills_panel, slot_3_dropped_on_slot_12_swaps_and_the_source_stays_filled)
{
    sheet.bar.set(3, "bolt");
    sheet.bar.set(12, "nova");
    step(2);
    drag(editor_slot(3), editor_slot(12));
    EXPECT_EQ(bar_changes, 1); // the swap, and no emptying after it
    EXPECT_EQ(sent.slots[3], "nova");
    EXPECT_EQ(sent.slots[12], "bolt");
    EXPECT_EQ(panel.drag_source_slot, -1);
}

TEST_F(ui_skills_panel, a_slot_released_outside_every_slot_is_emptied_once)
{
    sheet.bar.set(5, "bolt");
    panel.set_bar_locked(false);
    step(2);
    drag(hud_slot(5), ImVec2(640, 300));
    EXPECT_EQ(bar_changes, 1);
    EXPECT_TRUE(sent.slots[5].empty());
    step(5);
    EXPECT_EQ(bar_changes, 1);
}

TEST_F(ui_skills_panel, a_locked_bar_ignores_right_clicks_and_takes_drops)
{
    sheet.bar.set(1, "bolt");
    step(2);
    ImVec2 min, max;
    EXPECT_TRUE(ui.window_rect("##bar_catch", min, max));
    EXPECT_FLOAT_EQ(min.x, 875);
    EXPECT_FLOAT_EQ(min.y, 739);
    right_click(hud_slot(1));
    EXPECT_EQ(bar_changes, 0);
    EXPECT_FALSE(ui.window_rect("##bar_targets", min, max)); // nothing over the bar takes clicks

    // Dropping a skill onto the locked bar still works while the drag lasts.
    drag(cell("bolt"), hud_slot(6));
    EXPECT_EQ(bar_changes, 1);
    EXPECT_EQ(sent.slots[6], "bolt");

    // Unlocked, a right-click empties the slot; on an empty one it does nothing.
    ui.click(ImVec2(886, 750), [&] { frame(); });
    EXPECT_FALSE(panel.is_bar_locked());
    sheet.bar = sent;
    right_click(hud_slot(1));
    EXPECT_EQ(bar_changes, 2);
    EXPECT_TRUE(sent.slots[1].empty());
    EXPECT_EQ(sent.slots[6], "bolt");
    sheet.bar = sent;
    right_click(hud_slot(1));
    EXPECT_EQ(bar_changes, 2);
}

TEST_F(ui_skills_panel, a_drag_from_the_window_over_a_locked_bar_ends_at_once)
{
    // The end of a drag is noticed whatever the lock: a slot dragged out of the
    // window's editor and let go in the open is taken off at once, not whenever the
    // bar is next unlocked.
    sheet.bar.set(9, "bolt");
    step(2);
    ASSERT_TRUE(panel.is_bar_locked());
    drag(editor_slot(9), ImVec2(900, 300));
    EXPECT_EQ(panel.drag_source_slot, -1);
    EXPECT_EQ(bar_changes, 1);
    EXPECT_TRUE(sent.slots[9].empty());
    panel.set_bar_locked(false);
    step(3);
    EXPECT_EQ(bar_changes, 1);
}

TEST_F(ui_skills_panel, edits_before_the_servers_echo_build_on_each_other)
{
    step(2);
    drag(cell("bolt"), hud_slot(0));
    drag(cell("nova"), hud_slot(1)); // the server has not answered the first edit yet
    EXPECT_EQ(bar_changes, 2);
    EXPECT_EQ(sent.slots[0], "bolt");
    EXPECT_EQ(sent.slots[1], "nova");

    // Once the server's bar changes, it is what is shown and edited.
    skill_bar server;
    server.set(4, "punch");
    sheet.bar = server;
    EXPECT_EQ(panel.shown_bar(sheet).slots[4], "punch");
    EXPECT_TRUE(panel.shown_bar(sheet).slots[0].empty());
}

TEST_F(ui_skills_panel, bag_payloads_only_bring_drinks)
{
    step(2);
    const auto drop_bag_item = [&](const char* id, int slot) {
        // A bag window stand-in: a drag source where the mouse presses.
        const auto draw = [&] {
            ImGui::SetNextWindowPos(ImVec2(1000, 100));
            ImGui::Begin("bag stand-in", nullptr, ImGuiWindowFlags_NoSavedSettings);
            ImGui::Button("item", ImVec2(60, 60));
            if (ImGui::BeginDragDropSource()) {
                unsigned char payload[72] = {};
                const std::uint64_t index = 4;
                std::memcpy(payload, &index, 8);
                std::strncpy(reinterpret_cast<char*>(payload + 8), id, 63);
                ImGui::SetDragDropPayload("bag_slot", payload, sizeof payload);
                ImGui::EndDragDropSource();
            }
            ImGui::End();
            frame();
        };
        const ImVec2 from(1030, 150), to = hud_slot(slot);
        ui.mouse(from, false);
        ui.step(draw);
        ui.mouse(from, true);
        ui.step(draw);
        ui.mouse(ImVec2(from.x - 12, from.y), true);
        ui.step(draw);
        ui.mouse(to, true);
        ui.step(draw, 2);
        ui.mouse(to, false);
        ui.step(draw, 3);
    };
    drop_bag_item("rock", 2);
    EXPECT_EQ(bar_changes, 0);
    drop_bag_item("tonic", 2);
    EXPECT_EQ(bar_changes, 1);
    EXPECT_EQ(sent.slots[2], "tonic");
}

TEST_F(ui_skills_panel, the_reset_buttons_show_only_at_a_mentor)
{
    sheet.spent.set(attribute::strength, 3);
    std::string shown = ui.text_of([&] { frame(); });
    EXPECT_EQ(shown.find("resetskills"), std::string::npos);
    EXPECT_NE(shown.find("amentorinthesharedcitycanresetthis"), std::string::npos) << shown;
    sheet.at_mentor = true;
    shown = ui.text_of([&] { frame(); });
    EXPECT_NE(shown.find("resetskills"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("amentorinthesharedcity"), std::string::npos);

    open_tab(1);
    shown = ui.text_of([&] { frame(); });
    EXPECT_NE(shown.find("resetstats"), std::string::npos) << shown;
    sheet.at_mentor = false;
    shown = ui.text_of([&] { frame(); });
    EXPECT_EQ(shown.find("resetstats"), std::string::npos);

    open_tab(0);
    sheet.at_mentor = true;
    sheet.school_points.clear(); // nothing spent: neither button nor hint
    shown = ui.text_of([&] { frame(); });
    EXPECT_EQ(shown.find("resetskills"), std::string::npos);
    EXPECT_EQ(shown.find("amentor"), std::string::npos);
}

TEST_F(ui_skills_panel, a_plus_is_disabled_at_64_and_says_why)
{
    sheet.stat_points = 2;
    sheet.spent.set(attribute::health, 70); // held to 64
    step(2);
    open_tab(1);
    step(1);
    const auto pluses = plus_buttons();
    ASSERT_EQ(pluses.size(), 4u) << ui.drawn_text();
    EXPECT_LT(pluses[0].colour >> IM_COL32_A_SHIFT, pluses[1].colour >> IM_COL32_A_SHIFT); // drawn disabled

    int asked = 0, which = -1;
    const auto counting = [&] {
        frame();
        if (last.add_stat) {
            ++asked;
            which = last.stat;
        }
    };
    ui.click(pluses[0].centre, counting);
    EXPECT_EQ(asked, 0);
    ui.mouse(pluses[0].centre, false);
    ui.step(counting, 2);
    EXPECT_NE(ui.drawn_text().find("alreadyashighasitgoes"), std::string::npos) << ui.drawn_text();

    ui.click(pluses[1].centre, counting);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(which, 1);          // strength
    EXPECT_FALSE(panel.add_stat); // taken in its frame

    sheet.stat_points = 0;
    ui.click(pluses[2].centre, counting);
    EXPECT_EQ(asked, 1);
}

TEST_F(ui_skills_panel, the_sheet_reads_as_typed_and_a_school_plus_asks_to_learn)
{
    sheet.name = "%s%n##x";
    step(2);
    const std::string shown = ui.text_of([&] { frame(); });
    EXPECT_NE(shown.find("%s%n##xmagician,level12"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Skills(1)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Fire10/15"), std::string::npos) << shown;
    EXPECT_NE(shown.find("whatyouare"), std::string::npos);

    const auto pluses = plus_buttons();
    ASSERT_EQ(pluses.size(), 1u) << shown;
    bool learned = false;
    ui.click(pluses[0].centre, [&] {
        frame();
        if (last.learn)
            learned = last.school == "fire";
    });
    EXPECT_TRUE(learned);

    // Without points the label loses its count and the "+" does nothing.
    sheet.skill_points = 0;
    const std::string plain = ui.text_of([&] { frame(); });
    EXPECT_EQ(plain.find("Skills(1)"), std::string::npos);
    learned = false;
    ui.click(pluses[0].centre, [&] {
        frame();
        if (last.learn)
            learned = true;
    });
    EXPECT_FALSE(learned);
}

} // namespace
