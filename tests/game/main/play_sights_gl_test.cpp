// What the player sees of the started client (tests/support/started_client.h), read
// back from its window: the starter data's town on the loopback game server's live
// session, as a game master in a party, on an X server of the suite's own. A hero
// whose name the server sends with line breaks, an escape, a NUL and a right-to-left
// override shows as one clean line on the heroes screen; in the world the labels of
// townsfolk and statues stand apart, a ratling's plate hangs over its head near and
// far, the camera backed against the well and the palisade stays out of them, and at
// the window's first size and the smallest the bar's slots lie clear of the chat, the
// toolbar and the party frame with their names readable, the options window opens
// clear of the bar's names, and an announcement of 255 characters stays on the
// screen. The tests share one client and go where they need to themselves.
#include "tests/game/main/flat_levels.h"
#include "tests/support/gl_context.h"
#include "tests/support/server_messages.h"
#include "tests/support/started_client.h"
#include "tests/support/started_suite.h"

#include "engine/model/gltf_instance_3d.h"
#include "engine/platform/window_glfw.h"
#include "engine/scene/render_object_3d.h"
#include "engine/scene/third_person_camera.h"
#include "engine/terrain/terrain_3d.h"
#include "game/level/level.h"
#include "game/level/level_scene.h"
#include "game/level/level_writer.h"
#include "game/net/message_writer.h"
#include "game/ui/hud_layout.h"
#include "game/world/monster.h"
#include "game/world/remote_avatar.h"

// Last: it brings the engine's class zorl, which hides the namespace's name.
#include "game/main/play_state.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// After play_state.h: Xlib's macros (None, Bool, Status) would spoil the game's headers.
#include "tests/game/main/x_screen.h"

namespace {

using namespace vessarine;
using zorl::test::drawn_glyph;
using zorl::test::rgba8;
using zorl::test::started_client;

constexpr const char* town = "dorazid";
constexpr const char* pair_level = "pairmark"; // two townsfolk side by side
constexpr std::uint32_t ratling_id = (1u << 30) + 50;

// A hero's name and last level as a hostile server sends them: line breaks, an escape,
// a NUL and a right-to-left override; and what the player is to read of them.
const std::string hostile_name = std::string("Ann\r\nMarie\x1b[1m") + '\0' + "Lee\xe2\x80\xaeSue";
const std::string clean_name = "AnnMarie[1mLeeSue"; // as drawn: spaces leave no glyph
const std::string hostile_level = "old_mill\r\n\x1b[2J\xe2\x80\xae";
const std::string clean_level = "lastseeninOldMill[2J";

// Flat ground 60 across, a humans' spawn at the origin facing -z, and ten metres ahead
// two townsfolk a step apart.
std::string pair_level_file()
{
    level l = test::flat_level(pair_level, "The Pair Mark", 60);
    for (const auto& [name, x] : {std::pair<std::string, float>{"Old Corvin", -0.6f}, {"Aldric", 0.6f}}) {
        level::npc n;
        n.id = name;
        n.kind = "villager_wizard";
        n.name = name;
        n.position = {x, 0, -10};
        n.facing = 0;
        n.reach = 3;
        l.npcs.push_back(n);
    }
    return level_to_json(l).dump();
}

// The hero list of one hero of that name and last level.
std::vector<std::uint8_t> hero_list_body(const std::string& name, const std::string& level_name)
{
    net::message_writer w(net::message_kind::character_list);
    w.put_u16(1);
    w.put_u64(101);
    w.put_string(name);
    w.put_string("humans");
    w.put_string(level_name);
    w.put_u16(12);
    w.put_u64(340);
    w.put_string("rogue");
    w.put_string("dagger");
    w.put_u8(2);
    w.put_string("");
    w.put_u8(0);
    w.put_string("leather_vest");
    return w.bytes();
}

// Level 1 with the experience meter showing, and every slot of the bar's first page
// holding the small mana draught.
std::vector<std::uint8_t> bar_of_draughts_body()
{
    std::string bar;
    for (int slot = 0; slot < 32; ++slot)
        bar += std::string(slot ? "," : "") + (slot < 8 ? "potion_mana_small" : "");
    net::message_writer w(net::message_kind::experience_gained);
    w.put_u64(0);
    w.put_u64(0);
    w.put_u8(1);
    w.put_u64(100);
    w.put_u64(40);
    w.put_u8(0);
    w.put_u8(0);
    w.put_string("");
    w.put_string("");
    w.put_string(bar);
    w.put_u64(0);
    return w.bytes();
}

// The hero in a party with the town's two other players and, past three, members
// elsewhere in the town: up to a full party of eight.
std::vector<std::uint8_t> party_body(std::uint8_t size)
{
    net::message_writer w(net::message_kind::party_roster);
    w.put_u8(size);
    const struct {
        std::uint32_t id;
        const char* name;
        const char* calling;
    } members[] = {{zorl::test::own_unit, "Ardo", "rogue"},
                   {zorl::test::other_player, "Gorm", "warrior"},
                   {zorl::test::second_player, "Hild", "priest"},
                   {901, "Brannoc", "warrior"},
                   {902, "Selwyn", "magician"},
                   {903, "Maera", "priest"},
                   {904, "Toller", "rogue"},
                   {905, "Ysolde", "magician"}};
    for (std::uint8_t i = 0; i < size; ++i) {
        w.put_u32(members[i].id);
        w.put_string(members[i].name);
        w.put_string(members[i].calling);
        w.put_f32(80);
        w.put_f32(120);
        w.put_vec3(0, 0, 0);
        w.put_string(town);
    }
    return w.bytes();
}

std::vector<std::uint8_t> travelled_body(const std::string& level_name)
{
    net::message_writer w(net::message_kind::travelled);
    w.put_string(level_name);
    w.put_u8(0);
    w.put_u8(0);
    w.put_u8(1);
    return w.bytes();
}

struct screen_box {
    ImVec2 min, max;
};

bool boxes_meet(const screen_box& a, const screen_box& b)
{
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

screen_box of(const hud::box& b) { return {ImVec2(b.min.x, b.min.y), ImVec2(b.max.x, b.max.y)}; }

// The glyphs of the occurrence-th place a text (whitespace left out) is drawn.
std::vector<drawn_glyph> glyphs_of(const std::vector<drawn_glyph>& glyphs, const std::string& text, int occurrence = 0)
{
    std::string all;
    std::vector<std::size_t> starts;
    for (const drawn_glyph& g : glyphs) {
        starts.push_back(all.size());
        all += g.utf8;
    }
    std::size_t at = all.find(text);
    for (int n = 0; n < occurrence && at != std::string::npos; ++n)
        at = all.find(text, at + 1);
    if (at == std::string::npos)
        return {};
    std::vector<drawn_glyph> out;
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        if (starts[i] >= at && starts[i] < at + text.size())
            out.push_back(glyphs[i]);
    return out;
}

screen_box box_of(const std::vector<drawn_glyph>& glyphs)
{
    screen_box b{ImVec2(1e9f, 1e9f), ImVec2(-1e9f, -1e9f)};
    for (const drawn_glyph& g : glyphs) {
        b.min = ImVec2(std::min(b.min.x, g.min.x), std::min(b.min.y, g.min.y));
        b.max = ImVec2(std::max(b.max.x, g.max.x), std::max(b.max.y, g.max.y));
    }
    return b;
}

class gl_play_sights : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        screen = std::make_unique<vessarine::test::private_x_server>();
        started_client::options how;
        how.level = town;
        how.files = {
            {std::string("levels/") + pair_level + ".json", pair_level_file()},
            {"assets/release_notes.json", "[]"}, // no "What's new" window over the world
        };
        client = std::make_unique<started_client>(how);
        if (!client->ok())
            return;
        net::client& c = state().client;
        signed_in = client->frames_until([&] { return c.state() == net::connection_state::connected; });
        if (signed_in) {
            c.send_login("ardo", "secret");
            signed_in = client->frames_until([&] { return !c.characters().empty(); });
        }
    }
    static void TearDownTestSuite()
    {
        client.reset();
        screen.reset();
    }
    void TearDown() override
    {
        // What a test opened goes with it: the next one finds the world as it is.
        if (client && client->ok())
            state().interface.windows.menu.set_open(false);
    }
    void SetUp() override
    {
        zorl::test::require_started(*client);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(signed_in) << "the client did not sign in";
    }

    static play_state& state() { return client->state(); }
    static zorl::window_glfw& window() { return *state().window; }
    static glm::vec2 window_size() { return {float(window().width), float(window().height)}; }

    // The hero standing in that level: entered from the heroes screen, or travelled to.
    static bool in_level(const std::string& name)
    {
        net::client& c = state().client;
        if (!state().hero.user) {
            c.send_enter_world(c.characters()[0].id);
            if (!client->frames_until([&] { return state().hero.user && state().terrain; }))
                return false;
            // The other players far off, out of every picture.
            for (const std::uint32_t id : {zorl::test::other_player, zorl::test::second_player})
                client->server().send(zorl::test::player_moved_body(id, 200, 200, 0));
        }
        if (state().current_level.name != name)
            client->server().send(travelled_body(name));
        return client->frames_until(
            [&] { return state().current_level.name == name && state().terrain && state().hero.user; });
    }
    static bool resize(int width, int height)
    {
        glfwSetWindowSize(window().glfw_window(), width, height);
        return client->frames_until([&] { return window().width == width && window().height == height; });
    }
    // The hero at a spot with the camera looking along yaw from behind it, at a distance
    // and pitch, settled.
    static void stand(const glm::vec3& at, float yaw, float distance = 15.8f, float pitch = 35)
    {
        state().world.movement.wanted_distance = distance;
        state().world.movement.zoom_steps = 0;
        zorl::third_person_camera& camera = *state().camera;
        camera.set_distance(distance);
        camera.set_yaw(yaw);
        camera.set_pitch(pitch);
        state().hero.user->place(at);
        camera.set_target(state().hero.user->position());
        camera.snap();
        for (int i = 0; i < 4; ++i)
            client->frame();
    }
    // A picture of the world alone (the interface left out), the game's clock held.
    static std::vector<rgba8> world_picture(const std::string& name)
    {
        const std::function<void()> interface = window().on_draw_ui;
        window().on_draw_ui = nullptr;
        std::vector<rgba8> picture = client->frame_picture(name, 0);
        window().on_draw_ui = interface;
        return picture;
    }
    static ImGuiWindow* shown_window(const char* name)
    {
        ImGuiWindow* found = ImGui::FindWindowByName(name);
        if (!found)
            found = ImGui::FindWindowByName(("###" + std::string(name)).c_str());
        return found && found->WasActive ? found : nullptr;
    }
    static screen_box window_box(ImGuiWindow* w)
    {
        return {w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y)};
    }
    // Of the frame's pixels, the share that differ (by more than a little) between two
    // pictures of the same size.
    static float share_changed(const std::vector<rgba8>& a, const std::vector<rgba8>& b)
    {
        std::size_t changed = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            changed += std::max({std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b)}) > 24;
        return a.empty() ? 1.0f : float(changed) / float(a.size());
    }

    static inline std::unique_ptr<vessarine::test::private_x_server> screen;
    static inline std::unique_ptr<started_client> client;
    static inline bool signed_in = false;
};

TEST_F(gl_play_sights, a_hostile_heros_name_shows_as_one_clean_line_on_the_heroes_screen)
{
    net::client& c = state().client;
    ASSERT_FALSE(state().hero.user) << "this one runs at the heroes screen, first";
    client->server().send(hero_list_body(hostile_name, hostile_level));
    ASSERT_TRUE(client->frames_until([&] { return c.characters().size() == 1; }));
    for (int i = 0; i < 3; ++i)
        client->frame();
    const std::vector<rgba8> picture = client->frame_picture("gl_play_sights_hostile_hero");
    const std::vector<drawn_glyph> glyphs = client->drawn_glyphs();
    // The list beside the figure and the title under it both read the clean name; the
    // title (the lower of the two) in one row, as does its level line under it.
    const std::vector<drawn_glyph> listed = glyphs_of(glyphs, clean_name, 0);
    const std::vector<drawn_glyph> title = glyphs_of(glyphs, clean_name, 1);
    ASSERT_FALSE(listed.empty()) << client->drawn_text();
    ASSERT_FALSE(title.empty()) << "the title under the figure is not the clean name: " << client->drawn_text();
    const screen_box title_box = box_of(title);
    EXPECT_LT(title_box.max.y - title_box.min.y, 1.6f * (title[0].max.y - title[0].min.y) + 4) << "more than one row";
    const std::vector<drawn_glyph> level_line = glyphs_of(glyphs, clean_level);
    ASSERT_FALSE(level_line.empty()) << client->drawn_text();
    const screen_box level_box = box_of(level_line);
    EXPECT_LT(level_box.max.y - level_box.min.y, 30.0f) << "more than one row";
    EXPECT_GT(level_box.min.y, title_box.min.y);
    for (const drawn_glyph& g : glyphs)
        EXPECT_NE(g.utf8, "?") << "an escape or a stray byte drawn as a question mark";
    // The title's pixels: light gold letters on the dark stage, within its row.
    int gold = 0;
    const int w = window().width;
    for (int y = int(title_box.min.y); y < int(title_box.max.y); ++y)
        for (int x = int(title_box.min.x); x < int(title_box.max.x); ++x) {
            const rgba8 p = picture[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            gold += p.r > 180 && p.g > 150 && p.b < p.g ? 1 : 0;
        }
    EXPECT_GT(gold, 60);
}

TEST_F(gl_play_sights, a_statues_lines_and_a_townspersons_name_stand_apart)
{
    ASSERT_TRUE(in_level(town));
    // Where the town puts a new hero, looking north: Tobin (at -6, -4) stands before
    // the humans' Warchief seat (at -15, -30), and their labels fell on one another.
    stand({6, 0, 9}, 0);
    const glm::vec2 size = window_size();
    glm::vec2 tobin, seat;
    const zorl::terrain_3d& ground = *state().terrain;
    ASSERT_TRUE(state().camera->world_to_screen({-6, ground.height_at(-6, -4) + 1.9f, -4}, size, tobin));
    ASSERT_FALSE(state().interface.statue_labels.empty());
    const statue_label* humans = nullptr;
    for (const statue_label& l : state().interface.statue_labels)
        humans = l.position.x < 0 ? &l : humans;
    ASSERT_TRUE(humans);
    ASSERT_TRUE(state().camera->world_to_screen(humans->position, size, seat));
    client->frame_picture("gl_play_sights_tobin_and_the_seat");
    const std::vector<drawn_glyph> glyphs = client->drawn_glyphs();
    const screen_box name = box_of(glyphs_of(glyphs, "Tobin"));
    const screen_box title = box_of(glyphs_of(glyphs, "WarchiefoftheHumans"));
    ASSERT_GT(name.max.x, name.min.x) << client->drawn_text();
    ASSERT_GT(title.max.x, title.min.x) << client->drawn_text();
    // Where they stood, each at its own anchor, they met: the name 4 px over Tobin's
    // head, the seat's two lines over its point, which hangs above the screen here and
    // is brought down under the player frame.
    const float name_height = name.max.y - name.min.y + 4, title_height = title.max.y - title.min.y + 4;
    const screen_box name_at_anchor{ImVec2(tobin.x - 40, tobin.y - 4 - name_height), ImVec2(tobin.x + 40, tobin.y - 4)};
    const float seat_top = std::max(seat.y - 2 * title_height, hud::player_frame_bottom() + 2);
    const screen_box seat_at_anchor{ImVec2(seat.x - 90, seat_top), ImVec2(seat.x + 90, seat_top + 2 * title_height)};
    ASSERT_TRUE(boxes_meet(name_at_anchor, seat_at_anchor)) << "the camera no longer puts them on one another";
    EXPECT_FALSE(boxes_meet(name, title)) << "Tobin's name under the Warchief's title";
    const std::vector<drawn_glyph> seat_lines = glyphs_of(glyphs, "Theseatisempty");
    ASSERT_FALSE(seat_lines.empty()) << client->drawn_text();
    EXPECT_FALSE(boxes_meet(name, box_of(seat_lines))) << "Tobin's name under the seat's second line";
}

TEST_F(gl_play_sights, the_camera_backed_against_the_well_stays_out_of_it)
{
    ASSERT_TRUE(in_level(town));
    // The hero against the well's north side, the camera behind him over the well.
    const std::vector<struct level::prop>& props = state().current_level.props;
    const auto well = std::find_if(props.begin(), props.end(), [](const auto& p) { return p.id == "well"; });
    ASSERT_NE(well, props.end());
    auto* drawn =
        dynamic_cast<zorl::render_object_3d*>(state().level_view->props[std::size_t(well - props.begin())].get());
    ASSERT_TRUE(drawn);
    stand(well->position + glm::vec3(0, 0, -1.7f), 0);
    ASSERT_GT(state().camera->back_direction().z, 0.5f) << "the camera does not look from the well's side";
    const glm::vec3 eye = state().camera->position();
    EXPECT_LT(eye.z, well->position.z - 1.2f) << "the eye stands in the well";
    client->frame_picture("gl_play_sights_backed_against_the_well");
    const std::vector<rgba8> with = world_picture("gl_play_sights_backed_against_the_well_alone");
    drawn->set_visible(false);
    const std::vector<rgba8> without = world_picture("gl_play_sights_backed_against_no_well");
    drawn->set_visible(true);
    EXPECT_LT(share_changed(with, without), 0.05f) << "the well fills the frame";
}

TEST_F(gl_play_sights, the_camera_backed_against_the_palisade_stays_inside_it)
{
    ASSERT_TRUE(in_level(town));
    // The hero against the palisade's north side between two of its towers, the
    // camera behind him where the stakes stand.
    stand({30, 0, -59.6f}, 180);
    ASSERT_LT(state().camera->back_direction().z, -0.5f) << "the camera does not look from the wall's side";
    EXPECT_GT(state().camera->position().z, -62.0f + 1.5f) << "the eye stands in the palisade";
    client->frame_picture("gl_play_sights_backed_against_the_palisade");
    const std::vector<rgba8> with = world_picture("gl_play_sights_backed_against_the_palisade_alone");
    const auto show_wall = [&](bool shown) {
        for (const auto& part : state().level_view->wall_instances)
            if (auto* drawn = dynamic_cast<zorl::render_object_3d*>(part.get()))
                drawn->set_visible(shown);
    };
    show_wall(false);
    const std::vector<rgba8> without = world_picture("gl_play_sights_backed_against_no_palisade");
    show_wall(true);
    EXPECT_LT(share_changed(with, without), 0.10f) << "the palisade fills the frame";
}

// The smallest window, where the chat covered slots 1 to 3, the toolbar slots 5 to 8
// and the party frame the player frame, and the window's first size, where the chat
// reached over slot 1 and the game master's longer toolbar over slot 8; and a full
// party in the smallest window, whose frame reached over the chat. Every slot holds
// the small mana draught, so the eight look alike where nothing covers them.
TEST_F(gl_play_sights, the_bars_slots_lie_clear_of_every_window_with_their_names_whole_at_both_sizes)
{
    ASSERT_TRUE(in_level(town));
    client->server().send(bar_of_draughts_body());
    ASSERT_TRUE(client->frames_until([&] { return state().hud->bar_entries[7] == "potion_mana_small"; }));
    stand({0, 0, 20}, 0);
    const remote_players::avatar& gorm = *state().others.avatars.at(zorl::test::other_player);
    ASSERT_TRUE(gorm.unit);
    state().hero.user->set_target(gorm.unit); // the target frame at the top
    ASSERT_TRUE(state().client.is_game_master());
    const struct {
        std::uint8_t party;
        int w, h;
    } cases[] = {{3, 900, 560}, {3, 1280, 800}, {8, 900, 560}};
    for (const auto& [party, w, h] : cases) {
        client->server().send(party_body(party));
        ASSERT_TRUE(client->frames_until([&] { return state().client.party().size() == party; }));
        ASSERT_TRUE(resize(w, h));
        for (int i = 0; i < 4; ++i)
            client->frame();
        const std::string size = std::to_string(w) + "x" + std::to_string(h) + (party == 8 ? ", a party of eight" : "");
        const std::vector<rgba8> picture =
            client->frame_picture("gl_play_sights_bar_" + std::to_string(w) + "x" + std::to_string(h) +
                                  (party == 8 ? "_party_of_eight" : ""));
        const glm::vec2 shown_size = window_size();
        struct piece {
            std::string name;
            screen_box place;
        };
        std::vector<piece> pieces = {
            {"bar", of(hud::bar_zone(shown_size))},
            {"player frame", {ImVec2(20, 20), ImVec2(356, hud::player_frame_bottom())}},
            {"target frame",
             {ImVec2(state().hud->target_frame_position.x, state().hud->target_frame_position.y),
              ImVec2(state().hud->target_frame_position.x + state().hud->target_frame_size.x,
                     state().hud->target_frame_position.y + state().hud->target_frame_size.y)}}};
        ASSERT_GT(state().hud->target_frame_size.x, 0) << "no target frame";
        for (const char* name : {"chat", "##toolbar", "log", "party", "##minimap"}) {
            ImGuiWindow* shown = shown_window(name);
            ASSERT_TRUE(shown) << name << " at " << size;
            pieces.push_back({name, window_box(shown)});
        }
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const screen_box& a = pieces[i].place;
            EXPECT_TRUE(a.min.x >= 0 && a.min.y >= 0 && a.max.x <= shown_size.x && a.max.y <= shown_size.y)
                << pieces[i].name << " off the screen at " << size;
            for (std::size_t j = i + 1; j < pieces.size(); ++j)
                EXPECT_FALSE(boxes_meet(a, pieces[j].place))
                    << pieces[i].name << " over " << pieces[j].name << " at " << size;
        }
        // The slots as drawn: each one's draught (its corner with the key left out) the
        // colour of the others'.
        std::vector<rgba8> means;
        for (unsigned slot = 0; slot < 8; ++slot) {
            const glm::vec2 p = hud::slot_position(shown_size, slot);
            long r = 0, g = 0, b = 0, n = 0;
            for (int y = int(p.y) + 22; y < int(p.y) + 50; ++y)
                for (int x = int(p.x) + 18; x < int(p.x) + 50; ++x, ++n) {
                    const rgba8 c = picture[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                    r += c.r, g += c.g, b += c.b;
                }
            means.push_back(rgba8{std::uint8_t(r / n), std::uint8_t(g / n), std::uint8_t(b / n), 255});
        }
        for (unsigned slot = 0; slot < 8; ++slot)
            EXPECT_TRUE(zorl::test::near(means[slot], means[3], 6))
                << "slot " << slot + 1 << " is covered at " << size << ": " << means[slot] << " against " << means[3];
        // Their names, whole: broken between the words, never cut to "Small .".
        const std::string drawn = client->drawn_text();
        std::size_t whole = 0;
        for (std::size_t at = drawn.find("Draught"); at != std::string::npos; at = drawn.find("Draught", at + 1))
            ++whole;
        EXPECT_GE(whole, 8u) << drawn;
        EXPECT_EQ(drawn.find("Small."), std::string::npos) << drawn;
    }
    state().hero.user->set_target(nullptr);
}

TEST_F(gl_play_sights, the_options_window_opens_clear_of_the_bars_names)
{
    ASSERT_TRUE(in_level(town));
    ASSERT_TRUE(resize(1280, 800));
    const glm::vec2 shown_size = window_size();
    menu_panel& menu = state().interface.windows.menu;
    for (const char* page : {"Graphics", "Sound", "Gameplay", "Keys"}) {
        menu.open_options_at(page);
        for (int i = 0; i < 4; ++i)
            client->frame();
        client->frame_picture(std::string("gl_play_sights_options_") + page);
        ImGuiWindow* options = shown_window("Options");
        ASSERT_TRUE(options) << page;
        EXPECT_LE(window_box(options).max.y, hud::bar_zone(shown_size).min.y) << page << ": over the bar";
        const std::vector<drawn_glyph> back = glyphs_of(client->drawn_glyphs(), "Back");
        ASSERT_FALSE(back.empty()) << page << ": no Back button in " << client->drawn_text();
        EXPECT_LE(box_of(back).max.y, hud::bar_zone(shown_size).min.y) << page << ": Back under the bar's names";
    }
    menu.set_open(false);
    client->frame();
}

TEST_F(gl_play_sights, an_announcement_of_255_characters_stays_on_the_screen)
{
    ASSERT_TRUE(in_level(town));
    ASSERT_TRUE(resize(1280, 800));
    // A World line with no sender, as long as a line may be: numbered words.
    std::string text;
    std::vector<std::string> words;
    for (int i = 0; text.size() + 8 < 255; ++i) {
        words.push_back("Hear" + std::to_string(i));
        text += words.back() + " ";
    }
    text += std::string(255 - text.size(), 'z');
    ASSERT_EQ(text.size(), 255u);
    client->server().send(zorl::test::chat_body(3, "", text));
    ASSERT_TRUE(client->frames_until([&] { return !state().world.server.announcement.empty(); }));
    client->frame_picture("gl_play_sights_announcement");
    const std::vector<drawn_glyph> glyphs = client->drawn_glyphs();
    const float right = window_size().x;
    for (const std::string& word : words) {
        const std::vector<drawn_glyph> drawn = glyphs_of(glyphs, word);
        ASSERT_FALSE(drawn.empty()) << word << " is not shown";
        const screen_box b = box_of(drawn);
        EXPECT_GE(b.min.x, 0) << word << " runs off the left";
        EXPECT_LE(b.max.x, right) << word << " runs off the right";
        EXPECT_LT(b.max.y, 0.6f * window_size().y) << word << " falls to the bar";
    }
}

TEST_F(gl_play_sights, a_ratlings_plate_hangs_over_its_head_near_and_far)
{
    ASSERT_TRUE(in_level(town));
    ASSERT_TRUE(resize(1280, 800));
    // A ratling west of the square, nobody in the column behind it, turned side on to
    // the camera, which will look north at it.
    const zorl::terrain_3d& ground = *state().terrain;
    const glm::vec3 spot(-28, ground.height_at(-28, 14), 14);
    client->server().send(zorl::test::monster_spawned_body(ratling_id, "plagueratling", spot.x, spot.z, "", 30, 30));
    client->server().send(zorl::test::monsters_moved_body({{ratling_id, spot.x, spot.y, spot.z, 90}}));
    ASSERT_TRUE(client->frames_until([&] { return state().casting.monsters_by_server_id.count(ratling_id) == 1; }));
    const std::shared_ptr<monster> ratling = state().casting.monsters_by_server_id.at(ratling_id);
    ASSERT_TRUE(client->frames_until([&] { return std::abs(ratling->instance()->rotation().y - 90) < 1; }));
    // A few pixels: the plate ends 4 px over the top of the model as it first stands,
    // and the ratling's idle sways it a little (a centimetre is 2 px at 5 m).
    const struct {
        float wanted, camera_distance, pitch;
        int within;
    } views[] = {{5, 3, 15, 16}, {20, 15.8f, 35, 8}};
    for (const auto& [wanted, camera_distance, degrees, within] : views) {
        // The hero south of it and a little aside, out of the way, so that the camera,
        // behind him, stands that far off.
        const float pitch = glm::radians(degrees), aside = 1.5f;
        const float height = ground.height_at(spot.x, spot.z + 10) + 1 + camera_distance * std::sin(pitch);
        const float along = std::sqrt(wanted * wanted - aside * aside - (height - spot.y) * (height - spot.y));
        stand({spot.x + aside, 0, spot.z + along - camera_distance * std::cos(pitch)}, 0, camera_distance, degrees);
        const float seen = glm::distance(state().camera->position(), ratling->position());
        ASSERT_NEAR(seen, wanted, 0.5f);
        const std::string name = "gl_play_sights_ratling_at_" + std::to_string(int(wanted)) + "m";
        const std::vector<rgba8> shown = client->frame_picture(name, 0);
        const std::vector<rgba8> body = world_picture(name + "_alone");
        ratling->instance()->set_visible(false);
        const std::vector<rgba8> no_body = world_picture(name + "_gone");
        ratling->instance()->set_visible(true);
        glm::vec2 feet;
        ASSERT_TRUE(state().camera->world_to_screen(ratling->position(), window_size(), feet));
        const int w = window().width;
        const auto at = [&](const std::vector<rgba8>& picture, int x, int y) {
            return picture[std::size_t(y) * std::size_t(w) + std::size_t(x)];
        };
        // Its plate: the health meter's red above its feet, its lowest row and its width.
        int plate = -1, plate_left = w, plate_right = 0;
        for (int y = 0; y < int(feet.y); ++y)
            for (int x = std::max(0, int(feet.x) - 60); x < std::min(w, int(feet.x) + 60); ++x)
                if (zorl::test::near(at(shown, x, y), rgba8{204, 33, 31, 255}, 30)) {
                    plate = y;
                    plate_left = std::min(plate_left, x);
                    plate_right = std::max(plate_right, x);
                }
        ASSERT_GE(plate, 0) << "no plate at " << wanted << " m";
        // Its head: the highest row under the plate (from a little above it: the sky far
        // off twinkles) where the pictures with and without its body differ.
        int head = int(feet.y);
        for (int y = std::max(0, plate - 40); y < int(feet.y); ++y)
            for (int x = plate_left; x <= plate_right; ++x) {
                const rgba8 a = at(body, x, y), b = at(no_body, x, y);
                if (std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 24)
                    head = std::min(head, y);
            }
        ASSERT_LT(head, int(feet.y)) << "no body under the plate at " << wanted << " m";
        EXPECT_GE(head - plate, 0) << "the plate lies over the ratling's head at " << wanted << " m";
        EXPECT_LE(head - plate, within) << "the plate floats " << head - plate << " px over the head at " << wanted
                                        << " m";
    }
}

TEST_F(gl_play_sights, two_townsfolk_side_by_side_keep_their_names_apart)
{
    ASSERT_TRUE(in_level(pair_level));
    ASSERT_TRUE(resize(1280, 800));
    stand({0, 0, 0}, 0);
    client->frame_picture("gl_play_sights_townsfolk_side_by_side");
    const std::vector<drawn_glyph> glyphs = client->drawn_glyphs();
    const screen_box corvin = box_of(glyphs_of(glyphs, "OldCorvin"));
    const screen_box aldric = box_of(glyphs_of(glyphs, "Aldric"));
    ASSERT_GT(corvin.max.x, corvin.min.x) << client->drawn_text();
    ASSERT_GT(aldric.max.x, aldric.min.x) << client->drawn_text();
    // Each at its anchor, 4 px over its head, they met.
    glm::vec2 left, right;
    ASSERT_TRUE(state().camera->world_to_screen({-0.6f, 1.9f, -10}, window_size(), left));
    ASSERT_TRUE(state().camera->world_to_screen({0.6f, 1.9f, -10}, window_size(), right));
    const auto at_anchor = [](const screen_box& drawn, glm::vec2 anchor) {
        const float half = (drawn.max.x - drawn.min.x) / 2, height = drawn.max.y - drawn.min.y + 4;
        return screen_box{ImVec2(anchor.x - half, anchor.y - 4 - height), ImVec2(anchor.x + half, anchor.y - 4)};
    };
    ASSERT_TRUE(boxes_meet(at_anchor(corvin, left), at_anchor(aldric, right))) << "they no longer stand close";
    EXPECT_FALSE(boxes_meet(corvin, aldric)) << "the two names read as one";
}

} // namespace
