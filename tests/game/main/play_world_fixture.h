// The world of play's real objects in a real GL context, with the real network client
// talking to the loopback game server: a town and a wood level on flat ground, a rat in
// the catalogue, and the steps to sign in and enter the world as Ardo the rogue. The
// suites over the server's state and over the world around the player share it.
#pragma once

// The support headers spell engine types zorl::... inside zorl::test, which the class
// zorl::zorl (declared with play's state) would hide, so they come first.
#include "tests/support/avatar_world.h"
#include "tests/support/box_gltf.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/paths.h"
#include "tests/support/renderer_test.h"
#include "tests/support/server_messages.h"
#include "tests/support/test_game_server.h"

#include "engine/model/gltf_instance_3d.h"
#include "engine/platform/input_handler_glfw.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/third_person_camera.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/catalogue.h"
#include "game/items/item_defs.h"
#include "game/level/level_writer.h"
#include "game/main/play_state.h"
#include "game/main/play_world.h"
#include "game/world/monster.h"
#include "game/world/player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace play_world_support {

using namespace vessarine;

inline constexpr std::uint32_t rat_id = (1u << 30) + 40;

class play_world_fixture : public ::zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        renderer_test::SetUp();
        if (!window)
            return;
        ::zorl::test::write_avatar_assets(assets);
        assets.write(chest_field::model_name, ::zorl::test::crate_gltf().glb());
        assets.write("monsters/rat.gltf",
                     ::zorl::test::box_gltf({0.8f, 0.2f, 0.2f}, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, {"Idle", "Walk"}));
        catalogue_entry rat;
        rat.name = "rat";
        rat.display_name = "Sewer rat";
        rat.model_path = "monsters/rat.gltf";
        rat.flying = false;
        rat.max_health = 40;
        catalogue().push_back(rat);
        item_def fang;
        fang.id = "fang";
        fang.name = "Wolf fang";
        item_defs().push_back(fang);
        write_level("town/square", 5);
        write_level("woods/edge", -5);

        state = std::make_unique<play_state>();
        play_state& s = *state;
        s.assets_folder = assets.path().string();
        s.levels_folder = levels.path().string();
        s.world_scene = scene;
        s.dresser.emplace(s.assets_folder);
        s.level_view.emplace(scene, s.assets_folder);
        s.chests.emplace(scene, s.assets_folder);
        s.main_hand.emplace(scene, s.assets_folder);
        s.off_hand.emplace(scene, s.assets_folder);
        s.camera = std::make_shared<::zorl::third_person_camera>();
        scene->set_camera(s.camera);
        s.units.set_events(&s.events);
        s.events.listen([this](const world_event& e) { heard.push_back(e); });
        s.hero.dress = [&s](character_class_id id, faction side, rarity tier, const std::string& body) {
            return s.dresser->dress(id, side, tier, body);
        };
        s.hero.scene = scene;
        s.hero.units = &s.units;
        s.hero.gear = &s.player_bag;
        s.others.client = &s.client;
        s.others.scene = scene;
        s.others.units = &s.units;
        s.others.wardrobe = &*s.dresser;
        s.others.held_item_text = s.assets_folder;
        s.others.local_player = &s.hero.user;
        // The listeners' in-world test asks the front screen whether the world shows.
        s.front.emplace(s.client, "");
    }

    void TearDown() override
    {
        if (window && state) {
            state->client.stop();
            for (const auto& member : state->units.all())
                if (auto m = std::dynamic_pointer_cast<monster>(member))
                    scene->remove_child(m->instance());
            if (state->hero.user && state->hero.user->instance())
                scene->remove_child(state->hero.user->instance());
            state->units.all().clear();
            state->others.free_nodes();
            state->level_view->clear();
            state.reset();
            catalogue().clear();
            ::zorl::test::unload_avatar_tables();
        }
        renderer_test::TearDown();
    }

    // A flat level with a humans' spawn point at (x, 0, x), a rat slot, a blocker and the townsfolk.
    void write_level(const std::string& name, float x, const std::vector<struct level::npc>& townsfolk = {})
    {
        level l;
        l.name = name;
        l.terrain.size = 60;
        l.terrain.resolution = 12;
        l.terrain.noise.amplitude = 0;
        struct level::spawn_point home {
            "home", {x, 0, x}, 90, "humans"
        };
        l.spawns = {home};
        struct level::monster_slot rats;
        rats.id = "rats";
        rats.kind = "rat";
        rats.name = "Cellar rat";
        rats.count = 1; // the server's monsters only: nothing spawns here
        rats.idle_clip = "Walk";
        l.monster_slots = {rats};
        l.npcs = townsfolk;
        // A crate far from the spawn point, portals and townsfolk, that a hero cannot walk into.
        struct level::blocker crate;
        crate.position = {-20, 0, 20};
        crate.size = {4, 4, 4};
        l.blockers = {crate};
        const std::filesystem::path file = levels.path() / (name + ".json");
        std::filesystem::create_directories(file.parent_path());
        save_level(l, file.string());
    }

    // Frames until the condition holds, each applying what arrived; false after 30 s (a bound against a hang only).
    template <class F>
    bool frames_until(F done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            apply_server_state(*state, 1.0f / 60.0f);
            state->events.dispatch();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Connects to a live session, signs in and enters the world as Ardo the rogue.
    bool enter_world()
    {
        net::client& c = state->client;
        c.connect("127.0.0.1", server.port());
        if (!frames_until([&] { return c.state() == net::connection_state::connected; }))
            return false;
        c.send_login("ardo", "secret");
        if (!frames_until([&] { return !c.characters().empty(); }))
            return false;
        c.send_enter_world(c.characters()[0].id);
        // The world setup ends with a market page: once it is here, so is everything before it.
        return frames_until([&] { return state->hero.user && !c.market_offers().empty() && !c.players().empty(); });
    }

    std::shared_ptr<monster> monster_of(std::uint32_t id)
    {
        const auto found = state->casting.monsters_by_server_id.find(id);
        return found == state->casting.monsters_by_server_id.end() ? nullptr : found->second;
    }

    bool has_log_line(const std::string& text, const ImVec4& colour) const
    {
        for (const log_line& line : state->log_window.lines())
            if (line.text == text && line.colour.x == colour.x && line.colour.y == colour.y &&
                line.colour.z == colour.z)
                return true;
        return false;
    }

    bool in_scene(const std::shared_ptr<::zorl::object_3d>& object) const
    {
        for (const auto& child : scene->children())
            if (child == object)
                return true;
        return false;
    }

    std::size_t heard_count(world_event_kind kind) const
    {
        std::size_t n = 0;
        for (const world_event& e : heard)
            n += e.kind == kind;
        return n;
    }

    ::zorl::test::temp_dir assets;
    ::zorl::test::temp_dir levels;
    std::shared_ptr<::zorl::test::session_log> log = std::make_shared<::zorl::test::session_log>();
    ::zorl::test::test_game_server server{::zorl::test::live_session(log)};
    std::unique_ptr<play_state> state;
    std::vector<world_event> heard;
};

} // namespace play_world_support
