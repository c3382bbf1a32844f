// The per-frame interface as the engine calls it, under the GL fixture, with a real
// net client playing against the loopback game server: a scripted session whose
// sends the server logs (a level line once, a letter notice once, a purchase at a
// trader, a guild master on election day, a disconnect), the steps between the
// panels (guild news, the party, a blessing taken off, a walk away from a window),
// and a saved picture of the whole HUD with its world overlays over a lit scene.
#include "game/ui/interface_frame.h"

#include "engine/gpu/texture.h"
#include "engine/render/renderer_2d.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/mesh_instance_3d.h"
#include "game/data/quests.h"
#include "game/items/item_defs.h"
#include "game/main/ui/ui_outside_text.h"
#include "game/net/message_reader.h"
#include "game/ui/hud_layout.h"
#include "game/ui/interface_frame_pending.h"
#include "game/ui/toolbar.h"
#include "game/ui/toolbar_requests.h"
#include "game/ui/townsfolk_services.h"
#include "game/world/monster.h"
#include "tests/game/ui/interface_frame_fixture.h"
#include "tests/game/ui/item_windows_fixture.h"
#include "tests/support/gl_test.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/imgui_picture.h"
#include "tests/support/lit_scene.h"
#include "tests/support/paths.h"
#include "tests/support/server_messages.h"
#include "tests/support/test_game_server.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <thread>

namespace vessarine {
namespace {

using zorl::test::bytes;
using zorl::test::rgba8;
using zorl::test::squeezed;

class gl_interface_frame : public zorl::test::gl_test {
protected:
    void SetUp() override
    {
        gl_test::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        allow_cached_gpu_objects(); // the chest model and the font atlas stay for the process
        test::load_fixture_items();
        item_defs().push_back(test::fixture_item("arrow", "Arrow", item_kind::material, rarity::common, 7, 50));
        assets.write(chest_field::model_name, zorl::test::crate_gltf().glb());
        renderer = std::make_shared<zorl::renderer_2d>("shader/ui_vert.glsl", "shader/ui_frag.glsl");
        f = std::make_unique<test::interface_fixture>(renderer, assets.path().string());
        ASSERT_TRUE(ui.use_game_fonts());
        f->host.ui = &ui;
        f->terrain = std::make_shared<zorl::terrain_3d>(8, 100.0f);
        auto camera = std::make_shared<zorl::camera>();
        camera->set_position({0, 3, 12});
        f->scene->set_camera(camera);
        f->hero_bag.set_wearer("rogue", test::fixture_attributes(10, 10, 10, 10));
        f->hero_bag.set_coins(100);
        f->make_hero({0, 0, 0});
        f->record.auto_loot = false;
    }
    void TearDown() override
    {
        if (f)
            f->client.stop();
        f.reset();
        renderer.reset();
        item_defs().clear();
        gl_test::TearDown();
    }

    template <class F>
    bool pump_until(F done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            f->client.apply_received();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Signs in and enters the world; the world's state (two players, a party, a
    // letter, a guild, a market page) has arrived.
    void enter_world()
    {
        net::client& c = f->client;
        c.connect("127.0.0.1", server.port());
        ASSERT_TRUE(pump_until([&] { return c.state() == net::connection_state::connected; }));
        c.send_login("ardo", "secret");
        ASSERT_TRUE(pump_until([&] { return !c.characters().empty(); }));
        c.send_enter_world(c.characters()[0].id);
        ASSERT_TRUE(pump_until([&] { return c.state() == net::connection_state::playing; }));
        ASSERT_TRUE(pump_until([&] { return !c.market_offers().empty(); }));
    }

    // One frame as the engine calls it.
    void frame(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            f->client.apply_received();
            interface_frame(f->context);
        }
    }

    std::size_t log_count(const std::string& text) const
    {
        return static_cast<std::size_t>(std::count_if(f->log.lines().begin(), f->log.lines().end(),
                                                      [&](const log_line& l) { return l.text == text; }));
    }

    // The requests the server has logged, once a marker sent now has arrived: so
    // nothing sent before it is still on its way.
    std::vector<bytes> requests_so_far()
    {
        const std::string marker = "marker" + std::to_string(++markers);
        f->client.send_drink(marker);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<bytes> seen = log->requests();
            for (const bytes& b : seen) {
                net::message_reader r(b);
                if (r.kind() == net::message_kind::drink && r.get_string() == marker)
                    return seen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the marker never arrived";
        return {};
    }
    std::vector<bytes> of_kind(net::message_kind kind)
    {
        std::vector<bytes> out;
        for (const bytes& b : requests_so_far())
            if (!b.empty() && net::message_kind(b[0]) == kind)
                out.push_back(b);
        return out;
    }

    bool wait_for(net::message_kind kind)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const bytes& b : log->requests())
                if (!b.empty() && net::message_kind(b[0]) == kind)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Clicks the last place the text is drawn, after a frame that shows it.
    void click_text(const std::string& text)
    {
        frame(3); // a window sized to its content settles over its first frames
        ImVec2 at;
        ASSERT_TRUE(ui.text_centre(text, at, -1)) << text << " in " << ui.drawn_text();
        ui.mouse(at, false);
        frame();
        ui.mouse(at, true);
        frame();
        ui.mouse(at, false);
        frame();
    }

    std::shared_ptr<zorl::test::session_log> log = std::make_shared<zorl::test::session_log>();
    zorl::test::test_game_server server{zorl::test::scripted_session(log, false)};
    zorl::test::temp_dir assets;
    zorl::test::imgui_frame ui{ImVec2(1280, 800)};
    std::shared_ptr<zorl::renderer_2d> renderer;
    std::unique_ptr<test::interface_fixture> f;
    int markers = 0;
};

TEST_F(gl_interface_frame, a_scripted_session_sends_what_the_player_asked_for)
{
    ASSERT_NO_FATAL_FAILURE(enter_world());
    net::client& c = f->client;

    // Playing without a hero or terrain: not even an ImGui frame.
    const std::shared_ptr<player> hero = f->hero;
    f->hero.reset();
    const int frames_before = ImGui::GetFrameCount();
    frame();
    EXPECT_EQ(ImGui::GetFrameCount(), frames_before);
    f->hero = hero;

    // The first world frame logs no level; a later rise logs it once.
    c.apply_body(test::experience_body(4));
    frame(2);
    EXPECT_EQ(log_count("level 4"), 0u);
    c.apply_body(test::experience_body(5));
    frame(3);
    EXPECT_EQ(log_count("level 5"), 1u);

    // The letter list of the world raised nothing; two newer letters raise one notice,
    // for the newest.
    EXPECT_EQ(f->last_letter, 900);
    c.apply_body(test::letters_body({{951, "Gorm", false}, {950, "Hild", false}, {900, "Mira", false}}));
    frame(3);
    EXPECT_EQ(log_count("A letter has come from Gorm"), 1u);
    EXPECT_EQ(log_count("A letter has come from Hild"), 0u);
    EXPECT_EQ(log_count("A letter has come from Mira"), 0u);

    // A purchase at the merchant: talking opens the counter and the bag, the counter's
    // request reaches the trader-buy sender.
    f->add_npc("Hedda", "merchant", {1, 0, 1}, 4);
    EXPECT_EQ(talk_to_nearest_npc(f->context), npc_service::trader);
    EXPECT_TRUE(f->bag_window.is_open());
    // The bag opens above the toolbar, which the game master's row raises over the
    // bar's zone into the bag's column.
    frame(2);
    const ImGuiWindow* bag_window = ImGui::FindWindowByName("###Bag");
    ASSERT_NE(bag_window, nullptr);
    ASSERT_TRUE(c.is_game_master());
    EXPECT_LE(bag_window->Pos.y + bag_window->Size.y, f->tools.window_position().y)
        << "the bag over the toolbar at " << f->tools.window_position().y;
    ASSERT_NO_FATAL_FAILURE(click_text("Arrow"));
    EXPECT_EQ(f->counter.step(), 1) << ui.drawn_text();
    ASSERT_NO_FATAL_FAILURE(click_text("Next"));
    EXPECT_EQ(f->counter.step(), 2) << ui.drawn_text();
    ASSERT_NO_FATAL_FAILURE(click_text("Buy"));
    EXPECT_EQ(f->counter.step(), 0) << ui.drawn_text();
    const auto buys = of_kind(net::message_kind::trader_buy);
    ASSERT_EQ(buys.size(), 1u);
    net::message_reader buy(buys[0]);
    EXPECT_EQ(buy.get_string(), "merchant");
    EXPECT_EQ(buy.get_string(), "arrow");
    EXPECT_EQ(buy.get_u32(), 1u);

    // A chest in reach is looted before any townsperson is talked to.
    ASSERT_TRUE(f->chests.spawn_with_id(77, {0.5f, 0, 0}, loot{{}, 5}, true));
    EXPECT_EQ(talk_to_nearest_npc(f->context), npc_service::loot);
    const auto loots = of_kind(net::message_kind::take_loot);
    ASSERT_EQ(loots.size(), 1u);
    net::message_reader take(loots[0]);
    EXPECT_EQ(take.get_u32(), 77u);

    // On election day the guild master opens the guild window on its election tab.
    f->counter.close();
    f->hero->place({40, 0, 40});
    f->add_npc("Orm", "guild", {41, 0, 40}, 4);
    c.apply_body(test::warchiefs_body(0, 3600));
    frame();
    EXPECT_NE(squeezed(ui.drawn_text()).find("ELECTIONDAY"), std::string::npos) << ui.drawn_text();
    EXPECT_EQ(talk_to_nearest_npc(f->context), npc_service::guild_election);

    // Disconnect: the monsters and the chests go, the client leaves the world, and
    // the next frame draws nothing (there is no front screen here); asked for
    auto wolf = std::make_shared<monster>("wolf", nullptr, glm::vec3(3, 0, 3), "", "", "", "", "", 50, 1);
    f->units.add(wolf);
    ASSERT_TRUE(f->chests.spawn_with_id(78, {9, 0, 9}, loot{{}, 3}, true));
    // through the menu that the toolbar's options button opens.
    f->windows.guild.set_open(false);
    carry_out_toolbar_action(f->context, toolbar_options);
    ASSERT_NO_FATAL_FAILURE(click_text("Disconnect"));
    EXPECT_FALSE(f->windows.menu.is_open());
    EXPECT_EQ(f->chests.count(), 0u);
    EXPECT_TRUE(std::none_of(f->units.all().begin(), f->units.all().end(),
                             [](const std::shared_ptr<unit>& u) { return dynamic_cast<monster*>(u.get()); }));
    EXPECT_EQ(c.state(), net::connection_state::logged_in);
    // Out of the world the marker of requests_so_far is not sent: wait for the request.
    EXPECT_TRUE(wait_for(net::message_kind::leave_world));
    const int frames_then = ImGui::GetFrameCount();
    interface_frame(f->context);
    EXPECT_EQ(ImGui::GetFrameCount(), frames_then);
    // last_level and last_letter live on for the run.
    EXPECT_EQ(f->last_level, 5);
    EXPECT_EQ(f->last_letter, 951);
}

// The steps the frame takes between its panels: the guild's news to the log and the
// guild window, the party to the unit list, a blessing taken off to the server, and
// the appearance window closed once the hero walks past twice the reach.
TEST_F(gl_interface_frame, the_frame_carries_news_the_party_a_take_off_and_a_walk_away)
{
    ASSERT_NO_FATAL_FAILURE(enter_world());
    net::client& c = f->client;

    net::message_writer news(net::message_kind::guild_news);
    news.put_string("Ivo joined the guild.");
    c.apply_body(news.bytes());
    EXPECT_TRUE(f->units.party().empty());
    frame();
    ASSERT_EQ(log_count("Ivo joined the guild."), 1u);
    const auto line = std::find_if(f->log.lines().begin(), f->log.lines().end(),
                                   [](const log_line& l) { return l.text == "Ivo joined the guild."; });
    EXPECT_EQ(line->colour.x, 0.85f);
    EXPECT_EQ(line->colour.y, 0.82f);
    EXPECT_EQ(line->colour.z, 0.72f);
    EXPECT_EQ(f->windows.guild.news, "Ivo joined the guild.");
    frame();
    EXPECT_EQ(log_count("Ivo joined the guild."), 1u) << "the news is taken once";

    // The party roster of the world (Gorm) is the unit list's party.
    ASSERT_FALSE(c.party().empty());
    EXPECT_EQ(f->units.party(), std::vector<std::uint32_t>{c.party()[0].unit_id});

    // A blessing double-clicked in the strip under the player frame is asked off.
    status_effect song;
    song.kind = status_kind::might;
    song.id = "song";
    song.seconds_left = 60;
    f->hero->effects().add(song);
    const ImVec2 icon(27 + 12, 120);
    frame();
    for (const bool down : {true, false, true, false}) {
        ui.mouse(icon, down);
        frame();
    }
    const auto cancels = of_kind(net::message_kind::cancel_status);
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(net::message_reader(cancels[0]).get_string(), "song");

    // The appearance window of a townsperson 3 m in reach stays open at 6 m on the
    // ground (whatever the height) and closes beyond.
    f->appearance_spot = {10, 0, 0};
    f->appearance_reach = 3;
    f->windows.appearance.open("Vela");
    f->hero->place({16, 40, 0});
    frame();
    EXPECT_TRUE(f->windows.appearance.is_open());
    f->hero->place({16.1f, 0, 0});
    frame();
    EXPECT_FALSE(f->windows.appearance.is_open());
}

// The layers from the back: the world's labels (on the interface's background list),
// the HUD's pictures over them, the HUD's texts, then every window, and the bar's key
// labels in front of all; the options window opens clear of them. Each check draws
// the frame twice, with and without the thing in question, and compares the pixels
// where it lies.
TEST_F(gl_interface_frame, the_hud_lies_over_the_labels_on_the_world_and_under_the_windows)
{
    ASSERT_NO_FATAL_FAILURE(enter_world());
    // The smallest window, where the options window reached down over the bar.
    const glm::vec2 size(900, 560);
    f->host.size = size;
    ImGui::GetIO().DisplaySize = ImVec2(size.x, size.y);
    zorl::test::panel_picture picture(int(size.x), int(size.y));
    ASSERT_TRUE(picture.ok());
    const auto drawn = [&](const std::string& name) {
        frame(2);
        picture.new_frame();
        frame();
        return picture.render(name, rgba8{40, 60, 40, 255});
    };
    // The largest change of a colour channel between the two pictures in the box.
    const auto change_in = [&](const std::vector<rgba8>& a, const std::vector<rgba8>& b, ImVec2 min, ImVec2 max) {
        int largest = 0;
        for (int y = int(min.y); y < int(max.y); ++y)
            for (int x = int(min.x); x < int(max.x); ++x) {
                const rgba8 p = a[std::size_t(y) * std::size_t(size.x) + std::size_t(x)];
                const rgba8 q = b[std::size_t(y) * std::size_t(size.x) + std::size_t(x)];
                largest = std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            }
        return largest;
    };

    // A townsperson whose name stands on the mana meter (108, 76)..(346, 88), seen
    // from a camera low over the ground.
    f->scene->camera()->set_position({0, 0.5f, 12});
    glm::vec3 spot(0.0f);
    float nearest = 1e9f;
    for (float x = -20; x <= 20; x += 0.25f)
        for (float z = -30; z <= 8; z += 0.25f) {
            glm::vec2 at;
            if (!f->scene->camera()->world_to_screen({x, 1.9f, z}, size, at))
                continue;
            const float d = glm::distance(at, glm::vec2(227, 94));
            if (d < nearest && glm::length(glm::vec2(x, z)) < 45) {
                nearest = d;
                spot = {x, 0, z};
            }
        }
    f->add_npc("Hedda Longname", "villager", spot, 4);
    const std::vector<rgba8> with_name = drawn("gl_interface_frame_layers_name_under_the_meter");
    ImVec2 name_min, name_max;
    ASSERT_TRUE(ui.text_rect("HeddaLongname", name_min, name_max)) << ui.drawn_text();
    ASSERT_LT(name_min.y, 87.0f);
    ASSERT_GT(name_max.y, 77.0f);
    f->current_level.npcs.clear();
    const std::vector<rgba8> without_name = drawn("gl_interface_frame_layers_no_name");
    EXPECT_EQ(change_in(with_name, without_name, ImVec2(std::max(name_min.x, 109.0f), 77),
                        ImVec2(std::min(name_max.x, 345.0f), 87)),
              0)
        << "the name shows over the mana meter";

    // The options window opens above the bar, clear of its names and key labels (which
    // stand in front of every window): its Back button is never under them.
    carry_out_toolbar_action(f->context, toolbar_options);
    ASSERT_NO_FATAL_FAILURE(click_text("Options"));
    ui.mouse(ImVec2(4, 4), false); // no tooltip of what now lies under the pointer
    const std::vector<rgba8> with_labels = drawn("gl_interface_frame_layers_options_above_the_bar");
    ImVec2 options_min, options_max;
    ASSERT_TRUE(ui.window_rect("Options", options_min, options_max));
    EXPECT_LE(options_max.y, hud::bar_zone(size).min.y) << "the options window reaches over the bar";
    const glm::vec2 third_slot = hud::slot_position(size, 2);
    const auto third_key_label = [&] {
        for (const auto& g : ui.drawn_glyphs())
            if (g.codepoint == '3' && std::abs(g.centre.x - third_slot.x - 7) < 6 &&
                std::abs(g.centre.y - third_slot.y - 10) < 8)
                return true;
        return false;
    };
    EXPECT_TRUE(third_key_label());
    f->context.keyboard_hints = false;
    const std::vector<rgba8> without_labels = drawn("gl_interface_frame_layers_options_without_labels");
    EXPECT_FALSE(third_key_label());
    EXPECT_GT(change_in(with_labels, without_labels, ImVec2(third_slot.x, third_slot.y),
                        ImVec2(third_slot.x + 16, third_slot.y + 20)),
              120)
        << "the bar's key label is not drawn";
    EXPECT_EQ(change_in(with_labels, without_labels, options_min, options_max), 0)
        << "the bar's labels reach into the options window";
    f->context.keyboard_hints = true;
}

// At the window's first size the chat window stands beside the bar, clear of it; a
// window the player drags over the bar has the bar's key labels in front of it.
TEST_F(gl_interface_frame, the_bars_key_labels_lie_in_front_of_a_window_dragged_over_them)
{
    ASSERT_NO_FATAL_FAILURE(enter_world());
    zorl::test::panel_picture picture(1280, 800);
    ASSERT_TRUE(picture.ok());
    const auto drawn = [&](const std::string& name) {
        frame(2);
        picture.new_frame();
        frame();
        return picture.render(name, rgba8{40, 60, 40, 255});
    };
    const glm::vec2 first = hud::slot_position(f->host.size, 0);
    quests().clear();
    quests().push_back({"wolves", "Wolves", "Hunt them.", "", false});
    pending::open_quest_dialog(f->context, "Tam", quests()[0], 0);
    frame(2);
    ImGui::SetWindowPos("###quest_dialog", ImVec2(first.x - 40, first.y - 60));
    const std::vector<rgba8> with_labels = drawn("gl_interface_frame_key_label_over_a_window");
    ImVec2 chat_min, chat_max, dialog_min, dialog_max;
    ASSERT_TRUE(ui.window_rect("chat", chat_min, chat_max)) << ui.drawn_text();
    EXPECT_LE(chat_max.x, hud::bar_zone(f->host.size).min.x) << "the chat window reaches the bar";
    ASSERT_TRUE(ui.window_rect("quest_dialog", dialog_min, dialog_max));
    ASSERT_LT(dialog_min.x, first.x);
    ASSERT_GT(dialog_max.y, first.y + 20) << "the dialogue is not over the bar";
    f->context.keyboard_hints = false;
    const std::vector<rgba8> without_labels = drawn("gl_interface_frame_no_key_label_over_a_window");
    f->context.keyboard_hints = true;
    // The "1" at the slot's corner: light glyph pixels where the dialogue's dark
    // background lies without it.
    int lit = 0;
    for (int y = int(first.y) + 2; y < int(first.y) + 18; ++y)
        for (int x = int(first.x) + 3; x < int(first.x) + 14; ++x) {
            const rgba8 p = with_labels[std::size_t(y) * 1280 + std::size_t(x)];
            const rgba8 q = without_labels[std::size_t(y) * 1280 + std::size_t(x)];
            lit += p.r > 180 && p.g > 170 && p.r > q.r + 80 ? 1 : 0;
        }
    EXPECT_GT(lit, 8) << "the dialogue covers slot 1's key label";
    f->windows.quest.close();
    quests().clear();
}

// Close to a Warchief's statue its label hangs high: it stays whole on screen and
// clear of the player frame, through whose panel it showed.
TEST_F(gl_interface_frame, a_statue_label_stays_whole_on_screen_and_off_the_player_frame)
{
    ASSERT_NO_FATAL_FAILURE(enter_world());
    const glm::vec2 size = f->host.size;
    zorl::test::panel_picture picture(int(size.x), int(size.y));
    ASSERT_TRUE(picture.ok());
    const auto drawn = [&](const std::string& name) {
        frame(2);
        picture.new_frame();
        frame();
        return picture.render(name, rgba8{40, 60, 40, 255});
    };
    // A spot whose label point comes to (190, 24): its title would start above the top
    // edge, over the player frame (20, 20)..(356, 138).
    glm::vec3 spot(0.0f);
    float nearest = 1e9f;
    for (float x = -20; x <= 20; x += 0.1f)
        for (float z = -30; z <= 8; z += 0.1f) {
            glm::vec2 at;
            if (!f->scene->camera()->world_to_screen({x, 6.0f, z}, size, at))
                continue;
            const float d = glm::distance(at, glm::vec2(190, 24));
            if (d < nearest && glm::length(glm::vec2(x, z)) < 60) {
                nearest = d;
                spot = {x, 6.0f, z};
            }
        }
    ASSERT_LT(nearest, 4.0f);
    const std::vector<rgba8> without = drawn("gl_interface_frame_no_statue_label");
    f->statue_labels.push_back({spot, "Warchief of the Humans", "Ulla"});
    const std::vector<rgba8> with = drawn("gl_interface_frame_statue_label_up_close");
    ImVec2 title_min, title_max, name_min, name_max;
    ASSERT_TRUE(ui.text_rect("WarchiefoftheHumans", title_min, title_max)) << ui.drawn_text();
    ASSERT_TRUE(ui.text_rect("Ulla", name_min, name_max));
    EXPECT_GE(title_min.y, hud::player_frame_bottom()) << "the title hangs under the player frame";
    EXPECT_GT(name_min.y, title_max.y - 2);
    // The player frame is as it was without the label; the label's ink is below it.
    int changed = 0, ink = 0;
    for (int y = 0; y < int(size.y); ++y)
        for (int x = 20; x < 356; ++x) {
            const rgba8 p = with[std::size_t(y) * std::size_t(size.x) + std::size_t(x)];
            const rgba8 q = without[std::size_t(y) * std::size_t(size.x) + std::size_t(x)];
            const bool differs = std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30;
            if (y < int(hud::player_frame_bottom()))
                changed += differs ? 1 : 0;
            else
                ink += differs ? 1 : 0;
        }
    EXPECT_EQ(changed, 0) << "the statue's label shows in the player frame";
    EXPECT_GT(ink, 100);
}

// Text from outside as the windows draw it: guild news whose line break would start
// a line of its own in the log, and a name of 4,000 letters that would cross the
// screen over a player's head and fill the chat window, once as a sender.
TEST_F(gl_interface_frame, text_from_outside_keeps_to_one_line_and_a_names_length)
{
    ASSERT_NO_FATAL_FAILURE(enter_world());
    net::client& c = f->client;
    net::message_writer news(net::message_kind::guild_news);
    news.put_string("Ivo joined\r\nthe guild.");
    c.apply_body(news.bytes());
    const std::string long_name(4000, 'W');
    c.apply_body(zorl::test::player_joined_body(31, long_name, 2, 2));
    c.apply_body(zorl::test::chat_body(0, long_name, "hello"));
    for (const chat_line& line : c.take_chat_lines())
        f->chat.log.add(line);

    zorl::test::panel_picture picture(1280, 800);
    ASSERT_TRUE(picture.ok());
    frame(2);
    picture.new_frame();
    frame();
    const std::vector<rgba8> drawn = picture.render("gl_interface_frame_outside_text", rgba8{40, 60, 40, 255});

    EXPECT_EQ(log_count("Ivo joined the guild."), 1u);
    ImVec2 news_min, news_max;
    ASSERT_TRUE(ui.text_rect("Ivojoinedtheguild.", news_min, news_max)) << ui.drawn_text();
    EXPECT_LT(news_max.y - news_min.y, 1.5f * ImGui::GetTextLineHeight()) << "the news took two lines";
    EXPECT_EQ(f->windows.guild.news, "Ivo joined the guild.");

    // The sender as the chat keeps it, and the name over the head: its letters (each
    // drawn several times, for its outline) reach across a part of the screen only.
    ASSERT_FALSE(f->chat.log.lines().empty());
    const std::string& sender = f->chat.log.lines().back().sender;
    EXPECT_TRUE(sender == std::string(ui::name_characters, 'W') + "...") << sender.size() << " bytes";
    ImVec2 chat_min, chat_max;
    ASSERT_TRUE(ui.window_rect("chat", chat_min, chat_max));
    // The row with the most of them ("<Wolves>" has one too).
    std::map<int, std::vector<float>> rows;
    for (const auto& g : ui.drawn_glyphs()) {
        const bool in_chat = g.centre.x >= chat_min.x && g.centre.x <= chat_max.x && g.centre.y >= chat_min.y &&
            g.centre.y <= chat_max.y;
        if (g.codepoint == 'W' && !in_chat)
            rows[int(std::lround(g.centre.y / 4))].push_back(g.centre.x);
    }
    ASSERT_FALSE(rows.empty()) << ui.drawn_text();
    const auto label = std::max_element(rows.begin(), rows.end(),
                                        [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
    const float row = float(label->first * 4);
    const float left = *std::min_element(label->second.begin(), label->second.end());
    const float right = *std::max_element(label->second.begin(), label->second.end());
    ASSERT_LT(left, right) << ui.drawn_text();
    EXPECT_LT(right - left, 640.0f);
    // The label's row is the world's colour at both sides of the screen, where a
    // name as long as it came would have reached.
    for (const int x : {8, 1272}) {
        const rgba8 p = drawn[std::size_t(row) * 1280 + std::size_t(x)];
        EXPECT_EQ(p, (rgba8{40, 60, 40, 255})) << "at " << x;
    }
}

TEST_F(gl_interface_frame, the_whole_hud_with_its_world_overlays)
{
    ASSERT_NO_FATAL_FAILURE(enter_world());
    net::client& c = f->client;
    c.apply_body(test::experience_body(12, "", 2));
    c.apply_body(zorl::test::player_joined_body(30, "%s%n##x", 2, 2));
    c.apply_body(test::warchiefs_body(0, 3600));
    quests().clear();
    quests().push_back({"wolves", "Wolves", "Hunt them.", "", false});
    f->add_npc("Tam", "quest", {-3, 0, 4}, 3, "wolves");
    f->current_level.portals.push_back({"gate", "", {4, 0, 2}, 3, {0.2f, 0.9f, 0.4f}, 2, "woods/edge", ""});
    f->bubbles["Ardo"] = {"well met", f->host.now + 5};
    f->bubbles["Gone"] = {"too late", f->host.now}; // ends exactly now: erased
    f->banner_text = "The gates open";
    f->banner_until = f->host.now + 5;
    f->statue_labels.push_back({{-6, 3, -4}, "Warchief of the humans", "Ulla"});

    // The level under it: lit ground and two boxes, sunlit from the front left.
    const std::shared_ptr<zorl::shader> lit = zorl::test::lit_shader();
    const auto place = [&](const std::shared_ptr<zorl::mesh_3d>& mesh, const glm::vec3& at) {
        auto instance = std::make_shared<zorl::mesh_instance_3d>(mesh);
        f->scene->add_child(instance); // first: joining the scene gives it the scene's program
        instance->set_shader(lit);
        instance->set_material(zorl::test::plain_material(1.0f, true));
        instance->set_position(at);
    };
    place(zorl::test::ground_mesh(80, {0.35f, 0.6f, 0.3f}), {0, 0, 0});
    const glm::vec3 box_at{1.5f, 1, -2}; // left of the log, which stands over the bar's right
    place(zorl::test::box_mesh({0.85f, 0.25f, 0.2f}, glm::vec3(2)), box_at);
    place(zorl::test::box_mesh({0.85f, 0.25f, 0.2f}, glm::vec3(2)), {-7, 1, -8});
    auto sun = std::make_shared<zorl::light>();
    sun->set_rotation({50.0f, 30.0f, 0.0f});
    sun->set_ambient(glm::vec3(0.35f));
    f->scene->set_light(sun);
    zorl::renderer_3d world_renderer(nullptr);
    zorl::render_texture world;
    ASSERT_TRUE(world.resize(1280, 800));
    world_renderer.render_to_texture(f->scene, world, glm::vec4(0.55f, 0.7f, 0.9f, 1.0f));

    zorl::test::panel_picture picture(1280, 800);
    ASSERT_TRUE(picture.ok());
    frame(2);
    picture.new_frame();
    frame();
    picture.render("gl_interface_frame_full_hud", rgba8{0, 0, 0, 255}, [&] {
        // The world frame first, as the engine draws it before the interface; the
        // interface's render draws the HUD's pictures the frame kept.
        GLint drawn_into = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn_into);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, world.framebuffer());
        glBlitFramebuffer(0, 0, 1280, 800, 0, 0, 1280, 800, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(drawn_into));
    });
    // The level shows through where no window is: the sky above the horizon, the lit
    // ground below it and the box in its red, brighter on its sunlit side.
    const auto seen_at = [&](const glm::vec3& point) {
        glm::vec2 at(0.0f);
        EXPECT_TRUE(f->scene->camera()->world_to_screen(point, f->host.size, at));
        return picture.at(int(at.x), int(at.y));
    };
    const rgba8 ground = seen_at({-2, 0, -12});
    EXPECT_GT(ground.g, ground.r + 20) << ground;
    EXPECT_GT(ground.g, ground.b + 20) << ground;
    const rgba8 front = seen_at(box_at + glm::vec3(0, 0.2f, 1.0f));
    const rgba8 sunlit = seen_at(box_at + glm::vec3(-1.0f, 0.2f, 0.5f));
    EXPECT_GT(front.r, 2 * front.g) << front;
    EXPECT_GT(sunlit.r, 2 * sunlit.g) << sunlit;
    EXPECT_GT(sunlit.r, front.r + 30) << sunlit << " against " << front;
    const rgba8 sky = picture.at(640, 140);
    EXPECT_GT(sky.b, 180) << sky;

    const std::string drawn = squeezed(ui.drawn_text());
    for (const char* text : {"%s%n##x", "Ardo", "<Wolves>", "wellmet", "ELECTIONDAY", "1h0minleft", "Tam", "?",
                             "towoods/edge", "Thegatesopen", "Warchiefofthehumans", "Ulla", "Warchiefintheworld"})
        EXPECT_NE(drawn.find(text), std::string::npos) << text << " in " << drawn;
    EXPECT_EQ(drawn.find("toolate"), std::string::npos);
    EXPECT_EQ(f->bubbles.count("Gone"), 0u);

    // The toolbar's dark squares (no icon files here) on the right, above the bar's
    // zone where the game master's row is too long to stand beside the bar, the skills
    // button with its red badge for the points to spend.
    const glm::vec2 bar_at = f->tools.window_position();
    const float pad_y = ImGui::GetStyle().WindowPadding.y;
    const rgba8 square = picture.at(int(bar_at.x + 8 + 19), int(bar_at.y + pad_y + 19));
    EXPECT_LT(square.r, 70) << square;
    EXPECT_GT(bar_at.x, 700);
    EXPECT_GT(bar_at.y, 500);
    EXPECT_LE(bar_at.y + f->tools.window_size().y, hud::bar_zone(f->host.size).min.y);
    const float b = toolbar::button_side, step = b + 5;
    const rgba8 badge = picture.at(int(bar_at.x + 8 + 3 * step + b - 0.12f * b - 4), int(bar_at.y + pad_y + 0.12f * b));
    EXPECT_GT(badge.r, 150) << badge;
    EXPECT_LT(badge.g, 90) << badge;
    // The player frame's health meter in its red.
    const rgba8 health = picture.at(108 + 40, 50 + 12);
    EXPECT_GT(health.r, 120) << health;
    quests().clear();
}

} // namespace
} // namespace vessarine
