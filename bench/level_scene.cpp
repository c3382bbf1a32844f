// The level scene's hot paths. Applying the props of a level: 500 props of 20
// generated glTF models, once into a fresh level scene (every model read and
// measured once) and once more into a scene whose caches are warm (the next level,
// nothing read); the file reads are counted at the file layer. And one frame of a
// level with day and night: animate (8 flickering lights, 4 portal rings) and the
// time of day with 6 fog banks and night-only lights, allocations counted.
// Needs a GL context (an X display).
#include "bench/alloc_counter.h"
#include "engine/files.h"
#include "engine/scene/object_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/level/level_scene.h"
#include "tests/support/gl_context.h"
#include "tests/support/gltf_writer.h"
#include "tests/support/paths.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>

namespace {

class counting_source : public zorl::files::source {
public:
    std::optional<std::string> read(const std::string& path) override
    {
        reads.fetch_add(1, std::memory_order_relaxed);
        return zorl::files::read_from_disk(path);
    }
    bool exists(const std::string& path) override { return zorl::files::read_from_disk(path).has_value(); }
    std::atomic<long long> reads{0};
};

constexpr int model_count = 20;
constexpr int prop_count = 500;

// A model of a few hundred vertices: a column of boxes of its own size.
std::string model_file(int index)
{
    zorl::test::gltf_writer w;
    std::vector<float> positions;
    for (int level = 0; level < 24; ++level)
        for (int corner = 0; corner < 12; ++corner) {
            const float angle = static_cast<float>(corner) * 0.5236f;
            const float r = 0.5f + 0.05f * static_cast<float>(index) + 0.02f * static_cast<float>(level);
            positions.insert(positions.end(),
                             {r * std::cos(angle), 0.5f * static_cast<float>(level), r * std::sin(angle)});
        }
    const int p = w.floats(positions, "VEC3");
    w.doc["meshes"] = {{{"primitives", {{{"attributes", {{"POSITION", p}}}}}}}};
    w.node({{"mesh", 0}});
    return w.gltf();
}

struct fixture {
    zorl::test::temp_dir assets;
    std::shared_ptr<counting_source> source = std::make_shared<counting_source>();
    std::vector<struct vessarine::level::prop> props;

    fixture()
    {
        for (int i = 0; i < model_count; ++i)
            assets.write("props/" + std::string(i % 4 == 0 ? "tree_" : "rock_") + std::to_string(i) + ".gltf",
                         model_file(i));
        for (int i = 0; i < prop_count; ++i) {
            struct vessarine::level::prop p;
            const int m = (i * 7) % model_count;
            p.model = "props/" + std::string(m % 4 == 0 ? "tree_" : "rock_") + std::to_string(m) + ".gltf";
            p.position = {static_cast<float>(i % 25) * 4.0f, 0.0f, static_cast<float>(i / 25) * 4.0f};
            p.rotation = {0.0f, static_cast<float>(i * 37 % 360), 0.0f};
            p.bottom_on_ground = i % 3 == 0;
            props.push_back(p);
        }
    }
};

void place(vessarine::level_scene& level, const fixture& f)
{
    for (const auto& p : f.props)
        level.add_prop(p);
}

void props_cold(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context");
        return;
    }
    fixture f;
    zorl::files::set_source(f.source);
    auto scene = std::make_shared<zorl::scene_3d>();
    long long levels = 0;
    for (auto _ : state) {
        vessarine::level_scene level(scene, f.assets.path().string());
        place(level, f);
        level.clear();
        ++levels;
    }
    zorl::files::set_source(nullptr);
    state.counters["reads_per_level"] = static_cast<double>(f.source->reads.load()) / static_cast<double>(levels);
}
BENCHMARK(props_cold)->Unit(benchmark::kMillisecond);

void props_warm(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context");
        return;
    }
    fixture f;
    zorl::files::set_source(f.source);
    auto scene = std::make_shared<zorl::scene_3d>();
    vessarine::level_scene level(scene, f.assets.path().string());
    place(level, f);
    level.clear();
    const long long before = f.source->reads.load();
    long long levels = 0;
    for (auto _ : state) {
        place(level, f);
        level.clear();
        ++levels;
    }
    zorl::files::set_source(nullptr);
    state.counters["reads_per_level"] =
        static_cast<double>(f.source->reads.load() - before) / static_cast<double>(levels);
}
BENCHMARK(props_warm)->Unit(benchmark::kMillisecond);

void frame_with_day_and_night(benchmark::State& state)
{
    if (!zorl::test::gl_context::get()) {
        state.SkipWithError("no GL context");
        return;
    }
    auto scene = std::make_shared<zorl::scene_3d>();
    vessarine::level_scene level(scene, "");
    std::vector<struct vessarine::level::light> lights(8);
    for (std::size_t i = 0; i < lights.size(); ++i) {
        lights[i].id = "light_" + std::to_string(i);
        lights[i].flame = i % 2 ? 1.0f : 0.0f;
        lights[i].night_only = i % 3 == 0;
    }
    level.build_lights(lights);
    for (int i = 0; i < 4; ++i)
        level.portal_rings.push_back(std::make_shared<zorl::object_3d>("ring"));
    level.day_and_night = true;
    level.fog.distance_fog_enabled = true;
    level.fog.banks.resize(6);
    level.set_time_of_day(0.0f); // makes the sky and sizes the scene's fog record
    float hour = 0.0f;
    const long long before = bench::allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        level.animate(1.0f / 60.0f);
        hour = std::fmod(hour + 0.01f, 24.0f); // day and night in 2,400 frames
        level.set_time_of_day(hour);
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(frame_with_day_and_night);

} // namespace

BENCHMARK_MAIN();
