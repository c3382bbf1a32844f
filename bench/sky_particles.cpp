// The sky and the particles at the window's size, 1280 by 800, in a real GL
// context (the tests' hidden window under Xvfb: Mesa's software renderer, so the
// "GPU" is the CPU's other cores). Each iteration records, plays and waits for the
// picture (glFinish), so the benchmark's real time is the whole frame's cost on
// this machine; the gpu_ms counter is the GL_TIME_ELAPSED query around the play.
//
// Sky: full screen, looking at the horizon, with 0, 4 and 16 fog banks in view
// (the real fog-noise texture on its unit). Particles: 100 emitters of 48 in front
// of the camera, additive; the recording of those 100 is also measured alone.
#include "engine/gpu/boxmesh.h"
#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/render/draw_state.h"
#include "engine/render/fog_noise.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/sky.h"

#include "tests/support/gl_context.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int width = 1280;
constexpr int height = 800;

struct gl_setup {
    zorl::test::framebuffer target{width, height};
    std::shared_ptr<zorl::sky> sky = std::make_shared<zorl::sky>(std::make_shared<zorl::boxmesh>());
    std::vector<std::shared_ptr<zorl::particle_emitter>> emitters;
    zorl::draw_state state;
    zorl::draw_list list;
    GLuint noise = 0;
    GLuint query = 0;

    gl_setup()
    {
        glActiveTexture(GL_TEXTURE13);
        noise = zorl::make_fog_noise_texture();
        glActiveTexture(GL_TEXTURE0);
        glGenQueries(1, &query);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);

        for (int i = 0; i < 100; ++i) {
            auto emitter = std::make_shared<zorl::particle_emitter>();
            emitter->set_style(i % 13);
            emitter->set_radius(0.4f);
            emitter->set_size(0.25f);
            emitter->set_position({float(i % 10) - 4.5f, float(i / 10) * 0.6f - 2.5f, -6.0f - float(i % 3)});
            emitters.push_back(emitter);
        }
    }
};

gl_setup* gl()
{
    static gl_setup* setup = zorl::test::gl_context::get() ? new gl_setup : nullptr;
    return setup;
}

zorl::draw_context frame_context(int banks)
{
    zorl::draw_context c;
    c.eye_position = {0, 2, 0};
    c.view = glm::lookAt(c.eye_position, glm::vec3(0, 1.8f, -1), glm::vec3(0, 1, 0));
    c.projection = glm::perspective(glm::radians(60.0f), float(width) / height, 0.1f, 500.0f);
    c.light.direction = glm::normalize(glm::vec3(0.3f, 0.4f, -1.0f));
    c.time = 12.0f;
    c.frame_seconds = 1.0f / 60.0f;
    // Banks spread across the view, each one in sight of most of the screen's lower half.
    for (int i = 0; i < banks; ++i) {
        zorl::fog_bank_data bank;
        bank.enabled = true;
        const float angle = -1.0f + 2.0f * float(i) / float(std::max(banks - 1, 1));
        bank.centre = {std::sin(angle) * 40.0f, 0.0f, -std::cos(angle) * 40.0f};
        bank.radius = 25.0f;
        bank.bottom = -2.0f;
        bank.top = 8.0f;
        bank.density = 0.4f;
        bank.color = {0.8f, 0.8f, 0.85f};
        bank.billow = 6.0f;
        bank.spin = 4.0f;
        c.fog.banks.push_back(bank);
    }
    return c;
}

// Plays the list inside a timer query, waits for it, and adds its time to gpu_ns.
void play_timed(gl_setup& s, const zorl::draw_context& context, double& gpu_ns)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBeginQuery(GL_TIME_ELAPSED, s.query);
    s.state.begin(context);
    s.state.play_all(s.list);
    glEndQuery(GL_TIME_ELAPSED);
    glFinish();
    GLuint64 ns = 0;
    glGetQueryObjectui64v(s.query, GL_QUERY_RESULT, &ns);
    gpu_ns += double(ns);
}

void sky_frame(benchmark::State& state)
{
    gl_setup* s = gl();
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    const zorl::draw_context context = frame_context(int(state.range(0)));
    double gpu_ns = 0.0;
    for (auto _ : state) {
        s->list.clear();
        s->sky->draw(s->list, context);
        play_timed(*s, context, gpu_ns);
    }
    state.counters["gpu_ms"] = benchmark::Counter(gpu_ns / 1e6 / double(state.iterations()));
}

void particles_frame(benchmark::State& state)
{
    gl_setup* s = gl();
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    const zorl::draw_context context = frame_context(0);
    double gpu_ns = 0.0;
    for (auto _ : state) {
        s->list.clear();
        for (const auto& emitter : s->emitters)
            emitter->draw(s->list, context);
        play_timed(*s, context, gpu_ns);
    }
    state.counters["gpu_ms"] = benchmark::Counter(gpu_ns / 1e6 / double(state.iterations()));
    state.counters["particles"] = benchmark::Counter(100.0 * 48.0);
}

// Recording alone: what the emitters cost the main thread before any GL call.
void particles_record(benchmark::State& state)
{
    gl_setup* s = gl();
    if (!s) {
        state.SkipWithError("no GL context");
        return;
    }
    const zorl::draw_context context = frame_context(0);
    for (auto _ : state) {
        s->list.clear();
        for (const auto& emitter : s->emitters)
            emitter->draw(s->list, context);
        benchmark::DoNotOptimize(s->list.commands().data());
    }
}

} // namespace

BENCHMARK(sky_frame)->Arg(0)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(particles_frame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(particles_record)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
