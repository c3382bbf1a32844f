// The projectiles' and area strikes' hot paths: a frame update of 50 flights of mixed
// looks (with their trail puffs into the spell particles, and without), the first
// launch of a spell (its meshes built and cached) against later launches of it, and
// the largest bursts: plasma arcs over the largest circle and lightning onto 30
// targets, with the peak number of lit flash lights they leave against the renderer's
// eight. Needs a GL context (an X display) for the meshes.
#include "engine/scene/light.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/area_strikes.h"
#include "game/effects/effect_manager.h"
#include "game/effects/flight_look.h"
#include "game/effects/flights.h"
#include "game/effects/spell_particles.h"
#include "game/world/skills.h"
#include "game/world/unit.h"
#include "game/world/world_units.h"
#include "bench/alloc_counter.h"
#include "tests/support/gl_context.h"

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

bool have_gl(benchmark::State& state)
{
    std::string why;
    if (zorl::test::gl_context::get(&why))
        return true;
    state.SkipWithError(("no GL context: " + why).c_str());
    return false;
}

constexpr const char* skills_document = R"({
  "skills": [
    {"id": "fire_bolt", "spell": {"school": "fire"}},
    {"id": "frostbolt", "spell": {"school": "frost"}},
    {"id": "chain_spark", "spell": {"school": "arcane"}},
    {"id": "shadow_bolt", "spell": {"school": "shadow"}},
    {"id": "arcane_orb", "spell": {"school": "arcane"}},
    {"id": "thorns", "spell": {"school": "nature"}},
    {"id": "shot", "spell": {"school": "physical"}},
    {"id": "ice_shot", "spell": {"school": "physical"}}
  ],
  "schools": [
    {"id": "lightning", "ladder": ["chain_spark"]},
    {"id": "archery", "ladder": ["shot", "ice_shot"]}
  ]
})";

const char* const mixed_ids[] = {"fire_bolt", "frostbolt", "chain_spark", "shadow_bolt",    "arcane_orb",
                                 "thorns",    "shot",      "ice_shot",    "abyssal_meteor", "ice_shard"};

class stand_in : public vessarine::unit {
public:
    stand_in(vessarine::faction side, glm::vec3 at) : unit("stand-in", side, 100), at_(at) {}
    glm::vec3 position() const override { return at_; }

private:
    glm::vec3 at_;
};

// 50 flights that never arrive in the run: targets 100 km away, moving every frame.
void flights_update(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    vessarine::read_skills(skills_document);
    const bool puffs = state.range(0) != 0;
    auto scene = std::make_shared<zorl::scene_3d>();
    vessarine::spell_particles particles(scene);
    vessarine::flights flying(scene, puffs ? &particles : nullptr);
    float clock = 0;
    for (int i = 0; i < 50; ++i) {
        vessarine::flight_look look = vessarine::flight_look_for(mixed_ids[i % std::size(mixed_ids)]);
        if (!puffs)
            look.puff.reset();
        const float lane = static_cast<float>(i);
        flying.launch(
            {lane, 1, 0},
            [&clock, lane]() -> std::optional<glm::vec3> { return glm::vec3(lane + std::sin(clock), 1, 1e5f); }, look,
            20, 1e9f, [](const glm::vec3&, const glm::vec3&) {});
    }
    for (int warm = 0; warm < 120; ++warm) {
        clock += 1.0f / 60;
        flying.update(1.0f / 60);
        particles.update(1.0f / 60);
    }
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        clock += 1.0f / 60;
        flying.update(1.0f / 60);
        state.PauseTiming();
        particles.update(1.0f / 60);
        state.ResumeTiming();
    }
    state.counters["flights"] = static_cast<double>(flying.count());
    state.counters["lights"] = static_cast<double>(flying.light_count());
    state.counters["allocations_per_update"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations());
    vessarine::read_skills("");
}
BENCHMARK(flights_update)->Arg(1)->Arg(0)->ArgName("puffs")->Unit(benchmark::kMicrosecond);

// A launch of the meteor (core, streak, three emitters, a light). First: into an
// empty cache, so its two meshes are built and uploaded; later: from the cache.
void flights_launch(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    const bool first = state.range(0) != 0;
    auto scene = std::make_shared<zorl::scene_3d>();
    const vessarine::flight_look look = vessarine::flight_look_for("abyssal_meteor");
    auto flying = std::make_unique<vessarine::flights>(scene, nullptr);
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            flying = std::make_unique<vessarine::flights>(scene, nullptr);
            glFinish();
            state.ResumeTiming();
        }
        flying->launch({0, 1, 0}, nullptr, look, 20, 4, nullptr);
        glFinish();
        state.PauseTiming();
        flying->update(0.01f); // arrives where it stands and goes
        state.ResumeTiming();
    }
    state.counters["cached_meshes"] = static_cast<double>(flying->mesh_cache().size());
}
BENCHMARK(flights_launch)->Arg(1)->Arg(0)->ArgName("first")->Unit(benchmark::kMicrosecond);

// The most lights lit at once while the manager plays the burst out.
std::size_t peak_lit(vessarine::effect_manager& effects)
{
    std::size_t peak = 0;
    for (int frame = 0; frame < 60 * 6; ++frame) {
        effects.update(1.0f / 60);
        std::size_t lit = 0;
        for (const auto& l : effects.lights)
            if (l.delay <= 0 && l.light->intensity() > 0)
                ++lit;
        peak = std::max(peak, lit);
    }
    return peak;
}

void plasma_arcs_largest(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    auto scene = std::make_shared<zorl::scene_3d>();
    vessarine::world_units units;
    vessarine::spell_particles particles(scene);
    vessarine::flights flying(scene, &particles);
    std::size_t arcs = 0, peak = 0;
    std::unique_ptr<vessarine::effect_manager> effects;
    for (auto _ : state) {
        state.PauseTiming();
        effects.reset(); // the last burst leaves the scene outside the timing
        effects = std::make_unique<vessarine::effect_manager>(scene);
        vessarine::area_strikes strikes(units, *effects, particles, flying);
        state.ResumeTiming();
        strikes.plasma_arcs({0, 0, 0}, 30, 4);
        glFinish();
        state.PauseTiming();
        arcs = effects->lights.size();
        if (peak == 0)
            peak = peak_lit(*effects);
        state.ResumeTiming();
    }
    state.counters["arcs"] = static_cast<double>(arcs);
    state.counters["peak_lit_lights"] = static_cast<double>(peak);
    state.counters["renderer_lights"] = zorl::max_point_lights;
}
BENCHMARK(plasma_arcs_largest)->Unit(benchmark::kMillisecond);

// Lightning onto 30 of 40 enemies, one wave or two; waves 0 stands for a whole plasma
// field over the largest circle: its arcs, then two waves of lightning onto 30 targets.
void lightning_on_30(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    vessarine::read_skills(skills_document);
    auto scene = std::make_shared<zorl::scene_3d>();
    vessarine::world_units units;
    auto caster = std::make_shared<stand_in>(vessarine::faction::humans, glm::vec3(0.0f));
    for (int i = 0; i < 40; ++i)
        units.add(std::make_shared<stand_in>(
            vessarine::faction::monsters, glm::vec3(std::cos(0.5f * i) * 0.2f * i, 0, std::sin(0.5f * i) * 0.2f * i)));
    vessarine::flights flying(scene, nullptr);
    std::size_t beams = 0, peak = 0;
    const int waves = static_cast<int>(state.range(0));
    std::unique_ptr<vessarine::effect_manager> effects;
    std::unique_ptr<vessarine::spell_particles> particles;
    for (auto _ : state) {
        state.PauseTiming();
        effects.reset();
        particles.reset();
        effects = std::make_unique<vessarine::effect_manager>(scene);
        particles = std::make_unique<vessarine::spell_particles>(scene);
        vessarine::area_strikes strikes(units, *effects, *particles, flying);
        state.ResumeTiming();
        if (waves == 0)
            strikes.plasma_arcs({0, 0, 0}, 30, 4); // a plasma field: arcs, then two waves
        strikes.strike_with_lightning({0, 0, 0}, caster, waves == 0 ? "synapse_surge" : "lightning_strike",
                                      waves == 0 ? 2 : waves, 12);
        glFinish();
        state.PauseTiming();
        beams = effects->effects.size();
        if (peak == 0)
            peak = peak_lit(*effects);
        state.ResumeTiming();
    }
    state.counters["beam_layers"] = static_cast<double>(beams);
    state.counters["peak_lit_lights"] = static_cast<double>(peak);
    vessarine::read_skills("");
}
BENCHMARK(lightning_on_30)->Arg(1)->Arg(2)->Arg(0)->ArgName("waves")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
