// Entering levels with the game's real objects in a real GL context: the green line,
// the maps and marks, the player on its spawn point, the far plane, the offline
// monsters, and the refusals (a side the level does not admit, a name that is not a
// level name, a missing file) that leave the previous level's objects in place.
#include "engine/gpu/texture.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/platform/imgui_layer.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/third_person_camera.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/asset_source.h"
#include "game/data/catalogue.h"
#include "game/effects/music_controller.h"
#include "game/items/chest_field.h"
#include "game/level/enter_level.h"
#include "game/level/level_scene.h"
#include "game/level/level_writer.h"
#include "game/level/loading_screen.h"
#include "game/main/ui/ui_title_logo.h"
#include "game/net/client.h"
#include "game/net/message_kind.h"
#include "game/net/message_writer.h"
#include "game/ui/minimap.h"
#include "game/ui/world_map_panel.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/world_units.h"
#include "tests/support/box_gltf.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/paths.h"
#include "tests/support/renderer_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace {

using zorl::test::box_gltf;

// The disk, with every path read remembered.
class recording_source : public vessarine::asset_source {
public:
    std::optional<std::string> read(const std::string& path) override
    {
        // Held through the disk read as well, so reads from several threads run one after the
        // other.
        std::lock_guard lock(mutex);
        // Noted before the read, so a path that turns out to be missing counts too; the refusal
        // test relies on this for the level "nowhere".
        reads.push_back(path);
        return vessarine::read_asset_from_disk(path);
    }
    // Existence checks are not recorded, so only calls to read() count as reading a file.
    bool exists(const std::string& path) override { return vessarine::read_asset_from_disk(path).has_value(); }
    std::vector<std::string> list(const std::string& folder) override { return vessarine::list_files_on_disk(folder); }

    std::mutex mutex;
    std::vector<std::string> reads;
};

std::size_t monsters_in(const vessarine::world_units& units)
{
    // Counts by dynamic type, so a unit of another kind in the list would not be mistaken for a
    // monster.
    std::size_t n = 0;
    for (const auto& member : units.all())
        if (std::dynamic_pointer_cast<vessarine::monster>(member))
            ++n;
    return n;
}

// Owns the objects that entering a level changes and lends them to enter_level through the
// level_entry called game. A test writes one or more levels with write_level, enters them by name
// and then looks at the members directly.
class gl_enter_level : public zorl::test::renderer_test {
protected:
    void SetUp() override
    {
        // The base goes first because the window, scene and renderer used below come from it.
        // Without a window the rest is skipped, and each test then stops at its
        // ASSERT_TRUE(window).
        renderer_test::SetUp();
        if (!window)
            return;
        source = std::make_shared<recording_source>();
        vessarine::set_asset_source(source);
        // The models are written before the objects that work on this folder are built.
        assets.write(vessarine::chest_field::model_name, zorl::test::crate_gltf().glb());
        assets.write("monsters/rat.gltf", box_gltf({0.8f, 0.2f, 0.2f}, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, {"Idle", "Walk"}));
        // The level's monster slot refers to this entry by its name "rat". Its display name and
        // level come back in the map mark "Sewer rat  (level 2)" and in the monsters themselves.
        vessarine::catalogue_entry rat;
        rat.name = "rat";
        rat.display_name = "Sewer rat";
        rat.model_path = "monsters/rat.gltf";
        rat.level = 2;
        rat.flying = false;
        rat.max_health = 40;
        vessarine::catalogue().push_back(rat);

        imgui = std::make_shared<zorl::imgui_layer>(window, 330);
        imgui->set_ini_file("");
        loading =
            std::make_unique<vessarine::loading_screen>(window, imgui, assets.path().string() + "/loading-screens");
        level_scene = std::make_unique<vessarine::level_scene>(scene, assets.path().string());
        chests = std::make_unique<vessarine::chest_field>(scene, assets.path().string());
        camera = std::make_shared<zorl::third_person_camera>();
        scene->set_camera(camera);
        // The hero's side matters throughout: it picks the humans' spawn point and gets him
        // refused by a level that admits only smorcs.
        hero = std::make_shared<vessarine::player>(vessarine::character_class_id::warrior, nullptr,
                                                   vessarine::faction::humans, nullptr);

        game.levels_folder = levels.path().string();
        game.asset_folder = assets.path().string();
        game.loading = loading.get();
        // The address of the shared_ptr, not the player, so that a test can point it at an empty
        // one and enter a level without a player.
        game.user = &hero;
        game.world_scene = scene;
        game.chests = chests.get();
        game.id_table = &ids;
        game.current = &current;
        game.units = &units;
        game.music = &music;
        game.scene = level_scene.get();
        // Also the address of the pointer: enter_level stores the new terrain in the fixture's
        // member, where the tests read it.
        game.terrain = &terrain;
        // Stands in for the real rebuilding and only counts the calls.
        game.place_warchief_statues = [this] { ++statue_rebuilds; };
        game.camera = camera;
        game.mini_map = &mini_map;
        game.world_map = &world_map;
        game.renderer = renderer;
    }
    void TearDown() override
    {
        if (window) {
            // The instances leave the scene first, because they are reached through the units that
            // the next step drops.
            for (const auto& member : units.all())
                if (auto m = std::dynamic_pointer_cast<vessarine::monster>(member))
                    scene->remove_child(m->instance());
            units.all().clear();
            // Both maps hold the same ground texture. They, and the other owners of GL objects
            // below, let go while the context still exists; the base TearDown therefore comes
            // last.
            mini_map.set_map(nullptr, {}, 0);
            world_map.set_map(nullptr, {}, "", 0, 0);
            chests.reset();
            if (level_scene)
                level_scene->clear();
            level_scene.reset();
            terrain.reset();
            loading.reset();
            vessarine::ui::release_title_logo();
            imgui.reset();
            // The catalogue and the asset source are global, so they are reset for the tests that
            // follow.
            vessarine::catalogue().clear();
            vessarine::set_asset_source(nullptr);
        }
        renderer_test::TearDown();
    }

    // A small flat level with a spawn point for each side and one of each mark.
    static vessarine::level fixture(const std::string& name)
    {
        vessarine::level l;
        l.name = name;
        l.terrain.size = 60;
        l.terrain.resolution = 12;
        // No noise makes the ground flat at height 0, which is the height that the tests expect
        // for monsters and player.
        l.terrain.noise.amplitude = 0;
        l.sky.horizon = {0.25f, 0.5f, 0.75f};
        // A spawn point holds its id, position, yaw and side. The id "gate" or "camp" is what
        // enter_level takes as its third argument.
        struct vessarine::level::spawn_point humans {
            "gate", {5, 0, 6}, 90, "humans"
        };
        struct vessarine::level::spawn_point smorcs {
            "camp", {-5, 0, -6}, 270, "smorcs"
        };
        l.spawns = {humans, smorcs};
        struct vessarine::level::monster_slot rats;
        rats.id = "rats";
        rats.kind = "rat";
        // Six rats within 4 units of (10, -10); offline all six are made, with a server none.
        rats.count = 6;
        rats.radius = 4;
        rats.position = {10, 0, -10};
        l.monster_slots = {rats};
        struct vessarine::level::npc keeper;
        keeper.id = "keeper";
        keeper.name = "Keeper";
        keeper.position = {1, 0, 1};
        l.npcs = {keeper};
        struct vessarine::level::portal gate;
        gate.position = {-20, 0, 20};
        gate.id = "moor_gate";
        // The portal's mark on the world map reads "dorazid", this target, and not the portal's
        // own id.
        gate.target_level = "dorazid";
        l.portals = {gate};
        return l;
    }
    void write_level(const vessarine::level& l)
    {
        // The file is named after the level, as enter_level is given only the name and looks in
        // the levels folder.
        vessarine::save_level(l, levels.path().string() + "/" + l.name + ".json");
    }

    // Members are destroyed in reverse order, so the two folders outlast the objects that were
    // built on their paths.
    zorl::test::temp_dir assets;
    zorl::test::temp_dir levels;
    std::shared_ptr<recording_source> source;
    std::shared_ptr<zorl::imgui_layer> imgui;
    std::unique_ptr<vessarine::loading_screen> loading;
    std::unique_ptr<vessarine::level_scene> level_scene;
    std::unique_ptr<vessarine::chest_field> chests;
    std::shared_ptr<zorl::third_person_camera> camera;
    std::shared_ptr<vessarine::player> hero;
    std::map<std::uint64_t, std::shared_ptr<zorl::object_3d>> ids;
    vessarine::level current;
    vessarine::world_units units;
    vessarine::music_controller music;
    std::shared_ptr<zorl::terrain_3d> terrain;
    vessarine::minimap mini_map;
    vessarine::world_map_panel world_map;
    int statue_rebuilds = 0;
    // Holds plain pointers to the members above; declared last, it is destroyed before them.
    vessarine::level_entry game;
};

TEST_F(gl_enter_level, a_fixture_level_is_entered_with_its_maps_marks_player_and_monsters)
{
    ASSERT_TRUE(window);
    vessarine::level l = fixture("testmoor");
    struct vessarine::level::music_region tune;
    tune.id = "moor";
    l.music = {tune};
    write_level(l);
    // A leftover entry, there to show that entering a level empties the id table.
    ids[7] = std::make_shared<zorl::object_3d>("thing");
    const auto loading_path = zorl::test::output_dir() / "gl_enter_level_loading.png";
    // A picture from an earlier run would satisfy the check below even if none were drawn this
    // time.
    std::filesystem::remove(loading_path);
    loading->set_screenshot_path(loading_path.string());

    // Fixes the sequence of std::rand, so that positions drawn from it are the same on each run.
    std::srand(35);
    // Opened beforehand, or the check that entering closes it would prove nothing.
    world_map.set_open(true);
    // Created before the call, since it has to be in place while the line is printed.
    zorl::test::console_capture console;
    ASSERT_TRUE(vessarine::enter_level(game, "testmoor", ""));
    const std::string out = console.text();
    // The escape sequence in front is the terminal code for green.
    EXPECT_NE(out.find("\x1b[32mvessarine-vevoze: entered,testmoor,(peaceful)"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(loading_path)) << "the loading screen was drawn past half way";

    // Compares the whole level with the one written, so a field lost in saving or loading shows up
    // here too.
    EXPECT_EQ(current, l);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(statue_rebuilds, 1);
    ASSERT_TRUE(terrain);
    // The scene and the fixture must share one terrain object, not hold two equal ones.
    EXPECT_EQ(terrain, level_scene->terrain());
    EXPECT_EQ(music.regions.size(), 1u);
    EXPECT_EQ(music.folder, assets.path().string());

    // One picture of the ground for both maps.
    ASSERT_TRUE(mini_map.picture());
    EXPECT_EQ(mini_map.picture(), world_map.picture());
    EXPECT_EQ(mini_map.picture()->width(), 1024);
    EXPECT_FLOAT_EQ(mini_map.size(), 60.0f);
    // The fixture sets no display name, so the title is the level's plain name.
    EXPECT_EQ(world_map.title(), "testmoor");
    // One mark for each slot, at its centre, not one for each of the six rats. The slots come
    // first, then the npcs, then the portals, and spawn points get no mark.
    const std::vector<vessarine::world_map_mark> marks{
        {{10, 0, -10}, 0, "Sewer rat  (level 2)"}, {{1, 0, 1}, 3, "Keeper"}, {{-20, 0, 20}, 4, "dorazid"}};
    EXPECT_EQ(world_map.marks(), marks);
    EXPECT_FALSE(world_map.is_open()) << "entering a level closes the world map";

    // The human on the humans' spawn point, the camera on the human.
    EXPECT_FLOAT_EQ(hero->position().x, 5.0f);
    EXPECT_FLOAT_EQ(hero->position().z, 6.0f);
    EXPECT_FLOAT_EQ(hero->facing(), 90.0f);
    EXPECT_EQ(camera->target(), hero->position());
    // This level sets no fog and gets 500; the arena below, with fog reaching to 700, gets 750.
    EXPECT_FLOAT_EQ(camera->far_plane(), 500.0f);
    EXPECT_EQ(renderer->clear_colour(), l.sky.horizon);

    // Offline, the slot's monsters lie within its radius, on the ground, on layer 2.
    ASSERT_EQ(monsters_in(units), 6u);
    for (const auto& member : units.all()) {
        const auto m = std::dynamic_pointer_cast<vessarine::monster>(member);
        // The hero is not among the units, so here each member has to be a monster.
        ASSERT_TRUE(m);
        // Measured on the ground plane only, with a little room for rounding at the rim of the
        // radius.
        EXPECT_LE(glm::distance(glm::vec2(m->home().x, m->home().z), glm::vec2(10, -10)), 4.0f + 1e-4f);
        EXPECT_FLOAT_EQ(m->home().y, 0.0f);
        EXPECT_EQ(m->name(), "Sewer rat");
        EXPECT_EQ(m->level(), 2);
        EXPECT_TRUE(scene->children().count(m->instance()));
        EXPECT_EQ(m->instance()->render_layer(), 2);
    }

    // The world as the player first sees it.
    renderer->draw_frame();
    const auto picture = zorl::test::save_framebuffer_png("gl_enter_level_arrival", width, height);
    // A ground point two units from the hero is projected to its pixel and compared with one near
    // a corner of the picture, where the sky is.
    const zorl::test::rgba8 ground = pixel_at(hero->position() + glm::vec3(0.0f, 0.0f, -2.0f));
    const zorl::test::rgba8 sky = pixel(2, 2);
    EXPECT_NE(ground, sky) << "the ground stands in front of the sky in " << picture;
    // The horizon colour has red 0.25 and blue 0.75, about 64 and 191 of 255. Asking for a gap of
    // 40 leaves room for shading across the sky.
    EXPECT_GT(int(sky.b), int(sky.r) + 40) << "the level's blue sky over it: " << sky;
}

TEST_F(gl_enter_level, refusals_leave_the_previous_level_in_place)
{
    ASSERT_TRUE(window);
    write_level(fixture("first"));
    vessarine::level smorcs_only = fixture("smorcs_only");
    // The only side listed is not the hero's. The plain fixture lists none and lets him in.
    smorcs_only.factions = {"smorcs"};
    write_level(smorcs_only);
    ASSERT_TRUE(vessarine::enter_level(game, "first", ""));
    // Keeping a reference holds the first terrain in memory, so a new one could not appear at the
    // same address and pass for it.
    const std::shared_ptr<zorl::terrain_3d> first_terrain = terrain;
    ASSERT_EQ(monsters_in(units), 6u);
    vessarine::loot coins;
    coins.coins = 5;
    // A chest, and an id below, are things that a successful entry would remove; their survival
    // shows that the refusal came before any clearing.
    ASSERT_TRUE(chests->spawn({1, 0, 1}, coins).has_value());
    ids[3] = std::make_shared<zorl::object_3d>("thing");
    const glm::vec3 stood = hero->position();
    // Counted after the chest was placed, so its object is included.
    const std::size_t children = scene->children().size();

    struct refusal {
        const char* name;
        // A fragment that the console must contain, followed by whether the attempt may touch the
        // disk at all.
        const char* line;
        bool reads_a_file;
    };
    // The first two names are well formed, so the file is looked for before the refusal. The
    // others contain path separators or control characters or are empty, and must be turned down
    // by the name alone, before any read.
    const refusal refusals[] = {
        {"smorcs_only", "vessarine-vevoze:,smorcs_only,does not admit,humans", true},
        {"nowhere", "vessarine-vevoze: could not load the level:,could not open level", true},
        {"../x", "not a level name:,../x", false},
        {"/etc/passwd", "not a level name", false},
        {"a\\b", "not a level name", false},
        {"bad\x1b]0;x\x07name", "not a level name", false},
        {"", "not a level name", false},
    };
    for (const refusal& r : refusals) {
        // Emptied for each row, so that the check below sees only the reads of this attempt.
        source->reads.clear();
        zorl::test::console_capture console;
        EXPECT_FALSE(vessarine::enter_level(game, r.name, "")) << r.name;
        const std::string out = console.text();
        EXPECT_NE(out.find(r.line), std::string::npos) << out;
        EXPECT_EQ(out.find('\x07'), std::string::npos) << "control characters never reach the terminal";
        EXPECT_EQ(!source->reads.empty(), r.reads_a_file) << r.name;
        EXPECT_EQ(current.name, "first") << r.name;
        EXPECT_EQ(terrain, first_terrain);
        EXPECT_EQ(monsters_in(units), 6u) << r.name;
        EXPECT_EQ(chests->count(), 1u);
        EXPECT_EQ(ids.size(), 1u);
        EXPECT_EQ(scene->children().size(), children);
        // Compared exactly: a refused entry may not even put the hero back on his spawn point.
        EXPECT_EQ(hero->position(), stood);
    }

    // Entering the next level replaces the monsters, chests and ids and clears the
    // player's target; a spawn id that
    // the level lacks falls back to the side's spawn point, a known one is taken.
    hero->set_target(units.all().front());
    // Entering the level one is already in counts as a full entry, and an unknown spawn id is no
    // reason to refuse.
    ASSERT_TRUE(vessarine::enter_level(game, "first", "no_such_spawn"));
    EXPECT_FALSE(hero->target());
    EXPECT_EQ(monsters_in(units), 6u) << "the old ones went, the new ones came";
    EXPECT_EQ(chests->count(), 0u);
    EXPECT_TRUE(ids.empty());
    EXPECT_FLOAT_EQ(hero->position().x, 5.0f);
    // A spawn point asked for by id wins over the side: the human arrives at the smorcs' camp with
    // its yaw of 270.
    ASSERT_TRUE(vessarine::enter_level(game, "first", "camp"));
    EXPECT_FLOAT_EQ(hero->position().x, -5.0f);
    EXPECT_FLOAT_EQ(hero->facing(), 270.0f);
}

TEST_F(gl_enter_level, with_a_server_no_monsters_are_made_and_its_start_position_counts)
{
    ASSERT_TRUE(window);
    vessarine::level l = fixture("arena");
    l.pvp = true;
    l.display_name = "The Arena";
    // With no spawn points left, both facing and position must come from somewhere else.
    l.spawns.clear();
    l.fog.enabled = true;
    l.fog.far = 700;
    write_level(l);
    // From here the entry counts as online: the level still has its slot of six rats, yet no
    // monsters are made.
    game.vevoze = true;
    // The server's "entered world" with a start position.
    vessarine::net::client server;
    // The message is built by hand and given to the client directly, so no connection is needed.
    // The fields have to be put in the order in which the client reads them.
    vessarine::net::message_writer enter(vessarine::net::message_kind::entered_world);
    enter.put_u32(5);
    enter.put_u64(1);
    enter.put_string("Ardo");
    enter.put_string("humans");
    enter.put_string("warrior");
    enter.put_string("arena");
    // The start position. Its height of 40 is not kept: the hero ends up at y 0, on the ground.
    enter.put_vec3(12, 40, -8);
    enter.put_u8(0);
    enter.put_u8(0);
    server.apply_body(enter.bytes());
    game.client = &server;

    zorl::test::console_capture console;
    ASSERT_TRUE(vessarine::enter_level(game, "arena", ""));
    EXPECT_NE(console.text().find("vessarine-vevoze: entered,The Arena,(pvp)"), std::string::npos);
    EXPECT_EQ(monsters_in(units), 0u);
    EXPECT_TRUE(units.pvp());
    EXPECT_FLOAT_EQ(camera->far_plane(), 750.0f);
    // No spawn point: facing 180; then the server's start position, on the ground.
    EXPECT_FLOAT_EQ(hero->facing(), 180.0f);
    EXPECT_EQ(hero->position(), glm::vec3(12.0f, 0.0f, -8.0f));
    float x = 0, y = 0, z = 0;
    // Entering the level has already used the position up, so it cannot move the player again on a
    // later entry.
    EXPECT_FALSE(server.take_spawn_position(x, y, z)) << "taken once";

    // Without a server's position the player stands at the origin.
    game.client = nullptr;
    // Same level, still online, but no client to ask and no spawn point to fall back on.
    ASSERT_TRUE(vessarine::enter_level(game, "arena", ""));
    EXPECT_EQ(hero->position(), glm::vec3(0.0f));

    // Without a player the camera looks at the origin and any side's level is entered.
    std::shared_ptr<vessarine::player> nobody;
    // The pointer itself is valid and what it points to is empty, which is how a missing player is
    // expressed.
    game.user = &nobody;
    vessarine::level closed = fixture("closed");
    // The same restriction that refuses a human in the test above.
    closed.factions = {"smorcs"};
    write_level(closed);
    EXPECT_TRUE(vessarine::enter_level(game, "closed", ""));
    EXPECT_EQ(camera->target(), glm::vec3(0.0f));
}

} // namespace
