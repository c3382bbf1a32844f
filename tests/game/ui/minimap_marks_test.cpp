// What the per-frame interface puts on the minimap: a mark for every other living
// unit (flying bosses as skulls), the party members in the world, the townsfolk and
// the portals; the server clock and the hero's place under the map.
#include "game/ui/minimap_marks.h"

#include "game/ui/minimap.h"
#include "game/world/monster.h"
#include "game/world/remote_avatar.h"
#include "tests/game/ui/interface_frame_fixture.h"
#include "tests/support/server_messages.h"

#include <gtest/gtest.h>

#include <imgui.h>

namespace vessarine {
namespace {

std::shared_ptr<monster> beast(const std::string& name, const glm::vec3& at, bool boss, bool flying)
{
    auto m = std::make_shared<monster>(name, nullptr, at, "", "", "", "", "", 50, 1);
    m->set_level(3, boss);
    m->set_flying(flying);
    return m;
}

TEST(minimap_marks, every_unit_party_member_townsperson_and_portal_gets_its_mark)
{
    test::interface_fixture f;
    f.client.apply_body(test::entered_world_body());
    for (const auto& m : zorl::test::world_setup_messages())
        f.client.apply_body(m.body); // Gorm (7) is in the party
    f.make_hero({0, 0, 0});
    f.units.add(beast("wolf", {5, 0, 5}, false, false));
    f.units.add(beast("drake", {-40, 0, 60}, true, true));
    f.units.add(beast("troll", {9, 0, -9}, true, false)); // a boss on foot: a plain mark
    auto dead = beast("rat", {1, 0, 1}, false, false);
    dead->set_health(0);
    f.units.add(dead);
    // Gorm's avatar, in the unit list too (a friend there) and marked as a party member.
    auto gorm = std::make_shared<remote_avatar>(zorl::test::other_player, "Gorm", faction::humans, 120);
    gorm->set_position({10, 1, 20});
    f.units.add(gorm);
    auto& record = f.avatars.avatars[zorl::test::other_player];
    record = std::make_unique<remote_players::avatar>(f.scene, "");
    record->unit = gorm;
    f.add_npc("Hedda", "merchant", {2, 0, -3});
    f.current_level.portals.push_back({"gate", "", {30, 0, 0}, 3, {0.2f, 0.9f, 0.4f}, 2, "woods", ""});

    f.map.add_mark({99, 0, 99}, 0, false, 1); // last frame's: cleared
    fill_minimap_marks(f.map, *f.hero, f.units, f.client, f.avatars, f.current_level);

    struct expected {
        glm::vec3 at;
        ImU32 colour;
        float size;
        bool edge, boss;
    };
    const expected marks[] = {
        {{5, 0, 5}, IM_COL32(192, 48, 48, 255), 3, false, false},       // a foe
        {{-40, 0, 60}, IM_COL32(255, 255, 255, 255), 6, true, true},    // the flying boss
        {{9, 0, -9}, IM_COL32(192, 48, 48, 255), 3, false, false},      // the boss on foot
        {{10, 1, 20}, IM_COL32(96, 176, 224, 255), 3, false, false},    // Gorm as a friend
        {{10, 1, 20}, IM_COL32(112, 224, 112, 255), 4.5f, true, false}, // Gorm in the party
        {{2, 0, -3}, IM_COL32(224, 208, 96, 255), 2.5f, false, false},  // the townsperson
        {{30, 0, 0}, IM_COL32(96, 224, 224, 255), 3.5f, true, false},   // the portal
    };
    const std::vector<minimap::mark>& got = f.map.marks();
    ASSERT_EQ(got.size(), std::size(marks)) << "no mark for the hero, the dead rat or last frame's";
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].position, marks[i].at);
        EXPECT_EQ(got[i].colour, marks[i].colour);
        EXPECT_FLOAT_EQ(got[i].size, marks[i].size);
        EXPECT_EQ(got[i].keeps_to_edge, marks[i].edge);
        EXPECT_EQ(got[i].boss, marks[i].boss);
    }

    // A party member without an avatar in the world gets no party mark.
    f.avatars.avatars.clear();
    fill_minimap_marks(f.map, *f.hero, f.units, f.client, f.avatars, f.current_level);
    EXPECT_EQ(f.map.marks().size(), std::size(marks) - 1);
}

TEST(minimap_marks, the_clock_is_the_server_time_of_day_in_utc_and_the_place_is_rounded)
{
    for (const auto& [seconds, text] : {std::pair<std::int64_t, const char*>{0, "00:00"},
                                        {1'700'000'000, "22:13"}, // 2023-11-14 22:13:20 UTC
                                        {86'399, "23:59"},
                                        {-60, "23:59"}})
        EXPECT_EQ(minimap_clock_text(seconds), text) << seconds;
    EXPECT_EQ(minimap_place_text(1.5f, -2.5f), "2,-3");
    EXPECT_EQ(minimap_place_text(-0.4f, 120.49f), "0,120");
}

} // namespace
} // namespace vessarine
