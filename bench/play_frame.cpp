// The whole client's frame as the player gets it, in the starter data set (data/):
// play's own start-up with the settings of a fresh install, signed in and entered
// through the loopback game server, and then the window loop's own pass
// (window_glfw::run_frame: the window's size read, the update, the 3D frame, the
// interface, the input poll and the buffer swap), followed by a glFinish so that the
// rasteriser's work of the frame is inside it. The frame-rate cap of the loop is
// left out: the cost is measured, not the pacing.
//
// The server is the local test world (tests/support/scripted_world.h) that the local
// server plays, with as many more monsters and players in the field as
// `local_server --monsters 50 --players 20` puts there, and the player has read the
// release notes. The hero, Ardo, a magician of the humans (the new hero card's first
// choices), is made and enters in the town. Two scenes: the town ("dorazid"), where
// the hero stands idle with Hild; and the field ("wildmark"), which the hero reaches
// as a player does, walking through the town's portal by the movement keys (the
// window's own X events, window_player.h), and where the player then turns the
// camera round by a drag of the right button to the field (looking along +z, away
// from the gate), the world's 52 monsters and 21 other players standing and
// wandering where the world puts them (the row's nearest_m and farthest_m say how
// far off). In the field a further row has the wandering players' spells fly at the
// monsters, which the world's players do not cast.
// Arrangements of each: as installed; bloom off; the lit program replaced by a flat
// one (surface colour times the material's diffuse, no light, shadow or fog), for the
// share of the lighting; with the main pass's depth pass never and always drawn
// (as installed, each frame decides), for what it saves or costs; and the same with
// every pass timed (each ended by a glFinish): shadow,
// main, highlights, bloom, interface and the swap, in milliseconds.
//
// The figures to read are the wall time ("Time") and cpu_ms, the CPU time of every
// thread of the process a frame: the CPU column is the main thread's alone, and the
// rasteriser shades on threads of its own. Heap allocations per frame once warm are
// counted on every thread but the loopback server's. The last frame of each scene as
// installed is saved as test-output/play_frame_<scene>.png (with the spells flying,
// play_frame_wildmark_spells.png). That the in-process start-up draws what the client
// itself shows in the same spot is the test client_frame's
// (tests/game/main/play_frame_match_test.cpp).
//
// Beside them, client_field_frame and client_town_frame time the client itself, the
// built executable on an X server of its own (the end-to-end tests' driver,
// tests/game/main/local_play.h), against a local world of the same options: signed
// in through the test website and the front screen, the same hero made and walked
// to the same spot with the same keys and drag. Its frames are timed from outside,
// by Mesa's own frame clock (GALLIUM_HUD's frame time, written to a folder and not
// drawn), each iteration one of its half-second readings; its last screen is saved as
// test-output/play_frame_client_<scene>.png. The in-process rows and these are to
// match within their noise.
//
// Run under Xvfb with the rasteriser's threads and the cores fixed, once per thread
// count, for example:
//   LP_NUM_THREADS=2 taskset -c 2,3 xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_play_frame
// Each run's figures are to be compared with each other only: other work on the
// machine moves the absolute times.
#include "bench/alloc_counter.h"

#include "tests/game/main/local_play.h"
#include "tests/game/main/window_player.h"
#include "tests/support/flat_fragment.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"
#include "tests/support/scripted_world.h"
#include "tests/support/server_messages.h"
#include "tests/support/started_client.h"
#include "tests/support/test_game_server.h"

#include "engine/files.h"
#include "engine/gpu/shader.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/platform/window_glfw.h"
#include "engine/render/bloom.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/render_object_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/third_person_camera.h"
#include "game/effects/spell_visuals.h"
#include "game/items/item_defs.h"
#include "game/items/item_tooltip.h"
#include "game/main/play.h"
#include "game/main/ui/ui_title_logo.h"
#include "game/world/monster.h"
#include "game/world/skills.h"

// Last: it brings the engine's class zorl, which hides the namespace's name.
#include "game/main/play_state.h"

#include <GL/glew.h>
#include <execinfo.h>
#include <unistd.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

using namespace vessarine;
namespace t = zorl::test;
using bench_clock = std::chrono::steady_clock;

// The field's extra monsters and players (local_server --monsters and --players),
// beside its own two ratlings at the gate and Gorm; the world numbers them from
// these ids on.
constexpr int monster_count = 50;
constexpr int player_count = 20;
constexpr std::uint32_t first_monster = t::world_first_monster + 2;
constexpr std::uint32_t first_player = 1000;
constexpr float dt = 1.0f / 60.0f;
constexpr const char* token = "token-bench";

const char* const flying_spells[] = {"fire_staff", "ice_shard", "shadow_bolt", "basic_shot", "lightning_staff"};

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

// The world's options as the local server sets them for the frame benchmarks.
t::world_options world_options()
{
    t::world_options options;
    options.keep_requests = false;
    options.field_monsters = monster_count;
    options.field_players = player_count;
    options.levels_folder = t::data_dir() / "levels";
    return options;
}

// With an accounts file in the folder that lets the bench's token sign in.
t::world_options field_options(const t::temp_dir& folder)
{
    t::world_options options = world_options();
    options.accounts_file = folder.write("accounts.json", std::string(R"({"tokens": {")") + token + R"(": "bench"}})");
    return options;
}

// The hero and the spot: a magician of the humans; for the field, walked through the
// town's portal, the camera then turned round to the field.
constexpr const char* calling = "magician";
constexpr float field_turn_degrees = 180.0f;

// The client entered into one level of the local test world. Every thread of the
// program except the server's is counted; the messages the bench queues for it are
// made before the count or marked uncounted.
class client_world {
public:
    explicit client_world(std::string level)
        : level_(std::move(level))
        , log_(std::make_shared<t::session_log>())
        , server_(counted_out(t::world_session(log_, field_options(config_))), true)
    {
        // A fresh install's settings, but for the server's address and the notes the
        // player has read; the working directory is the data set's, where play's
        // folders resolve.
        std::filesystem::create_directories(config_.path() / "vessarine");
        std::ofstream(config_.path() / "vessarine" / "settings.json")
            << R"({"server_host": "127.0.0.1", "server_port": )" << server_.port()
            << R"(, "find_server": false, "notes_seen": ")" << test::newest_release_note(t::data_dir() / "assets")
            << R"("})";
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
    bool spells = false; // in the field, the wandering players' casts flying
    bool warm = false;   // past the first arrangement's warm-up

    // One pass of the window's loop, with the bench's casts of this frame queued
    // first: in the field, when spells fly, one every other frame.
    void frame(float seconds = dt)
    {
        ++frame_;
        queue_casts();
        state_->window->run_frame(seconds);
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

    // The nearest and the farthest of the other players and monsters from the hero,
    // metres on the ground.
    std::pair<float, float> units_reach() const
    {
        const glm::vec3 hero = state_->hero.user->position();
        float nearest = 1e9f, farthest = 0;
        const auto count = [&](const glm::vec3& at) {
            const float d = glm::length(glm::vec2(at.x - hero.x, at.z - hero.z));
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        };
        for (const auto& [id, m] : state_->casting.monsters_by_server_id)
            count(m->position());
        for (const auto& [id, a] : state_->others.avatars)
            count(a->instance->position());
        return {nearest, farthest};
    }

private:
    // The server's threads stand for a program of their own.
    static t::test_game_server::script counted_out(t::test_game_server::script script)
    {
        return [script](t::test_game_server::peer& peer) {
            bench::uncounted = true;
            script(peer);
        };
    }

    // Signs in, makes the hero and enters the town; for the field, walks him there
    // and turns round, and the world's monsters and other players then appear.
    bool enter()
    {
        const auto one_frame = [this] { frame(); };
        if (!t::enter_local_world(*state_, one_frame, token, "dorazid", std::chrono::seconds(90), calling)) {
            std::fprintf(stderr, "not in the town: level '%s'\n", state_->current_level.name.c_str());
            return false;
        }
        if (level_ == "dorazid")
            return true;
        test::window_player player([this](float seconds) { frame(seconds); });
        if (!player.ok() || !player.walk_through_portal(*state_, level_)) {
            std::fprintf(stderr, "not in %s: %s\n", level_.c_str(), player.why().c_str());
            return false;
        }
        // The portal puts him at the gate with the camera on it: he turns round to the
        // field, as a player who has come to fight there does first.
        if (!player.turn_camera(*state_, field_turn_degrees)) {
            std::fprintf(stderr, "not turned round: %s\n", player.why().c_str());
            return false;
        }
        const auto deadline = bench_clock::now() + std::chrono::seconds(60);
        const auto all_there = [&] {
            return state_->casting.monsters_by_server_id.size() == std::size_t(monster_count + 2) &&
                state_->others.avatars.size() == std::size_t(player_count + 1);
        };
        while (!all_there() && bench_clock::now() < deadline)
            frame();
        if (!all_there())
            std::fprintf(stderr, "in the field: %zu monsters, %zu avatars\n",
                         state_->casting.monsters_by_server_id.size(), state_->others.avatars.size());
        return all_there();
    }

    // Every other frame one wandering player's cast flies off at a monster where the
    // client shows it (it finishes and its casting ends) and the next player begins one.
    void queue_casts()
    {
        if (!spells || frame_ % 2 != 0)
            return;
        const bool was = bench::uncounted;
        bench::uncounted = true;
        const int n = int(frame_ / 2);
        const std::uint32_t caster = first_player + std::uint32_t(n % player_count);
        const std::uint32_t next = first_player + std::uint32_t((n + 1) % player_count);
        const std::uint32_t target = first_monster + std::uint32_t((n * 7) % monster_count);
        const auto found = state_->casting.monsters_by_server_id.find(target);
        const glm::vec3 at =
            found != state_->casting.monsters_by_server_id.end() ? found->second->position() : glm::vec3(0.0f);
        const char* spell = flying_spells[n % 5];
        log_->send(t::world_event_body(0, caster, target, 12, spell, at.x, at.y + 1, at.z, 0));
        log_->send(t::world_event_body(3, caster, 0, 0, spell, 0, 0, 0, 0));
        log_->send(t::world_event_body(3, next, 0, 0.6f, flying_spells[(n + 1) % 5], 0, 0, 0, 0));
        bench::uncounted = was;
    }

    std::string level_;
    t::temp_dir config_;
    std::shared_ptr<t::session_log> log_;
    t::test_game_server server_;
    std::unique_ptr<play_state> state_;
    bool ok_ = false;
    long long frame_ = 0;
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
        std::string fragment = t::flat_fragment;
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

enum arrangement : int {
    as_installed = 0,
    bloom_off = 1,
    flat_program = 2,
    passes_timed = 3,
    depth_pass_never = 4,
    depth_pass_always = 5
};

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
    using depth_pass_mode = zorl::renderer_3d::depth_pass_mode;
    const depth_pass_mode depth_pass_was = s.renderer->depth_pass();
    if (kind == depth_pass_never)
        s.renderer->set_depth_pass(depth_pass_mode::never);
    else if (kind == depth_pass_always)
        s.renderer->set_depth_pass(depth_pass_mode::always);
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
    bench_state.counters["depth_draws"] = double(stats.depth_draws);
    const zorl::depth_pass_estimate& held = s.renderer->depth_pass_estimate_of_last_render();
    bench_state.counters["covered"] = held.covered_pixels / std::max(held.drawing_pixels, 1.0);
    bench_state.counters["commands"] = double(stats.commands);
    const char* threads = std::getenv("LP_NUM_THREADS");
    bench_state.counters["lp_threads"] = threads ? std::atof(threads) : 0.0;
    timed.reset();
    flat.reset();
    if (level == "wildmark") {
        const auto [nearest, farthest] = w.units_reach();
        bench_state.counters["nearest_m"] = nearest;
        bench_state.counters["farthest_m"] = farthest;
    }
    if (kind == as_installed)
        w.save_next_frame("play_frame_" + level + (w.spells ? "_spells" : ""));
    bloom.set_enabled(bloom_was);
    s.renderer->set_depth_pass(depth_pass_was);
}

void field_frame(benchmark::State& state) { client_frame(state, "wildmark"); }
void town_frame(benchmark::State& state) { client_frame(state, "dorazid"); }

// Where a level's portal to another stands on the ground (x, z); from the level file.
std::optional<std::pair<float, float>> portal_to(const std::string& from, const std::string& to)
{
    std::ifstream file(t::data_dir() / "levels" / (from + ".json"));
    const nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
    if (document.is_discarded() || !document.contains("portals"))
        return std::nullopt;
    for (const nlohmann::json& portal : document["portals"]) {
        if (portal.value("target_level", "") == to && portal.contains("position"))
            return std::pair{portal["position"][0].get<float>(), portal["position"][2].get<float>()};
    }
    return std::nullopt;
}

// The client itself in the level, as the head of the file says; each iteration is
// one of Mesa's readings of its frame time, half a second of its frames.
void own_client_frame(benchmark::State& bench_state, const std::string& level)
{
    // One world at a time: the in-process one goes, with its window and threads.
    delete world;
    world = nullptr;
    std::fflush(stdout);
    const t::temp_dir readings;
    // Mesa's frame clock in the client's process alone: set for its start only.
    setenv("GALLIUM_HUD", "frametime", 1);
    setenv("GALLIUM_HUD_VISIBLE", "false", 1);
    setenv("GALLIUM_HUD_DUMP_DIR", readings.path().c_str(), 1);
    // The driver walks by the places the server heard.
    t::world_options options = world_options();
    options.keep_requests = true;
    test::local_world local(options);
    test::local_client player(local, "play_frame_client",
                              R"("notes_seen": ")" + test::newest_release_note(t::data_dir() / "assets") + "\"");
    for (const char* name : {"GALLIUM_HUD", "GALLIUM_HUD_VISIBLE", "GALLIUM_HUD_DUMP_DIR"})
        unsetenv(name);
    const auto fail = [&](const char* what) {
        player.shot(level + "_failed");
        bench_state.SkipWithError(what);
    };
    if (!player.ready() || !player.wait_for_front())
        return fail("the client did not start");
    player.sign_in("Ardo", "secret1");
    if (!player.wait_for_new_hero_card() || !player.create_hero("Ardo") || !player.enter_world("Dorazid"))
        return fail("the client did not enter the town");
    if (level == "wildmark") {
        const std::optional<std::pair<float, float>> portal = portal_to("dorazid", level);
        if (!portal || !player.travel_through(portal->first, portal->second) ||
            !player.wait_to_print("vessarine-vevoze: entered,The Wildmark") || !player.wait_for_world())
            return fail("the client did not walk into the field");
        player.turn_camera(field_turn_degrees);
    }
    // Warm, as the in-process rows are: the world's units have come, the grass has
    // grown round the hero.
    local.pump(std::chrono::seconds(15));

    const std::filesystem::path frame_times = readings.path() / "frametime_(ms)";
    std::size_t read = 0;
    const auto readings_so_far = [&] {
        std::vector<double> values;
        std::ifstream file(frame_times);
        for (double v = 0; file >> v;)
            values.push_back(v);
        return values;
    };
    read = readings_so_far().size();
    for (auto _ : bench_state) {
        std::vector<double> values = readings_so_far();
        const auto deadline = bench_clock::now() + std::chrono::seconds(60);
        while (values.size() <= read && bench_clock::now() < deadline && player.process().running()) {
            local.pump(std::chrono::milliseconds(100));
            values = readings_so_far();
        }
        if (values.size() <= read)
            return fail("no frame time from the client");
        bench_state.SetIterationTime(values[read++] / 1000.0);
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    bench_state.counters["lp_threads"] = threads ? std::atof(threads) : 0.0;
    player.shot(level);
}

void client_field_frame(benchmark::State& state) { own_client_frame(state, "wildmark"); }
void client_town_frame(benchmark::State& state) { own_client_frame(state, "dorazid"); }

} // namespace

// The field: arrangement (0 as installed, 1 bloom off, 2 flat program, 3 passes
// timed, 4 the main pass's depth pass never drawn, 5 always drawn), spells flying
// (1) or not (0, as in the local world).
BENCHMARK(field_frame)
    ->ArgsProduct({{as_installed, bloom_off, flat_program, passes_timed, depth_pass_never, depth_pass_always}, {0}})
    ->Args({as_installed, 1})
    ->ArgNames({"arrangement", "spells"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);
// The client itself in the same spot: 40 readings, 20 seconds of its frames.
BENCHMARK(client_field_frame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
// The town, the hero idle.
BENCHMARK(town_frame)
    ->ArgsProduct({{as_installed, bloom_off, flat_program, passes_timed, depth_pass_never, depth_pass_always}, {0}})
    ->ArgNames({"arrangement", "spells"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(5.0);
BENCHMARK(client_town_frame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// The world goes before the program's statics: its client and server threads stop.
int main(int argc, char** argv)
{
    // The world's traders and schools are the client's, as the local server loads them.
    vessarine::load_item_defs(t::data_dir() / "assets");
    vessarine::load_skills(t::data_dir() / "assets");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete world;
    return 0;
}
