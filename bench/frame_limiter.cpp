// The frame limiter at caps of 30, 60 and 144 frames a second: the mean period from
// frame start to frame start (against 1 / cap) and the process's CPU time per frame,
// first in the real main loop of a window (needs a display; xvfb-run will do), then
// limit_frame alone on the steady clock with no window, swap or drawing around it.
#include "engine/platform/window_glfw.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

double cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double steady_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void report(benchmark::State& state, int cap, const std::vector<double>& starts, double cpu)
{
    const size_t periods = starts.size() - 1;
    const double wall = starts.back() - starts.front();
    const double mean = wall / double(periods);
    state.counters["target_ms"] = 1e3 / cap;
    state.counters["mean_period_ms"] = mean * 1e3;
    state.counters["error_ms"] = (mean - 1.0 / cap) * 1e3;
    state.counters["cpu_ms_per_frame"] = cpu / double(periods) * 1e3;
    state.counters["cpu_cores"] = cpu / wall;
    state.SetIterationTime(wall);
}

// Two seconds of the real loop: update, a clear as the frame's drawing, input polls,
// swap, events and the limiter.
void bm_main_loop(benchmark::State& state)
{
    const int cap = int(state.range(0));
    std::shared_ptr<zorl::window_glfw> window;
    try {
        window = std::make_shared<zorl::window_glfw>(640, 400, "frame limiter");
    } catch (const std::runtime_error& e) {
        state.SkipWithError(e.what());
        return;
    }
    window->set_vsync(false);
    window->set_frame_caps(cap, 0); // a background cap of 0 follows: focus does not matter
    const size_t frames = size_t(cap) * 2 + 1;
    std::vector<double> starts;
    starts.reserve(frames);
    double cpu_at_first = 0.0, cpu = 0.0;
    window->on_update = [&](float) {
        starts.push_back(window->time());
        if (starts.size() == 1)
            cpu_at_first = cpu_seconds();
        if (starts.size() == frames) {
            cpu = cpu_seconds() - cpu_at_first;
            window->close();
        }
    };
    window->on_draw = [] {
        glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    for (auto _ : state) {
        window->run();
        report(state, cap, starts, cpu);
    }
}

// limit_frame alone, two seconds worth of frames.
void bm_limit_frame(benchmark::State& state)
{
    const int cap = int(state.range(0));
    const size_t frames = size_t(cap) * 2 + 1;
    for (auto _ : state) {
        std::vector<double> starts;
        starts.reserve(frames);
        const double cpu_start = cpu_seconds();
        while (starts.size() < frames) {
            const double start = steady_seconds();
            starts.push_back(start);
            zorl::limit_frame(1.0 / cap, start, steady_seconds);
        }
        report(state, cap, starts, cpu_seconds() - cpu_start);
    }
}

BENCHMARK(bm_main_loop)->Arg(30)->Arg(60)->Arg(144)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_limit_frame)->Arg(30)->Arg(60)->Arg(144)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
