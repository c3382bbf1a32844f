// The whole client's frame as the player gets it, in the starter data set (data/):
// play's own start-up with the settings of a fresh install, signed in and entered
// through the loopback game server, and then the window loop's own pass
// (window_glfw::run_frame: the window's size read, the update, the 3D frame, the
// interface, the input poll and the buffer swap), followed by a glFinish so that the
// rasteriser's work of the frame is inside it. The frame-rate cap of the loop is
// left out: the cost is measured, not the pacing.
//
// Two scenes: the field ("wildmark") with 50 monsters and 20 other players moving
// round the hero as the server reports them, and spells flying between them (or
// not); and the town ("dorazid") where the hero stands idle. Arrangements of each:
// as installed; bloom off; the lit program replaced by a flat one (surface colour
// times the material's diffuse, no light, shadow or fog), for the share of the
// lighting; without the main pass's depth pass, for what it saves or costs; and the
// same with every pass timed (each ended by a glFinish): shadow,
// main, highlights, bloom, interface and the swap, in milliseconds.
//
// The figures to read are the wall time ("Time") and cpu_ms, the CPU time of every
// thread of the process a frame: the CPU column is the main thread's alone, and the
// rasteriser shades on threads of its own. Heap allocations per frame
// once warm are counted on every thread but the loopback server's. The last frame of
// each scene as installed is saved as test-output/play_frame_<scene>.png. That the
// in-process start-up draws what the client itself shows in the same spot is the
// test client_frame's (tests/game/main/play_frame_match_test.cpp).
//
// Run under Xvfb with the rasteriser's threads and the cores fixed, once per thread
// count, for example:
//   LP_NUM_THREADS=2 taskset -c 2,3 xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_play_frame
// Each run's figures are to be compared with each other only: other work on the
// machine moves the absolute times.
#include "bench/alloc_counter.h"

#include "tests/support/gl_context.h"
#include "tests/support/paths.h"
#include "tests/support/server_messages.h"
#include "tests/support/test_game_server.h"

#include "engine/files.h"
#include "engine/gpu/shader.h"
#include "engine/platform/window_glfw.h"
#include "engine/render/bloom.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/render_object_3d.h"
#include "engine/scene/scene_3d.h"
#include "game/effects/spell_visuals.h"
#include "game/items/item_tooltip.h"
#include "game/main/play.h"
#include "game/main/ui/ui_title_logo.h"

// Last: it brings the engine's class zorl, which hides the namespace's name.
#include "game/main/play_state.h"

#include <GL/glew.h>
#include <execinfo.h>
#include <unistd.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace vessarine;
namespace t = zorl::test;
using bench_clock = std::chrono::steady_clock;

constexpr int monster_count = 50;
constexpr int player_count = 20;
constexpr std::uint32_t first_monster = (1u << 30) + 1000;
constexpr std::uint32_t first_player = 100;
constexpr float dt = 1.0f / 60.0f;

const char* const monster_kinds[] = {"plagueratling", "goblinscavenger", "wasp"};
const char* const flying_spells[] = {"fire_staff", "ice_shard", "shadow_bolt", "basic_shot", "lightning_staff"};

// The lit program's surface colour without its light: vertex colour, texture and
// the material's diffuse colour and opacity. Drawn in the lit program's place it
// shows what the lighting, shadows and fog of the frame cost.
const char* const flat_fragment = R"(#version 330 core
in vec3 v_colour;
in vec2 v_uv;
uniform int u_texture_enabled;
uniform sampler2D u_texture_0;
struct Material {
    vec3 ambient;
    vec3 diffuse;
    vec3 specular;
    float shininess;
    float dissolve;
    int accept_light;
    float fog_limit;
};
uniform Material u_material;
out vec4 frag_colour;
void main()
{
    vec4 texel = u_texture_enabled == 1 ? texture(u_texture_0, v_uv) : vec4(1.0);
    frag_colour = vec4(v_colour * texel.rgb * u_material.diffuse, texel.a * u_material.dissolve);
}
)";

// CPU time of the whole process, the rasteriser's threads included: on a machine
// shared with other work it tells the frame's work better than the wall time does.
double process_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

double milliseconds_since(bench_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(bench_clock::now() - start).count();
}

// The client entered into one level. Every thread of the program except the
// server's is counted; the messages the bench queues for it are made before the
// count or marked uncounted.
class client_world {
public:
    explicit client_world(std::string level)
        : level_(std::move(level))
        , log_(std::make_shared<t::session_log>())
        , server_([log = log_, level = level_](t::test_game_server::peer& peer) {
            bench::uncounted = true;
            // By name: the loopback server's own town is a level the data set lacks.
            t::live_session(log, level)(peer);
        })
    {
        // A fresh install's settings, but for the server's address; the working
        // directory is the data set's, where play's folders resolve.
        std::filesystem::create_directories(config_.path() / "vessarine");
        std::ofstream(config_.path() / "vessarine" / "settings.json")
            << R"({"server_host": "127.0.0.1", "server_port": )" << server_.port() << R"(, "find_server": false})";
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        std::filesystem::current_path(t::data_dir());

        state_ = std::make_unique<play_state>();
        start_play(*state_);
        ok_ = enter();
    }

    ~client_world()
    {
        state_->client.stop();
        set_item_icon_source(nullptr);
        spell_visuals::set_hook(nullptr);
        ui::release_title_logo();
        state_.reset();
    }

    bool ok() const { return ok_; }
    const std::string& level() const { return level_; }
    play_state& state() { return *state_; }
    bool spells = true; // in the field, the casts flying; the motion goes on without them
    bool warm = false;  // past the first arrangement's warm-up

    // One pass of the window's loop, with the server's reports of this frame queued
    // first: in the field, everyone's motion every third frame (20 a second) and a
    // flying spell every other frame.
    void frame()
    {
        ++frame_;
        queue_reports();
        state_->window->run_frame(dt);
        glFinish();
    }

    // The next frame's picture as the window shows it (read before the swap).
    void save_next_frame(const std::string& name)
    {
        zorl::window_glfw& window = *state_->window;
        const std::function<void()> ui = window.on_draw_ui;
        window.on_draw_ui = [&, ui] {
            ui();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glReadBuffer(GL_BACK);
            t::save_framebuffer_png(name, window.width, window.height);
        };
        frame();
        window.on_draw_ui = ui;
    }

private:
    template <class F>
    bool frames_until(F done)
    {
        const auto deadline = bench_clock::now() + std::chrono::seconds(60);
        while (bench_clock::now() < deadline) {
            frame();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Signs in and enters the world; in the field the monsters and the other players
    // then appear.
    bool enter()
    {
        net::client& c = state_->client;
        if (!frames_until([&] { return c.state() == net::connection_state::connected; }))
            return false;
        c.send_login("ardo", "secret");
        if (!frames_until([&] { return !c.characters().empty(); }))
            return false;
        c.send_enter_world(c.characters()[0].id);
        if (!frames_until([&] { return state_->current_level.name == level_ && state_->terrain; })) {
            std::fprintf(stderr, "not in %s: level '%s'\n", level_.c_str(), state_->current_level.name.c_str());
            return false;
        }
        if (level_ == "dorazid")
            return true;
        home_ = {state_->hero.user->position().x, state_->hero.user->position().z};
        for (int i = 0; i < player_count; ++i) {
            const glm::vec2 at = player_at(i, 0);
            log_->send(t::player_joined_body(first_player + std::uint32_t(i), "Rider" + std::to_string(i), at.x, at.y));
        }
        for (int i = 0; i < monster_count; ++i) {
            const glm::vec2 at = monster_at(i, 0);
            log_->send(t::monster_spawned_body(first_monster + std::uint32_t(i), monster_kinds[i % 3], at.x, at.y, "",
                                               1e6f, 1e6f));
        }
        const bool all_there = frames_until([&] {
            return state_->casting.monsters_by_server_id.size() == monster_count &&
                state_->others.avatars.size() >= player_count;
        });
        if (!all_there)
            std::fprintf(stderr, "in the field: %zu monsters, %zu avatars\n",
                         state_->casting.monsters_by_server_id.size(), state_->others.avatars.size());
        moving_ = all_there;
        return all_there;
    }

    // A ring of monsters 6 to 28 metres round where the hero entered, turning slowly;
    // the players on an inner ring the other way.
    glm::vec2 monster_at(int i, float clock) const
    {
        const float angle = float(i) * 0.41f + clock * 0.2f;
        const float radius = 6.0f + float(i % 10) * 2.4f;
        return home_ + glm::vec2(std::sin(angle), std::cos(angle)) * radius;
    }
    glm::vec2 player_at(int i, float clock) const
    {
        const float angle = float(i) * 0.314f - clock * 0.15f;
        const float radius = 3.0f + float(i % 5) * 1.5f;
        return home_ + glm::vec2(std::sin(angle), std::cos(angle)) * radius;
    }

    void queue_reports()
    {
        if (!moving_)
            return;
        const bool was = bench::uncounted;
        bench::uncounted = true;
        const float clock = float(frame_) * dt;
        if (frame_ % 3 == 0) {
            monsters_.clear();
            players_.clear();
            for (int i = 0; i < monster_count; ++i) {
                const glm::vec2 at = monster_at(i, clock);
                monsters_.push_back({first_monster + std::uint32_t(i), at.x, 0, at.y, clock * 11.0f + float(i), 0});
            }
            for (int i = 0; i < player_count; ++i) {
                const glm::vec2 at = player_at(i, clock);
                players_.push_back({first_player + std::uint32_t(i), at.x, 0, at.y, -clock * 9.0f, 2});
            }
            log_->send(t::monsters_moved_body(monsters_));
            log_->send(t::players_moved_body(players_));
        }
        // Every other frame one player's cast flies off at a monster (it finishes and
        // its casting ends) and the next player begins one.
        if (spells && frame_ % 2 == 0) {
            const int n = int(frame_ / 2);
            const std::uint32_t caster = first_player + std::uint32_t(n % player_count);
            const std::uint32_t next = first_player + std::uint32_t((n + 1) % player_count);
            const int target = (n * 7) % monster_count;
            const glm::vec2 at = monster_at(target, clock);
            const char* spell = flying_spells[n % 5];
            log_->send(
                t::world_event_body(0, caster, first_monster + std::uint32_t(target), 12, spell, at.x, 1, at.y, 0));
            log_->send(t::world_event_body(3, caster, 0, 0, spell, 0, 0, 0, 0));
            log_->send(t::world_event_body(3, next, 0, 0.6f, flying_spells[(n + 1) % 5], 0, 0, 0, 0));
        }
        bench::uncounted = was;
    }

    std::string level_;
    t::temp_dir config_;
    std::shared_ptr<t::session_log> log_;
    t::test_game_server server_;
    std::unique_ptr<play_state> state_;
    bool ok_ = false;
    bool moving_ = false;
    glm::vec2 home_{0.0f};
    long long frame_ = 0;
    std::vector<t::unit_motion> monsters_;
    std::vector<t::unit_motion> players_;
};

// One world at a time: a benchmark of the other scene replaces it (the window and
// GLFW go with it and come back with the next).
client_world* world = nullptr;

client_world& world_in(const std::string& level)
{
    if (world && world->level() != level) {
        delete world;
        world = nullptr;
    }
    if (!world)
        world = new client_world(level);
    return *world;
}

// The flat program in the lit one's place on every drawable that draws with it,
// before each 3D frame (the world makes new drawables as it goes), and the lit one
// back afterwards.
class flat_frames {
public:
    explicit flat_frames(play_state& state) : state_(state)
    {
        const std::optional<std::string> vertex = zorl::files::read(state.shader_folder + "/default_vert.glsl");
        // BENCH_FLAT_FRAGMENT may name a file whose text is drawn instead, to find
        // what a part of the lit program costs.
        std::string fragment = flat_fragment;
        if (const char* path = std::getenv("BENCH_FLAT_FRAGMENT"))
            fragment = zorl::files::read_from_disk(path).value_or(fragment);
        flat_ = std::make_shared<zorl::shader>(vertex.value_or(""), fragment, zorl::shader::source_strings);
        flat_->compile();
        draw_ = state.window->on_draw;
        state.window->on_draw = [this] {
            swap(state_.default_shader, flat_);
            draw_();
        };
    }
    ~flat_frames()
    {
        state_.window->on_draw = draw_;
        swap(flat_, state_.default_shader);
    }
    flat_frames(const flat_frames&) = delete;
    flat_frames& operator=(const flat_frames&) = delete;

private:
    void swap(const std::shared_ptr<zorl::shader>& from, const std::shared_ptr<zorl::shader>& to)
    {
        state_.world_scene->drawables_into(drawables_);
        for (const std::shared_ptr<zorl::render_object_3d>& drawable : drawables_) {
            if (drawable->shader() == from)
                drawable->set_shader(to);
        }
        drawables_.clear();
    }

    play_state& state_;
    std::shared_ptr<zorl::shader> flat_;
    std::function<void()> draw_;
    std::vector<std::shared_ptr<zorl::render_object_3d>> drawables_;
};

// Each pass of the frame timed: the renderer's own passes, and around them the
// update, the interface and the swap.
class timed_passes {
public:
    explicit timed_passes(play_state& state) : state_(state)
    {
        zorl::window_glfw& window = *state.window;
        update_ = window.on_update;
        ui_ = window.on_draw_ui;
        window.on_update = [this](float seconds) {
            const bench_clock::time_point start = bench_clock::now();
            update_(seconds);
            update_ms += milliseconds_since(start);
        };
        window.on_draw_ui = [this] {
            glFinish();
            const bench_clock::time_point start = bench_clock::now();
            ui_();
            glFinish();
            interface_ms += milliseconds_since(start);
        };
        state.renderer->set_pass_timing(true);
    }
    ~timed_passes()
    {
        state_.renderer->set_pass_timing(false);
        state_.window->on_update = update_;
        state_.window->on_draw_ui = ui_;
    }
    timed_passes(const timed_passes&) = delete;
    timed_passes& operator=(const timed_passes&) = delete;

    // The renderer's passes of the frame just drawn, added up.
    void add_frame()
    {
        const zorl::pass_times& passes = state_.renderer->pass_times();
        shadow_ms += passes.shadow;
        main_ms += passes.main;
        highlights_ms += passes.highlights;
        bloom_ms += passes.bloom;
    }

    double update_ms = 0, shadow_ms = 0, main_ms = 0, highlights_ms = 0, bloom_ms = 0, interface_ms = 0;

private:
    play_state& state_;
    std::function<void(float)> update_;
    std::function<void()> ui_;
};

// With BENCH_ALLOCATION_STACKS set, each allocation of the main thread during the
// timed frames writes its stack to stderr (symbolised by address; addr2line or
// perf's report read them), for finding where the frame's allocations come from.
bool tracing = false;
thread_local bool trace_this_thread = false;
void write_stack()
{
    static thread_local bool inside = false;
    if (!tracing || !trace_this_thread || inside)
        return;
    inside = true;
    void* frames[24];
    const int n = backtrace(frames, 24);
    static const char mark[] = "-- allocation\n";
    [[maybe_unused]] const auto written = write(2, mark, sizeof mark - 1);
    backtrace_symbols_fd(frames, n, 2);
    inside = false;
}

enum arrangement : int { as_installed = 0, bloom_off = 1, flat_program = 2, passes_timed = 3, depth_pass_off = 4 };

// Arguments: the arrangement, and in the field whether spells fly.
void client_frame(benchmark::State& bench_state, const std::string& level)
{
    // The loader's console lines are not wanted between the figures.
    std::fflush(stdout);
    client_world& w = world_in(level);
    if (!w.ok()) {
        bench_state.SkipWithError("the client did not enter the level");
        return;
    }
    const auto kind = arrangement(bench_state.range(0));
    w.spells = bench_state.range(1) != 0;
    play_state& s = w.state();
    zorl::bloom& bloom = s.renderer->bloom();
    const bool bloom_was = bloom.enabled();
    bloom.set_enabled(bloom_was && kind != bloom_off);
    const bool depth_pass_was = s.renderer->depth_pass();
    s.renderer->set_depth_pass(depth_pass_was && kind != depth_pass_off);
    std::optional<flat_frames> flat;
    if (kind == flat_program)
        flat.emplace(s);
    std::optional<timed_passes> timed;
    if (kind == passes_timed)
        timed.emplace(s);

    // Warm: a few seconds of frames in a new world, so every list, pool, cache and
    // grass cell has grown, and a few more for each arrangement, whose programs are
    // then built.
    for (int i = 0; i < (w.warm ? 20 : 120); ++i)
        w.frame();
    w.warm = true;
    if (std::getenv("BENCH_ALLOCATION_STACKS")) {
        void* warm[2];
        backtrace(warm, 2); // loads the unwinder before the count
        bench::on_allocation = write_stack;
        trace_this_thread = true;
    }
    const long long before = bench::allocations.load();
    const long long before_main = bench::thread_allocations;
    tracing = bench::on_allocation != nullptr;
    const double cpu_before = process_cpu_ms();
    for (auto _ : bench_state) {
        w.frame();
        if (timed)
            timed->add_frame();
    }
    tracing = false;
    const double frames = double(bench_state.iterations());
    bench_state.counters["cpu_ms"] = (process_cpu_ms() - cpu_before) / frames;
    bench_state.counters["allocs_per_frame"] = double(bench::allocations.load() - before) / frames;
    bench_state.counters["main_thread_allocs"] = double(bench::thread_allocations - before_main) / frames;
    if (timed) {
        bench_state.counters["update_ms"] = timed->update_ms / frames;
        bench_state.counters["shadow_ms"] = timed->shadow_ms / frames;
        bench_state.counters["main_ms"] = timed->main_ms / frames;
        bench_state.counters["highlights_ms"] = timed->highlights_ms / frames;
        bench_state.counters["bloom_ms"] = timed->bloom_ms / frames;
        bench_state.counters["interface_ms"] = timed->interface_ms / frames;
    }
    const zorl::draw_stats& stats = s.renderer->draw_stats();
    bench_state.counters["draws"] = double(stats.draw_calls);
    bench_state.counters["commands"] = double(stats.commands);
    const char* threads = std::getenv("LP_NUM_THREADS");
    bench_state.counters["lp_threads"] = threads ? std::atof(threads) : 0.0;
    timed.reset();
    flat.reset();
    if (kind == as_installed)
        w.save_next_frame("play_frame_" + level + (w.spells ? "" : "_still"));
    bloom.set_enabled(bloom_was);
    s.renderer->set_depth_pass(depth_pass_was);
}

void field_frame(benchmark::State& state) { client_frame(state, "wildmark"); }
void town_frame(benchmark::State& state) { client_frame(state, "dorazid"); }

} // namespace

// The field: arrangement (0 as installed, 1 bloom off, 2 flat program, 3 passes
// timed, 4 without the main pass's depth pass), spells flying (1) or not (0).
BENCHMARK(field_frame)
    ->ArgsProduct({{as_installed, bloom_off, flat_program, passes_timed, depth_pass_off}, {1}})
    ->Args({as_installed, 0})
    ->ArgNames({"arrangement", "spells"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);
// The town, the hero idle.
BENCHMARK(town_frame)
    ->ArgsProduct({{as_installed, bloom_off, flat_program, passes_timed, depth_pass_off}, {0}})
    ->ArgNames({"arrangement", "spells"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);

// The world goes before the program's statics: its client and server threads stop.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete world;
    return 0;
}
