// The spell particle set: its per-frame update on the CPU in a busy fight (28 entries,
// 48 bursts, 30 stun orbits, 5 level lights), with the heap allocations per frame
// counted; and a whole frame of spell emitters drawn at the window's size, 1280 by 800,
// in a real GL context (the tests' hidden window under Xvfb: Mesa's software renderer),
// with 10,000 and 40,000 live particles. Each drawn iteration records, plays and waits
// for the picture (glFinish), so its real time is the frame's whole particle cost.
#include "bench/alloc_counter.h"

#include "game/effects/cast_glow.h"
#include "game/effects/particle_look.h"
#include "game/effects/spell_particles.h"

#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/render/draw_state.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"

#include "tests/support/gl_context.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <map>
#include <memory>

namespace {

using vessarine::particle_look;
using vessarine::spell_particles;

particle_look long_look(std::uint64_t count, int style, bool once)
{
    particle_look look;
    look.style = style;
    look.born = {1.0f, 0.6f, 0.2f};
    look.dying = {0.4f, 0.05f, 0.0f};
    look.count = count;
    look.size = 0.35f;
    look.speed = 2.5f;
    look.radius = 0.6f;
    look.lifetime = 0.8f;
    look.duration = 1.0e6f; // nothing ends while measured
    look.rise = 0.5f;
    look.height = 0.2f;
    look.intensity = 2.4f;
    look.once = once;
    return look;
}

// 5 level-ups (15 entries and 5 lights), a cast glow of 3 emitters, 2 placed looks and
// 8 spawns make 28 entries; 48 bursts; 30 stunned units.
struct busy_fight {
    std::shared_ptr<zorl::scene_3d> scene = std::make_shared<zorl::scene_3d>();
    spell_particles set{scene};
    std::map<int, glm::vec3> stunned;

    busy_fight()
    {
        for (int i = 0; i < 5; ++i)
            set.level_up(100 + i, {float(i), 0, 0});
        vessarine::cast_particles_look glow;
        glow.emitters.resize(3);
        glow.emitters[0].at_hand = true;
        set.start_cast(1, {0, 0, 0}, {0, 1.4f, 0}, glow, 1.0e6f);
        set.place(1, "whirlwind", {0, 0, 0}, long_look(320, 8, false), 1.0e6f);
        set.place(2, "undying_rage", {1, 0, 0}, long_look(300, 0, false), 1.0e6f);
        for (int i = 0; i < 8; ++i)
            set.spawn({float(i), 0, 3}, long_look(200, i % 5, i % 2 == 0));
        for (int i = 0; i < 48; ++i)
            set.burst({float(i % 8), 1, 5}, long_look(40, 2, false));
        for (int i = 0; i < 30; ++i)
            stunned[200 + i] = {float(i), 2, -2};
        set.sync_auras(stunned);
    }
};

void spell_particles_update(benchmark::State& state)
{
    busy_fight fight;
    // Level lights live 2.8 s: a step this small keeps them for any run.
    const float step = 1.0e-9f;
    fight.set.update(step);
    const long long before = bench::allocations.load();
    for (auto _ : state)
        fight.set.update(step);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(bench::allocations.load() - before) / double(state.iterations()));
    state.counters["entries"] = double(fight.set.entries().size());
    state.counters["bursts"] = double(fight.set.bursts().size());
    state.counters["lights"] = double(fight.set.lights().size());
}

// The game's whole per-frame share: follow ten players, keep the 30 orbits, update.
void spell_particles_frame_cpu(benchmark::State& state)
{
    busy_fight fight;
    const float step = 1.0e-9f;
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        for (int key = 1; key <= 10; ++key)
            fight.set.follow(key, {float(key), 0, 0}, {float(key), 1.4f, 0});
        fight.set.sync_auras(fight.stunned);
        fight.set.update(step);
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(bench::allocations.load() - before) / double(state.iterations()));
}

constexpr int width = 1280;
constexpr int height = 800;

// Emitters of 500 particles each (the size of an area spell's burst) in the styles
// spells use, spread over a 16 by 12 metre patch of ground seen by the game's camera
// (15.8 metres back, pitched down 35 degrees, 45 degree field of view).
void spell_particles_draw(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context");
        return;
    }
    const std::uint64_t particles = std::uint64_t(state.range(0));
    const std::uint64_t per_emitter = 500;
    static zorl::test::framebuffer* target = new zorl::test::framebuffer(width, height);
    target->bind();
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    auto scene = std::make_shared<zorl::scene_3d>();
    spell_particles set(scene);
    const int styles[] = {0, 1, 2, 4, 3, 8, 10};
    const std::uint64_t emitters = particles / per_emitter;
    for (std::uint64_t i = 0; i < emitters; ++i) {
        particle_look look = long_look(per_emitter, styles[i % 7], false);
        look.radius = 1.2f;
        look.size = 0.4f;
        const float x = float(i % 10) * 1.6f - 7.2f;
        const float z = 6.0f - float(i / 10 % 8) * 1.5f;
        // Placed looks have no limit on their number.
        set.place(int(i) + 1, "bench", {x, 0.0f, z}, look, 1.0e6f);
    }
    set.update(0.5f);

    zorl::draw_context context;
    context.eye_position = {0.0f, 1.0f + 15.8f * 0.5736f, 15.8f * 0.8192f};
    context.view = glm::lookAt(context.eye_position, glm::vec3(0, 1, 0), glm::vec3(0, 1, 0));
    context.projection = glm::perspective(glm::radians(45.0f), float(width) / height, 0.1f, 500.0f);
    context.frame_seconds = 1.0f / 60.0f;
    zorl::draw_list list;
    zorl::draw_state draw;
    for (auto _ : state) {
        set.update(1.0f / 60.0f);
        list.clear();
        for (const auto& e : set.entries())
            e.emitter->draw(list, context);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw.begin(context);
        draw.play_all(list);
        glFinish();
    }
    state.counters["particles"] = double(emitters * per_emitter);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(spell_particles_update)->Unit(benchmark::kMicrosecond);
BENCHMARK(spell_particles_frame_cpu)->Unit(benchmark::kMicrosecond);
BENCHMARK(spell_particles_draw)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
