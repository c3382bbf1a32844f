// One frame of the world's creatures through play's own per-frame update: the player
// running on terrain (autorun, the camera turning) and 200 monsters, half gliding to
// server reports that move every frame and half run by their own brains (chasing,
// clawing, walking home), with the status ticks, the nearby sort and the event
// dispatch of the update's world steps; beside it the same frame with every body's
// animator advanced too (no drawing either way, no network, no interface). Counts heap
// allocations per frame, which should be zero once warm.
#include "bench/alloc_counter.h"

#include "engine/model/animator.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/scene/third_person_camera.h"
#include "game/main/play_casting.h"
#include "game/main/play_frame.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"
#include "tests/support/creature_gltf.h"
#include "tests/support/gl_context.h"

// Last: it brings the engine's class zorl, which hides the namespace's name.
#include "game/main/play_state.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

struct creature_world {
    vessarine::play_state play;
    vessarine::world_units& units = play.units;
    vessarine::world_event_queue& events = play.events;
    vessarine::play_casting& state = play.casting;
    std::shared_ptr<vessarine::player> hero;
    std::vector<std::shared_ptr<vessarine::monster>> monsters;
    float clock = 0;

    creature_world()
    {
        auto ground = std::make_shared<zorl::terrain_3d>(64, 256.0f);
        ground->set_height_function([](float x, float z) { return 2.0f * std::sin(x * 0.05f) * std::cos(z * 0.04f); });
        const auto hero_body =
            zorl::test::load_creature({{"Idle", 2}, {"Run", 1}, {"Walk", 1}, {"Death", 1}, {"RecieveHit", 0.5f}});
        const auto rat_body = zorl::test::load_creature(
            {{"idle", 2}, {"walk", 1}, {"attack", 0.8f}, {"death", 1}, {"hit", 0.4f, {"Arm"}}});

        units.set_events(&events);
        state.online = false;
        play.terrain = ground;
        play.camera = std::make_shared<zorl::third_person_camera>();
        play.world.movement.autorun = true;
        hero = std::make_shared<vessarine::player>(vessarine::character_class_id::warrior, hero_body,
                                                   vessarine::faction::humans, nullptr);
        hero->set_max_health(1e9f);
        hero->set_health(1e9f);
        hero->set_terrain(ground);
        units.add(hero);
        play.hero.user = hero;
        play.hero.units = &units;
        play.hero.gear = &play.player_bag;
        for (int i = 0; i < 200; ++i) {
            const float angle = static_cast<float>(i) * 0.0314159f;
            const float radius = 5.0f + static_cast<float>(i % 50);
            const glm::vec3 at(std::sin(angle) * radius, 0, std::cos(angle) * radius);
            auto m = std::make_shared<vessarine::monster>("rat", rat_body, at, "idle", "hit", "death", "attack", "walk",
                                                          1e6f, 0.5f);
            m->set_flying(i % 3 == 0);
            m->set_terrain(ground);
            units.add(m);
            monsters.push_back(m);
        }
        // Warm up: every list reaches its working size.
        for (int i = 0; i < 120; ++i)
            frame(true);
    }

    void frame(bool animate)
    {
        const float dt = 1.0f / 60.0f;
        clock += dt;
        play.camera->set_yaw(clock * 20.0f); // the hero runs a wide circle
        for (std::size_t i = 0; i < monsters.size(); i += 2) {
            const float a = clock * 0.5f + static_cast<float>(i);
            monsters[i]->follow_server(glm::vec3(std::sin(a) * 30.0f, 0, std::cos(a) * 30.0f), a * 57.29578f);
        }
        events.clear();
        vessarine::update_frame(play, dt);
        if (!animate)
            return;
        hero->instance()->animator()->advance(dt);
        for (const auto& m : monsters)
            m->instance()->animator()->advance(dt);
    }
};

creature_world* shared_world()
{
    static creature_world* world = [] {
        // The model loader's console lines are not wanted between the figures.
        std::fflush(stdout);
        auto* made = new creature_world();
        return made;
    }();
    return world;
}

void run(benchmark::State& state, bool animate)
{
    std::string why;
    if (!zorl::test::gl_context::get(&why)) {
        state.SkipWithError(("no GL context: " + why).c_str());
        return;
    }
    creature_world& world = *shared_world();
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        world.frame(animate);
        benchmark::ClobberMemory();
    }
    const long long made = bench::allocations.load() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(made) / static_cast<double>(state.iterations());
    state.counters["nearby"] = static_cast<double>(world.state.nearby_monsters.size());
}

void creatures_frame(benchmark::State& state) { run(state, false); }
BENCHMARK(creatures_frame)->Unit(benchmark::kMicrosecond);

void creatures_frame_with_animators(benchmark::State& state) { run(state, true); }
BENCHMARK(creatures_frame_with_animators)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
