/*
 * Checks what a cast attempt prints on the console and how a waiting ground slot is used up. Both
 * tests start from a priest whose class spells are emptied, so the slots hold just what the test
 * puts there, and read the printed lines through a console capture. The ground test keeps one hero
 * and one state throughout, so its last refusal depends on the cast before it.
 */
#include "game/main/play_casting.h"

#include "game/world/player.h"
#include "tests/support/console_capture.h"

#include <gtest/gtest.h>

namespace vessarine {
namespace {

std::shared_ptr<player> casting_player()
{
    vessarine::character_class plain = character_class_for(character_class_id::priest);
    plain.spells = {};
    return std::make_shared<player>(character_class_id::priest, nullptr, faction::humans, &plain);
}

TEST(play_casting, refusal_lines_name_the_spell_or_the_slot)
{
    auto hero = casting_player();
    spell storm;
    storm.id = "storm";
    storm.name = "Storm";
    hero->caster().set_slot(1, storm);
    zorl::test::console_capture out;
    log_cast_refusal(*hero, 1, cast_result::started);
    log_cast_refusal(*hero, 1, cast_result::out_of_range);
    // Slot 4 was never filled, so there is no spell to name and the line begins with the word
    // slot.
    log_cast_refusal(*hero, 4, cast_result::empty_slot);
    EXPECT_EQ(out.text(),
              "\x1b[33mvessarine-vevoze: Storm,:,out of range\x1b[0m\n"
              "\x1b[33mvessarine-vevoze: slot,:,nothing in that slot\x1b[0m\n");
}

TEST(play_casting, the_waiting_ground_slot_is_cast_at_the_point_once)
{
    auto hero = casting_player();
    spell rain;
    rain.id = "rain";
    rain.name = "Rain";
    rain.targeting = spell_targeting::ground_area;
    rain.range = 28;
    rain.cast_time = 0;
    spell_target released;
    hero->release_listener = [&](const spell&, const spell_target& t) { released = t; };
    hero->caster().set_slot(3, rain);

    play_casting state;
    EXPECT_EQ(cast_pending_ground_slot(state, *hero, {1, 0, 1}), cast_result::started);
    EXPECT_FALSE(released.aimed) << "nothing waits";

    state.pending_ground_slot = 3;
    zorl::test::console_capture out;
    EXPECT_EQ(cast_pending_ground_slot(state, *hero, {5, 0, 6}), cast_result::started);
    EXPECT_EQ(released.point, glm::vec3(5, 0, 6));
    EXPECT_EQ(state.pending_ground_slot, -1);
    state.pending_ground_slot = 3;
    // The refusal is the cooldown left by the first cast, though 50 is also more than the range of
    // 28. A refused slot is given up as well, not kept for another click.
    EXPECT_EQ(cast_pending_ground_slot(state, *hero, {50, 0, 0}), cast_result::cooling_down);
    EXPECT_EQ(state.pending_ground_slot, -1);
    EXPECT_NE(out.text().find("Rain,:,still on cooldown"), std::string::npos) << out.text();
}

} // namespace
} // namespace vessarine
