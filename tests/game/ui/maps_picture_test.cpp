// Saved pictures of the minimap, the world map and the options window over a fixture
// map picture, with the pixels that matter checked; and the world map's title,
// captions, tooltips and close button through the harness without a picture.
#include "engine/gpu/texture.h"
#include "game/main/settings.h"
#include "game/ui/menu_panel.h"
#include "game/ui/minimap.h"
#include "game/ui/world_map_panel.h"

#include "tests/support/gl_test.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/imgui_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace vessarine;
using zorl::test::rgba8;

constexpr int map_width = 1280, map_height = 800;
const glm::vec2 map_screen(map_width, map_height);

// 100 x 100 texels: a white border of 20 round four quarters, red north-west, green
// north-east, blue south-west, yellow south-east (the picture's top row is north).
std::shared_ptr<zorl::texture> fixture_picture()
{
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            unsigned char c[3] = {255, 255, 255};
            if (x >= 20 && x < 80 && y >= 20 && y < 80) {
                const bool east = x >= 50, south = y >= 50;
                const unsigned char quarters[4][3] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}};
                const unsigned char* q = quarters[(south ? 2 : 0) + (east ? 1 : 0)];
                c[0] = q[0], c[1] = q[1], c[2] = q[2];
            }
            pixels.insert(pixels.end(), {c[0], c[1], c[2], 255});
        }
    return std::make_shared<zorl::texture>(pixels.data(), 100, 100, 4, false, 0);
}

// The pixel within reach pixels of (x, y) that scores best: small marks are
// anti-aliased, so their colour is sought near where they should be.
template <class score>
rgba8 best_near(const zorl::test::panel_picture& picture, int x, int y, int reach, score of)
{
    rgba8 best = picture.at(x, y);
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (of(picture.at(x + dx, y + dy)) > of(best))
                best = picture.at(x + dx, y + dy);
    return best;
}
int whiteness(rgba8 c) { return std::min({int(c.r), int(c.g), int(c.b)}); }

class gl_maps : public zorl::test::gl_test {};

TEST_F(gl_maps, the_minimap_follows_the_hero_over_the_picture_with_marks_on_its_rim)
{
    zorl::test::imgui_frame ui(ImVec2(map_width, map_height));
    ASSERT_TRUE(ui.use_game_fonts());
    zorl::test::panel_picture picture(map_width, map_height);
    ASSERT_TRUE(picture.ok());
    {
        minimap map;
        // The picture covers 220 units round the origin; the minimap shows 110.
        map.set_map(fixture_picture(), {0, 0, 0}, 220);
        map.add_mark({20, 0, 20}, IM_COL32(255, 0, 255, 255), false, 5);  // inside, south-east
        map.add_mark({200, 0, 0}, IM_COL32(0, 255, 255, 255), true, 6);   // far east: on the rim
        map.add_mark({0, 0, -200}, IM_COL32(255, 128, 0, 255), false, 6); // far north: not shown
        map.add_boss_mark({-200, 0, 0});                                  // far west: a skull on the rim
        map.set_texts("12:34", "0,0");
        const auto draw = [&] { map.draw({0, 0, 0}, 0, 110); };
        ui.step(draw, 2);
        picture.new_frame();
        ui.step(draw);
        picture.render("gl_minimap", rgba8{90, 90, 90, 255});
        const std::string shown = ui.drawn_text();
        EXPECT_NE(shown.find("12:34"), std::string::npos) << shown;
        EXPECT_NE(shown.find("0,0"), std::string::npos) << shown;

        ImVec2 min, max;
        ASSERT_TRUE(ui.window_rect("##minimap", min, max));
        EXPECT_NEAR(max.x, map_width - 12, 1.0f) << "12 pixels in from the right";
        EXPECT_NEAR(min.y, 12, 1.0f);
        const ImVec2 pad = ImGui::GetStyle().WindowPadding;
        const int ox = static_cast<int>(min.x + pad.x + 85), oy = static_cast<int>(min.y + pad.y + 85);
        const float k = 170.0f / 110.0f;

        // The picture's middle half, the quarters round the hero.
        const rgba8 north_west = picture.at(ox - 40, oy - 40), south_east = picture.at(ox + 40, oy + 40);
        EXPECT_GT(north_west.r, 170) << north_west;
        EXPECT_LT(north_west.g, 80) << north_west;
        EXPECT_GT(south_east.r, 170) << south_east;
        EXPECT_GT(south_east.g, 170) << south_east;
        EXPECT_LT(south_east.b, 80) << south_east;
        // Outside the disc: the backdrop, not the picture.
        const rgba8 corner = picture.at(ox - 82, oy - 82);
        EXPECT_TRUE(zorl::test::near(corner, rgba8{90, 90, 90, 255}, 12)) << corner;

        const rgba8 inside = picture.at(ox + static_cast<int>(20 * k), oy + static_cast<int>(20 * k));
        EXPECT_GT(inside.r, 200) << inside;
        EXPECT_LT(inside.g, 60) << inside;
        EXPECT_GT(inside.b, 200) << inside;
        // The ring of radius 5 on the rim, 81 pixels east of the centre.
        const rgba8 ring =
            best_near(picture, ox + 81 + 5, oy, 1, [](rgba8 c) { return int(c.g) + int(c.b) - 2 * int(c.r); });
        EXPECT_GT(ring.g, 150) << ring;
        EXPECT_GT(ring.b, 150) << ring;
        EXPECT_LT(ring.r, 100) << ring;
        const rgba8 ring_middle = picture.at(ox + 81, oy);
        EXPECT_LT(ring_middle.b, 150) << "a ring, not a disc: " << ring_middle;
        // The skull on the western rim: bone-coloured.
        const rgba8 skull = picture.at(ox - 81, oy - 2);
        EXPECT_GT(skull.r, 180) << skull;
        EXPECT_GT(skull.g, 170) << skull;
        EXPECT_GT(skull.b, 140) << skull;
        // Nothing orange to the north.
        for (int y = oy - 84; y < oy - 70; ++y) {
            const rgba8 c = picture.at(ox, y);
            EXPECT_FALSE(c.r > 200 && c.g > 100 && c.g < 160 && c.b < 60) << y << " " << c;
        }
        // The hero's arrow points south (facing 0): white below the centre.
        const rgba8 arrow = picture.at(ox, oy + 3);
        EXPECT_GT(arrow.r, 220) << arrow;
        EXPECT_GT(arrow.b, 220) << arrow;
        const rgba8 behind = picture.at(ox, oy - 5);
        EXPECT_LT(behind.b, 150) << behind;
    }
}

TEST_F(gl_maps, the_world_map_shows_the_bounds_with_their_margin_and_darkens_outside)
{
    zorl::test::imgui_frame ui(ImVec2(map_width, map_height));
    ASSERT_TRUE(ui.use_game_fonts());
    zorl::test::panel_picture picture(map_width, map_height);
    ASSERT_TRUE(picture.ok());
    {
        world_map_panel map;
        // Bounds of 100 on a picture of 400: a view of 212 units, the picture's middle 53 %.
        map.set_map(fixture_picture(), {0, 0, 0}, "Vale", 400, 100);
        map.set_marks({{{40, 0, -40}, 0, "Rat  (level 2)"}, {{40, 0, 0}, 4, "%s%n##x"}, {{0, 0, 40}, 4, ""}});
        map.set_open(true);
        const std::vector<world_map_mark> party{{{0, 0, -60}, 5, "Bram"}};
        const auto draw = [&] { map.draw(map_screen, {0, 0, 0}, party, 90); };
        ui.step(draw, 2);
        picture.new_frame();
        ui.step(draw);
        picture.render("gl_world_map", rgba8{90, 90, 90, 255});
        const std::string shown = ui.drawn_text();
        for (const char* text : {"Vale", "N", "%s%n##x", "YouPartyMonstersBossWorldbossPeoplePortal"})
            EXPECT_NE(shown.find(text), std::string::npos) << text << " in " << shown;

        // The square: L = min(0.6 x 1280, 0.7 x 800) = 560, centred at (640, 376) with
        // its window; the map's centre lies 280 below the top of the square.
        ImVec2 min, max;
        ASSERT_TRUE(ui.window_rect("###world_map", min, max));
        EXPECT_NEAR((min.x + max.x) / 2, 640, 1);
        const ImGuiStyle& style = ImGui::GetStyle();
        const int ox = static_cast<int>(min.x + style.WindowPadding.x + 280);
        const int top =
            static_cast<int>(min.y + ImGui::GetFontSize() + 2 * style.FramePadding.y + style.WindowPadding.y);
        const int oy = top + 280;
        ImVec2 n_min, n_max;
        ASSERT_TRUE(ui.text_rect("N", n_min, n_max));
        EXPECT_NEAR((n_min.x + n_max.x) / 2, ox, 2) << "north at the top centre";
        const float k = 560.0f / 212.0f;

        const rgba8 north_west = picture.at(ox - 100, oy - 100), south_east = picture.at(ox + 100, oy + 100);
        EXPECT_GT(north_west.r, 170) << north_west;
        EXPECT_LT(north_west.g, 80) << north_west;
        EXPECT_GT(south_east.g, 170) << south_east;
        EXPECT_LT(south_east.b, 80) << south_east;
        // In the corner, outside the bounds: darkened, and the white border is cut away.
        const rgba8 corner = picture.at(ox - 265, oy - 265);
        EXPECT_LT(corner.r, north_west.r / 2) << corner;
        EXPECT_LT(corner.g, 60) << "no white border: the picture's middle only, " << corner;

        // A party member, 60 north: green; the hero's arrow facing 90 points east.
        const rgba8 member = picture.at(ox, oy - static_cast<int>(60 * k));
        EXPECT_GT(member.g, 180) << member;
        EXPECT_LT(member.r, 150) << member;
        const rgba8 east = best_near(picture, ox + 6, oy, 2, whiteness);
        EXPECT_GT(whiteness(east), 220) << east;
        const rgba8 west = best_near(picture, ox - 7, oy, 2, whiteness);
        EXPECT_LT(whiteness(west), 200) << "nothing white behind the hero: " << west;
        // A monster on the green quarter: red.
        const rgba8 monster = best_near(picture, ox + static_cast<int>(40 * k), oy - static_cast<int>(40 * k), 1,
                                        [](rgba8 c) { return int(c.r) - int(c.g); });
        EXPECT_GT(monster.r, 150) << monster;
        EXPECT_LT(monster.g, 120) << monster;
    }
}

TEST_F(gl_maps, the_options_window_shows_its_controls_at_their_values)
{
    zorl::test::imgui_frame ui(ImVec2(map_width, map_height));
    ASSERT_TRUE(ui.use_game_fonts());
    zorl::test::panel_picture picture(map_width, map_height);
    ASSERT_TRUE(picture.ok());
    settings record;
    record.prop_distance = 600; // the slider's far end
    record.npc_distance = 20;   // its near end
    menu_panel menu;
    menu.open_options_at("Graphics");
    const auto draw = [&] { menu.draw(map_screen, record); };
    ui.step(draw, 2);
    picture.new_frame();
    ui.step(draw);
    picture.render("gl_options", rgba8{90, 90, 90, 255});

    ImVec2 min, max;
    ASSERT_TRUE(ui.window_rect("###Options", min, max));
    EXPECT_NEAR(max.x - min.x, 440, 1);
    EXPECT_NEAR((min.x + max.x) / 2, map_width / 2, 1);
    const rgba8 inside = picture.at(static_cast<int>(min.x + 30), static_cast<int>(max.y - 30));
    EXPECT_FALSE(zorl::test::near(inside, rgba8{90, 90, 90, 255}, 20)) << "the window covers the backdrop";

    // Each slider's grab sits at its value's end: the grab's colour there, the frame's
    // at the other end.
    const ImVec4 grab = ImGui::GetStyleColorVec4(ImGuiCol_SliderGrab);
    const auto near_grab = [&](rgba8 c) {
        return std::abs(c.r - static_cast<int>(grab.x * 255)) + std::abs(c.g - static_cast<int>(grab.y * 255)) +
            std::abs(c.b - static_cast<int>(grab.z * 255));
    };
    for (const auto& [label, far_end] : {std::pair{"props", true}, std::pair{"people", false}}) {
        ImVec2 t_min, t_max;
        ASSERT_TRUE(ui.text_rect(label, t_min, t_max));
        const int y = static_cast<int>((t_min.y + t_max.y) / 2);
        const int right = static_cast<int>(t_min.x - ImGui::GetStyle().ItemInnerSpacing.x) - 8;
        const int left = right - 290 + 16;
        const rgba8 at_end = picture.at(far_end ? right : left, y), other = picture.at(far_end ? left : right, y);
        EXPECT_LT(near_grab(at_end), near_grab(other)) << label << ": " << at_end << " " << other;
    }
}

class ui_world_map : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui.use_game_fonts();
        map.set_map(nullptr, {0, 0, 0}, "", 0, 50); // a level without terrain
        map.set_marks({{{10, 0, 0}, 3, "Old Marta"}, {{-10, 0, 0}, 3, ""}, {{0, 0, 10}, 4, ""}});
        map.set_open(true);
    }
    void frame() { map.draw(map_screen, {0, 0, 0}, {}, 0); }

    zorl::test::imgui_frame ui;
    world_map_panel map;
};

TEST_F(ui_world_map, an_empty_name_is_titled_map_and_only_named_marks_have_tooltips)
{
    ui.mouse(ImVec2(2, 2), false);
    ui.step([&] { frame(); }, 2);
    const std::string away = ui.drawn_text();
    EXPECT_EQ(away.rfind("Map", 0), 0u) << away;
    std::string shown = away;
    EXPECT_EQ(shown.find("OldMarta"), std::string::npos) << "a name shows only as a tooltip";

    ImVec2 n_min, n_max;
    ASSERT_TRUE(ui.text_rect("N", n_min, n_max));
    const float ox = (n_min.x + n_max.x) / 2, oy = n_min.y - 24 + 280;
    const float k = 560.0f / (2 * 50 * 1.06f);
    ui.mouse(ImVec2(ox + 10 * k + 3, oy + 2), false);
    ui.step([&] { frame(); }, 2);
    EXPECT_NE(ui.drawn_text().find("OldMarta"), std::string::npos) << "within 8 pixels";
    ui.mouse(ImVec2(ox + 10 * k + 9, oy), false);
    ui.step([&] { frame(); }, 2);
    EXPECT_EQ(ui.drawn_text().find("OldMarta"), std::string::npos) << "9 pixels away";
    ui.mouse(ImVec2(ox - 10 * k, oy), false);
    ui.step([&] { frame(); }, 2);
    shown = ui.drawn_text();
    EXPECT_EQ(shown, away) << "an unnamed mark has no tooltip";

    map.set_open(false);
    ui.step([&] { frame(); });
    EXPECT_EQ(ui.drawn_text(), "");
}

} // namespace
