// What the peer engines' box programs share: the frame timing (a few warm-up frames,
// then the median wall time of a frame and the mean CPU time of all the process's
// threads, the rasteriser's included) and the rows they run. C++17: the peers'
// headers predate C++20.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace peer_timing {

inline double process_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

constexpr int warm_up_frames = 3;

// Frames while running() says the window is there; draw() draws one, and glFinish
// closes it so that the time is the frame's whole cost.
template <typename still_running, typename draw_frame>
double median_frame_ms(int frames, double& cpu_ms, still_running running, draw_frame draw)
{
    std::vector<double> times;
    double cpu_start = 0.0;
    for (int i = 0; i < frames + warm_up_frames && running(); ++i) {
        if (i == warm_up_frames)
            cpu_start = process_cpu_ms();
        const auto start = std::chrono::steady_clock::now();
        draw();
        glFinish();
        const auto end = std::chrono::steady_clock::now();
        if (i >= warm_up_frames)
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    cpu_ms = times.empty() ? 0.0 : (process_cpu_ms() - cpu_start) / double(times.size());
    if (times.empty())
        return 0.0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The frames a row come first (30 unless given); with a count and a number of
// materials after them that one row runs, otherwise every row of the table in turn.
template <typename run_row>
void run_rows(int argc, char** argv, run_row run)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    if (argc > 3) {
        run(std::max(1, std::atoi(argv[2])), std::max(1, std::atoi(argv[3])), frames);
        return;
    }
    for (int count : {200, 2000, 10000})
        for (int materials : {1, 50})
            run(count, materials, frames);
}

} // namespace peer_timing
