// The client as play starts it and runs it, frame by frame (tests/support/
// started_client.h): the starter data with a small level of the test's own, the
// loopback game server's live session, the mix read back from SDL's disk driver, on
// an X server of the suite's own. What the player gets once in the world: the loading
// screen while the level is built, both maps, the line overlay, the music of the
// level's region and its calm near an enemy, the sound of another player's cast at
// the effects volume, another player's aura that follows them, another player's cast
// glow at the weapon in their hand, the weapon's element in the cast the server
// receives, and Escape on the bag's throw-away confirmation.
#include "tests/game/main/flat_levels.h"
#include "tests/support/disk_mix.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"
#include "tests/support/server_messages.h"
#include "tests/support/started_client.h"
#include "tests/support/started_suite.h"

#include "game/level/enter_level.h"
#include "game/level/level.h"
#include "game/level/level_writer.h"
#include "game/items/traders.h"
#include "engine/model/gltf_instance_3d.h"
#include "game/net/message_reader.h"
#include "game/world/monster.h"
#include "game/world/remote_avatar.h"

// Last: it brings the engine's class zorl, which hides the namespace's name.
#include "game/main/play_state.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

#include <unistd.h>

// After play_state.h: Xlib's macros (None, Bool, Status) would spoil the game's headers.
#include "tests/game/main/x_screen.h"
#include "tests/game/main/x_window.h"

namespace {

using namespace vessarine;
using zorl::test::constant_wav;
using zorl::test::disk_mix;
using zorl::test::other_player;
using zorl::test::rgba8;
using zorl::test::second_player;
using zorl::test::started_client;

constexpr const char* level_name = "testmark";
constexpr int field_level = 12000; // the level's music
constexpr int title_level = -5000; // the title music: the other sign
constexpr int chant_level = 8000;  // another player's cast
constexpr rgba8 picture_colour{40, 120, 200, 255};

// Flat ground 60 across, a humans' spawn at the origin, one music region over the
// whole level, and for the maps a monster slot, a townsperson (who keeps a trader's
// counter) and a portal.
std::string test_level()
{
    level l = test::flat_level(level_name, "The Test Mark", 60);
    struct level::music_region field {
        "field", "music/field.wav", {0, 0, 0}, 0, 0.5f, 1.0f
    };
    l.music = {field};
    level::monster_slot rats;
    rats.id = "rats";
    rats.kind = "plagueratling";
    rats.name = "Cellar rats";
    rats.level = 3;
    rats.position = {12, 0, -12};
    l.monster_slots = {rats};
    level::npc warden;
    warden.id = "warden";
    warden.kind = "villager_rogue";
    warden.name = "Warden";
    warden.position = {-8, 0, 4};
    warden.role = "merchant"; // a trader's counter, for the trade dialog,
    warden.reach = 12;        // reached from the spawn
    l.npcs = {warden};
    level::portal gate;
    gate.id = "gate";
    gate.position = {0, 0, 25};
    gate.target_level = "dorazid";
    l.portals = {gate};
    return level_to_json(l).dump();
}

// A PNG of one colour.
std::string one_colour_png(rgba8 colour)
{
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 64 * 32; ++i)
        pixels.insert(pixels.end(), {colour.r, colour.g, colour.b});
    std::string out;
    stbi_write_png_to_func(
        [](void* to, void* data, int size) {
            static_cast<std::string*>(to)->append(static_cast<const char*>(data), std::size_t(size));
        },
        &out, 64, 32, 3, pixels.data(), 64 * 3);
    return out;
}

// Where the loading screen saves itself past half way.
// The loading screen's picture is saved into the client's own folder (each process of
// the suite starts a client of its own, and they may run side by side), then copied
// to test-output when the test has looked at it.
std::filesystem::path saved_loading_shot() { return zorl::test::output_dir() / "gl_play_started_loading.png"; }

struct cast_request {
    std::string spell;
    std::uint32_t target = 0;
    float amount = 0;
};

std::vector<cast_request> cast_requests(const zorl::test::session_log& log)
{
    std::vector<cast_request> out;
    for (const zorl::test::bytes& body : log.requests()) {
        net::message_reader r(body);
        if (r.kind() != net::message_kind::cast)
            continue;
        cast_request c;
        c.spell = r.get_string();
        r.get_u8();
        c.target = r.get_u32();
        float x, y, z;
        r.get_vec3(x, y, z);
        r.get_f32(); // radius
        c.amount = r.get_f32();
        out.push_back(c);
    }
    return out;
}

class gl_play_started : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        screen = std::make_unique<vessarine::test::private_x_server>();
        started_client::options how;
        how.level = level_name;
        const int second = disk_mix::rate;
        how.files = {
            {std::string("levels/") + level_name + ".json", test_level()},
            {std::string("assets/loading-screens/") + level_name + ".png", one_colour_png(picture_colour)},
            {"assets/music/field.wav", constant_wav(second, field_level)},
            {"assets/audio/MainMenu.ogg", constant_wav(second, title_level)},
            {"assets/sounds/sounds.json", R"({"sounds": {"chant.cast": {"files": ["tone.wav"], "loop": true}}})"},
            {"assets/sounds/tone.wav", constant_wav(441, chant_level)},
            // No "What's new" window over the world.
            {"assets/release_notes.json", "[]"},
        };
        how.settings = R"("music_volume": 1, "sound_volume": 1)";
        client = std::make_unique<started_client>(how);
        if (!client->ok())
            return;
        client->state().loading->set_screenshot_path(loading_shot().string());
        // The front screen for three seconds of game time: its title music fades in
        // over two, whatever the frames cost. Nothing there is looked at frame by
        // frame, so the frames are long ones (a long frame costs what a short one does).
        for (int i = 0; i < 30; ++i)
            client->frame(0.1f);
        entered = client->enter_world();
        // Hild, of the other side, joined 7 m away: far off, she calms nothing.
        if (entered)
            move_player(second_player, 200, 200);
    }
    static void TearDownTestSuite()
    {
        client.reset();
        screen.reset();
    }
    void SetUp() override
    {
        zorl::test::require_started(*client);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(entered) << "the hero did not enter the world";
    }

    static play_state& state() { return client->state(); }
    static disk_mix& mix() { return client->mix(); }

    static void move_player(std::uint32_t id, float x, float z)
    {
        client->server().send(zorl::test::player_moved_body(id, x, z, 0));
    }
    static remote_players::avatar* avatar(std::uint32_t id)
    {
        const auto found = state().others.avatars.find(id);
        return found == state().others.avatars.end() ? nullptr : found->second.get();
    }
    // Moves the player there and runs frames until the avatar stands there.
    static bool player_at(std::uint32_t id, float x, float z)
    {
        move_player(id, x, z);
        return client->frames_until([&] {
            const remote_players::avatar* a = avatar(id);
            if (!a || !a->instance)
                return false;
            const glm::vec3 p = a->instance->position();
            return std::hypot(p.x - x, p.z - z) < 0.05f;
        });
    }
    // Frames (the mixer runs meanwhile) until every frame of the last buffers mixed
    // holds that level on each side, within the tolerance (and the 40 a plateau
    // allows); the level they held last (both sides' mean once reached). A sound a
    // hair's breadth off the listener's centre line is panned by a level or two of
    // 255, so the sides are held apart. The game's part (a fade, a calm) takes as many
    // frames as it takes game time, however long the machine needs for them; the wall
    // time is bounded only against a hang.
    static std::optional<int> mix_level_reaching(int level, int tolerance = 0)
    {
        const int within = std::max(tolerance, 40);
        std::optional<int> last;
        client->frames_until([&] {
            const std::vector<zorl::test::mix_frame> chunks = mix().last_chunks(3);
            last = disk_mix::plateau(chunks);
            const bool reached = !chunks.empty() && std::all_of(chunks.begin(), chunks.end(), [&](const auto& f) {
                return std::abs(f.left - level) <= within && std::abs(f.right - level) <= within;
            });
            if (reached)
                last = (chunks.back().left + chunks.back().right) / 2;
            return reached;
        });
        return last;
    }

    static std::filesystem::path loading_shot() { return client->folder() / "loading.png"; }

    static inline std::unique_ptr<vessarine::test::private_x_server> screen;
    static inline std::unique_ptr<started_client> client;
    static inline bool entered = false;
};

TEST_F(gl_play_started, entering_shows_the_loading_screen_with_the_levels_picture_and_name)
{
    EXPECT_EQ(state().current_level.name, level_name);
    ASSERT_TRUE(state().loading->current_picture);
    EXPECT_EQ(state().loading->current_picture, state().loading->find_picture(level_name));

    const std::filesystem::path shot = loading_shot();
    int w = 0, h = 0, channels = 0;
    unsigned char* rgb = stbi_load(shot.string().c_str(), &w, &h, &channels, 3);
    ASSERT_TRUE(rgb) << "the entry drew no loading screen past half way";
    const auto at = [&](int x, int y) {
        const unsigned char* p = rgb + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3;
        return rgba8{p[0], p[1], p[2], 255};
    };
    const int bar = int(loading_bar_height(float(w), float(h)));
    EXPECT_TRUE(near(at(4, 4), rgba8{0, 0, 0, 255}, 2)) << "the top bar";
    // The band shows the level's picture, darkened by 0.08.
    EXPECT_TRUE(near(at(w / 2, h / 2), rgba8{37, 110, 184, 255}, 4)) << at(w / 2, h / 2);
    // The level's title in the lower bar, light on black.
    int lit = 0;
    for (int y = h - bar; y < h; ++y)
        for (int x = 0; x < w / 3; ++x)
            lit += at(x, y).r > 120 ? 1 : 0;
    EXPECT_GT(lit, 100);
    stbi_image_free(rgb);
    // Kept for people to look at: copied in under a name of this process, then renamed.
    const std::filesystem::path kept = saved_loading_shot();
    std::filesystem::path part = kept;
    part += "." + std::to_string(::getpid());
    std::error_code ignored;
    if (std::filesystem::copy_file(shot, part, std::filesystem::copy_options::overwrite_existing, ignored))
        std::filesystem::rename(part, kept, ignored);
}

TEST_F(gl_play_started, both_maps_show_the_levels_picture_and_marks)
{
    const std::shared_ptr<zorl::texture>& picture = state().interface.map.picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(state().world_map.picture(), picture) << "one picture for both maps";
    EXPECT_EQ(state().world_map.title(), "The Test Mark");
    EXPECT_EQ(state().world_map.marks(), level_map_marks(state().current_level));
    ASSERT_EQ(state().world_map.marks().size(), 3u);
    EXPECT_EQ(state().world_map.marks()[1].label, "Warden");

    // Open, the map window shows the picture, not its empty background.
    state().world_map.set_open(true);
    client->frame();
    const std::vector<rgba8> frame = client->frame_picture("gl_play_started_world_map");
    state().world_map.set_open(false);
    const int w = state().window->width, h = state().window->height;
    int background = 0, samples = 0;
    for (int i = 0; i < 16; ++i) {
        const float a = float(i) * 0.3927f;
        const int x = int(0.5f * float(w) + 0.12f * float(h) * std::cos(a));
        const int y = int(0.47f * float(h) + 0.12f * float(h) * std::sin(a));
        background += near(frame[std::size_t(y) * std::size_t(w) + std::size_t(x)], rgba8{14, 16, 20, 255}, 4);
        ++samples;
    }
    EXPECT_LT(background, samples / 4);
}

TEST_F(gl_play_started, the_line_overlay_draws_over_the_world)
{
    // Across the sky, above the windows the session opens with.
    const float w = float(state().window->width), h = float(state().window->height);
    state().lines->add({{0.3f * w, 0.15f * h}, {0.7f * w, 0.15f * h}, {1, 0, 1, 1}, 3});
    const std::vector<rgba8> frame = client->frame_picture("gl_play_started_line");
    state().lines->clear();
    const std::size_t at = std::size_t(0.15f * h) * std::size_t(w) + std::size_t(0.5f * w);
    EXPECT_EQ(frame[at], (rgba8{255, 0, 255, 255}));
}

TEST_F(gl_play_started, the_regions_music_follows_the_title_and_calms_near_an_enemy)
{
    const std::vector<zorl::test::mix_frame> before = mix().frames(0, client->entered_at_mix_byte());
    EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](const auto& f) { return f.left < -100; }))
        << "the title music played at the front screen";
    // The region's track is asked for within two seconds of game time after the
    // entry, and the mix then carries it (however long the mixer took to get there).
    const double entered_at = client->entered_at_game_seconds();
    ASSERT_TRUE(client->frames_until([] { return state().sound->wanted_music().ends_with("music/field.wav"); }));
    EXPECT_LT(client->game_seconds() - entered_at, 2.0) << "within two seconds of the entry";
    std::size_t heard_to = client->entered_at_mix_byte();
    ASSERT_TRUE(client->frames_until([&] {
        const std::vector<zorl::test::mix_frame> after = mix().frames(heard_to);
        heard_to += after.size() * sizeof(zorl::test::mix_frame);
        return std::any_of(after.begin(), after.end(), [](const auto& f) { return f.left > 100; });
    })) << "the region's track never played";

    // No enemy near: calm 1, the track at the region's volume times 0.3.
    ASSERT_TRUE(client->frames_until([] { return state().music->calm_factor() == 1.0f; }));
    EXPECT_EQ(mix_level_reaching(field_level * 38 / 128), field_level * 38 / 128);

    // Hild of the other side 5 m off: half as loud.
    ASSERT_TRUE(player_at(second_player, 3, 4));
    ASSERT_TRUE(client->frames_until([] { return state().music->calm_factor() == 0.5f; }));
    EXPECT_EQ(mix_level_reaching(field_level * 19 / 128), field_level * 19 / 128);
    ASSERT_TRUE(player_at(second_player, 200, 200));
    // Gorm, of the party, near is no enemy.
    ASSERT_TRUE(player_at(other_player, 3, 4));
    ASSERT_TRUE(client->frames_until([] { return state().music->calm_factor() == 1.0f; }));
}

TEST_F(gl_play_started, another_players_cast_sounds_at_the_effects_volume)
{
    state().record.music_volume = 0;
    ASSERT_TRUE(player_at(other_player, 0, 0));
    ASSERT_EQ(mix_level_reaching(0), 0) << "the music is off";

    // The chant sounds where Gorm stands, which player_at finds within 5 cm of the
    // hero: as many parts in a thousand quieter than at the hero's feet.
    client->server().send(zorl::test::world_event_body(3, other_player, 0, 60, "chant", 0, 0, 0, 0));
    const std::optional<int> full = mix_level_reaching(chant_level, chant_level / 100);
    ASSERT_TRUE(full);
    EXPECT_NEAR(*full, chant_level, chant_level / 100);
    state().record.sound_volume = 0.25f;
    const std::optional<int> quarter = mix_level_reaching(chant_level / 4, chant_level / 400);
    ASSERT_TRUE(quarter);
    EXPECT_NEAR(*quarter, chant_level / 4, chant_level / 400);

    client->server().send(zorl::test::world_event_body(3, other_player, 0, 0, "chant", 0, 0, 0, 0));
    EXPECT_EQ(mix_level_reaching(0), 0) << "the cast ended, and its sound with it";
    state().record.sound_volume = 1;
    state().record.music_volume = 1;
}

TEST_F(gl_play_started, another_players_aura_follows_them)
{
    ASSERT_TRUE(player_at(other_player, 0, 0));
    client->server().send(zorl::test::world_event_body(0, other_player, 0, 0, "whirlwind", 0, 0, 0, 3));
    const auto aura = [] {
        for (const spell_particles::entry& e : state().particles->entries())
            if (e.name == "whirlwind")
                return &e;
        return static_cast<const spell_particles::entry*>(nullptr);
    };
    ASSERT_TRUE(client->frames_until([&] { return aura() != nullptr; }));
    EXPECT_EQ(aura()->place_key, int(other_player)) << "keyed by the player's id on the server";

    move_player(other_player, 2, 0);
    ASSERT_TRUE(client->frames_until([&] { return avatar(other_player)->instance->position().x > 1.0f; }));
    ASSERT_TRUE(aura()) << "still shown";
    const glm::vec3 there = avatar(other_player)->instance->position();
    EXPECT_NEAR(aura()->from.x, there.x, 0.01f);
    EXPECT_NEAR(aura()->from.z, there.z, 0.01f);
}

// Start-up's unit lookups know the other players' held items: Gorm's cast glows at the
// tip of the axe in his hand, not at his aim point.
TEST_F(gl_play_started, another_players_cast_glows_at_the_weapon_in_his_hand)
{
    ASSERT_TRUE(player_at(other_player, 2, 0));
    // The session's Gorm holds an item the starter data lacks: give him one it has.
    const auto entry = [] {
        for (net::player_entry& p : state().client.players())
            if (p.id == other_player)
                return &p;
        return static_cast<net::player_entry*>(nullptr);
    };
    ASSERT_TRUE(entry());
    const std::string held = entry()->weapon;
    entry()->weapon = "axe_common";
    entry()->look_changed = true;
    const remote_players::avatar& gorm = *avatar(other_player);
    ASSERT_TRUE(client->frames_until([&] { return gorm.weapon.tip_position().has_value(); }))
        << "the axe is posed in his hand";
    const glm::vec3 tip = *gorm.weapon.tip_position();
    ASSERT_GT(glm::distance(tip, gorm.unit->aim_point()), 0.05f) << "the tip must tell itself from the aim point";
    ASSERT_LT(glm::distance(tip, gorm.unit->aim_point()), 3.0f) << "the tip is within the hand's reach";

    const auto hand_glow = []() -> const spell_particles::entry* {
        for (const spell_particles::entry& e : state().particles->entries())
            if (e.cast_key == int(other_player) && e.at_hand)
                return &e;
        return nullptr;
    };
    client->server().send(zorl::test::world_event_body(3, other_player, 0, 20, "fire_staff", 0, 0, 0, 0));
    ASSERT_TRUE(client->frames_until([&] { return hand_glow() != nullptr; }));
    const glm::vec3 raised = hand_glow()->from - glm::vec3(0, hand_glow()->look.height, 0);
    EXPECT_LT(glm::distance(raised, *gorm.weapon.tip_position()), glm::distance(raised, gorm.unit->aim_point()))
        << "nearer the tip than the aim point";

    client->server().send(zorl::test::world_event_body(3, other_player, 0, 0, "fire_staff", 0, 0, 0, 0));
    EXPECT_TRUE(client->frames_until([&] { return hand_glow() == nullptr; }));
    entry()->weapon = held;
    entry()->look_changed = true;
}

TEST_F(gl_play_started, the_worn_weapons_element_strengthens_spells_of_its_school)
{
    const std::uint32_t rat_id = (1u << 30) + 50;
    client->server().send(zorl::test::monster_spawned_body(rat_id, "plagueratling", 0, -6, "", 100, 100));
    ASSERT_TRUE(client->frames_until([&] { return state().casting.monsters_by_server_id.contains(rat_id); }));
    state().player_bag.set_worn(worn_slot::weapon, bag_slot{"bow_legendary", 1, 0, 0}); // ice

    player& hero = *state().hero.user;
    struct {
        const char* id;
        spell_school school;
        float amount;
    } const cases[] = {{"test_frost", spell_school::frost, 25}, {"test_fire", spell_school::fire, 20}};
    for (const auto& c : cases) {
        spell s;
        s.id = c.id;
        s.school = c.school;
        s.power = 20;
        hero.caster().set_slot(0, s);
        hero.set_target(state().casting.monsters_by_server_id.at(rat_id));
        ASSERT_EQ(hero.try_cast(0, {}), cast_result::started) << c.id;
        hero.caster().update({}, false, 2); // past the global cooldown
    }
    ASSERT_TRUE(client->frames_until([&] { return cast_requests(client->server()).size() >= 2; }));
    const std::vector<cast_request> sent = cast_requests(client->server());
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sent[i].spell, cases[i].id);
        EXPECT_EQ(sent[i].target, rat_id);
        EXPECT_FLOAT_EQ(sent[i].amount, cases[i].amount) << cases[i].id;
    }
    state().player_bag.set_worn(worn_slot::weapon, bag_slot{});
    hero.set_target(nullptr);
    client->server().send(zorl::test::monster_died_body(rat_id, 0));
}

TEST_F(gl_play_started, modal_confirmations_keep_the_games_keys)
{
    vessarine::test::x_display x;
    ASSERT_TRUE(x.open());
    const std::optional<vessarine::test::x_window_found> window = x.find("Vessarine Vevoze");
    ASSERT_TRUE(window);
    ASSERT_TRUE(client->frames_until([&] {
        x.focus(window->id);
        return x.has_focus(window->id);
    }));
    client->frame(); // the window hears of its focus
    client->frame();

    state().player_bag.add("bow_legendary", 1);
    const int bows = state().player_bag.count_any_level("bow_legendary");
    state().bag_window.set_open(true);
    client->frame();
    unsigned slot = 0;
    while (slot < bag::slot_count && state().player_bag.slot(slot).id != "bow_legendary")
        ++slot;
    ASSERT_LT(slot, bag::slot_count);
    const ImVec2 from = state().bag_window.slot_centre(slot);
    // Dragged out of the bag onto the ground; two frames after each event, so that the
    // interface has it before the next one.
    const auto then_frames = [] {
        client->frame();
        client->frame();
    };
    const int to_x = state().window->width / 4, to_y = state().window->height / 2;
    x.move_to(window->id, int(from.x), int(from.y));
    then_frames();
    x.button(window->id, int(from.x), int(from.y), true);
    then_frames();
    for (int step = 1; step <= 8; ++step) {
        x.move_to(window->id, int(from.x + (float(to_x) - from.x) * float(step) / 8),
                  int(from.y + (float(to_y) - from.y) * float(step) / 8));
        then_frames();
    }
    x.button(window->id, to_x, to_y, false);
    ASSERT_TRUE(client->frames_until([] { return state().bag_window.throw_confirming(); }));

    const auto press = [&](KeySym key) {
        x.key(window->id, key, true);
        then_frames();
        x.key(window->id, key, false);
        then_frames();
    };
    press(XK_b);
    EXPECT_TRUE(state().bag_window.is_open()) << "the bag's key does nothing while the confirmation is up";
    EXPECT_TRUE(state().bag_window.throw_confirming());
    press(XK_Escape);
    EXPECT_FALSE(state().bag_window.throw_confirming());
    EXPECT_TRUE(state().bag_window.is_open());
    EXPECT_FALSE(state().interface.windows.menu.is_open()) << "nor does Escape reach the game";
    EXPECT_EQ(state().player_bag.count_any_level("bow_legendary"), bows) << "kept";
    state().bag_window.set_open(false);
    then_frames();

    // The trader's trade dialog is modal too: it waits for its buttons.
    market_counter& counter = state().interface.counter;
    const trader* merchant = find_trader("merchant");
    ASSERT_NE(merchant, nullptr);
    ASSERT_FALSE(merchant->stock.empty());
    counter.open(merchant);
    counter.begin_trade(true, merchant->stock.front(), 0, 1);
    then_frames();
    ASSERT_EQ(counter.step(), 2);
    press(XK_b);
    EXPECT_FALSE(state().bag_window.is_open()) << "the bag's key does nothing while the trade dialog is up";
    press(XK_Escape);
    EXPECT_EQ(counter.step(), 2) << "the dialog stays until a button answers it";
    EXPECT_FALSE(state().interface.windows.menu.is_open()) << "Escape does not open the menu under the dialog";
    counter.close();
    then_frames();
    EXPECT_FALSE(state().interface.windows.menu.is_open());
    press(XK_Escape);
    EXPECT_TRUE(state().interface.windows.menu.is_open()) << "with the dialog gone, Escape reaches the game again";
    state().interface.windows.menu.set_open(false);
    then_frames();
}

} // namespace
