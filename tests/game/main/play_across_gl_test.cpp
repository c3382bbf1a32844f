// The client as play starts it (tests/support/started_client.h), followed across
// frames, phases and levels rather than one step at a time: the portals' labels and
// the travel they allow or refuse (a bar filling under the label meanwhile), the
// chests of a second level standing on its ground, the wheel zooming and the server
// placing the hero (the camera cuts to it), a hero standing up when health drops
// with no blow while resting, units' statuses counting down and striking, the ear a
// sound comes from, the title music at the front screen and its end in the world
// after a return to the front screen, two camera drags running, the toolbar's town
// button, the crosshair of a ground spell being aimed, the pad driving the interface
// until a key takes it back, the letter actions, speech bubbles and the banner,
// and the front screen's Exit. The tests share one client, each going on from where
// the one before left it; a test that needs a place (a level, the world) goes there
// itself, so that each also runs alone, as CTest runs them.
#include "tests/game/main/flat_level.h"
#include "tests/support/disk_mix.h"
#include "tests/support/drawn_text.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"
#include "tests/support/server_messages.h"
#include "tests/support/started_client.h"

#include "engine/model/gltf_instance_3d.h"
#include "engine/platform/input_handler_glfw.h"
#include "engine/platform/window_glfw.h"
#include "engine/scene/third_person_camera.h"
#include "game/items/chest_field.h"
#include "game/level/level.h"
#include "game/level/level_writer.h"
#include "game/main/pad_focus.h"
#include "game/net/message_kind.h"
#include "game/net/message_reader.h"
#include "game/net/message_writer.h"
#include "game/net/play_billing.h"
#include "game/ui/interface_frame.h"
#include "game/ui/toolbar.h"
#include "game/world/monster.h"
#include "game/world/remote_avatar.h"

// Last: it brings the engine's class zorl, which hides the namespace's name.
#include "game/main/play_state.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>

// After play_state.h: Xlib's macros (None, Bool, Status) would spoil the game's headers.
#include "tests/game/main/x_screen.h"
#include "tests/game/main/x_window.h"

namespace {

using namespace vessarine;
using zorl::test::disk_mix;
using zorl::test::mix_frame;
using zorl::test::other_player;
using zorl::test::own_unit;
using zorl::test::rgba8;
using zorl::test::started_client;

constexpr const char* home_name = "acrossmark"; // where the hero starts
constexpr const char* high_name = "highmark";   // ground 4 m up; its portal is open
constexpr const char* shut_name = "shutmark";   // the server lists it as closed
constexpr const char* deep_name = "deepmark";   // for level 30 and above
constexpr const char* orc_name = "orcmark";     // for the smorcs alone
constexpr float high_ground = 4.0f;
constexpr int field_level = 12000; // the home level's music
constexpr int chant_level = 8000;  // another player's cast

// The portals stand ahead of the camera (the hero faces 180, along -z), 16 m off.
const glm::vec3 open_gate{0, 0, -16}, shut_gate{-9, 0, -16}, deep_gate{9, 0, -16};
// Behind the camera, out of the labels' picture.
const glm::vec3 orc_gate{-20, 0, 12};

level::portal portal(const std::string& id, glm::vec3 at, const std::string& target, const std::string& label)
{
    level::portal p;
    p.id = id;
    p.position = at;
    p.radius = 2;
    p.target_level = target;
    p.label = label;
    return p;
}

std::string home_level()
{
    level l = test::flat_level(home_name, "The Across Mark", 80);
    struct level::music_region field {
        "field", "music/field.wav", {0, 0, 0}, 0, 0.5f, 1.0f
    };
    l.music = {field};
    l.portals = {portal("to_high", open_gate, high_name, "The High Mark"),
                 portal("to_shut", shut_gate, shut_name, "The Shut Mark"),
                 portal("to_deep", deep_gate, deep_name, "The Deep Mark"),
                 portal("to_orc", orc_gate, orc_name, "The Orc Mark")};
    return level_to_json(l).dump();
}

// Sculpted ground at one height; the way home 10 m behind the spawn.
std::string high_level()
{
    level l = test::flat_level(high_name, "The High Mark", 80);
    l.terrain.generated = false;
    const std::size_t side = std::size_t(l.terrain.resolution) + 1;
    l.terrain.heightmap.assign(side * side, high_ground);
    l.spawns[0].position.y = high_ground;
    l.portals = {portal("to_home", {0, high_ground, 10}, home_name, "The Across Mark")};
    return level_to_json(l).dump();
}

std::string deep_level()
{
    level l = test::flat_level(deep_name, "The Deep Mark", 80);
    l.min_level = 30;
    return level_to_json(l).dump();
}

std::string orc_level()
{
    level l = test::flat_level(orc_name, "The Orc Mark", 80);
    l.factions = {"smorcs"};
    l.spawns[0].faction = "smorcs";
    return level_to_json(l).dump();
}

zorl::test::bytes level_access_body(const std::vector<std::string>& closed)
{
    net::message_writer w(net::message_kind::level_access);
    w.put_u16(std::uint16_t(closed.size()));
    for (const std::string& name : closed)
        w.put_string(name);
    return w.bytes();
}

zorl::test::bytes place_body(float x, float y, float z, float facing)
{
    net::message_writer w(net::message_kind::place_player);
    w.put_vec3(x, y, z);
    w.put_f32(facing);
    return w.bytes();
}

zorl::test::bytes health_body(std::uint32_t unit, float health, float most)
{
    net::message_writer w(net::message_kind::player_health);
    w.put_u32(unit);
    w.put_f32(health);
    w.put_f32(most);
    return w.bytes();
}

// An affliction (periodic damage) of `power` a second for `seconds` on the monster,
// laid by Gorm.
zorl::test::bytes monster_affliction_body(std::uint32_t monster, float power, float seconds)
{
    net::message_writer w(net::message_kind::monster_statuses);
    w.put_u32(monster);
    w.put_u8(1);
    w.put_u8(std::uint8_t(status_kind::affliction));
    w.put_f32(power);
    w.put_f32(seconds);
    w.put_u32(other_player);
    w.put_string("venom");
    w.put_string("Venom");
    w.put_string("Gorm");
    return w.bytes();
}

// Two letters: Mira's, carrying three herbs, and Ansel's, with nothing in it.
zorl::test::bytes two_letters_body()
{
    net::message_writer w(net::message_kind::letters);
    w.put_u16(2);
    const auto letter = [&](std::uint64_t id, const std::string& from, const std::string& about, bool things) {
        w.put_u64(id);
        w.put_string(from);
        w.put_string(about);
        w.put_string("A word");
        w.put_u64(1'700'000'000);
        w.put_u8(0); // unread
        w.put_u8(things ? 1 : 0);
        if (things) {
            w.put_string("herb");
            w.put_u8(0);
            w.put_u32(3);
        }
    };
    letter(900, "Mira", "Hello", true);
    letter(901, "Ansel", "Nothing much", false);
    return w.bytes();
}

// The letter ids of the requests of that kind the server received, in order.
std::vector<std::uint64_t> letter_requests(const zorl::test::session_log& log, net::message_kind kind)
{
    std::vector<std::uint64_t> out;
    for (const zorl::test::bytes& body : log.requests()) {
        net::message_reader r(body);
        if (r.kind() == kind)
            out.push_back(r.get_u64());
    }
    return out;
}

// The travel requests the server received, by target level.
std::vector<std::string> travels(const zorl::test::session_log& log)
{
    std::vector<std::string> out;
    for (const zorl::test::bytes& body : log.requests()) {
        net::message_reader r(body);
        if (r.kind() == net::message_kind::travel)
            out.push_back(r.get_string());
    }
    return out;
}

// A portal label's red, for a way that is closed now.
bool label_red(rgba8 c) { return c.r > 190 && c.g < 130 && c.b < 120; }

// A pad on the first joystick, behind the window's input handler.
namespace fake_pad {
inline GLFWgamepadstate now{};
inline bool plugged = false;
void plug(bool in)
{
    now = {};
    now.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = now.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = -1; // released
    plugged = in;
}
int is_gamepad(int joystick) { return plugged && joystick == GLFW_JOYSTICK_1 ? GLFW_TRUE : GLFW_FALSE; }
int read(int joystick, GLFWgamepadstate* state)
{
    if (!is_gamepad(joystick))
        return GLFW_FALSE;
    *state = now;
    return GLFW_TRUE;
}
} // namespace fake_pad

class gl_play_across : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        screen = new vessarine::test::private_x_server;
        started_client::options how;
        how.level = home_name;
        const int second = disk_mix::rate;
        how.files = {
            {std::string("levels/") + home_name + ".json", home_level()},
            {std::string("levels/") + high_name + ".json", high_level()},
            {std::string("levels/") + shut_name + ".json",
             level_to_json(test::flat_level(shut_name, "Shut", 80)).dump()},
            {std::string("levels/") + deep_name + ".json", deep_level()},
            {std::string("levels/") + orc_name + ".json", orc_level()},
            {"assets/music/field.wav", zorl::test::constant_wav(second, field_level)},
            {"assets/sounds/sounds.json", R"({"sounds": {"chant.cast": {"files": ["tone.wav"], "loop": true}}})"},
            {"assets/sounds/tone.wav", zorl::test::constant_wav(441, chant_level)},
            // No "What's new" window over the world.
            {"assets/release_notes.json", "[]"},
        };
        // The title music is the starter data's own.
        how.settings = R"("music_volume": 1, "sound_volume": 1)";
        client = new started_client(how);
        if (!client->ok())
            return;
        // The front screen, before anybody signs in, for three seconds of game time:
        // the title fades in over two. Nothing there is looked at frame by frame, so
        // the frames are long ones (a long frame costs what a short one does).
        for (int i = 0; i < 30; ++i)
            client->frame(0.1f);
        title_wanted = client->state().sound->wanted_music();
        title_playing = client->state().sound->music_playing();
        title_mixed_from = client->mix().bytes();
        entered = client->enter_world();
        title_mixed_to = client->entered_at_mix_byte();
        // Hild, of the other side, far off: near, she would calm the music.
        if (entered)
            client->server().send(zorl::test::player_moved_body(zorl::test::second_player, 200, 200, 0));
    }
    static void TearDownTestSuite()
    {
        delete client;
        client = nullptr;
        delete screen;
        screen = nullptr;
    }
    void SetUp() override
    {
        if (!client->ok()) {
            if (!zorl::test::gl_skip_allowed())
                FAIL() << "no client (ZORL_ALLOW_NO_GL=1 skips instead): " << client->why();
            GTEST_SKIP() << client->why();
        }
        ASSERT_TRUE(entered) << "the hero did not enter the world";
    }

    static play_state& state() { return client->state(); }
    static player& hero() { return *state().hero.user; }
    static void send(const zorl::test::bytes& body) { client->server().send(body); }
    // Frames of the step given that add up to that much game time: the suite's 1/30 s,
    // or where only time must pass (nothing moves or is looked at frame by frame)
    // longer ones, each of which costs the machine what a short one does.
    static void frames_for(float seconds, float step = 1.0f / 30.0f)
    {
        for (float t = 0; t < seconds; t += step)
            client->frame(step);
    }
    // The server puts the hero there; true once it stands there.
    static bool placed_at(float x, float z, float facing = 180)
    {
        send(place_body(x, 0, z, facing));
        return client->frames_until(
            [&] { return std::hypot(hero().position().x - x, hero().position().z - z) < 0.01f; });
    }
    static bool log_shows(const std::string& text)
    {
        for (const log_line& line : state().log_window.lines())
            if (line.text == text)
                return true;
        return false;
    }
    // Label-red pixels in the box above where the portal's label hangs.
    static int red_over(const std::vector<rgba8>& picture, glm::vec3 gate)
    {
        const int w = state().window->width, h = state().window->height;
        glm::vec2 at;
        const glm::vec3 top(gate.x, state().terrain->height_at(gate.x, gate.z) + 3.0f, gate.z);
        if (!state().camera->world_to_screen(top, glm::vec2(float(w), float(h)), at))
            return -1;
        int n = 0;
        for (int y = std::max(0, int(at.y) - 60); y < std::min(h, int(at.y) + 30); ++y)
            for (int x = std::max(0, int(at.x) - 130); x < std::min(w, int(at.x) + 130); ++x)
                n += label_red(picture[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
        return n;
    }

    // Near-white pixels in the band under the left quarter of where the text is drawn
    // (the travel bar's place under a portal's label); -1 when it is not drawn.
    static int white_under(const std::vector<rgba8>& picture, const std::string& text)
    {
        ImVec2 min, max;
        if (!zorl::test::drawn_text_rect(client->drawn_glyphs(), text, min, max, -1))
            return -1;
        const int w = state().window->width, h = state().window->height;
        int n = 0;
        for (int y = std::max(0, int(max.y) + 1); y < std::min(h, int(max.y) + 16); ++y)
            for (int x = std::max(0, int(min.x)); x < std::min(w, int(min.x + (max.x - min.x) / 4)); ++x) {
                const rgba8 c = picture[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                n += c.r > 215 && c.g > 215 && c.b > 215;
            }
        return n;
    }
    // Whether the text is drawn with its centre within that many pixels of the point.
    static bool drawn_near(const std::string& text, glm::vec2 point, float within)
    {
        const std::vector<zorl::test::drawn_glyph> glyphs = client->drawn_glyphs();
        ImVec2 min, max;
        for (int i = 0; zorl::test::drawn_text_rect(glyphs, text, min, max, i); ++i)
            if (glm::distance(glm::vec2((min.x + max.x) / 2, (min.y + max.y) / 2), point) < within)
                return true;
        return false;
    }

    // The client's window, found on the private X server and given the focus.
    static std::optional<vessarine::test::x_window_found> focused(vessarine::test::x_display& x)
    {
        const std::optional<vessarine::test::x_window_found> window =
            x.open() ? x.find("Vessarine Vevoze") : std::nullopt;
        if (!window || !client->frames_until([&] {
                x.focus(window->id);
                return x.has_focus(window->id);
            }))
            return std::nullopt;
        return window;
    }
    // Left-clicks there through the window's X events, a few frames between each.
    static bool click_at(int at_x, int at_y)
    {
        vessarine::test::x_display x;
        const std::optional<vessarine::test::x_window_found> window = focused(x);
        if (!window)
            return false;
        x.move_to(window->id, at_x, at_y);
        client->frame();
        client->frame();
        x.button(window->id, at_x, at_y, true);
        client->frame();
        client->frame();
        x.button(window->id, at_x, at_y, false);
        client->frame();
        client->frame();
        return true;
    }
    // A key pressed and let go through the window's X events, a few frames between.
    static bool key_tap(KeySym key)
    {
        vessarine::test::x_display x;
        const std::optional<vessarine::test::x_window_found> window = focused(x);
        if (!window)
            return false;
        x.key(window->id, key, true);
        client->frame();
        client->frame();
        x.key(window->id, key, false);
        client->frame();
        client->frame();
        return true;
    }
    // Wheel steps (up is positive) with the pointer over the world, a frame each.
    static bool wheel(int steps)
    {
        vessarine::test::x_display x;
        const std::optional<vessarine::test::x_window_found> window = focused(x);
        if (!window)
            return false;
        const int cx = state().window->width / 2, cy = state().window->height / 3;
        x.move_to(window->id, cx, cy);
        client->frame();
        for (int i = 0; i < std::abs(steps); ++i) {
            const unsigned button = steps > 0 ? 4 : 5;
            x.button(window->id, cx, cy, true, button);
            x.button(window->id, cx, cy, false, button);
            client->frame();
        }
        return true;
    }

    // Clicks (press and release, a few frames apart) the place where the text is drawn,
    // through the window's X events; false when the text is not drawn.
    static bool click_text(const std::string& text, int occurrence = 0)
    {
        float x = 0, y = 0;
        if (!client->frames_until([&] { return client->text_centre(text, x, y, occurrence); }))
            return false;
        return click_at(int(x), int(y));
    }

    static inline vessarine::test::private_x_server* screen = nullptr;
    static inline started_client* client = nullptr;
    static inline bool entered = false;
    static inline std::string title_wanted;
    static inline bool title_playing = false;
    static inline std::size_t title_mixed_from = 0, title_mixed_to = 0;
};

TEST_F(gl_play_across, start_up_starts_the_store_hooks_and_the_front_screen_plays_the_starter_title_music)
{
    EXPECT_TRUE(play_billing::started());
    EXPECT_EQ(title_wanted, "assets/audio/MainMenu.ogg");
    EXPECT_TRUE(title_playing) << "the title track was not decoded";
    const std::vector<mix_frame> front = client->mix().frames(title_mixed_from, title_mixed_to);
    EXPECT_FALSE(disk_mix::silent(front)) << "the front screen was silent";
    EXPECT_NE(title_wanted, state().sound->wanted_music()) << "the world plays its own track";
}

TEST_F(gl_play_across, portals_say_which_ways_are_closed_and_only_the_open_one_travels)
{
    send(level_access_body({shut_name}));
    ASSERT_TRUE(client->frames_until([] { return state().client.level_access().size() == 1; }));
    ASSERT_TRUE(placed_at(0, 0));
    const std::vector<rgba8> labels = client->frame_picture("gl_play_across_portals");
    EXPECT_GT(red_over(labels, shut_gate), 40) << "the closed way is not labelled so";
    EXPECT_GT(red_over(labels, deep_gate), 40) << "the way for higher levels is not labelled so";
    EXPECT_EQ(red_over(labels, open_gate), 0) << "the open way is labelled closed";
    const std::string shown = client->drawn_text();
    EXPECT_NE(shown.find("TheShutMark--closed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("TheDeepMark--level30"), std::string::npos) << shown;

    // Standing in the closed portals, the hero stays; the log says why, once each.
    const std::size_t asked = travels(client->server()).size();
    // (A closed portal starts its dwell again every frame: no step of it hangs on
    // the frames' length.)
    ASSERT_TRUE(placed_at(shut_gate.x, shut_gate.z));
    frames_for(2.5f, 0.25f);
    EXPECT_TRUE(log_shows("The Shut Mark is closed for now"));
    ASSERT_TRUE(placed_at(deep_gate.x, deep_gate.z));
    frames_for(2.5f, 0.25f);
    EXPECT_TRUE(log_shows("The Deep Mark is for level 30 and above"));
    // A way for the other side alone is no way for this hero: nothing draws it on.
    ASSERT_TRUE(placed_at(orc_gate.x, orc_gate.z));
    bool drawn_on = false;
    for (float t = 0; t < 2.5f; t += 1.0f / 30.0f) {
        client->frame();
        drawn_on = drawn_on || !state().world.movement.travel_target.empty();
    }
    EXPECT_FALSE(drawn_on) << "drawn on towards a level of the other side";
    EXPECT_EQ(state().current_level.name, home_name);
    EXPECT_EQ(travels(client->server()).size(), asked) << "the server was asked to travel";

    // The open one takes the hero through after its dwell, its label filling a bar
    // under it meanwhile. With travel switched off the hero stands in it and nothing fills.
    state().world.movement.travelling = false;
    ASSERT_TRUE(placed_at(open_gate.x, open_gate.z));
    frames_for(0.5f);
    const int idle = white_under(client->frame_picture("gl_play_across_portal_idle"), "The High Mark");
    state().world.movement.travelling = true;
    ASSERT_TRUE(client->frames_until([] { return state().world.movement.travel_share > 0.4f; }));
    EXPECT_EQ(state().world.movement.travel_target, high_name);
    const int filling = white_under(client->frame_picture("gl_play_across_portal_filling"), "The High Mark");
    EXPECT_GE(idle, 0) << "the label is not drawn";
    EXPECT_LT(idle, 10);
    EXPECT_GT(filling, idle + 30) << "no bar fills under the label";
    ASSERT_TRUE(client->frames_until([] { return state().current_level.name == high_name; }));
    ASSERT_TRUE(client->frames_until([&] { return travels(client->server()).size() > asked; }));
    EXPECT_EQ(travels(client->server()).back(), high_name);
}

TEST_F(gl_play_across, chests_stand_on_the_ground_of_the_level_entered_and_of_the_one_after)
{
    // Into the high level through its open way, unless the test before went there.
    if (state().current_level.name != high_name) {
        ASSERT_TRUE(placed_at(open_gate.x, open_gate.z));
        ASSERT_TRUE(client->frames_until([] { return state().current_level.name == high_name; }));
    }
    ASSERT_TRUE(placed_at(0, 0));
    send(zorl::test::loot_dropped_body(901, 3, -3, "potion_health_small", 1, 0, own_unit));
    ASSERT_TRUE(client->frames_until([] { return state().chests->find(901) != nullptr; }));
    EXPECT_NEAR(state().chests->find(901)->position().y, high_ground, 0.01f) << "on the high ground";

    // Home through the way back; the high level's chest goes with it.
    ASSERT_TRUE(placed_at(0, 10));
    ASSERT_TRUE(client->frames_until([] { return state().current_level.name == home_name; }));
    EXPECT_EQ(state().chests->find(901), nullptr);
    send(zorl::test::loot_dropped_body(902, 3, -3, "potion_health_small", 1, 0, own_unit));
    ASSERT_TRUE(client->frames_until([] { return state().chests->find(902) != nullptr; }));
    EXPECT_NEAR(state().chests->find(902)->position().y, 0.0f, 0.01f) << "on the home level's ground";
    EXPECT_EQ(travels(client->server()).back(), home_name);
}

TEST_F(gl_play_across, the_wheel_zooms_and_the_server_placing_the_hero_cuts_the_camera_to_it)
{
    zorl::third_person_camera& camera = *state().camera;
    frames_for(1.0f); // settled behind the hero
    const float far = camera.distance();
    const float& wanted = state().world.movement.wanted_distance;
    // Five steps in with the wheel over the world (the window's events may come in
    // over a few frames).
    ASSERT_TRUE(wheel(5));
    const float near = far / std::pow(1.15f, 5.0f);
    EXPECT_TRUE(client->frames_until([&] { return std::abs(wanted - near) < 0.01f; })) << wanted;
    frames_for(1.0f);
    EXPECT_NEAR(camera.distance(), near, 0.05f) << "the camera does not follow the wheel";
    EXPECT_NEAR(camera.current_distance(), camera.distance(), 0.05f);
    // And back out: the eye eases back at the camera's zoom rate.
    ASSERT_TRUE(wheel(-5));
    ASSERT_TRUE(client->frames_until([&] { return std::abs(camera.distance() - far) < 0.01f; })) << wanted;
    ASSERT_LT(camera.current_distance(), camera.distance() - 1.0f) << "the eye did not ease out";

    send(place_body(20, 0, 14, 90));
    // In the frame that applies it: the hero there, and the camera cut to it, all the
    // way out, not easing over from where the hero was.
    ASSERT_TRUE(client->frames_until([] { return hero().position().x > 19; }));
    EXPECT_NEAR(hero().position().z, 14, 0.01f);
    EXPECT_NEAR(camera.target().x, 20, 0.5f);
    EXPECT_NEAR(camera.target().z, 14, 0.5f);
    EXPECT_NEAR(camera.current_distance(), camera.distance(), 0.05f) << "the camera is still on its way";
}

TEST_F(gl_play_across, health_lost_without_a_blow_stands_a_resting_hero_up)
{
    const float most = hero().max_health();
    ASSERT_GT(most, 10);
    send(health_body(own_unit, most, most));
    ASSERT_TRUE(client->frames_until([] { return hero().health() == hero().max_health(); }));
    hero().set_resting(true);
    send(health_body(own_unit, most, most)); // no change: still resting
    frames_for(0.5f);
    EXPECT_TRUE(hero().is_resting());
    send(health_body(own_unit, most - 5, most));
    ASSERT_TRUE(client->frames_until([&] { return hero().health() < most - 1; }));
    EXPECT_FALSE(hero().is_resting()) << "a drop in health stands the hero up";
}

TEST_F(gl_play_across, a_monsters_affliction_counts_down_striking_each_second)
{
    const std::uint32_t rat_id = (1u << 30) + 77;
    send(zorl::test::monster_spawned_body(rat_id, "plagueratling", 6, -6, "", 100, 100));
    send(monster_affliction_body(rat_id, 4, 2.0f));
    ASSERT_TRUE(client->frames_until([&] {
        const auto found = state().casting.monsters_by_server_id.find(rat_id);
        return found != state().casting.monsters_by_server_id.end() &&
            found->second->effects().has(status_kind::affliction);
    }));
    monster& rat = *state().casting.monsters_by_server_id.at(rat_id);
    const float before = rat.health();
    frames_for(1.2f);
    ASSERT_EQ(rat.effects().list().size(), 1u);
    EXPECT_LT(rat.effects().list()[0].seconds_left, 1.0f) << "the affliction does not count down";
    EXPECT_NEAR(rat.health(), before - 4, 0.5f) << "a second's blow";
    frames_for(1.2f);
    EXPECT_TRUE(rat.effects().list().empty()) << "run out";
    EXPECT_NEAR(rat.health(), before - 8, 0.5f);
    send(zorl::test::monster_died_body(rat_id, 0));
}

TEST_F(gl_play_across, another_players_cast_sounds_from_the_side_the_camera_sees_them_on)
{
    state().record.music_volume = 0;
    frames_for(0.5f);
    const glm::vec3 at = hero().position();
    const glm::vec3 forward = glm::normalize(state().camera->target() - state().camera->position());
    const glm::vec3 right = glm::normalize(glm::cross(forward, glm::vec3(0, 1, 0)));
    const auto louder_side = [&](float side) {
        const glm::vec3 there = at + right * (6.0f * side);
        send(zorl::test::player_moved_body(other_player, there.x, there.z, 0));
        client->frames_until([&] {
            const auto found = state().others.avatars.find(other_player);
            return found != state().others.avatars.end() && found->second->instance &&
                std::hypot(found->second->instance->position().x - there.x,
                           found->second->instance->position().z - there.z) < 0.05f;
        });
        send(zorl::test::world_event_body(3, other_player, 0, 60, "chant", 0, 0, 0, 0));
        int left = 0, right_ear = 0;
        client->frames_until([&] {
            const std::vector<mix_frame> last = client->mix().last_chunks(3);
            if (last.empty() || (last.front().left == 0 && last.front().right == 0))
                return false;
            left = last.back().left;
            right_ear = last.back().right;
            return std::abs(left - right_ear) > chant_level / 10;
        });
        send(zorl::test::world_event_body(3, other_player, 0, 0, "chant", 0, 0, 0, 0));
        client->frames_until([] { return disk_mix::silent(client->mix().last_chunks(3)); });
        return right_ear - left;
    };
    EXPECT_GT(louder_side(1), chant_level / 10) << "to the camera's right, the right ear is louder";
    EXPECT_LT(louder_side(-1), -chant_level / 10) << "to its left, the left ear";
    state().record.music_volume = 1;
}

TEST_F(gl_play_across, back_at_the_front_screen_the_title_plays_and_in_the_world_again_it_stops)
{
    carry_out_menu_action(*state().interface.context, 1); // the game menu's Disconnect
    ASSERT_TRUE(client->frames_until([] { return state().sound->wanted_music() == "assets/audio/MainMenu.ogg"; }))
        << "no title music at the front screen";
    ASSERT_FALSE(state().client.characters().empty());
    state().client.send_enter_world(state().client.characters()[0].id);
    ASSERT_TRUE(client->frames_until([] { return state().front->playing() && state().terrain; }));
    ASSERT_TRUE(client->frames_until([] { return state().others.avatars.contains(zorl::test::second_player); }));
    send(zorl::test::player_moved_body(zorl::test::second_player, 200, 200, 0)); // far off again
    ASSERT_TRUE(client->frames_until([] { return state().sound->wanted_music().ends_with("music/field.wav"); }))
        << "still: " << state().sound->wanted_music();
    // Only the level's track is heard once the fade is over: the title's own samples
    // would break the plateau.
    std::optional<int> level;
    ASSERT_TRUE(client->frames_until([&] {
        level = disk_mix::plateau(client->mix().last_chunks(3));
        return level && *level == field_level * 38 / 128;
    })) << (level ? *level : -1);
}

TEST_F(gl_play_across, the_camera_turns_with_each_drag_of_the_right_button)
{
    vessarine::test::x_display x;
    const std::optional<vessarine::test::x_window_found> window = focused(x);
    ASSERT_TRUE(window);
    const auto then_frames = [] {
        client->frame();
        client->frame();
    };
    const int cx = state().window->width / 2, cy = state().window->height / 3;
    const auto drag = [&](int by) {
        const float yaw = state().camera->yaw();
        x.move_to(window->id, cx, cy);
        then_frames();
        x.button(window->id, cx, cy, true, 3);
        then_frames();
        for (int step = 1; step <= 6; ++step) {
            x.move_to(window->id, cx + by * step / 6, cy);
            then_frames();
        }
        x.button(window->id, cx + by, cy, false, 3);
        then_frames();
        // The turn, the short way round.
        return std::remainder(state().camera->yaw() - yaw, 360.0f);
    };
    const float first = drag(120);
    EXPECT_GT(std::abs(first), 5.0f) << "the first drag did not turn the camera";
    const float second = drag(120);
    EXPECT_GT(std::abs(second), 5.0f) << "the second drag did not turn the camera";
    EXPECT_GT(first * second, 0) << "both the same way";
    EXPECT_FALSE(state().world.movement.mouse_look) << "the button is up";
}

TEST_F(gl_play_across, the_toolbars_town_button_takes_a_hero_who_stands_still_home)
{
    ASSERT_TRUE(placed_at(20, 14));
    client->frame();
    // The first of the toolbar's buttons, in the lower right corner.
    const ImGuiWindow* bar = ImGui::FindWindowByName("##toolbar");
    ASSERT_NE(bar, nullptr);
    const float half = toolbar::button_side / 2;
    ASSERT_TRUE(click_at(int(bar->DC.CursorStartPos.x + half), int(bar->DC.CursorStartPos.y + half)));
    ASSERT_GE(state().world.movement.recall, 0.0f) << "the button did not arm the recall";
    frames_for(1.5f);
    const struct level::spawn_point* home = state().current_level.find_spawn(state().client.own_character().side);
    ASSERT_NE(home, nullptr);
    EXPECT_LT(glm::distance(hero().position(), home->position), 0.01f) << "the hero was not taken home";
    EXPECT_LT(state().world.movement.recall, 0.0f);
}

TEST_F(gl_play_across, a_ground_spell_waiting_for_its_point_shows_the_crosshair)
{
    // The crosshair's yellow in the middle of the window, on its two bars.
    const auto crosshair = [](const std::vector<rgba8>& picture) {
        const int w = state().window->width, h = state().window->height;
        int n = 0;
        for (int d = -8; d <= 8; ++d) {
            for (const auto& [x, y] : {std::pair{w / 2 + d, h / 2}, std::pair{w / 2, h / 2 + d}}) {
                const rgba8 c = picture[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                n += c.r > 200 && c.g > 190 && c.b < 150;
            }
        }
        return n;
    };
    EXPECT_LT(crosshair(client->frame_picture("gl_play_across_no_aim")), 4);
    // As a ground spell's bar key leaves it, waiting for a click on the ground.
    state().casting.pending_ground_slot = 0;
    EXPECT_GT(crosshair(client->frame_picture("gl_play_across_aiming")), 24) << "no crosshair while aiming";
    state().casting.pending_ground_slot = -1;
    client->frame();
}

TEST_F(gl_play_across, the_pad_drives_the_interface_until_a_key_takes_it_back)
{
    zorl::glfw_input_calls calls = zorl::glfw_input_calls::glfw();
    calls.joystick_is_gamepad = fake_pad::is_gamepad;
    calls.get_gamepad_state = fake_pad::read;
    fake_pad::plug(true);
    state().input->set_calls(calls);
    const auto tap = [](int button) {
        fake_pad::now.buttons[button] = GLFW_PRESS;
        client->frame();
        fake_pad::now.buttons[button] = GLFW_RELEASE;
        client->frame();
    };
    // Plugged in: the bar's slots are labelled with the pad's buttons.
    frames_for(0.2f);
    EXPECT_NE(client->drawn_text().find("LT+A"), std::string::npos) << client->drawn_text();
    EXPECT_FALSE(gamepad_drives_interface()) << "driving before any use";
    // Back opens the bag, and the pad drives the interface.
    tap(GLFW_GAMEPAD_BUTTON_BACK);
    EXPECT_TRUE(state().bag_window.is_open());
    EXPECT_TRUE(gamepad_drives_interface());
    frames_for(0.5f);
    EXPECT_TRUE(gamepad_drives_interface()) << "a pad left alone still drives";
    // A key (B, which closes the bag) takes it back, until the pad is used again.
    ASSERT_TRUE(key_tap(XK_b));
    EXPECT_FALSE(state().bag_window.is_open());
    EXPECT_FALSE(gamepad_drives_interface()) << "the key did not take the interface back";
    tap(GLFW_GAMEPAD_BUTTON_BACK);
    EXPECT_TRUE(state().bag_window.is_open());
    EXPECT_TRUE(gamepad_drives_interface());
    tap(GLFW_GAMEPAD_BUTTON_BACK);
    EXPECT_FALSE(state().bag_window.is_open());
    // Unplugged: the keys' names again.
    fake_pad::plug(false);
    frames_for(0.2f);
    EXPECT_EQ(client->drawn_text().find("LT+A"), std::string::npos);
    EXPECT_FALSE(gamepad_drives_interface());
    state().input->set_calls(zorl::glfw_input_calls::glfw());
}

TEST_F(gl_play_across, each_letter_action_sends_its_own_request)
{
    send(two_letters_body());
    ASSERT_TRUE(client->frames_until([] { return state().client.letters().size() == 2; }));
    state().interface.windows.letters.set_open(true);
    zorl::test::session_log& log = client->server();

    // Reading Mira's letter marks it read; Take all asks for what it carries.
    ASSERT_TRUE(click_text("Mira"));
    ASSERT_TRUE(client->frames_until([&] { return !letter_requests(log, net::message_kind::letter_read).empty(); }));
    EXPECT_EQ(letter_requests(log, net::message_kind::letter_read).back(), 900u);
    ASSERT_TRUE(click_text("Take all"));
    ASSERT_TRUE(client->frames_until([&] { return !letter_requests(log, net::message_kind::letter_take).empty(); }));
    EXPECT_EQ(letter_requests(log, net::message_kind::letter_take), std::vector<std::uint64_t>{900});

    // Ansel's, with nothing in it, thrown away once the question is answered.
    ASSERT_TRUE(click_text("Ansel"));
    ASSERT_TRUE(click_text("Throw away"));
    EXPECT_TRUE(letter_requests(log, net::message_kind::letter_delete).empty()) << "thrown away unasked";
    ASSERT_TRUE(click_text("Yes"));
    ASSERT_TRUE(client->frames_until([&] { return !letter_requests(log, net::message_kind::letter_delete).empty(); }));
    EXPECT_EQ(letter_requests(log, net::message_kind::letter_delete), std::vector<std::uint64_t>{901});
    EXPECT_EQ(letter_requests(log, net::message_kind::letter_take), std::vector<std::uint64_t>{900}) << "no more takes";
    state().interface.windows.letters.set_open(false);
    client->frame();
}

TEST_F(gl_play_across, a_spoken_line_shows_over_the_speakers_head_and_an_announcement_across_the_middle)
{
    const glm::vec2 size(float(state().window->width), float(state().window->height));
    send(zorl::test::chat_body(1, state().client.own_character().name, "Well met"));
    send(zorl::test::chat_body(3, "", "The gates open at dusk"));
    ASSERT_TRUE(
        client->frames_until([&] { return client->drawn_text().find("Thegatesopenatdusk") != std::string::npos; }));
    client->frame_picture("gl_play_across_bubble_and_banner");
    glm::vec2 head;
    ASSERT_TRUE(state().camera->world_to_screen(hero().position() + glm::vec3(0, 2, 0), size, head));
    EXPECT_TRUE(drawn_near("Well met", head, 120)) << "no bubble over the hero";
    // The banner's top at 0.17 of the height, its middle at the window's.
    const glm::vec2 banner(size.x / 2, 0.17f * size.y + 12);
    EXPECT_TRUE(drawn_near("The gates open at dusk", banner, 30)) << "no banner";
    // Both go (by the window's clock, not the frames': the bubble after its seconds,
    // the banner after nine).
    EXPECT_TRUE(client->frames_until([&] {
        return !drawn_near("Well met", head, 120) && !drawn_near("The gates open at dusk", banner, 30);
    })) << "the bubble or the banner stays";
}

TEST_F(gl_play_across, the_front_screens_exit_ends_the_run)
{
    carry_out_menu_action(*state().interface.context, 1); // the game menu's Disconnect
    ASSERT_TRUE(client->frames_until([] { return !state().front->playing(); }));
    ASSERT_TRUE(click_text("Exit", -1)) << client->drawn_text();
    EXPECT_TRUE(client->frames_until([] { return glfwWindowShouldClose(state().window->glfw_window()) != 0; }))
        << "the window was not asked to close";
}

} // namespace
