// What the peer engines' box programs share: the frame timing (a few warm-up frames,
// then the median wall time of a frame and the mean CPU time of all the process's
// threads, the rasteriser's included), the rows they run, the scene's sun and
// colours, and the picture of a row's last frame. C++17: the peers' headers predate
// C++20.
//
// With PEER_PICTURES naming a folder, each row's last frame is written there as
// <peer>_boxes_<boxes>_<materials>.png, for bench_frame_match to hold against the
// picture bench_renderer_boxes saves of the same row.
#pragma once

#include <GL/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace peer_timing {

// The scene every program draws: towards the sun, in the right-handed, y-up space of
// bench_renderer_boxes (each peer turns it into its own), of ambient 0.2 and diffuse
// 1 with no highlight; the colour of material m of n is its ambient and diffuse one.
constexpr float towards_sun[3] = {0.5f, 0.77f, 0.4f};
constexpr float sun_ambient = 0.2f;

inline void unit_towards_sun(float& x, float& y, float& z)
{
    const float length =
        std::sqrt(towards_sun[0] * towards_sun[0] + towards_sun[1] * towards_sun[1] + towards_sun[2] * towards_sun[2]);
    x = towards_sun[0] / length;
    y = towards_sun[1] / length;
    z = towards_sun[2] / length;
}

inline void material_colour(int m, int materials, float& r, float& g, float& b)
{
    const float t = float(m) / float(materials);
    r = 0.4f + 0.6f * t;
    g = 1.0f - 0.5f * t;
    b = 0.5f + 0.5f * std::sin(6.0f * t);
}

// The depth and stencil bits of the window's framebuffer, as a note on standard
// error: every program draws into the same kind (24 and 8, as bench_renderer_boxes's
// window has), since a shallower depth buffer is less work for the rasteriser.
inline void note_framebuffer(const char* peer)
{
    GLint depth = -1, stencil = -1;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    // A core profile has no such query: -1 then.
    while (glGetError() != GL_NO_ERROR) {}
    std::fprintf(stderr, "%s: depth %d bits, stencil %d bits\n", peer, depth, stencil);
}

// Writes the frame just drawn (the back buffer, before the swap) when PEER_PICTURES
// is set.
inline void save_drawn_frame(const char* peer, int count, int materials, int width, int height)
{
    const char* folder = std::getenv("PEER_PICTURES");
    if (!folder || !*folder)
        return;
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const std::string path =
        std::string(folder) + "/" + peer + "_boxes_" + std::to_string(count) + "_" + std::to_string(materials) + ".png";
    // GL's rows run from the bottom.
    stbi_flip_vertically_on_write(1);
    stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4);
}

inline double cpu_ms_of(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}
inline double process_cpu_ms() { return cpu_ms_of(CLOCK_PROCESS_CPUTIME_ID); }
inline double thread_cpu_ms() { return cpu_ms_of(CLOCK_THREAD_CPUTIME_ID); }

constexpr int warm_up_frames = 3;

// Frames while running() says the window is there; draw() draws one, and glFinish
// closes it so that the time is the frame's whole cost. cpu_ms is the CPU time of
// every thread a frame, main_ms the drawing thread's.
template <typename still_running, typename draw_frame>
double median_frame_ms(int frames, double& cpu_ms, double& main_ms, still_running running, draw_frame draw)
{
    std::vector<double> times;
    double cpu_start = 0.0, main_start = 0.0;
    for (int i = 0; i < frames + warm_up_frames && running(); ++i) {
        if (i == warm_up_frames) {
            cpu_start = process_cpu_ms();
            main_start = thread_cpu_ms();
        }
        const auto start = std::chrono::steady_clock::now();
        draw();
        glFinish();
        const auto end = std::chrono::steady_clock::now();
        if (i >= warm_up_frames)
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    cpu_ms = times.empty() ? 0.0 : (process_cpu_ms() - cpu_start) / double(times.size());
    main_ms = times.empty() ? 0.0 : (thread_cpu_ms() - main_start) / double(times.size());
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
