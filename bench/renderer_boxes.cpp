// Whole frames of the boxes scene in a real 1280 by 800 window: N lit boxes of one
// mesh on a grid, one directional light, a camera that sees them all, vertical sync
// off and no frame cap. Each run is one arrangement (boxes, materials, shadow map,
// bloom, drawn one by one or as instanced batches, the main pass's depth pass);
// an iteration is one renderer_3d::draw_frame, the buffer swap and glFinish, so the
// software rasteriser's work is inside the time. Reported per frame: the draw calls
// (and the depth pass's), program switches, uniform uploads (and those the value
// cache kept from GL), commands and heap allocations after warm-up, the median
// frame's wall time (median_ms, as the peers report theirs), and the CPU time of all
// the process's threads (cpu_ms), which the machine's other load disturbs less than
// the wall time.
//
// The scene is the one the peer programs of bench/peer/ draw, so that the frame
// times can be set side by side: the same grid of unit cubes, white, each material's
// colour its ambient and diffuse colour and no highlight, a sun of ambient 0.2 and
// diffuse 1 from the same side, the same camera with a field of view of 45 degrees
// (0.785 radians, as the camera takes it). The last frame of each plain arrangement
// (no shadow map, no bloom) is saved as test-output/renderer_boxes_<boxes>_<materials>
// _<one|instanced>.png, for bench_frame_match to hold against a peer's.
// bench/peer/run_boxes.sh runs this program and the peers interleaved.
//
// A second family, boxes_lit, adds four point lights, distance fog and three fog
// banks, all in view, to show what a frame that sends them costs and allocates.
//
// Run under xvfb-run -a -s "-screen 0 1280x1024x24"; --benchmark_filter picks runs.
#include "engine/gpu/mesh_3d.h"
#include "engine/gpu/shader.h"
#include "engine/platform/window_glfw.h"
#include "engine/render/draw_context.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/fog.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh_instance_3d.h"
#include "engine/scene/scene_3d.h"
#include "bench/alloc_counter.h"
#include "tests/support/gl_context.h"
#include "tests/support/lit_scene.h"
#include "tests/support/paths.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int window_width = 1280;
constexpr int window_height = 800;

// A box that joins others of its mesh, material and shader into one instanced draw.
class instanced_box : public zorl::mesh_instance_3d {
public:
    using mesh_instance_3d::mesh_instance_3d;

    const void* batch_key() override { return effective_material().get(); }

    void draw_batch(zorl::draw_list& list, const zorl::draw_context& context,
                    const std::vector<zorl::render_object_3d*>& batch) override
    {
        std::vector<glm::mat4> matrices = list.take_matrices();
        matrices.reserve(batch.size());
        bool back_faces_hidden = true;
        for (zorl::render_object_3d* member : batch) {
            matrices.push_back(member->model_matrix());
            auto* box = static_cast<instanced_box*>(member);
            back_faces_hidden =
                back_faces_hidden && box->hides_back_faces(context, matrices.back(), box->effective_material().get());
        }
        zorl::mesh_3d& box = *mesh();
        list.polygon_mode(GL_FRONT_AND_BACK, GL_FILL);
        list.use_shader(shader());
        list.set_surface(context, box.texture(), effective_material());
        list.set_int("u_skinning_enabled", 0);
        list.set_int("u_instanced", 1);
        list.draw_with_matrices(GL_TRIANGLES, box.vertex_array(), box.index_buffer(), box.indices().size(),
                                std::move(matrices), back_faces_hidden,
                                draws_opaque(effective_material().get(), box.texture_pointer()));
        list.set_int("u_instanced", 0);
    }
};

// CPU time of the whole process, the rasteriser's threads included: on a machine
// shared with other work it tells the frame's work better than the wall time does.
double process_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

std::shared_ptr<zorl::window_glfw> the_window()
{
    static const std::shared_ptr<zorl::window_glfw> window = [] {
        // The shader files are staged beside the build's programs.
        std::filesystem::current_path(zorl::test::binary_dir());
        auto made = std::make_shared<zorl::window_glfw>(window_width, window_height, "renderer boxes");
        made->set_vsync(false);
        made->render_width = window_width;
        made->render_height = window_height;
        return made;
    }();
    return window;
}

struct boxes_scene {
    std::shared_ptr<zorl::scene_3d> scene = std::make_shared<zorl::scene_3d>();
    std::shared_ptr<zorl::shader> lit = zorl::test::lit_shader();
    std::shared_ptr<zorl::mesh_3d> box = zorl::test::box_mesh({1.0f, 1.0f, 1.0f});
    float reach = 0.0f; // the camera's distance scale, which the shadow map covers

    boxes_scene(int count, int materials, bool instanced, bool lights_and_fog)
    {
        std::vector<std::shared_ptr<zorl::material>> surfaces;
        for (int m = 0; m < materials; ++m) {
            auto surface = zorl::test::plain_material();
            const float t = float(m) / float(materials);
            const glm::vec3 colour(0.4f + 0.6f * t, 1.0f - 0.5f * t, 0.5f + 0.5f * std::sin(6.0f * t));
            surface->set_ambient(colour);
            surface->set_diffuse(colour);
            surface->set_specular(glm::vec3(0.0f));
            surfaces.push_back(surface);
        }
        // A square grid in the xz plane, seen from above at a slant.
        const int side = std::max(1, int(std::ceil(std::sqrt(double(count)))));
        const float spacing = 1.6f;
        const float half = 0.5f * spacing * float(side - 1);
        for (int i = 0; i < count; ++i) {
            std::shared_ptr<zorl::mesh_instance_3d> instance =
                instanced ? std::make_shared<instanced_box>(box) : std::make_shared<zorl::mesh_instance_3d>(box);
            scene->add_child(instance);
            instance->set_shader(lit);
            instance->set_material(surfaces[std::size_t(i % materials)]);
            instance->set_position({float(i % side) * spacing - half, 0.0f, float(i / side) * spacing - half});
        }
        // Towards the sun: up, to the right and towards the camera, so that the tops,
        // the fronts and the left sides of the boxes each get their own shade.
        auto sun = std::make_shared<zorl::light>(glm::vec3(0.2f), glm::vec3(1.0f), glm::vec3(0.0f));
        const glm::vec3 towards_sun = glm::normalize(glm::vec3(0.5f, 0.77f, 0.4f));
        sun->set_rotation(
            {glm::degrees(std::asin(towards_sun.y)), glm::degrees(std::atan2(-towards_sun.x, -towards_sun.z)), 0.0f});
        scene->set_light(sun);
        reach = half * 2.2f + 6.0f;
        scene->camera()->set_position({0.0f, reach * 0.8f, reach * 0.75f});
        scene->camera()->set_rotation({-48.0f, 0.0f, 0.0f});
        scene->camera()->set_far_plane(reach * 4.0f);
        // The camera takes its field of view in radians.
        scene->camera()->set_fov(glm::radians(45.0f));
        if (lights_and_fog)
            add_lights_and_fog(half);
    }

    // Four warm point lights over the grid's quarters, distance fog reaching past the
    // grid, and three fog banks lying on it.
    void add_lights_and_fog(float half)
    {
        for (int i = 0; i < 4; ++i) {
            const float x = (i % 2 == 0 ? -0.5f : 0.5f) * half;
            const float z = (i / 2 == 0 ? -0.5f : 0.5f) * half;
            auto lamp = std::make_shared<zorl::point_light>(glm::vec3(1.0f, 0.7f, 0.4f), half + 4.0f);
            lamp->set_position({x, 2.0f, z});
            scene->add_child(lamp);
            lamps.push_back(lamp);
        }
        zorl::fog_settings fog;
        fog.distance_fog_enabled = true;
        fog.distance_fog_near = reach;
        fog.distance_fog_far = reach * 3.0f;
        fog.distance_fog_color = {0.6f, 0.65f, 0.7f};
        for (int i = 0; i < 3; ++i) {
            zorl::fog_bank_data bank;
            bank.enabled = true;
            bank.centre = {(float(i) - 1.0f) * half * 0.6f, 0.0f, 0.0f};
            bank.radius = 0.25f * half + 2.0f;
            bank.bottom = -0.5f;
            bank.top = 1.5f;
            bank.density = 0.6f;
            bank.billow = 3.0f;
            bank.spin = 10.0f;
            fog.banks.push_back(bank);
        }
        scene->set_fog(fog);
    }

    ~boxes_scene()
    {
        for (const auto& child : scene->drawable_children())
            scene->remove_child(child);
        for (const auto& lamp : lamps)
            scene->remove_child(lamp);
    }

    std::vector<std::shared_ptr<zorl::point_light>> lamps;
};

// Arguments: boxes, materials, shadow map on, bloom on, instanced, and the main
// pass's depth pass: as each frame asks (1, as the client draws), never (0) or
// always (2).
void run_boxes(benchmark::State& state, bool lights_and_fog)
{
    std::shared_ptr<zorl::window_glfw> window;
    try {
        window = the_window();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const int count = int(state.range(0));
    const int materials = int(state.range(1));
    const bool shadow = state.range(2) != 0;
    const bool bloom = state.range(3) != 0;
    const bool instanced = state.range(4) != 0;
    const auto depth_pass = state.range(5) == 0 ? zorl::renderer_3d::depth_pass_mode::never
        : state.range(5) == 2                   ? zorl::renderer_3d::depth_pass_mode::always
                                                : zorl::renderer_3d::depth_pass_mode::per_frame;

    boxes_scene made(count, materials, instanced, lights_and_fog);
    {
        // The renderer installs its frame as the window's draw callback; the window
        // outlives every run, so the callback is dropped with the renderer.
        zorl::renderer_3d renderer(window);
        renderer.set_scene(made.scene);
        renderer.bloom().set_enabled(bloom);
        renderer.shadow_map().set_enabled(shadow);
        renderer.shadow_map().set_distance(made.reach);
        renderer.set_depth_shader(zorl::test::depth_shader());
        renderer.set_depth_pass(depth_pass);

        // Warm-up: programs linked, targets made, every list at its largest, and the
        // GL driver's own late work done: llvmpipe compiles one more variant for an
        // instanced draw in the fifth frame of a new program (about a hundred heap
        // allocations inside glDrawElementsInstanced), once, which a steady frame
        // never pays.
        for (int i = 0; i < 10; ++i) {
            renderer.draw_frame();
            window->swap_buffers();
        }
        glFinish();

        long long allocated = 0, frames = 0;
        // Each frame's wall time, for the median the peer programs report.
        std::vector<double> frame_ms;
        frame_ms.reserve(std::size_t(state.max_iterations));
        const double cpu_before = process_cpu_ms();
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            const long long before = bench::allocations.load();
            renderer.draw_frame();
            allocated += bench::allocations.load() - before;
            window->swap_buffers();
            glFinish();
            ++frames;
            if (frame_ms.size() < frame_ms.capacity())
                frame_ms.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.counters["cpu_ms"] = (process_cpu_ms() - cpu_before) / double(frames);
        if (!frame_ms.empty()) {
            std::nth_element(frame_ms.begin(), frame_ms.begin() + std::ptrdiff_t(frame_ms.size() / 2), frame_ms.end());
            state.counters["median_ms"] = frame_ms[frame_ms.size() / 2];
        }
        const zorl::draw_stats& stats = renderer.draw_stats();
        state.counters["allocs"] = double(allocated) / double(frames);
        state.counters["draws"] = double(stats.draw_calls);
        state.counters["switches"] = double(stats.shader_switches);
        state.counters["uploads"] = double(stats.uniform_uploads);
        state.counters["kept"] = double(stats.uniforms_kept);
        state.counters["commands"] = double(stats.commands);
        state.counters["depth_draws"] = double(stats.depth_draws);
        state.counters["covered"] = renderer.depth_pass_estimate_of_last_render().covered_pixels /
            renderer.depth_pass_estimate_of_last_render().drawing_pixels;
        if (!shadow && !bloom && !lights_and_fog) {
            // The frame as the peers' pictures show it, read before the swap.
            renderer.draw_frame();
            glFinish();
            zorl::test::save_png("renderer_boxes_" + std::to_string(count) + "_" + std::to_string(materials) +
                                     (instanced ? "_instanced" : "_one"),
                                 window_width, window_height, zorl::test::read_pixels(window_width, window_height));
            window->swap_buffers();
        }
        window->on_draw = nullptr;
    }
}

void boxes(benchmark::State& state) { run_boxes(state, false); }
void boxes_lit(benchmark::State& state) { run_boxes(state, true); }

void arrangements(benchmark::internal::Benchmark* b)
{
    for (int count : {200, 2000, 10000})
        for (int materials : {1, 50})
            for (int shadow : {0, 1})
                for (int bloom : {0, 1})
                    for (int instanced : {0, 1})
                        b->Args({count, materials, shadow, bloom, instanced, 1});
    // The plain rows again with the depth pass never and always drawn.
    for (int depth : {0, 2})
        for (int count : {200, 2000, 10000})
            for (int materials : {1, 50})
                for (int instanced : {0, 1})
                    b->Args({count, materials, 0, 0, instanced, depth});
    b->ArgNames({"boxes", "materials", "shadow", "bloom", "instanced", "depth"});
}

} // namespace

BENCHMARK(boxes)->Apply(arrangements)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// The frame's fixed cost: clear, present and the renderer's own work without boxes.
BENCHMARK(boxes)
    ->Args({0, 1, 0, 0, 0, 1})
    ->ArgNames({"boxes", "materials", "shadow", "bloom", "instanced", "depth"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// Point lights, distance fog and fog banks in the frame.
BENCHMARK(boxes_lit)
    ->ArgsProduct({{2000}, {1}, {0, 1}, {0}, {0, 1}, {1}})
    ->ArgNames({"boxes", "materials", "shadow", "bloom", "instanced", "depth"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

BENCHMARK_MAIN();
