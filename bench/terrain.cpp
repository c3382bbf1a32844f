// The terrain's hot paths: a height query from samples and from four-octave noise,
// a mouse-pick ray cast and the worst-case ray cast, a full mesh rebuild at
// resolution 256 against the region refresh a brush stroke makes, and the camera's
// per-frame terrain march. Needs a GL context (an X display) for the meshes.
#include "engine/scene/camera.h"
#include "engine/terrain/noise.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/scene/third_person_camera.h"
#include "tests/support/gl_context.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int resolution = 256;
constexpr float size = 256.0f;

bool have_gl(benchmark::State& state)
{
    std::string why;
    if (zorl::test::gl_context::get(&why))
        return true;
    state.SkipWithError(("no GL context: " + why).c_str());
    return false;
}

zorl::terrain_noise four_octaves()
{
    zorl::terrain_noise n;
    n.octaves = 4;
    n.amplitude = 12.0f;
    return n;
}

std::shared_ptr<zorl::terrain_3d> generated()
{
    auto t = std::make_shared<zorl::terrain_3d>(resolution, size);
    t->set_noise(four_octaves());
    return t;
}

std::shared_ptr<zorl::terrain_3d> sculpted()
{
    auto t = generated();
    t->bake_heights();
    t->rebuild();
    return t;
}

// Points spread over the square so that lookups do not sit in one cache line.
struct point_table {
    float x[1024], z[1024];
    point_table()
    {
        for (int k = 0; k < 1024; ++k) {
            x[k] = std::fmod(static_cast<float>(k) * 37.77f, size) - size * 0.5f;
            z[k] = std::fmod(static_cast<float>(k) * 91.13f + 5.0f, size) - size * 0.5f;
        }
    }
};
const point_table points;

void height_at_samples(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    auto t = sculpted();
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t->height_at(points.x[k & 1023], points.z[k & 1023]));
        ++k;
    }
}
BENCHMARK(height_at_samples);

void height_at_noise_4_octaves(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    auto t = generated();
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t->height_at(points.x[k & 1023], points.z[k & 1023]));
        ++k;
    }
}
BENCHMARK(height_at_noise_4_octaves);

// A pick from a camera 20 units up, 30 back, looking down at the ground.
void raycast_mouse_pick(benchmark::State& state, bool noise)
{
    if (!have_gl(state))
        return;
    auto t = noise ? generated() : sculpted();
    const zorl::ray pick{{0.0f, 40.0f, 30.0f}, glm::normalize(glm::vec3(0.1f, -0.6f, -1.0f))};
    glm::vec3 hit;
    for (auto _ : state)
        benchmark::DoNotOptimize(t->raycast(pick, hit));
}
BENCHMARK_CAPTURE(raycast_mouse_pick, samples, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(raycast_mouse_pick, noise, true)->Unit(benchmark::kMicrosecond);

// The longest march inside the square: a level ray along the whole diagonal that
// never meets the ground, kept within the ground's height range so that no step can
// skip reading the ground. Over samples, and over a height function that adds
// four-octave noise.
void raycast_worst_case(benchmark::State& state, bool noise)
{
    if (!have_gl(state))
        return;
    auto t = std::make_shared<zorl::terrain_3d>(resolution, size);
    auto generator = std::make_shared<zorl::simplex_noise>();
    generator->set_octaves(4);
    t->set_height_function([generator](float x, float z) {
        return (std::abs(x - z) < 4.0f ? 1.4f : 2.0f) + 0.05f * generator->value(x, z);
    });
    if (!noise) {
        t->bake_heights();
        t->rebuild();
    }
    const zorl::ray level{{-size * 0.5f, 1.5f, -size * 0.5f}, glm::normalize(glm::vec3(1.0f, 0.0f, 1.0f))};
    glm::vec3 hit;
    if (t->raycast(level, hit))
        state.SkipWithError("the worst-case ray met the ground");
    for (auto _ : state)
        benchmark::DoNotOptimize(t->raycast(level, hit));
}
BENCHMARK_CAPTURE(raycast_worst_case, samples, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(raycast_worst_case, noise_function, true)->Unit(benchmark::kMicrosecond);

void rebuild_256(benchmark::State& state, bool noise)
{
    if (!have_gl(state))
        return;
    auto t = noise ? generated() : sculpted();
    for (auto _ : state)
        t->rebuild();
}
BENCHMARK_CAPTURE(rebuild_256, sculpted_grid, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rebuild_256, noise_tiles, true)->Unit(benchmark::kMillisecond);

// One brush stroke of radius 6 with its region refresh (about 9 by 9 samples
// changed, 11 rows patched on the GPU).
void sculpt_stroke_256(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    auto t = sculpted();
    for (auto _ : state)
        t->sculpt({10.0f, 0.0f, -20.0f}, zorl::terrain_3d::sculpt_raise, 6.0f, 0.01f, 0.016f, 0.0f);
}
BENCHMARK(sculpt_stroke_256)->Unit(benchmark::kMicrosecond);

void refresh_region_256(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    auto t = sculpted();
    for (auto _ : state)
        t->refresh_region(120, 128, 60, 68);
}
BENCHMARK(refresh_region_256)->Unit(benchmark::kMicrosecond);

void camera_update_over_noise(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    auto t = generated();
    zorl::third_person_camera camera;
    camera.set_terrain(t);
    float yaw = 0.0f;
    for (auto _ : state) {
        camera.set_yaw(yaw += 0.5f);
        camera.update(0.016f);
    }
}
BENCHMARK(camera_update_over_noise)->Unit(benchmark::kMicrosecond);

void map_image_512(benchmark::State& state)
{
    if (!have_gl(state))
        return;
    auto t = sculpted();
    t->set_height_colours({{-5.0f, {0.2f, 0.5f, 0.1f}}, {8.0f, {0.9f, 0.9f, 0.9f}}});
    for (auto _ : state)
        benchmark::DoNotOptimize(t->map_image(512));
}
BENCHMARK(map_image_512)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
