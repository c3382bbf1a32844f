// The whole client's frame in the field of the starter data set (data/, level
// "wildmark"), as the running client does it: play's own start-up at 1280 by 800,
// signed in and entered through the loopback game server, 50 monsters and 20 other
// players around the hero moving as the server reports them, and spells flying
// between them. Each frame is the window loop's: the update (the server's state
// applied, the world steps, effects and sounds), the 3D draw, the interface with
// the HUD, the input poll and the buffer swap (with a glFinish, so the GPU work of
// the frame is inside it). Frame time and heap allocations per frame once warm; the
// loopback server's thread, and the bench queueing its messages, are not counted.
//
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_play_frame
#include "bench/alloc_counter.h"

#include "tests/support/paths.h"
#include "tests/support/server_messages.h"
#include "tests/support/test_game_server.h"

#include "engine/platform/input_handler_glfw.h"
#include "engine/platform/window_glfw.h"
#include "game/effects/spell_visuals.h"
#include "game/items/item_tooltip.h"
#include "game/main/play.h"
#include "game/main/play_frame.h"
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
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace vessarine;
namespace t = zorl::test;

constexpr int monster_count = 50;
constexpr int player_count = 20;
constexpr std::uint32_t first_monster = (1u << 30) + 1000;
constexpr std::uint32_t first_player = 100;
constexpr float dt = 1.0f / 60.0f;

const char* const monster_kinds[] = {"plagueratling", "goblinscavenger", "wasp"};
const char* const flying_spells[] = {"fire_staff", "ice_shard", "shadow_bolt", "basic_shot", "lightning_staff"};

// Every thread of the program except the server's is counted; the messages the
// bench queues for it are made before the count or marked uncounted.
class field_world {
public:
    field_world()
        : log_(std::make_shared<t::session_log>())
        , server_([log = log_](t::test_game_server::peer& peer) {
            bench::uncounted = true;
            t::live_session(log, "wildmark")(peer);
        })
    {
        // The user's settings point at the loopback server; the working directory
        // is the data set's, where play's folders resolve.
        std::filesystem::create_directories(config_.path() / "vessarine");
        std::ofstream(config_.path() / "vessarine" / "settings.json")
            << R"({"server_host": "127.0.0.1", "server_port": )" << server_.port()
            << R"(, "find_server": false, "vsync": false})";
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        std::filesystem::current_path(t::data_dir());

        state_ = std::make_unique<play_state>();
        start_play(*state_);
        ok_ = enter_field();
    }

    ~field_world()
    {
        state_->client.stop();
        set_item_icon_source(nullptr);
        spell_visuals::set_hook(nullptr);
        ui::release_title_logo();
        state_.reset();
    }

    bool ok() const { return ok_; }
    bool spells = true; // the casts flying; the motion goes on without them
    play_state& state() { return *state_; }

    // One pass of the window's loop, with the server's reports of this frame queued
    // first: everyone's motion every third frame (20 a second), a flying spell every
    // other frame, round the players and the monsters.
    void frame()
    {
        ++frame_;
        queue_reports();
        zorl::window_glfw& window = *state_->window;
        window.on_update(dt);
        window.on_draw();
        window.on_draw_ui();
        state_->input->poll_keyboard();
        state_->input->poll_mouse();
        window.swap_buffers();
        glFinish();
    }

private:
    template <class F>
    bool frames_until(F done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            frame();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Signs in and enters the world in the field, where the monsters and the other
    // players then appear.
    bool enter_field()
    {
        net::client& c = state_->client;
        if (!frames_until([&] { return c.state() == net::connection_state::connected; }))
            return false;
        c.send_login("ardo", "secret");
        if (!frames_until([&] { return !c.characters().empty(); }))
            return false;
        c.send_enter_world(c.characters()[0].id);
        if (!frames_until([&] { return state_->current_level.name == "wildmark" && state_->terrain; })) {
            std::fprintf(stderr, "not in the field: level '%s'\n", state_->current_level.name.c_str());
            return false;
        }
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
        if (!ok_)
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

    t::temp_dir config_;
    std::shared_ptr<t::session_log> log_;
    t::test_game_server server_;
    std::unique_ptr<play_state> state_;
    bool ok_ = false;
    glm::vec2 home_{0.0f};
    long long frame_ = 0;
    std::vector<t::unit_motion> monsters_;
    std::vector<t::unit_motion> players_;
};

field_world* world = nullptr;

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

void field_frame(benchmark::State& bench_state)
{
    // The loader's console lines are not wanted between the figures.
    std::fflush(stdout);
    if (!world)
        world = new field_world();
    if (!world->ok()) {
        bench_state.SkipWithError("the client did not enter the field");
        return;
    }
    world->spells = bench_state.range(0) != 0;
    // Warm: a few seconds of frames, so every list, pool and cache has grown.
    for (int i = 0; i < 300; ++i)
        world->frame();
    if (std::getenv("BENCH_ALLOCATION_STACKS")) {
        void* warm[2];
        backtrace(warm, 2); // loads the unwinder before the count
        bench::on_allocation = write_stack;
        trace_this_thread = true;
    }
    const long long before = bench::allocations.load();
    const long long before_main = bench::thread_allocations;
    tracing = bench::on_allocation != nullptr;
    for (auto _ : bench_state)
        world->frame();
    tracing = false;
    const double frames = double(bench_state.iterations());
    bench_state.counters["allocs_per_frame"] = double(bench::allocations.load() - before) / frames;
    bench_state.counters["main_thread_allocs"] = double(bench::thread_allocations - before_main) / frames;
    play_state& s = world->state();
    bench_state.counters["monsters"] = double(s.casting.monsters_by_server_id.size());
    bench_state.counters["avatars"] = double(s.others.avatars.size());
}

} // namespace

// Argument 0: everyone moving, no spells; 1: spells flying too.
BENCHMARK(field_frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The world goes before the program's statics: its client and server threads stop.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete world;
    return 0;
}
