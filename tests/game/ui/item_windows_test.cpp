// The bag, altar and trader-counter windows through the interface harness: drags,
// clicks and the throw-away confirmation against a real bag, and the counter's
// requests as the server receives them.
#include "game/items/item_colours.h"
#include "game/ui/altar_panel.h"
#include "game/ui/bag_panel.h"
#include "game/ui/market_counter.h"

#include "tests/game/ui/item_windows_fixture.h"
#include "tests/support/imgui_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace vessarine {
namespace {

using zorl::test::squeezed;

using zorl::test::shows;

// ---------------------------------------------------------------- the drag payload

TEST(item_windows_payload, only_72_bytes_with_a_terminated_id_are_read)
{
    // Of the 72 bytes 64 belong to the id, which leaves room for 63 characters and the closing
    // NUL.
    unsigned char good[72];
    write_bag_slot_payload(3, "sword", good);
    const auto read = read_bag_slot_payload(good, 72);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->index, 3u);
    EXPECT_EQ(read->item_id, "sword");

    unsigned char longest[72];
    write_bag_slot_payload(23, std::string(100, 'x'), longest);
    ASSERT_TRUE(read_bag_slot_payload(longest, 72));
    EXPECT_EQ(read_bag_slot_payload(longest, 72)->item_id, std::string(63, 'x')) << "cut to 63";

    unsigned char unterminated[72];
    // With no zero byte anywhere, a reader that trusted the id to end would run past the buffer.
    std::memset(unterminated, 'y', sizeof unterminated);
    EXPECT_FALSE(read_bag_slot_payload(unterminated, 72)) << "no NUL inside the 64 bytes";
    EXPECT_FALSE(read_bag_slot_payload(good, 71));
    EXPECT_FALSE(read_bag_slot_payload(good, 8));
    EXPECT_FALSE(read_bag_slot_payload(nullptr, 72));
    // Every shorter length is refused, even those that would already cover the whole of "sword".
    for (std::size_t n = 0; n < 72; ++n)
        EXPECT_FALSE(read_bag_slot_payload(good, n)) << n;
}

// ---------------------------------------------------------------- the bag window

struct item_windows_bag : ::testing::Test {
    void SetUp() override
    {
        // The definitions come before anything is put in the bag or drawn, since names, stack
        // sizes and wearing rules depend on them.
        test::load_fixture_items();
        hero.set_wearer("warrior", test::fixture_attributes(20, 30, 10, 5));
        panel.set_open(true);
    }
    void TearDown() override { item_defs().clear(); }

    // Sets one slot and leaves the others as they are, by copying the list, changing it and
    // handing it back whole. This places an item at an exact index, which add() does not let a
    // test choose. The index is not checked and must be below the slot count.
    void put(unsigned index, const std::string& id, int count, std::uint8_t level = 0)
    {
        std::vector<bag_slot> list = hero.slots();
        list[index] = bag_slot{id, count, level, 0};
        hero.set_slots(list);
    }
    void frame() { ui.step(draw); }

    // Declared before the panel and the bag, so it is made first and destroyed last.
    zorl::test::imgui_frame ui{ImVec2(1280, 800)};
    std::unique_ptr<icon_cache> icons = test::blank_icons();
    bag hero;
    bag_panel panel;
    // Counts the frames in which draw() answered true, the panel's sign that the bag has changed.
    // A completed action must raise it by exactly one and a refused one must leave it alone.
    int changes = 0;
    std::function<void()> draw = [this] {
        if (panel.draw(ImVec2(1280, 800), hero, *icons))
            ++changes;
    };
    // Frames without the harness's host window: the only windows are the panel's,
    // so the mouse can be over none.
    void without_host() { ui.use_host_window(false); }
    // This does not switch the host window off by itself; a test calls without_host() first.
    void bare_frames(int n) { ui.step(draw, n); }
};

TEST_F(item_windows_bag, dragging_slot_3_onto_10_swaps_different_items_and_merges_stacks)
{
    put(3, "sword", 1);
    put(10, "axe", 1);
    frame();
    test::drag(ui, panel.slot_centre(3), panel.slot_centre(10), draw);
    EXPECT_EQ(hero.slot(3).id, "axe");
    EXPECT_EQ(hero.slot(10).id, "sword");
    EXPECT_EQ(changes, 1);

    put(3, "arrows", 30);
    put(10, "arrows", 40);
    frame();
    // 30 and 40 arrows make 70. The target slot fills to its limit of 50 and the remaining 20 stay
    // in the slot they were dragged from.
    test::drag(ui, panel.slot_centre(3), panel.slot_centre(10), draw);
    EXPECT_EQ(hero.slot(10).count, 50) << "as far as the stack allows";
    EXPECT_EQ(hero.slot(3).count, 20);
    EXPECT_EQ(changes, 2);
}

TEST_F(item_windows_bag, a_drop_on_the_armour_cell_wears_it_and_a_priest_cannot_wield_a_sword)
{
    put(2, "mail", 1);
    frame();
    test::drag(ui, panel.slot_centre(2), panel.worn_centre(worn_slot::armor), draw);
    EXPECT_EQ(hero.worn(worn_slot::armor).id, "mail");
    EXPECT_FALSE(hero.slot(2).filled());
    EXPECT_EQ(changes, 1);

    // The wearer changes while the mail stays on, so the next drop meets an armour cell that is
    // already filled.
    hero.set_wearer("priest", test::fixture_attributes(20, 30, 10, 5));
    put(4, "sword", 1);
    frame();
    // The sword is dropped on the armour cell, not the weapon's, and the refusal still names the
    // wearer's kind.
    test::drag(ui, panel.slot_centre(4), panel.worn_centre(worn_slot::armor), draw);
    EXPECT_EQ(hero.slot(4).id, "sword");
    EXPECT_EQ(panel.last_message(), "your kind does not use those");
    EXPECT_TRUE(shows(ui.text_of(draw), "your kind does not use those"));
    EXPECT_EQ(changes, 1);
}

TEST_F(item_windows_bag, clicks_wear_point_to_the_altar_and_the_bar_or_take_off)
{
    // Three equal swords at +1 are just what a combination needs, so a shift-click that combined
    // would show up in the count below.
    for (unsigned i = 0; i < 3; ++i)
        put(i, "sword", 1, 1);
    put(5, "potion", 3);
    frame();
    ui.shift(true);
    ui.click(panel.slot_centre(0), draw);
    // Shift is let go before the later clicks; held down, it would keep a plain click from wearing
    // the sword.
    ui.shift(false);
    EXPECT_EQ(panel.last_message(), "the Altar of Rezirad, in Dorazid, does that");
    EXPECT_EQ(hero.count_of("sword", 1), 3) << "a shift-click never combines";
    EXPECT_EQ(changes, 0);

    // A click on a potion leaves a hint and uses none of the three.
    ui.click(panel.slot_centre(5), draw);
    EXPECT_EQ(panel.last_message(), "drag it to your bar to drink it");
    EXPECT_EQ(hero.count_of("potion", 0), 3);

    ui.click(panel.slot_centre(1), draw);
    EXPECT_EQ(hero.worn(worn_slot::weapon).id, "sword");
    EXPECT_EQ(changes, 1);

    // A worn ring with no room in the bag stays worn.
    hero.set_worn(worn_slot::ring_left, bag_slot{"ring", 1, 0, 0});
    // Every slot holds a full stack of something else, so the ring can neither find an empty slot
    // nor join a stack.
    std::vector<bag_slot> full(bag::slot_count, bag_slot{"pebble", 50, 0, 0});
    hero.set_slots(full);
    frame();
    ui.click(panel.worn_centre(worn_slot::ring_left), draw);
    EXPECT_EQ(hero.worn(worn_slot::ring_left).id, "ring");
    EXPECT_EQ(panel.last_message(), "no room to take that off");
}

TEST_F(item_windows_bag, cells_show_counts_above_one_and_levels_and_the_message_fades_after_3_5_seconds)
{
    put(0, "arrows", 1);
    put(1, "arrows", 37);
    put(2, "sword", 1, 2);
    // text_of() draws before it answers, so the slots set just above are already in the text.
    const std::string drawn = ui.text_of(draw);
    EXPECT_TRUE(shows(drawn, "37"));
    EXPECT_TRUE(shows(drawn, "+2"));
    EXPECT_TRUE(shows(drawn, "3 of 24 slots used"));
    EXPECT_TRUE(shows(drawn, "click to wear -- the Altar of Rezirad")); // the rest runs past the edge

    panel.show_message("hello there");
    // At 60 frames to the second 3.5 s is 210 frames, and the checks stand on both sides of it, at
    // 200 and 212. They read drawn_text(), which reports the last frame without drawing more.
    ui.step(draw, 200); // 3.33 s
    EXPECT_TRUE(shows(ui.drawn_text(), "hello there"));
    ui.step(draw, 12); // 3.53 s
    EXPECT_FALSE(shows(ui.drawn_text(), "hello there"));
    EXPECT_TRUE(shows(ui.drawn_text(), "click to wear"));
}

TEST_F(item_windows_bag, a_slot_dropped_outside_is_thrown_away_only_when_it_is_unchanged)
{
    put(6, "arrows", 12);
    // With the host window on, the drop would land on a window and count as no throw at all.
    without_host();
    bare_frames(1);
    // The bag stands at the right of the display, so x = 200 is well clear of it.
    test::drag(ui, panel.slot_centre(6), ImVec2(200, 400), draw);
    ASSERT_TRUE(panel.throw_confirming());
    EXPECT_TRUE(panel.holds_keys());
    // Gives the popup its second frame, from which its text and buttons can be found.
    bare_frames(2);
    std::string drawn = ui.drawn_text();
    EXPECT_TRUE(shows(drawn, "all 12 of them"));
    EXPECT_TRUE(shows(drawn, "Are you sure you want to throw this away?"));

    // The stack changes under the confirmation: nothing is thrown.
    put(6, "arrows", 11);
    ImVec2 at;
    // The confirmation was opened for 12 arrows and the slot now holds 11. Confirming compares the
    // two, closes the question and throws nothing, so the player never loses a stack other than
    // the one asked about.
    ASSERT_TRUE(ui.text_centre("Throw away", at));
    ui.click(at, draw);
    EXPECT_FALSE(panel.throw_confirming());
    EXPECT_EQ(hero.slot(6).count, 11);
    EXPECT_EQ(panel.last_message(), "your bag changed -- nothing was thrown away");
    EXPECT_EQ(changes, 0);

    // Unchanged, it goes, even with the window closed in between.
    test::drag(ui, panel.slot_centre(6), ImVec2(200, 400), draw);
    ASSERT_TRUE(panel.throw_confirming());
    // The pending throw does not depend on the bag window being open, so draw() must go on being
    // called for a closed panel.
    panel.set_open(false);
    bare_frames(2);
    ASSERT_TRUE(ui.text_centre("Throw away", at)) << "the confirmation runs while the bag is closed";
    ui.click(at, draw);
    EXPECT_FALSE(hero.slot(6).filled());
    EXPECT_EQ(panel.last_message(), "Arrows thrown away");
    // Just one change over the whole test: the refused attempt did not count.
    EXPECT_EQ(changes, 1);
}

TEST_F(item_windows_bag, escape_closes_the_confirmation_and_leaves_the_bag_open)
{
    put(1, "sword", 1);
    without_host();
    bare_frames(1);
    test::drag(ui, panel.slot_centre(1), ImVec2(100, 700), draw);
    ASSERT_TRUE(panel.throw_confirming());
    bare_frames(1);
    // The key stays down for this frame and is released further on, which separates the frame that
    // closes the question from the one after it.
    ui.key(ImGuiKey_Escape, true);
    ui.step(draw);
    EXPECT_FALSE(panel.throw_confirming());
    // holds_keys() outlasts the confirmation by a frame. If it ended at once, the same key press
    // could go on to close the bag as well.
    EXPECT_TRUE(panel.holds_keys()) << "the Escape is the confirmation's until the next frame";
    EXPECT_TRUE(panel.is_open());
    EXPECT_EQ(hero.slot(1).id, "sword");
    ui.key(ImGuiKey_Escape, false);
    ui.step(draw);
    EXPECT_FALSE(panel.holds_keys());
    EXPECT_FALSE(shows(ui.drawn_text(), "Are you sure"));
}

TEST_F(item_windows_bag, a_drop_over_a_window_is_no_throw)
{
    put(1, "sword", 1);
    frame();
    // The harness's host window covers the display: the mouse is over a window.
    test::drag(ui, panel.slot_centre(1), ImVec2(200, 400), draw);
    EXPECT_FALSE(panel.throw_confirming());
}

TEST_F(item_windows_bag, names_from_data_are_shown_as_typed)
{
    // The name holds printf conversions and ImGui's "##", after which a label is not shown. It
    // comes through whole only if it is drawn as plain text, neither used as a format nor as a
    // label.
    item_def odd = test::fixture_item("odd", "%s%n##x", item_kind::misc, rarity::rare, 1, 1);
    // Added to the shared definitions for this test; TearDown clears it away with the rest.
    item_defs().push_back(odd);
    put(0, "odd", 1);
    frame();
    // The mouse rests on the slot with no button down, and two frames let the tooltip appear.
    ui.mouse(panel.slot_centre(0), false);
    ui.step(draw, 2);
    EXPECT_TRUE(shows(ui.drawn_text(), "%s%n##x")) << "the tooltip";
    without_host();
    bare_frames(1);
    test::drag(ui, panel.slot_centre(0), ImVec2(200, 400), draw);
    bare_frames(2);
    EXPECT_TRUE(shows(ui.drawn_text(), "%s%n##x")) << "the confirmation";
}

// ---------------------------------------------------------------- the altar

struct item_windows_altar : ::testing::Test {
    void SetUp() override
    {
        test::load_fixture_items();
        hero.set_wearer("warrior", test::fixture_attributes(20, 30, 10, 5));
        altar.open();
    }
    void TearDown() override { item_defs().clear(); }

    zorl::test::imgui_frame ui{ImVec2(1280, 800)};
    bag hero;
    altar_panel altar;
    // Counts the frames in which draw() answered true, which is how the altar reports a press of
    // its combine button.
    int presses = 0;
    std::function<void()> draw = [this] {
        if (altar.draw(hero, nullptr))
            ++presses;
    };
};

TEST_F(item_windows_altar, three_swords_and_two_axes_offer_the_swords_and_the_chance)
{
    // One group for each case: three swords below the top level can be combined, two axes are too
    // few, and three mails at +3 have nowhere to go.
    hero.add("sword", 3, 1);
    hero.add("axe", 2, 1);
    hero.add("mail", 3, 3); // level 3 goes no further
    ui.step(draw);          // an auto-sized window shows from its second frame
    std::string drawn = ui.text_of(draw);
    EXPECT_TRUE(shows(drawn, "+1 takes 70% of the time, +2 40%, +3 20%."));
    EXPECT_TRUE(shows(drawn, "Nothing on the bench. Choose something below."));
    EXPECT_TRUE(shows(drawn, "layoutIron Sword +1"));
    EXPECT_FALSE(shows(drawn, "Battle Axe"));
    EXPECT_FALSE(shows(drawn, "Chain Mail"));
    EXPECT_FALSE(shows(drawn, "How an upgrade shows")) << "no icon cache, no pictures";

    ImVec2 at;
    // The swords are the only group offered, so there is a single "lay out" to find.
    ASSERT_TRUE(ui.text_centre("lay out", at));
    ui.click(at, draw);
    EXPECT_EQ(altar.item_id(), "sword");
    EXPECT_EQ(altar.level(), 1);
    drawn = ui.text_of(draw);
    EXPECT_TRUE(shows(drawn, "Iron Sword +1  becomes  Iron Sword +2"));
    EXPECT_TRUE(shows(drawn, "40% chance -- on a failure, one of the three is lost"));
    EXPECT_TRUE(shows(drawn, "strength 6 -> 8")); // 4 at +0 scales to 6 at +1 and 8 at +2
    EXPECT_TRUE(shows(drawn, "nothing you have three of") == false);

    ASSERT_TRUE(ui.text_centre("combine", at, 0));
    ui.click(at, draw);
    // Laying out is not a press: of the two clicks in this test only the one on "combine" is
    // counted.
    EXPECT_EQ(presses, 1);
}

TEST_F(item_windows_altar, the_bench_empties_itself_and_the_outcome_flashes_for_0_75_seconds)
{
    hero.add("sword", 3, 0);
    ImVec2 at;
    ui.step(draw, 2);
    ASSERT_TRUE(ui.text_centre("lay out", at));
    ui.click(at, draw);
    ASSERT_EQ(altar.item_id(), "sword");
    // A fixed roll of 0.0 takes chance out of the test, since it falls under the 70% for +1. The
    // bag changes behind the altar's back, and the altar notices at its next draw.
    EXPECT_EQ(hero.combine_three_with_roll("sword", 0, 0.0f), 2);
    altar.show_outcome(true);
    std::string drawn = ui.text_of(draw);
    EXPECT_EQ(altar.item_id(), "") << "fewer than three left";
    EXPECT_TRUE(shows(drawn, "Nothing on the bench. Choose something below."));
    EXPECT_FALSE(shows(drawn, "failed -- one lost")) << "a success flashes without text";

    // A new outcome replaces the one still flashing and starts its own time.
    altar.show_outcome(false);
    EXPECT_TRUE(shows(ui.text_of(draw), "failed -- one lost"));
    // 0.75 s is 45 frames, so 40 frames are still inside the flash and 46 are past it.
    ui.step(draw, 40); // 0.67 s
    EXPECT_TRUE(shows(ui.drawn_text(), "failed -- one lost"));
    ui.step(draw, 6); // 0.77 s
    EXPECT_FALSE(shows(ui.drawn_text(), "failed -- one lost"));
}

TEST_F(item_windows_altar, the_title_changes_and_the_window_stays_the_same)
{
    altar.set_title("Rezirad");
    ui.step(draw);
    ImVec2 min, max;
    // ImGui takes the identity from what follows "###". A new title therefore keeps the same
    // window, with its position and state.
    EXPECT_TRUE(ui.window_rect("Rezirad###forge", min, max));
    // An empty title falls back to "Altar", so the window never stands without a name.
    altar.set_title("");
    EXPECT_EQ(altar.title(), "Altar");
    EXPECT_TRUE(shows(ui.text_of(draw), "Altar"));
}

// ---------------------------------------------------------------- the trader's counter

struct item_windows_counter : ::testing::Test {
    void SetUp() override
    {
        test::load_fixture_items();
        merchant = test::fixture_trader();
        hero.set_wearer("warrior", test::fixture_attributes(20, 30, 10, 5));
        // The counter serves this very object by address, as trader_served() shows. The merchant
        // must outlive it, which the order of the members below ensures.
        counter.open(&merchant);
    }
    void TearDown() override { item_defs().clear(); }

    // Clicks the occurrence-th drawn text.
    void click_text(const std::string& text, int occurrence = 0)
    {
        ui.step(draw); // a popup shows from its second frame
        ImVec2 at;
        // A text that is not found ends this helper only, so the message names it and the test
        // runs on.
        ASSERT_TRUE(ui.text_centre(text, at, occurrence)) << text;
        ui.click(at, draw);
    }

    zorl::test::imgui_frame ui{ImVec2(1280, 800)};
    bag hero;
    trader merchant;
    market_counter counter;
    // Not const, so that a test can put its own drawing here; click_text() then uses that as well.
    std::function<void()> draw = [this] { counter.draw(hero, nullptr); };
};

TEST_F(item_windows_counter, a_click_on_stock_offers_what_the_coins_buy)
{
    // Step 0 means no dialog, 1 the question of how many, and 2 the confirmation.
    struct row {
        const char* name;
        std::int64_t coins;
        int step;
        int max_count;
    };
    // 100 coins at 7 each buy 14 arrows with 2 left over. A million coins would buy more pebbles
    // than the cap of 5000 allows, and a sword comes singly, so there is no amount to ask for.
    const row rows[] = {
        {"Arrows", 100, 1, 14},          // 100 / 7, stacking
        {"Pebble", 1'000'000, 1, 5000},  // capped for stacking items
        {"Iron Sword", 1'000'000, 2, 1}, // not stacking: straight to the confirmation
    };
    for (const row& r : rows) {
        hero.set_coins(r.coins);
        ui.step(draw);
        click_text(r.name);
        EXPECT_EQ(counter.step(), r.step) << r.name;
        EXPECT_EQ(counter.max_count(), r.max_count) << r.name;
        EXPECT_TRUE(counter.buying());
        // Closing drops the open dialog, so each row starts from step 0.
        counter.close();
        counter.open(&merchant);
        ui.step(draw, 2);
    }
    // 3 / 7 rounds down to 0 and is raised to 1. A price of 0 must not be divided by, and also
    // gives 1.
    EXPECT_EQ(largest_purchase(3, 7, *find_item_def("arrows")), 1) << "less than one becomes one";
    EXPECT_EQ(largest_purchase(100, 0, *find_item_def("arrows")), 1) << "a price below 1";
}

TEST_F(item_windows_counter, the_amount_is_kept_within_bounds_and_quick_buttons_stop_at_the_largest)
{
    // 84 / 7 = 12, which leaves 5 and 10 as the quick buttons, since a larger one would pass the
    // limit.
    hero.set_coins(84); // 12 arrows
    ui.step(draw);
    click_text("Arrows");
    ASSERT_EQ(counter.max_count(), 12);
    ui.step(draw, 2);
    ImVec2 at;
    EXPECT_TRUE(shows(ui.drawn_text(), "1 - + 5 10 7 coins in all")) << "only 5 and 10: " << ui.drawn_text();
    click_text("10", -1);
    // The button sets the amount rather than adding to it: from 1 it goes to 10, not 11.
    EXPECT_EQ(counter.count(), 10);

    // Typing into the field: below 1 becomes 1, above the largest the largest.
    ImVec2 min, max;
    for (const auto& [typed, expected] : {std::pair{"-5", 1}, std::pair{"0", 1}, std::pair{"99", 12}}) {
        ASSERT_TRUE(ui.text_centre("How many to buy?", at));
        ui.click(ImVec2(at.x - 40, at.y + 24), draw); // the field under the question
        // Ctrl+A selects the old number so that the typed one replaces it. Ctrl has to be up again
        // before typing, because ImGui does not take characters into a field while it is held.
        ui.ctrl(true);
        ui.press(ImGuiKey_A, draw);
        ui.ctrl(false);
        ui.type(typed);
        ui.step(draw);
        ui.press(ImGuiKey_Enter, draw);
        // The amount is checked after Enter, once the field has been committed and brought within
        // bounds.
        EXPECT_EQ(counter.count(), expected) << typed;
    }
    (void)min;
    (void)max;
}

TEST_F(item_windows_counter, a_purchase_becomes_one_line_after_next_and_buy)
{
    hero.set_coins(100);
    ui.step(draw);
    click_text("Arrows");
    click_text("5", -1);
    click_text("Next", -1);
    EXPECT_EQ(counter.step(), 2);
    // 5 x 7 = 35, and 100 - 35 = 65 is what the next line promises.
    EXPECT_TRUE(shows(ui.text_of(draw), "Buy 5 x Arrows for 35 coins?"));
    EXPECT_TRUE(shows(ui.drawn_text(), "You have 100; you would have 65."));
    // "Buy" also begins the question above the button, so the first match would click on plain
    // text.
    click_text("Buy", -1);
    // Taking the request empties it. A caller may thus ask in every frame without sending a
    // purchase twice: kind 1 is a purchase, 2 a sale and 0 nothing.
    const counter_request r = counter.take_request();
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.trader, "merchant");
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].item, "arrows");
    EXPECT_EQ(r.lines[0].count, 5);
    EXPECT_EQ(counter.step(), 0);
    EXPECT_EQ(counter.take_request().kind, 0) << "taken once";
}

TEST_F(item_windows_counter, ticked_stacks_sell_in_slot_order_and_vanish_when_emptied)
{
    // The slots are filled out of order and with gaps, so the order of the sale below can only
    // come from their indices.
    std::vector<bag_slot> list(bag::slot_count);
    list[5] = bag_slot{"arrows", 20, 0, 0};
    list[2] = bag_slot{"potion", 3, 0, 0};
    list[9] = bag_slot{"mail", 1, 0, 0};
    list[11] = bag_slot{"charm", 1, 0, 0}; // bound by its definition
    hero.set_slots(list);
    ui.step(draw);
    std::string drawn = ui.drawn_text();
    EXPECT_FALSE(shows(drawn, "Bound Charm"));
    EXPECT_TRUE(shows(drawn, "x20 5 each")); // 7 less the 20 % cut, rounded down
    EXPECT_TRUE(shows(drawn, "Sold is gone, at 20% under the shelf price -- their cut."));

    // The checkboxes stand at the left edge of the "yours" column, on each row.
    ImVec2 header, row;
    ASSERT_TRUE(ui.text_centre("yours", header));
    // text_centre() gives the middle of the heading. Half its width back is the left edge, and 8
    // pixels in from there lies within the checkbox.
    const float box_x = header.x - ImGui::CalcTextSize("yours").x * 0.5f + 8;
    for (const char* price : {"x20 5 each", "x3 4 each", "x1 16 each"}) {
        ASSERT_TRUE(ui.text_centre(price, row)) << price;
        ui.click(ImVec2(box_x, row.y), draw);
    }
    // The ticks are slot indices, kept in an ordered set. They were made in the order 5, 2, 9.
    EXPECT_EQ(counter.ticked(), (std::set<std::uint64_t>{2, 5, 9}));

    // The mail leaves the bag: its tick goes in the same frame.
    list[9] = bag_slot{};
    hero.set_slots(list);
    drawn = ui.text_of(draw);
    // Drawing drops the ticks of emptied slots, so the total and the request never include a stack
    // that has gone.
    EXPECT_EQ(counter.ticked(), (std::set<std::uint64_t>{2, 5}));
    EXPECT_TRUE(shows(drawn, "sell 2 ticked stacks -- 112")); // 3 x 4 + 20 x 5

    click_text("sell 2 ticked stacks");
    const counter_request r = counter.take_request();
    EXPECT_EQ(r.kind, 2);
    // The potion of slot 2 comes before the arrows of slot 5, although the arrows were ticked
    // first.
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].item, "potion");
    EXPECT_EQ(r.lines[0].count, 3);
    EXPECT_EQ(r.lines[1].item, "arrows");
    EXPECT_EQ(r.lines[1].count, 20);
    EXPECT_TRUE(counter.ticked().empty());
}

TEST_F(item_windows_counter, selling_one_stack_offers_up_to_its_count_and_an_empty_bag_has_nothing)
{
    EXPECT_TRUE(shows(ui.text_of(draw), "nothing they would take"));
    hero.add("arrows", 3);
    ui.step(draw);
    ImVec2 min, max;
    ASSERT_TRUE(ui.text_rect("sell Arrows", min, max));
    // The rectangle spans the button and the name after it, so the click goes 6 pixels in from its
    // left edge to meet the button.
    ui.click(ImVec2(min.x + 6, (min.y + max.y) * 0.5f), draw); // the button before the name
    EXPECT_FALSE(counter.buying());
    EXPECT_EQ(counter.step(), 1);
    // A sale is limited by the stack, here 3, and not by the hero's coins.
    EXPECT_EQ(counter.max_count(), 3);
    EXPECT_TRUE(shows(ui.text_of(draw), "5 coins each"));
    EXPECT_TRUE(shows(ui.drawn_text(), "How many to sell?"));
    click_text("Cancel", -1);
    EXPECT_EQ(counter.step(), 0);
}

TEST_F(item_windows_counter, every_stock_row_has_its_tooltip_also_when_it_cannot_be_bought)
{
    // The sword costs more than 5 coins: its row is disabled and still explains itself.
    for (const std::int64_t coins : {std::int64_t{5}, std::int64_t{1000}}) {
        // Adds the coins to a failure message, which would otherwise not tell the two rounds
        // apart.
        SCOPED_TRACE(coins);
        hero.set_coins(coins);
        // The mouse is moved away first. A tooltip left from the round before would make the name
        // appear twice before the row is pointed at.
        ui.mouse(ImVec2(0, 0), false);
        ui.step(draw, 2);
        ImVec2 at;
        ASSERT_TRUE(ui.text_centre("Iron Sword", at));
        EXPECT_EQ(ui.find_text("Iron Sword").size(), 1u);
        ui.mouse(at, false);
        ui.step(draw, 2);
        EXPECT_EQ(ui.find_text("Iron Sword").size(), 2u) << "the row and its tooltip: " << ui.drawn_text();
    }
}

TEST_F(item_windows_counter, requirement_texts)
{
    // The priest has 10 in each attribute and the hero does not, yet both get the same text for
    // the helm. The text states what the item asks for, not how much the wearer lacks.
    bag priest;
    priest.set_wearer("priest", test::fixture_attributes(10, 10, 10, 10));
    struct row {
        const char* id;
        const bag* wearer;
        const char* text;
    };
    const row rows[] = {
        {"sword", &priest, "not for a priest"},
        {"helm", &priest, "needs 40 strength, 30 dexterity"},
        {"helm", &hero, "needs 40 strength, 30 dexterity"},
        {"mail", &priest, ""},
        {"potion", &priest, ""},
        {"sword", &hero, ""},
    };
    for (const row& r : rows)
        EXPECT_EQ(requirement_text(*find_item_def(r.id), *r.wearer), r.text) << r.id;
    // With 1000 coins the prices are no obstacle, so the need is shown for its own sake.
    hero.set_coins(1000);
    ui.step(draw);
    EXPECT_TRUE(shows(ui.text_of(draw), "30 each need")) << ui.drawn_text(); // the rest runs past the column
}

TEST_F(item_windows_counter, closing_drops_the_dialog_and_the_ticks_and_toggling_the_same_trader_closes)
{
    hero.add("arrows", 3);
    // The first argument is false for a sale. The dialog opens directly here, without a click on a
    // row.
    counter.begin_trade(false, "arrows", 0, 3);
    ui.step(draw);
    counter.toggle(&merchant);
    EXPECT_FALSE(counter.is_open());
    EXPECT_EQ(counter.trader_served(), nullptr);
    EXPECT_EQ(counter.step(), 0);
    // Toggling a closed counter opens it again for the same trader.
    counter.toggle(&merchant);
    EXPECT_EQ(counter.trader_served(), &merchant);
}

} // namespace
} // namespace vessarine

namespace vessarine {
namespace {

TEST_F(item_windows_counter, walking_away_with_the_dialog_open_leaves_no_popup_behind)
{
    hero.set_coins(100);
    bool pressed = false;
    // Draws a second window in the same frame as the counter, to stand for the rest of the game.
    // Its button can be pressed only if no modal popup is in the way.
    const auto with_other_window = [&] {
        counter.draw(hero, nullptr);
        ImGui::SetNextWindowPos(ImVec2(20, 700));
        ImGui::Begin("other", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
        if (ImGui::Button("press me"))
            pressed = true;
        ImGui::End();
    };
    // From here on click_text() draws the second window too, which it must to find "press me".
    draw = with_other_window;
    ui.step(draw);
    click_text("Arrows");
    ASSERT_EQ(counter.step(), 1);
    ui.step(draw, 2);
    // The counter closes while its popup is open. The popup has to end with it, or it would go on
    // blocking the input of every other window.
    counter.close(); // out of the trader's reach
    click_text("press me");
    EXPECT_TRUE(pressed) << "nothing modal is left over the game";

    // Closing in mid-dialog must not keep the next dialog from opening.
    counter.open(&merchant);
    click_text("Pebble");
    EXPECT_EQ(counter.step(), 1);
    EXPECT_TRUE(shows(ui.text_of(draw), "How many to buy?"));
}

} // namespace
} // namespace vessarine

namespace vessarine {
namespace {

TEST_F(item_windows_counter, coin_totals_saturate_instead_of_wrapping)
{
    // The price is the largest 64-bit number. Even less the 20% cut, three bars come to about
    // 2.2e19, far above the limit of about 9.2e18.
    item_def gold = test::fixture_item("gold_bar", "Gold Bar", item_kind::material, rarity::legendary,
                                       std::numeric_limits<std::int64_t>::max(), 50);
    item_defs().push_back(gold);
    hero.add("gold_bar", 3);
    counter.begin_trade(false, "gold_bar", 0, 3);
    ui.step(draw, 2);
    ImVec2 at;
    ASSERT_TRUE(ui.text_centre("How many to sell?", at));
    ui.click(ImVec2(at.x - 40, at.y + 24), draw);
    ui.ctrl(true);
    ui.press(ImGuiKey_A, draw);
    ui.ctrl(false);
    ui.type("3");
    ui.step(draw);
    ui.press(ImGuiKey_Enter, draw);
    // The check on the total needs all three bars, since one alone would not pass the limit.
    ASSERT_EQ(counter.count(), 3);
    const std::string drawn = ui.text_of(draw);
    EXPECT_TRUE(shows(drawn, "9223372036854775807 coins in all")) << drawn;
    EXPECT_EQ(drawn.find("coinsinall-"), std::string::npos);
}

} // namespace
} // namespace vessarine
