// The frame benchmark draws the client in-process: play's start-up with a fresh
// install's settings against the loopback server's live session, then the window's
// loop. Here that frame (through the started-client fixture, the same start-up) is
// set beside the real client's screen in the same spot, the same hero entered into
// the town by the same session, and the two must match region by region: the HUD's
// corners, the release notes over the world, and the town round them. What differs
// between them is only what moves (the grass, the flames, the townsfolk's idling)
// and the session's clock, which the tolerance takes.
#include "tests/game/main/local_play.h"
#include "tests/support/started_client.h"

#include <gtest/gtest.h>

#include <cmath>

namespace client_frame_test {
namespace {

using vessarine::test::box;
using vessarine::test::rgba8;
using vessarine::test::screen_image;
namespace places = vessarine::test::places;

const std::string town = "dorazid";

// The release notes' window, over the middle of a fresh install's first frame in the
// world: its dark face, with the title's gold letters near its top.
constexpr box notes_window{360, 160, 920, 560};
bool shows_the_notes(const screen_image& s)
{
    return vessarine::test::count_in(s, {360, 190, 920, 215}, vessarine::test::gold) > 100;
}

// The parts of the window compared, and the mean difference each may show, in levels
// of 255 a channel. The interface is drawn from the same state in both (the clock
// runs with the session): little more than the letters' edges may differ. The town
// moves, and the two pictures are taken at slightly different times: a few levels
// (found within 0.6 for the interface and 4.5 for the town on a loaded machine).
struct region {
    const char* name;
    box where;
    double tolerance;
};
constexpr double interface_tolerance = 1.5, world_tolerance = 8.0;
constexpr region regions[] = {
    {"readouts", places::hud_boxes[0], interface_tolerance},
    {"minimap", places::hud_boxes[1], interface_tolerance},
    {"chat", places::hud_boxes[2], interface_tolerance},
    {"action bar", places::hud_boxes[3], interface_tolerance},
    {"log and toolbar", places::hud_boxes[4], interface_tolerance},
    {"release notes", notes_window, interface_tolerance},
    {"town, far", {370, 0, 1060, 160}, world_tolerance},
    {"town, left", {0, 150, 360, 530}, world_tolerance},
    {"town, right", {920, 250, 1280, 520}, world_tolerance},
    {"town, near", {470, 560, 860, 690}, world_tolerance},
};

// The mean difference of the region's pixels, in levels of 255 a channel.
double mean_difference(const screen_image& a, const screen_image& b, box where)
{
    double sum = 0;
    for (int y = where.y0; y < where.y1; ++y) {
        for (int x = where.x0; x < where.x1; ++x) {
            const rgba8 p = a.at(x, y), q = b.at(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    }
    return sum / (3.0 * double(where.x1 - where.x0) * double(where.y1 - where.y0));
}

TEST(client_frame, the_in_process_start_up_draws_what_the_client_shows)
{
    // The benchmark's frame, on the test's own display.
    screen_image in_process;
    {
        zorl::test::started_client::options how;
        how.level = town;
        zorl::test::started_client started(how);
        ASSERT_TRUE(started.ok()) << started.why();
        ASSERT_TRUE(started.enter_world());
        // Frames until the notes have come up over the world, in a window of the
        // client's size.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            in_process = {places::window_width, places::window_height, started.frame_picture("client_frame_bench")};
            ASSERT_EQ(in_process.pixels.size(), std::size_t(places::window_width * places::window_height));
            if (shows_the_notes(in_process))
                break;
        }
        ASSERT_TRUE(shows_the_notes(in_process)) << "no release notes in the in-process frame";
    }

    // The client's own, on an X server of its own, signed in through the front
    // screen and entered with the hero the session offers.
    vessarine::test::local_world world(town);
    vessarine::test::local_client client(world, "client_frame", R"("find_server": false)");
    ASSERT_TRUE(client.ready()) << client.output();
    ASSERT_TRUE(client.wait_for_front()) << client.output();
    client.sign_in("Ardo", "secret1");
    ASSERT_TRUE(client.wait_for_hero_list()) << client.output();
    ASSERT_TRUE(client.enter_world("Dorazid")) << client.output();
    const std::optional<screen_image> shown = client.shot_when("town", shows_the_notes);
    ASSERT_TRUE(shown) << "no release notes on the client's screen";

    for (const region& r : regions) {
        const double difference = mean_difference(in_process, *shown, r.where);
        EXPECT_LT(difference, r.tolerance) << r.name;
    }
}

} // namespace
} // namespace client_frame_test
