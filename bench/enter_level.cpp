// Entering a level offline: a terrain of 300 units at resolution 96, 5 monster slots of
// 10 monsters each, 20 townsfolk marks and 2 portals, entered again and again with warm
// model caches (no loading screen). The peer is apply_level of the same level alone, so
// the difference is what entering adds: the 1024 x 1024 map picture and its texture,
// the marks, the player and camera, and the 50 monsters. spawn_slots measures the 50
// monsters alone. Needs a GL context (an X display).
#include "engine/scene/scene_3d.h"
#include "engine/scene/third_person_camera.h"
#include "game/data/catalogue.h"
#include "game/level/enter_level.h"
#include "game/level/level_scene.h"
#include "game/level/level_writer.h"
#include "game/level/monster_slots.h"
#include "game/main/remove_monsters.h"
#include "game/ui/minimap.h"
#include "game/ui/world_map_panel.h"
#include "game/world/player.h"
#include "game/world/world_units.h"
#include "tests/support/box_gltf.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

// Builds a small level and a one-monster catalogue in temporary folders, then times three depths
// of work on them: a full enter_level, apply_level alone, and spawning alone. The fixture supplies
// the data, and game_objects holds the live scene, units and panels wired into one level_entry.
// enter_level is given the name of the saved level, while the other two benchmarks use the copy in
// memory. The fixture is declared first in each benchmark, so its folders and catalogue outlive
// the game objects that use them.
struct fixture {
    zorl::test::temp_dir assets;
    zorl::test::temp_dir levels;
    vessarine::level level;

    fixture()
    {
        assets.write("monsters/rat.gltf",
                     zorl::test::box_gltf({0.8f, 0.2f, 0.2f}, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, {"Idle", "Walk"}));
        vessarine::catalogue_entry rat;
        rat.name = "rat";
        rat.model_path = "monsters/rat.gltf";
        rat.flying = false;
        // Replaces the whole shared catalogue, and the destructor empties it, so two fixtures must
        // not be alive at once.
        vessarine::catalogue() = {rat};
        level.name = "bench";
        level.terrain.size = 300;
        level.terrain.resolution = 96;
        for (int i = 0; i < 5; ++i) {
            struct vessarine::level::monster_slot slot;
            slot.id = "slot_" + std::to_string(i);
            slot.kind = "rat";
            slot.count = 10;
            // The slots stand 20 units apart along x, from -40 for i = 0 to 40 for i = 4.
            slot.position = {float(i) * 20.0f - 40.0f, 0.0f, 30.0f};
            level.monster_slots.push_back(slot);
        }
        level.portals.resize(2);
        level.portals[0].id = "portal_a";
        level.portals[1].id = "portal_b";
        vessarine::save_level(level, levels.path().string() + "/bench.json");
    }
    ~fixture() { vessarine::catalogue().clear(); }
};

// entry holds raw pointers to the members beside it, so an object must stay where it was built; a
// copy's entry would still point into the original. scene is declared before placed because
// members are built in declaration order and placed is constructed from it.
struct game_objects {
    std::shared_ptr<zorl::scene_3d> scene = std::make_shared<zorl::scene_3d>();
    std::shared_ptr<zorl::third_person_camera> camera = std::make_shared<zorl::third_person_camera>();
    std::shared_ptr<vessarine::player> hero = std::make_shared<vessarine::player>(
        vessarine::character_class_id::priest, nullptr, vessarine::faction::smorcs, nullptr);
    vessarine::level current;
    vessarine::world_units units;
    std::shared_ptr<zorl::terrain_3d> terrain;
    vessarine::minimap mini_map;
    vessarine::world_map_panel world_map;
    vessarine::level_scene placed;
    vessarine::level_entry entry;

    explicit game_objects(const fixture& f) : placed(scene, f.assets.path().string())
    {
        entry.levels_folder = f.levels.path().string();
        entry.asset_folder = f.assets.path().string();
        entry.user = &hero;
        entry.world_scene = scene;
        entry.current = &current;
        entry.units = &units;
        entry.scene = &placed;
        entry.terrain = &terrain;
        entry.camera = camera;
        entry.mini_map = &mini_map;
        entry.world_map = &world_map;
    }
    ~game_objects()
    {
        // Monsters go first, then the placed level, while scene and hero still exist; members are
        // destroyed after this body.
        vessarine::remove_monsters(units, *scene, hero.get());
        placed.clear();
    }
};

void enter_again(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context");
        return;
    }
    fixture f;
    game_objects game(f);
    zorl::test::console_capture quiet;
    // An untimed first entry, so that loading the rat model stays out of the measured loop.
    vessarine::enter_level(game.entry, "bench", "");
    for (auto _ : state)
        benchmark::DoNotOptimize(vessarine::enter_level(game.entry, "bench", ""));
    // Counted after the last entry; monsters left over from earlier entries would make it grow
    // with the iterations.
    state.counters["monsters"] = static_cast<double>(game.units.all().size());
}
BENCHMARK(enter_again)->Unit(benchmark::kMillisecond);

void apply_level_peer(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context");
        return;
    }
    fixture f;
    game_objects game(f);
    game.placed.apply_level(f.level, {});
    for (auto _ : state)
        game.placed.apply_level(f.level, {});
}
BENCHMARK(apply_level_peer)->Unit(benchmark::kMillisecond);

void spawn_slots(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context");
        return;
    }
    fixture f;
    game_objects game(f);
    game.placed.apply_level(f.level, {});
    // placed was never given game.terrain, which is still null here, so it is set by hand before
    // the context takes it.
    game.terrain = game.placed.terrain();
    const vessarine::monster_slot_context spawning{game.placed, game.terrain, game.scene, game.units};
    for (auto _ : state) {
        for (const auto& slot : f.level.monster_slots)
            vessarine::spawn_slot_monsters(spawning, slot);
        state.PauseTiming();
        // Untimed clearing between passes; without it the tenth pass would spawn among 450
        // monsters left by the nine before.
        vessarine::remove_monsters(game.units, *game.scene, nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(spawn_slots)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
