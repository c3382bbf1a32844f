// The per-frame interface's own pieces on the interface harness, without GL: the
// caster slots and the gear, the notices, the toolbar and its requests, the death
// window, player labels and the overlay rules.
#include "game/ui/caster_slots.h"
#include "game/ui/death_window.h"
#include "game/ui/frame_notices.h"
#include "game/ui/key_hints.h"
#include "game/ui/player_label.h"
#include "game/ui/toolbar.h"
#include "game/ui/toolbar_requests.h"
#include "game/ui/world_overlays.h"
#include "game/main/key_bindings.h"
#include "game/world/skills.h"
#include "tests/game/ui/interface_frame_fixture.h"
#include "tests/support/imgui_frame.h"

#include <gtest/gtest.h>

namespace vessarine {
namespace {

using test::interface_fixture;
using zorl::test::squeezed;

using zorl::test::shows;

// Loads a skill table of three before each test: "bolt" and "heal" carry a spell, "words" has
// none, and "potion" is not in the table at all. The table is read through a free function, not
// held by the fixture, so it is set up before the test body asks for skills and read again
// afterwards.
struct with_spells : ::testing::Test {
    void SetUp() override
    {
        read_skills(R"({"skills": [
            {"id": "bolt", "spell": {"power": 10}}, {"id": "heal", "spell": {"effect": "healing"}},
            {"id": "words"}]})");
    }
    void TearDown() override { read_skills(""); }
};

// refill_caster compares the text of the asked page with the text kept from the last fill, and
// touches the caster and returns true only when they differ. Each true/false pair below therefore
// checks both the slots and that a second call is idle.
TEST_F(with_spells, the_caster_follows_the_bar_page_only_when_its_text_changes)
{
    player hero(character_class_id::priest, nullptr, faction::humans, nullptr);
    // The caller owns this text and must pass the same string on every call, since it is the only
    // thing here that tells a changed bar from an unchanged one.
    std::string synced;
    skill_bar bar;
    bar.set(0, "bolt");
    bar.set(1, "words"); // no spell: the slot stays clear
    // An id the skill table does not know ends like one without a spell: slot 2 stays null.
    bar.set(2, "potion");
    // Pages count from 0 here, so page 3 starting at index 24 means 8 slots a page: index 24 shows
    // as caster slot 0 and index 25 as slot 1.
    bar.set(24, "heal"); // page 3
    EXPECT_TRUE(refill_caster(hero, bar, 0, synced));
    ASSERT_NE(hero.caster().slot(0), nullptr);
    EXPECT_EQ(hero.caster().slot(0)->id, "bolt");
    EXPECT_EQ(hero.caster().slot(1), nullptr);
    EXPECT_EQ(hero.caster().slot(2), nullptr);
    EXPECT_FALSE(refill_caster(hero, bar, 0, synced)) << "unchanged: the caster is left alone";

    // Page 5 is page 3, but the compared text carries the 5.
    EXPECT_TRUE(refill_caster(hero, bar, 5, synced));
    // The text ends in the page as it was asked for, not the page shown, so going from 3 to 5
    // would refill once although the slots are the same. The substr needs at least two characters
    // in the text, which the true result above relies on.
    EXPECT_EQ(synced.substr(synced.size() - 2), "|5");
    ASSERT_NE(hero.caster().slot(0), nullptr);
    EXPECT_EQ(hero.caster().slot(0)->id, "heal");
    std::vector<std::string> entries;
    fill_bar_entries(entries, bar, 5);
    // The list is 32 long although the page asked for begins at index 24. What the page lacks
    // comes back as empty strings, so callers can index it without checking the bar.
    ASSERT_EQ(entries.size(), 32u);
    EXPECT_EQ(entries[0], "heal");
    EXPECT_TRUE(std::all_of(entries.begin() + 1, entries.end(), [](const std::string& e) { return e.empty(); }));

    // Swapping two slots of the page on show refills the slots once.
    bar.swap(24, 25);
    // Index 24 is now empty and 25 holds "heal", so the refill has to clear slot 0 as well as fill
    // slot 1. Leaving the old spell in slot 0 would let the hero cast something the bar no longer
    // shows.
    EXPECT_TRUE(refill_caster(hero, bar, 5, synced));
    EXPECT_EQ(hero.caster().slot(0), nullptr);
    ASSERT_NE(hero.caster().slot(1), nullptr);
    EXPECT_EQ(hero.caster().slot(1)->id, "heal");
    EXPECT_FALSE(refill_caster(hero, bar, 5, synced));

    // A bar shorter than the page leaves the slots past its end alone.
    skill_bar short_bar;
    // The slots are assigned directly to get a bar of two entries, shorter than a page.
    short_bar.slots = {"heal", "bolt"};
    // Puts a spell into a slot beyond the short bar's end, so that "left alone" can be told from
    // "cleared" below. Slot 1 was asserted non-null above, which makes the dereference valid.
    hero.caster().set_slot(5, *hero.caster().slot(1));
    EXPECT_TRUE(refill_caster(hero, short_bar, 0, synced));
    EXPECT_EQ(hero.caster().slot(1)->id, "bolt");
    EXPECT_NE(hero.caster().slot(5), nullptr);
    // Unlike the caster's slots, entries past the bar's end come back empty. The vector is reused
    // from the page 5 call, so entry 1 has to change from empty to "bolt".
    fill_bar_entries(entries, short_bar, 0);
    EXPECT_EQ(entries[1], "bolt");
    EXPECT_TRUE(entries[2].empty());
}

TEST(interface_frame_parts, the_hero_follows_the_gear_and_mana_keeps_its_share)
{
    player hero(character_class_id::priest, nullptr, faction::humans, nullptr);
    hero.set_max_mana(100);
    hero.set_mana(50);
    // The arguments are attack, defence and maximum mana. Mana is rescaled by its share: 50 of 100
    // is a half, and half of 120 is 60.
    follow_gear(hero, 3, 12, 120);
    EXPECT_FLOAT_EQ(hero.attack(), 3);
    EXPECT_FLOAT_EQ(hero.defence(), 12);
    EXPECT_FLOAT_EQ(hero.max_mana(), 120);
    EXPECT_FLOAT_EQ(hero.mana(), 60);
    hero.set_mana(30);
    // The maximum differs by about 0.005, under the 0.01 threshold. Without the threshold, tiny
    // float differences would rescale mana again and again; here 30 would become about 30.001 and
    // fail the check.
    follow_gear(hero, 3, 12, 120.005f);
    EXPECT_FLOAT_EQ(hero.max_mana(), 120) << "a change of 0.01 or less changes nothing";
    EXPECT_FLOAT_EQ(hero.mana(), 30);
}

TEST(interface_frame_parts, level_and_letter_notices_fire_once)
{
    interface_fixture f;
    int last_level = 0;
    // A remembered level of 0 means none has been seen, so level 4 is stored without a line.
    // Otherwise entering the game would announce a level gained long ago.
    note_level(f.log, 4, last_level, true);
    EXPECT_TRUE(f.log.lines().empty()) << "the first frame of the run";
    note_level(f.log, 5, last_level, true);
    note_level(f.log, 5, last_level, true);
    // The level is stored even when nothing is logged, so a later call with a hero would not
    // announce level 6 belatedly.
    note_level(f.log, 6, last_level, false); // no hero: seen, not logged
    ASSERT_EQ(f.log.lines().size(), 1u);
    EXPECT_EQ(f.log.lines()[0].text, "level 5");
    EXPECT_EQ(last_level, 6);

    // Starts at a made-up 12 to show that a missing letter list resets the memory to -1. That
    // value makes the first list that arrives a baseline: 40 is remembered and no line is added.
    std::int64_t last_letter = 12;
    note_new_letter(f.log, f.client, last_letter);
    EXPECT_EQ(last_letter, -1) << "no letter list yet";
    f.client.apply_body(test::letters_body({{40, "Mira", false}}));
    note_new_letter(f.log, f.client, last_letter);
    EXPECT_EQ(last_letter, 40);
    EXPECT_EQ(f.log.lines().size(), 1u) << "the first list raises nothing";
    // Two ids, 42 and 41, are above the remembered 40, yet one line results, naming the sender of
    // the highest. The second call finds 42 already remembered and adds nothing.
    f.client.apply_body(test::letters_body({{42, "Gorm", false}, {41, "Hild", false}, {40, "Mira", false}}));
    note_new_letter(f.log, f.client, last_letter);
    note_new_letter(f.log, f.client, last_letter);
    // Letter 43 arrives already read: it moves the remembered id on but raises no notice. If the
    // empty list after it lowered the id, old letters would be announced again when they returned.
    f.client.apply_body(test::letters_body({{43, "Ulla", true}}));
    note_new_letter(f.log, f.client, last_letter); // already read: no notice
    f.client.apply_body(test::letters_body({}));
    note_new_letter(f.log, f.client, last_letter); // an empty box keeps the highest id
    ASSERT_EQ(f.log.lines().size(), 2u);
    EXPECT_EQ(f.log.lines()[1].text, "A letter has come from Gorm");
    EXPECT_EQ(last_letter, 43);
}

TEST(interface_frame_parts, hint_keys_are_the_keys_the_bindings_give)
{
    // C moved to slot 1, Escape (reserved) refused for the rest key, an unknown id.
    const saved_bindings saved{{"slot_1", 67}, {"rest", 256}, {"nobody", 70}};
    const effective_bindings keys = bound_keys(saved);
    // Looks up 16 actions both ways, straight from the saved bindings and through the resolved
    // set, so the keys shown in hints cannot drift from the keys that work.
    for (int action = 0; action < 16; ++action)
        EXPECT_EQ(bound_key(saved, action), key_for(keys, action)) << action;
    // Action 0 is "slot_1": its saved code 67 is the letter C.
    EXPECT_EQ(bound_key_name(saved, 0), "C");
    EXPECT_EQ(bound_key_name(saved, 13), "E");
}

TEST(interface_frame_parts, election_minutes_round_up)
{
    // Seconds are rounded up to whole minutes before hours are split off. 3541 s is 59.02 min, so
    // 60, shown as 1 h 0 min; 5430 s is 90.5 min, so 91, shown as 1 h 31 min. Zero still shows one
    // minute.
    const std::pair<double, const char*> rows[] = {
        {30, "1 min left"},       {0, "1 min left"},        {3540, "59 min left"},
        {3541, "1 h 0 min left"}, {3600, "1 h 0 min left"}, {5430, "1 h 31 min left"},
    };
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(election_time_text(seconds), text) << seconds;
}

TEST(interface_frame_parts, overlay_rules)
{
    // The four rows fit 14 / distance held between 0.6 and 1.25: 14 / 11.2 is 1.25, 14 / 14 is 1,
    // and 14 / 30 is about 0.47, raised to 0.6.
    for (const auto& [d, s] :
         {std::pair{0.5f, 1.25f}, std::pair{11.2f, 1.25f}, std::pair{14.0f, 1.0f}, std::pair{30.0f, 0.6f}})
        EXPECT_FLOAT_EQ(quest_mark_scale(d), s) << d;

    // Labels that would overlap climb by the text height + 3, at most eight times.
    std::vector<ImVec2> drawn{{100, 200}};
    // The label is 200 px to the side of the one drawn, so sharing its height is no clash.
    EXPECT_EQ(stack_portal_label(drawn, {300, 200}, 20).y, 200) << "150 px apart is apart";
    // One climb (to 187) still clashes with the first: scanned again, a second.
    EXPECT_EQ(stack_portal_label(drawn, {120, 210}, 20).y, 164);
    // Builds a ladder of labels 23 px apart, longer than the limit on climbs. Each climb lands on
    // a taken place, so only the limit ends the search, at 200 - 184 = 16, where the labels still
    // overlap.
    for (int i = 1; i <= 12; ++i)
        drawn.push_back({100, 200 - 23.0f * i});
    EXPECT_EQ(stack_portal_label(drawn, {100, 200}, 20).y, 200 - 23.0f * 8);

    std::map<std::string, speech_bubble> bubbles{{"a", {"hi", 10.0}}, {"b", {"yo", 10.5}}};
    erase_ended_bubbles(bubbles, 10.0);
    EXPECT_EQ(bubbles.count("a"), 0u) << "ending exactly now";
    EXPECT_EQ(bubbles.count("b"), 1u);
}

TEST(interface_frame_parts, player_labels_centre_the_badge_and_name_together_and_show_names_as_typed)
{
    zorl::test::imgui_frame ui;
    const ImVec2 head(400, 300);
    std::vector<zorl::test::imgui_frame::glyph> plain, master;
    // The name holds printf conversions and "##", which ImGui cuts off in widget labels. Seeing it
    // whole shows that it is drawn as plain text and not used as a format or a label.
    ui.step([&] { draw_player_label(ImGui::GetWindowDrawList(), head, "%s%n##x", IM_COL32_WHITE, false, ""); });
    EXPECT_TRUE(shows(ui.drawn_text(), "%s%n##x"));
    EXPECT_FALSE(shows(ui.drawn_text(), "<"));
    // Copied before the next step, which draws a new frame with the badge.
    plain = ui.drawn_glyphs();
    ui.step([&] { draw_player_label(ImGui::GetWindowDrawList(), head, "%s%n##x", IM_COL32_WHITE, true, "Wolves"); });
    EXPECT_TRUE(shows(ui.drawn_text(), "GM"));
    EXPECT_TRUE(shows(ui.drawn_text(), "<Wolves>"));
    master = ui.drawn_glyphs();
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(master.empty());
    // The name alone is centred on the head; with the badge the whole is, so the name
    // moves right by half of the badge and gap.
    const auto last_x = [](const std::vector<zorl::test::imgui_frame::glyph>& g, unsigned c) {
        float x = 0;
        for (const auto& one : g)
            if (one.codepoint == c)
                x = one.centre.x;
        return x;
    };
    // The letter x appears in the name but not in the badge or the guild, so its last position
    // tracks the name alone in both frames.
    const float shift = last_x(master, 'x') - last_x(plain, 'x');
    EXPECT_GT(shift, 8);
    EXPECT_LT(shift, 30);
    EXPECT_EQ(player_label_colour(false, true, "smorcs"), IM_COL32(255, 160, 50, 255)) << "party wins over side";
    EXPECT_EQ(player_label_colour(false, false, "smorcs"), IM_COL32(255, 176, 140, 245));
    EXPECT_EQ(player_label_colour(false, false, "humans"), IM_COL32(170, 214, 255, 245));
}

TEST(interface_frame_parts, the_toolbar_records_one_action_and_shows_its_hints)
{
    zorl::test::imgui_frame ui;
    ui.use_host_window(false);
    toolbar bar;
    toolbar_view view;
    view.hints = {"T", "C", "X", "K", "B", "M", "F9", "Esc"};
    EXPECT_EQ(bar.window_size(), glm::vec2(0, 0)) << "not drawn yet";
    // Captures the view by reference, so the changes made to it further down reach the next frame.
    const auto draw = [&] { bar.draw({1280, 800}, view); };
    ui.step(draw, 3); // a window sized to its content settles over its first frames
    const float nine = bar.window_size().x;
    view.game_master = true;
    ui.step(draw, 3);
    EXPECT_NEAR(bar.window_size().x - nine, toolbar::button_side + 5, 0.5f) << "the game master's button";
    ui.begin();
    EXPECT_EQ(bar.window_size(), glm::vec2(0, 0)) << "taken in an earlier frame";
    ui.end();

    // Hovering the bag shows "Bag  (B)"; the letters never carry a key.
    const glm::vec2 at = bar.window_position();
    const float pad_y = ImGui::GetStyle().WindowPadding.y, step = toolbar::button_side + 5;
    // Works out a button's middle from the left padding of 8, the button's index times side plus
    // gap, and 19 for half a button. With the game master's button shown, the indices run from 0
    // to 9.
    const auto centre = [&](int button) { return ImVec2(at.x + 8 + button * step + 19, at.y + pad_y + 19); };
    ui.mouse(centre(4), false);
    ui.step(draw, 3); // back after a frame without it: hidden for one frame while it sizes
    EXPECT_TRUE(shows(ui.drawn_text(), "Bag  (B)")) << ui.drawn_text();
    ui.mouse(centre(5), false);
    ui.step(draw, 2);
    EXPECT_TRUE(shows(ui.drawn_text(), "Letters"));
    EXPECT_FALSE(shows(ui.drawn_text(), "Letters  ("));

    // Taking the action also clears it, so one click cannot be carried out on two frames.
    ui.click(centre(3), draw);
    EXPECT_EQ(bar.take_action(), toolbar_skills);
    EXPECT_EQ(bar.take_action(), toolbar_none) << "taken once";
    view.return_progress = 0.4f; // a return is charging
    // While the return is charging, button 0 records nothing, so a second press cannot start it
    // over; the options button still answers.
    ui.click(centre(0), draw);
    EXPECT_EQ(bar.take_action(), toolbar_none);
    ui.click(centre(9), draw);
    EXPECT_EQ(bar.take_action(), toolbar_options);
}

TEST(interface_frame_parts, toolbar_requests_need_a_living_hero_where_they_move_it)
{
    interface_fixture f;
    f.make_hero();
    f.hero->set_health(0);
    // Resting and returning to town act on the hero's body and are refused at zero health. Running
    // on and opening the bag only change interface state, so they work while dead.
    carry_out_toolbar_action(f.context, toolbar_rest);
    EXPECT_FALSE(f.hero->is_resting()) << "a sit press while dead does nothing";
    carry_out_toolbar_action(f.context, toolbar_town);
    EXPECT_EQ(f.return_home, -1);
    carry_out_toolbar_action(f.context, toolbar_run_on);
    EXPECT_TRUE(f.run_on);
    carry_out_toolbar_action(f.context, toolbar_bag);
    EXPECT_TRUE(f.bag_window.is_open());
    f.hero->revive(1);
    carry_out_toolbar_action(f.context, toolbar_town);
    EXPECT_EQ(f.return_home, 1);
    EXPECT_FLOAT_EQ(build_toolbar_view(f.context).return_progress, 0);
    // return_home counts down from 1, with -1 for no return under way. The bar shows the part
    // already done: 1 gives 0, and 0.25 gives 0.75.
    f.return_home = 0.25f;
    EXPECT_FLOAT_EQ(build_toolbar_view(f.context).return_progress, 0.75f);
    const toolbar_view view = build_toolbar_view(f.context);
    EXPECT_EQ(view.hints[1], "C");
    EXPECT_EQ(view.hints[2], "X");
    // With a gamepad connected the hints name its controls instead of keys, and an action without
    // one gets an empty hint.
    f.gamepad_connected = true;
    const toolbar_view pad = build_toolbar_view(f.context);
    EXPECT_EQ(pad.hints[0], "right stick pressed");
    EXPECT_EQ(pad.hints[1], "");
}

TEST(interface_frame_parts, the_death_window_offers_the_raise_or_the_cost_of_getting_up)
{
    interface_fixture f;
    f.client.apply_body(test::entered_world_body());
    f.make_hero({5, 0, 5});
    f.hero->set_health(0);
    // The place the hero gets up: a spawn of the hero's own faction, away from the (5, 0, 5) where
    // it died, so the move can be seen.
    f.current_level.spawns = {{"start", {1, 2, 3}, 90, "humans"}};
    zorl::test::imgui_frame ui;
    const auto draw = [&] { draw_death_window(f.context); };

    ui.step(draw, 2);
    EXPECT_TRUE(shows(ui.drawn_text(), "-10 honour"));
    EXPECT_TRUE(shows(ui.drawn_text(), "get up"));

    net::message_writer offer(net::message_kind::raise_offer);
    offer.put_string("%s%n##x");
    // The offer lasts this many seconds, which is why advancing the client by 11 ends it.
    offer.put_f32(10);
    f.client.apply_body(offer.bytes());
    ui.step(draw, 2);
    EXPECT_TRUE(shows(ui.drawn_text(), "%s%n##x will raise you -- 1%"));
    EXPECT_TRUE(shows(ui.drawn_text(), "take their hand"));

    f.client.advance(11); // the offer runs out
    net::message_writer cost(net::message_kind::respawn_cost);
    cost.put_u8(1);
    f.client.apply_body(cost.bytes());
    ui.step(draw, 2);
    EXPECT_TRUE(shows(ui.drawn_text(), "respawning costs 5% of this level"));
    ImVec2 button;
    ASSERT_TRUE(ui.text_centre("get up", button));
    bool pressed = false;
    // The draw call stands left of the || so that it runs on every frame of the click. The other
    // way round, a true value would skip it and the window would vanish from the remaining frames.
    ui.click(button, [&] { pressed = draw_death_window(f.context) || pressed; });
    EXPECT_TRUE(pressed);
    EXPECT_EQ(f.hero->position(), glm::vec3(1, 2, 3));
    EXPECT_TRUE(f.client.raiser_name().empty());
}

} // namespace
} // namespace vessarine
