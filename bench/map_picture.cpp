// The map picture of a level's ground at 1024 pixels a side: the terrain's top view
// shaded on a light grid of the terrain's samples (97 a side at resolution 96, 513 at
// 512), with and without water areas tinted in per pixel. The terrain is sculpted
// from four-octave noise, as a level file holds it. Needs a GL context (an X display).
#include "engine/terrain/terrain_3d.h"
#include "game/level/map_picture.h"
#include "tests/support/gl_context.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int picture = 1024;
constexpr float size = 400.0f;

std::shared_ptr<zorl::terrain_3d> sculpted(int resolution)
{
    if (!zorl::test::gl_context::get())
        return nullptr;
    auto t = std::make_shared<zorl::terrain_3d>(resolution, size);
    zorl::terrain_noise n;
    n.amplitude = 14.0f;
    t->set_noise(n);
    t->bake_heights();
    return t;
}

std::vector<struct vessarine::level::water_area> three_lakes()
{
    std::vector<struct vessarine::level::water_area> water(3);
    water[0].position = {-80.0f, 2.0f, 40.0f};
    water[0].radius = 60.0f;
    water[1].position = {90.0f, 0.0f, -60.0f};
    water[1].shape = vessarine::area_shape::rectangle;
    water[1].size = {120.0f, 70.0f};
    water[1].facing = 30.0f;
    water[1].kind = vessarine::liquid_kind::swamp;
    water[2].position = {0.0f, -1.0f, 150.0f};
    water[2].radius = 40.0f;
    water[2].kind = vessarine::liquid_kind::lava;
    return water;
}

void map_picture(benchmark::State& state)
{
    const int resolution = static_cast<int>(state.range(0));
    const bool with_water = state.range(1) != 0;
    auto terrain = sculpted(resolution);
    if (!terrain) {
        state.SkipWithError("no GL context");
        return;
    }
    const auto water = with_water ? three_lakes() : std::vector<struct vessarine::level::water_area>{};
    zorl::terrain_3d& ground = *terrain;
    const vessarine::map_ground source{[&ground](float x, float z) { return ground.height_at(x, z); }, ground.size(),
                                       0.0f, 0.0f, ground.samples_per_side()};
    const std::vector<std::uint8_t> top = terrain->map_image(picture);
    for (auto _ : state) {
        std::vector<std::uint8_t> image = top;
        vessarine::shade_map_picture(image, picture, source, water);
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["grid"] = vessarine::map_grid_size(ground.samples_per_side(), picture);
}
BENCHMARK(map_picture)
    ->ArgsProduct({{96, 512}, {0, 1}})
    ->ArgNames({"resolution", "water"})
    ->Unit(benchmark::kMillisecond);

// The terrain's own top view, which the picture starts from.
void terrain_map_image(benchmark::State& state)
{
    auto terrain = sculpted(static_cast<int>(state.range(0)));
    if (!terrain) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(terrain->map_image(picture).data());
}
BENCHMARK(terrain_map_image)->Arg(96)->Arg(512)->ArgName("resolution")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
