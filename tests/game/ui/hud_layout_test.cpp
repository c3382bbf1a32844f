// The HUD's numbers without a frame: where the action bar's slots stand, the hit test
// and its tie, the status strip's quotas and places, the nameplates' scale and
// ranges, and the effect time texts.
#include "game/items/item_defs.h"
#include "game/ui/hud_layout.h"
#include "game/ui/hud_panel.h"
#include "game/ui/status_strip.h"
#include "game/world/skills.h"
#include "game/world/status_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vessarine;

const glm::vec2 layout_screen{1280, 800};

TEST(hud_layout, slots_and_bounds_at_1280_by_800)
{
    EXPECT_EQ(hud::slot_size(), glm::vec2(52, 52));
    EXPECT_EQ(hud::slot_position(layout_screen, 0), glm::vec2(411, 724));
    EXPECT_EQ(hud::slot_position(layout_screen, 1), glm::vec2(469, 724));
    EXPECT_EQ(hud::slot_position(layout_screen, 7), glm::vec2(817, 724));
    glm::vec2 min, max;
    hud::action_bar_bounds(layout_screen, min, max);
    EXPECT_EQ(min, glm::vec2(411, 724));
    EXPECT_EQ(max, glm::vec2(869, 776));
    EXPECT_EQ(hud::player_frame_bottom(), 138.0f);
}

TEST(hud_layout, the_hit_test_catches_3_px_around_a_slot_and_a_tie_keeps_the_first)
{
    struct hit_case {
        glm::vec2 point;
        std::int32_t slot;
    } cases[] = {
        {{411, 724}, 0},     // a corner
        {{437, 750}, 0},     // the middle
        {{408, 750}, 0},     // 3 px left of slot 0
        {{407.5f, 750}, -1}, // a little more
        {{869 + 3, 750}, 7}, // 3 px right of slot 7
        {{869 + 3.5f, 750}, -1},
        {{437, 721}, 0}, // 3 px above
        {{437, 720}, -1},
        {{408, 721}, -1}, // diagonally: sqrt(18) > 3
        {{409, 722}, 0},  // sqrt(8) <= 3
        // slot 2 ends at 579, slot 3 begins at 585: 582 is 3 px from both, slot 2 keeps it
        {{582, 750}, 2},
        {{583, 750}, 3}, // nearer to slot 3
        {{581, 750}, 2},
        {{100, 100}, -1},
    };
    for (const hit_case& c : cases)
        EXPECT_EQ(hud::action_bar_slot_at(layout_screen, c.point), c.slot) << c.point.x << "," << c.point.y;
}

// At every window size the client allows, and with the game master's longer toolbar,
// the bar (with its names, level and lock), the player and target frames, the minimap,
// the toolbar, the chat and the party frame at its largest stand apart, and the room
// the panels open in ends above the bar.
TEST(hud_layout, the_pieces_stand_apart_at_every_size_down_to_the_smallest)
{
    const glm::vec2 sizes[] = {{900, 560},  {900, 1200}, {1024, 600},  {1250, 700}, {1280, 800},
                               {1366, 768}, {1450, 800}, {1920, 1080}, {3840, 2160}};
    const float margin = 10; // the game's vertical window margin
    const float minimap_width = 170 + 28, minimap_height = 170 + 34 + 20;
    for (const glm::vec2& s : sizes)
        for (const int buttons : {9, 10}) {
            const std::string where =
                std::to_string(int(s.x)) + "x" + std::to_string(int(s.y)) + ", " + std::to_string(buttons) + " buttons";
            const hud::box zone = hud::bar_zone(s);
            const glm::vec2 bar_size = hud::toolbar_size_for(buttons, margin);
            const glm::vec2 corner = hud::toolbar_corner(s, bar_size, margin);
            const hud::box toolbar{corner - bar_size, corner};
            const float target_left = hud::target_frame_left(s, minimap_width);
            const hud::box target{{target_left, 18}, {target_left + 280, 64}};
            const hud::box player{{20, 20}, {356, hud::player_frame_bottom()}};
            const hud::box minimap{{s.x - 12 - minimap_width, 12}, {s.x - 12, 12 + minimap_height}};
            const hud::party_room room = hud::party_room_for(s);
            const hud::box party{{12, room.top}, {12 + 344, room.least_bottom}};
            const hud::box chat = hud::chat_box(s, bar_size.x, party.max.y);
            const struct {
                const char* name;
                hud::box place;
            } pieces[] = {{"bar", zone},        {"toolbar", toolbar}, {"target", target}, {"player", player},
                          {"minimap", minimap}, {"party", party},     {"chat", chat}};
            for (std::size_t i = 0; i < std::size(pieces); ++i) {
                const hud::box& a = pieces[i].place;
                EXPECT_TRUE(a.min.x >= 0 && a.min.y >= 0 && a.max.x <= s.x && a.max.y <= s.y)
                    << pieces[i].name << " off the screen at " << where;
                for (std::size_t j = i + 1; j < std::size(pieces); ++j)
                    EXPECT_FALSE(hud::overlap(a, pieces[j].place))
                        << pieces[i].name << " over " << pieces[j].name << " at " << where;
            }
            EXPECT_GE(chat.max.x - chat.min.x, 320.0f) << where;
            EXPECT_GE(chat.max.y - chat.min.y, hud::chat_least_height) << where;
            EXPECT_LE(hud::window_room(s).max.y, zone.min.y) << where;
            EXPECT_FALSE(hud::overlap(hud::window_room(s), zone)) << where;
        }
    // A panel keeps its middle where it ends above the bar, and is raised where it would
    // not; one that fits itself to its contents stands on the room's bottom then.
    const glm::vec2 smallest{900, 560};
    const float room = hud::window_room(smallest).max.y;
    EXPECT_EQ(hud::fit_middle(layout_screen, 400, 460), 400);
    EXPECT_EQ(hud::fit_middle(smallest, 280, 400), room - 200);
    EXPECT_EQ(hud::fit_middle(smallest, 280, 2000), room / 2) << "as tall as the room at most";
    EXPECT_EQ(hud::fit_in_room(layout_screen, 400, 500).pivot, 0.5f);
    const hud::window_anchor standing = hud::fit_in_room(smallest, 280, 400);
    EXPECT_EQ(standing.y, room);
    EXPECT_EQ(standing.pivot, 1.0f);

    // At the window's first size the chat stands in its corner, narrowed beside the bar.
    const hud::box first = hud::chat_box(layout_screen, hud::toolbar_size_for(9, margin).x, 0);
    EXPECT_EQ(first.max.y, 800 - 16);
    EXPECT_EQ(first.min.y, 800 - 16 - 240);
    EXPECT_LT(first.max.x, hud::bar_zone(layout_screen).min.x);
}

status_effect layout_effect(status_kind kind, std::string id = "", float seconds = 20)
{
    status_effect e;
    e.kind = kind;
    e.id = std::move(id);
    e.seconds_left = seconds;
    return e;
}

// c curses (frailty) first, then b blessings (might).
std::vector<status_effect> effects(int curses, int blessings)
{
    std::vector<status_effect> list;
    for (int i = 0; i < curses; ++i)
        list.push_back(layout_effect(status_kind::frailty));
    for (int i = 0; i < blessings; ++i)
        list.push_back(layout_effect(status_kind::might));
    return list;
}

// The pieces as "b325 c298 ... +3@109": badge, curse, blessing ("s"), box with count.
std::string pieces_of(const strip_layout& layout)
{
    std::string out;
    for (const strip_piece& p : layout.pieces) {
        if (!out.empty())
            out += ' ';
        const int x = static_cast<int>(p.x);
        switch (p.what) {
        case strip_piece::kind::badge:
            out += "b" + std::to_string(x);
            break;
        case strip_piece::kind::effect:
            out += (p.curse ? "c" : "s") + std::to_string(x);
            break;
        case strip_piece::kind::box:
            out += "+" + std::to_string(p.count) + "@" + std::to_string(x);
            break;
        }
    }
    return out;
}

TEST(hud_status_strip, quotas_and_places)
{
    struct strip_case {
        int curses, blessings;
        bool pity;
        const char* pieces;
    } cases[] = {
        {0, 0, false, ""},
        {0, 0, true, "b325"},
        {3, 4, true, "b325 c298 c271 c244 s27 s54 s81 s108"},
        {8, 8, false, "c325 c298 c271 c244 c217 +3@190 s27 s54 s81 s108 s135 +3@162"},
        {8, 8, true, "b325 c298 c271 c244 c217 +4@190 s27 s54 s81 s108 s135 +3@162"},
        {0, 14, false, "s27 s54 s81 s108 s135 s162 s189 s216 s243 s270 s297 +3@324"},
        {11, 3, false, "c325 c298 c271 c244 c217 c190 c163 c136 +3@109 s27 s54 s81"},
        {6, 6, false, "c325 c298 c271 c244 c217 c190 s27 s54 s81 s108 s135 s162"},
        {2, 11, true, "b325 c298 c271 s27 s54 s81 s108 s135 s162 s189 s216 +3@243"},
    };
    strip_layout layout;
    for (const strip_case& c : cases) {
        lay_out_strip(effects(c.curses, c.blessings), c.pity, layout);
        EXPECT_EQ(pieces_of(layout), c.pieces) << c.curses << " curses, " << c.blessings << " blessings";
    }
    // Curses and blessings keep the list's order whatever the mix.
    const std::vector<status_effect> mixed = {layout_effect(status_kind::might), layout_effect(status_kind::taunted),
                                              layout_effect(status_kind::renewal), layout_effect(status_kind::stunned)};
    lay_out_strip(mixed, false, layout);
    EXPECT_EQ(layout.curses, (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(layout.blessings, (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(pieces_of(layout), "c325 c298 s27 s54");
    EXPECT_EQ(layout.pieces[0].effect, 1u);
    EXPECT_EQ(layout.pieces[1].effect, 3u);
}

TEST(hud_status_strip, time_texts_round_up)
{
    struct time_case {
        float seconds;
        const char* text;
    } cases[] = {
        {75, "2 minutes left"},   {60, "1 minutes left"}, {59.2f, "60 seconds left"},
        {0.4f, "1 seconds left"}, {0, "0 seconds left"},  {3600, "60 minutes left"},
    };
    for (const time_case& c : cases) {
        char text[64];
        effect_time_text(c.seconds, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.seconds;
    }
}

TEST(hud_status_strip, display_names_and_kind_colours)
{
    read_skills(R"({"skills": [{"id": "bolt", "name": "Bolt"}, {"id": "hex", "name": "Hex"}]})");
    item_defs().clear();
    item_def tonic;
    tonic.id = "tonic";
    tonic.name = "Green Tonic";
    item_defs().push_back(tonic);

    status_effect e = layout_effect(status_kind::renewal, "tonic");
    EXPECT_EQ(effect_display_name(e), "Green Tonic");
    e.id = "bolt";
    EXPECT_EQ(effect_display_name(e), "Bolt");
    e.cause = "hex"; // the skill that put it on comes first
    EXPECT_EQ(effect_display_name(e), "Hex");
    e.label = "%s%n##x";
    EXPECT_EQ(effect_display_name(e), "%s%n##x");
    EXPECT_EQ(effect_display_name(layout_effect(status_kind::hobbled, "nothing")), "hobbled");

    EXPECT_EQ(status_kind_colour(status_kind::ward), glm::vec4(0.55f, 0.75f, 1, 1));
    EXPECT_EQ(status_kind_colour(status_kind::taunted), glm::vec4(0.95f, 0.35f, 0.25f, 1));
    EXPECT_EQ(status_kind_colour(status_kind::stunned), glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(status_kind_colour(static_cast<status_kind>(200)), glm::vec4(1, 1, 1, 1));
    read_skills("");
    item_defs().clear();
}

TEST(hud_nameplates, scale_with_distance_and_ranges)
{
    struct scale_case {
        float distance, scale;
    } scales[] = {{0.5f, 1}, {1, 1}, {20, 1}, {28, 1}, {56, 0.5f}, {62.3f, 0.45f}, {100, 0.45f}};
    for (const scale_case& c : scales)
        EXPECT_FLOAT_EQ(nameplate_scale(c.distance), c.scale) << c.distance;
    EXPECT_FLOAT_EQ(64 * nameplate_scale(100), 28.8f);
    EXPECT_FLOAT_EQ(8 * nameplate_scale(100), 3.6f);

    struct range_case {
        bool monster, target;
        float camera, player;
        bool shown;
    } ranges[] = {
        {true, false, 140, 200, true},                                // monsters only ask the camera distance
        {true, false, 141, 10, false}, {false, false, 70, 70, false}, // another player 70 m from the player
        {false, true, 70, 70, true},                                  // unless selected
        {false, true, 161, 5, false},                                 // still within the other range
        {false, false, 160, 60, true},
    };
    for (const range_case& c : ranges)
        EXPECT_EQ(nameplate_in_range(c.monster, c.target, c.camera, c.player, 140, 160), c.shown)
            << c.monster << c.target << " " << c.camera << " " << c.player;
}

} // namespace
