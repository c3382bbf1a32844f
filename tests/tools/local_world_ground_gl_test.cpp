// The local test world's people as the started client (tests/support/started_client.h)
// meets them in the field, having come through the town's portal: the scripted
// players stand on the ground the client built from the level file, and a wandering
// player's body is drawn (the field's ground at the gate lies some 3 metres up, where
// a player put at height 0 was buried whole and only his name plate showed).
#include "tests/support/gl_context.h"
#include "tests/support/started_client.h"

#include "engine/model/gltf_instance_3d.h"
#include "engine/platform/window_glfw.h"
#include "engine/scene/third_person_camera.h"
#include "engine/terrain/terrain_3d.h"

// Last: it brings the engine's class zorl, which hides the namespace's name.
#include "game/main/play_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace vessarine;
using zorl::test::rgba8;
using zorl::test::started_client;

// Rover5, the fifth wanderer, walks his circle some 12 metres from where the portal
// from the town puts the hero, on the levelled ground before the gate.
constexpr std::uint32_t rover5 = 1004;

bool apart(rgba8 a, rgba8 b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 24; }

TEST(gl_local_world_ground, the_players_stand_on_the_ground_and_a_wanderers_body_is_drawn)
{
    started_client::options how;
    how.world.emplace();
    how.world->field_players = 5;
    started_client client(how);
    if (!client.ok())
        GTEST_SKIP() << client.why();
    play_state& state = client.state();
    ASSERT_TRUE(client.enter_local_world("wildmark"));
    const auto rover = [&]() -> remote_players::avatar* {
        const auto found = state.others.avatars.find(rover5);
        return found == state.others.avatars.end() ? nullptr : found->second.get();
    };
    // Once he has walked a while, he is shown where the world last said he was.
    const auto& players = state.client.players();
    const auto entry = [&] {
        return std::find_if(players.begin(), players.end(), [](const auto& p) { return p.id == rover5; });
    };
    ASSERT_TRUE(client.frames_until([&] { return rover() && entry() != players.end(); }));
    const float joined_at = entry()->reported_x;
    ASSERT_TRUE(client.frames_until([&] { return entry() != players.end() && entry()->reported_x != joined_at; }));
    for (int i = 0; i < 30; ++i)
        client.frame();
    // Gorm at the gate and the five wanderers, on the levelled ground before the wall
    // and on the hills beyond it alike.
    ASSERT_EQ(state.others.avatars.size(), 6u);
    for (const auto& [id, a] : state.others.avatars) {
        const glm::vec3 at = a->instance->position();
        EXPECT_NEAR(at.y, state.terrain->height_at(at.x, at.z), 0.1f) << id << " at " << at.x << ", " << at.z;
    }
    ASSERT_TRUE(rover());
    const glm::vec3 feet = rover()->instance->position();

    // The hero steps a few metres off him, toward the camera and aside, so that he
    // stands in view beyond the hero; then the world's frame with the game's clock
    // held, once with his body and once without: the pixels that differ round where
    // he stands are his body's. The interface (his name plate, the news window of a
    // first entry) is left out of both.
    state.hero.user->place(feet + glm::vec3(2.5f, 0, 6));
    for (int i = 0; i < 30; ++i)
        client.frame();
    zorl::window_glfw& window = *state.window;
    const std::function<void()> interface = window.on_draw_ui;
    window.on_draw_ui = nullptr;
    const std::vector<rgba8> with = client.frame_picture("gl_local_world_ground_rover", 0);
    rover()->instance->set_visible(false);
    const std::vector<rgba8> without = client.frame_picture("gl_local_world_ground_no_rover", 0);
    rover()->instance->set_visible(true);
    window.on_draw_ui = interface;

    const glm::vec3 at = rover()->instance->position();
    const glm::vec2 size(float(window.width), float(window.height));
    glm::vec2 bottom, top;
    ASSERT_TRUE(state.camera->world_to_screen(at, size, bottom) &&
                state.camera->world_to_screen(at + glm::vec3(0, 2, 0), size, top));
    const float half_width = (bottom.y - top.y) * 0.6f;
    const int x0 = std::max(0, int(bottom.x - half_width)), x1 = std::min(window.width, int(bottom.x + half_width));
    const int y0 = std::max(0, int(top.y)), y1 = std::min(window.height, int(bottom.y) + 1);
    ASSERT_LT(x0, x1) << "he is not in view";
    ASSERT_LT(y0, y1) << "he is not in view";
    int body = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            body += apart(with[std::size_t(y * window.width + x)], without[std::size_t(y * window.width + x)]);
    }
    EXPECT_GT(body, 150) << "his body is not drawn in " << x1 - x0 << " x " << y1 - y0 << " pixels at (" << x0 << ", "
                         << y0 << ")";
}

} // namespace
