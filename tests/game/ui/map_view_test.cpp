// The maps' shared arithmetic: the projection, the minimap's rim, the hero's arrow,
// the picture cut round the hero and the world map's span and cut.
#include "game/ui/map_view.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace {

using namespace vessarine;

// Feeds hand-worked positions to the map functions and compares the points they return to within a
// thousandth, each axis labelled with what is being checked. World points carry their height in y,
// which the flat maps drop, while z becomes the screen's downward axis. Each test passes plain
// values in and checks plain values out, without drawing.
void expect_near(glm::vec2 got, glm::vec2 wanted, const char* what)
{
    EXPECT_NEAR(got.x, wanted.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, wanted.y, 1e-3f) << what;
}

TEST(map_view, world_x_runs_right_and_z_down_about_the_view_centre)
{
    // (100 + (13 - 10) * 2, 200 + (-9 + 5) * 2) = (106, 192); the height of 99 plays no part.
    expect_near(map_to_screen({100, 200}, {10, -5}, 2.0f, {13, 99, -9}), {106, 192}, "north of the centre is up");
    expect_near(map_to_screen({0, 0}, {0, 0}, 0.5f, {-8, 0, 4}), {-4, 2}, "west is left, south is down");
}

TEST(map_view, minimap_marks_inside_the_rim_on_it_or_nowhere)
{
    const glm::vec2 O(500, 100);
    const glm::vec3 hero(50, 0, 50);
    const float k = minimap_scale(110);
    EXPECT_FLOAT_EQ(k, 170.0f / 110.0f);
    // A span below one unit counts as one, which keeps the scale at 170 at most.
    EXPECT_FLOAT_EQ(minimap_scale(0.5f), 170.0f);

    struct row {
        glm::vec3 mark;
        bool edge;
        minimap_spot spot;
        glm::vec2 at;
    };
    // 200 units are about 309 pixels at this scale, so an edge mark is pulled back to 81 pixels
    // from the centre along its own direction, and one without the flag is hidden.
    const row rows[] = {
        {{60, 0, 50}, false, minimap_spot::inside, {500 + 10 * k, 100}},
        {{50, 0, 50 - 80 / k}, false, minimap_spot::inside, {500, 20}}, // just inside the rim
        {{250, 0, 50}, true, minimap_spot::rim, {581, 100}},            // 200 units east
        {{50, 0, -150}, true, minimap_spot::rim, {500, 19}},            // 200 units north
        {{250, 0, 50}, false, minimap_spot::hidden, {0, 0}},
    };
    for (const row& r : rows) {
        const minimap_place place = place_on_minimap(O, hero, r.mark, k, r.edge);
        EXPECT_EQ(place.spot, r.spot) << r.mark.x << "," << r.mark.z;
        // A hidden mark's position is not checked; the zeros in its row are filler.
        if (r.spot != minimap_spot::hidden)
            expect_near(place.at, r.at, "placed");
        if (r.spot == minimap_spot::rim) {
            EXPECT_NEAR(glm::length(place.at - O), 81.0f, 1e-3f);
        }
    }
}

TEST(map_view, the_arrow_points_along_sin_and_cos_of_the_facing)
{
    const map_arrow down = hero_arrow({0, 0}, 0, 7, 2.7f, 4.5f);
    expect_near(down.tip, {0, 7}, "facing 0 points down the screen, towards +z");
    // The base lies 2.7 behind the centre and 4.5 to each side. Left is the arrow's own, so it has
    // the larger x when pointing down.
    expect_near(down.left, {4.5f, -2.7f}, "base corner");
    expect_near(down.right, {-4.5f, -2.7f}, "base corner");
    const map_arrow right = hero_arrow({10, 10}, 90, 11, 4.2f, 7);
    expect_near(right.tip, {21, 10}, "facing 90 points right");
    expect_near(right.left, {5.8f, 3}, "base corner");
    expect_near(right.right, {5.8f, 17}, "base corner");
}

TEST(map_view, the_minimap_cuts_a_span_round_the_hero_from_the_picture)
{
    const map_cut middle = minimap_cut({0, 0, 0}, 110, {0, 0, 0}, 220);
    expect_near(middle.uv_min, {0.25f, 0.25f}, "min");
    expect_near(middle.uv_max, {0.75f, 0.75f}, "max");
    // The hero is (50, -40) from the picture's centre: 0.5 + 50 / 400 = 0.625 and 0.5 - 40 / 400 =
    // 0.4, with half the span, 0.05, either side.
    const map_cut off = minimap_cut({60, 0, -30}, 40, {10, 0, 10}, 400);
    expect_near(off.uv_min, {0.575f, 0.35f}, "min");
    expect_near(off.uv_max, {0.675f, 0.45f}, "max");
}

TEST(map_view, the_world_map_shows_the_bounds_with_a_margin_or_the_whole_picture)
{
    // 2 * 100 * 1.06 = 212. Bounds of zero or less fall back to the picture's size, and the result
    // is at least 1.
    EXPECT_FLOAT_EQ(world_map_span(100, 400), 212.0f);
    EXPECT_FLOAT_EQ(world_map_span(0, 400), 400.0f);
    EXPECT_FLOAT_EQ(world_map_span(-3, 0.5f), 1.0f);
    const map_cut cut = world_map_cut(212, 400);
    EXPECT_NEAR(cut.uv_max.x - cut.uv_min.x, 0.53f, 1e-5f);
    expect_near(cut.uv_min, {0.235f, 0.235f}, "min");
    expect_near(cut.uv_max, {0.765f, 0.765f}, "max");
}

} // namespace
