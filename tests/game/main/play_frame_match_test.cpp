// The frame benchmark draws the client in-process: play's start-up with a fresh
// install's settings against the loopback server's local test world, then the
// window's loop. Here that frame (through the started-client fixture, the same
// start-up and the same world) is set beside the real client's screen in the same
// spots, and the two must match region by region: the HUD's corners and the world
// round them. Each player has read the release notes and plays Ardo, a new magician
// of the humans, first in the town where the hero enters, then in the field, walked
// there through the town's portal by the movement keys and turned round to the field
// by a drag of the right button, in-process by X events to the client's window
// (window_player.h), the real client by the end-to-end driver (local_play.h). What
// differs between them is only what moves (the grass, the flames, the townsfolk and
// the wanderers, on the world's clock since it started) and the session's clock,
// which the tolerance takes.
#include "tests/game/main/local_play.h"
#include "tests/game/main/window_player.h"
#include "tests/support/started_client.h"

#include "game/main/play_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace client_frame_test {
namespace {

using vessarine::test::box;
using vessarine::test::rgba8;
using vessarine::test::screen_image;
namespace places = vessarine::test::places;

// The parts of the window compared, and how far apart they may be, in levels of 255
// a channel: by the mean difference of their pixels, or, where the field's wanderers
// walk their circles on the world's clock (the two worlds started at different
// times), by the difference of their mean colours, which is the same wherever in the
// region a figure stands. The interface is drawn from the same state in both (the
// clock runs with the session): little more than the letters' edges may differ. The
// town moves, and the two pictures are taken at slightly different times: a few
// levels (found within 0.6 for the interface and 4.5 for the town on a loaded
// machine; in the field, within 0.2 for its pixels and 0.5 for the colours of its
// crowd and of the minimap's marks).
struct region {
    const char* name;
    box where;
    double tolerance;
    bool by_colour = false;
};
constexpr double interface_tolerance = 1.5, world_tolerance = 8.0, colour_tolerance = 1.5;
constexpr box far{370, 0, 1060, 160};
constexpr region town_regions[] = {
    {"readouts", places::hud_boxes[0], interface_tolerance},
    {"minimap", places::hud_boxes[1], interface_tolerance},
    {"chat", places::hud_boxes[2], interface_tolerance},
    {"action bar", places::hud_boxes[3], interface_tolerance},
    {"log and toolbar", places::hud_boxes[4], interface_tolerance},
    {"town, far", far, world_tolerance},
    {"town, left", {0, 150, 360, 530}, world_tolerance},
    {"town, middle", {360, 160, 920, 560}, world_tolerance},
    {"town, right", {920, 250, 1280, 520}, world_tolerance},
    {"town, near", {470, 560, 860, 690}, world_tolerance},
};
// In the field the wanderers' names pass behind the readouts' see-through face: there
// only its opaque parts, the portrait and the bars, are the interface's alone. The
// portrait's hero idles as the one in the world does (found 2.3 levels apart by its
// pixels, 0.4 by its colour).
constexpr region field_regions[] = {
    {"readouts, portrait", {25, 25, 100, 100}, colour_tolerance, true},
    {"readouts, bars", {108, 50, 346, 90}, interface_tolerance},
    {"minimap", places::hud_boxes[1], colour_tolerance, true},
    {"chat", places::hud_boxes[2], interface_tolerance},
    {"action bar", places::hud_boxes[3], interface_tolerance},
    {"log and toolbar", places::hud_boxes[4], interface_tolerance},
    {"field, the crowd", far, colour_tolerance, true},
    {"field, left", {0, 150, 360, 530}, world_tolerance},
    {"field, middle", {360, 160, 920, 560}, world_tolerance},
    {"field, right", {920, 250, 1280, 520}, world_tolerance},
    {"field, near", {470, 560, 860, 690}, world_tolerance},
};

// How far apart the region is in the two pictures, in levels of 255 a channel.
double difference(const screen_image& a, const screen_image& b, const region& r)
{
    double sum = 0, mean_a[3] = {}, mean_b[3] = {};
    const box& where = r.where;
    for (int y = where.y0; y < where.y1; ++y) {
        for (int x = where.x0; x < where.x1; ++x) {
            const rgba8 p = a.at(x, y), q = b.at(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            mean_a[0] += p.r, mean_a[1] += p.g, mean_a[2] += p.b;
            mean_b[0] += q.r, mean_b[1] += q.g, mean_b[2] += q.b;
        }
    }
    const double pixels = double(where.x1 - where.x0) * double(where.y1 - where.y0);
    if (!r.by_colour)
        return sum / (3.0 * pixels);
    double most = 0;
    for (int c = 0; c < 3; ++c)
        most = std::max(most, std::abs(mean_a[c] - mean_b[c]) / pixels);
    return most;
}

// The world of the frame benchmark: as many more monsters and players in the field as
// `local_server --monsters 50 --players 20` puts there.
zorl::test::world_options bench_world()
{
    zorl::test::world_options options;
    options.field_monsters = 50;
    options.field_players = 20;
    return options;
}

// The town's portal to the field, on the ground (its level file's), and where it puts
// the hero in the field.
constexpr float portal_x = 0, portal_z = 34;
constexpr float field_spawn_x = 0, field_spawn_z = -64;
constexpr float field_turn_degrees = 180;

TEST(client_frame, the_in_process_start_up_draws_what_the_client_shows_in_the_town_and_the_field)
{
    // Both players have read the newest release note.
    const std::string newest = vessarine::test::newest_release_note(zorl::test::binary_dir() / "assets");
    ASSERT_NE(newest, "");
    const std::string notes_seen = R"("notes_seen": ")" + newest + "\"";
    // The benchmark's frames, on the test's own display.
    screen_image town, field;
    {
        zorl::test::started_client::options how;
        how.world = bench_world();
        how.settings = notes_seen;
        zorl::test::started_client started(how);
        ASSERT_TRUE(started.ok()) << started.why();
        ASSERT_TRUE(started.enter_local_world("dorazid", "magician"));
        const auto picture = [&](const std::string& name) {
            return screen_image{places::window_width, places::window_height, started.frame_picture(name)};
        };
        // A few seconds of the game's own, as the real client has once its HUD shows.
        for (int i = 0; i < 30; ++i)
            started.frame(0.1f);
        town = picture("client_frame_bench_town");
        vessarine::test::window_player player([&](float seconds) { started.frame(seconds); });
        ASSERT_TRUE(player.ok());
        ASSERT_TRUE(player.walk_through_portal(started.state(), "wildmark", 0.1f)) << player.why();
        const glm::vec3 entered = started.state().hero.user->position();
        EXPECT_NEAR(entered.x, field_spawn_x, 0.01f);
        EXPECT_NEAR(entered.z, field_spawn_z, 0.01f);
        ASSERT_TRUE(player.turn_camera(started.state(), field_turn_degrees)) << player.why();
        ASSERT_TRUE(started.frames_until([&] {
            return started.state().casting.monsters_by_server_id.size() == 52 &&
                started.state().others.avatars.size() == 21;
        }));
        for (int i = 0; i < 30; ++i)
            started.frame(0.1f);
        field = picture("client_frame_bench_field");
    }

    // The client's own, on an X server of its own, signed in through the front screen,
    // the hero made and walked by the driver.
    zorl::test::world_options options = bench_world();
    options.levels_folder = zorl::test::binary_dir() / "levels";
    vessarine::test::local_world world(options, true);
    vessarine::test::local_client client(world, "client_frame", notes_seen);
    ASSERT_TRUE(client.ready()) << client.output();
    ASSERT_TRUE(client.wait_for_front()) << client.output();
    client.sign_in("Ardo", "secret1");
    ASSERT_TRUE(client.wait_for_new_hero_card()) << client.output();
    ASSERT_TRUE(client.create_hero("Ardo")) << client.output();
    ASSERT_TRUE(client.enter_world("Dorazid")) << client.output();
    client.pause_frames(std::chrono::seconds(3));
    const std::optional<screen_image> town_shown = client.shot("town");
    ASSERT_TRUE(town_shown);
    ASSERT_TRUE(client.travel_through(portal_x, portal_z)) << client.moves_text() << client.output();
    ASSERT_TRUE(client.wait_to_print("vessarine-vevoze: entered,The Wildmark")) << client.output();
    ASSERT_TRUE(client.wait_for_world());
    client.turn_camera(field_turn_degrees);
    client.pause_frames(std::chrono::seconds(5));
    // He stands where the portal put him, as the in-process hero does: the travel, and
    // any move heard after it, at the field's spawn.
    const std::vector<vessarine::test::local_client::spot> since = client.spots_since_travel();
    ASSERT_FALSE(since.empty());
    for (const auto& at : since) {
        EXPECT_NEAR(at.x, field_spawn_x, 0.01f) << client.moves_text();
        EXPECT_NEAR(at.z, field_spawn_z, 0.01f) << client.moves_text();
    }
    const std::optional<screen_image> field_shown = client.shot("field");
    ASSERT_TRUE(field_shown);

    for (const region& r : town_regions)
        EXPECT_LT(difference(town, *town_shown, r), r.tolerance) << r.name;
    for (const region& r : field_regions)
        EXPECT_LT(difference(field, *field_shown, r), r.tolerance) << r.name;
    // The wanderers are drawn in both, the bars over the nearer ones wide enough to
    // find (about ten; the far ones are short and cross each other).
    const auto bars = [](const screen_image& s) { return double(vessarine::test::world_health_bars(s).size()); };
    EXPECT_GE(bars(field), 5.0);
    EXPECT_NEAR(bars(field), bars(*field_shown), 4.0);
}

} // namespace
} // namespace client_frame_test
