#include "game/main/play_frame.h"

#include "engine/console.h"
#include "engine/platform/imgui_layer.h"
#include "engine/platform/input_handler_glfw.h"
#include "engine/platform/window_glfw.h"
#include "engine/scene/third_person_camera.h"
#include "game/main/back_and_escape.h"
#include "game/main/close_signals.h"
#include "game/main/front_phase.h"
#include "game/main/interface_focus.h"
#include "game/main/pad_focus.h"
#include "game/main/play_world.h"
#include "game/main/world_functions.h"
#include "game/ui/hud_layout.h"
#include "game/world/bar_slot_use.h"

// Last: it brings the engine's class zorl, which hides the namespace's name from the
// engine headers read after it.
#include "game/main/play_state.h"

#include <algorithm>

namespace vessarine {

namespace {

// 1.
void advance_clock(play_state& state, float seconds)
{
    state.shared.game_clock += seconds;
    float& drink_wait_left = state.interface.drink_cooldown;
    drink_wait_left = std::max(0.0f, drink_wait_left - seconds);
}

// 2. One layout of the HUD for the whole frame.
void lay_out_interface(play_state& state) { hud::set_layout(false, state.record.left_handed); }

// A signal's request to close closes the window; the loop ends after this frame.
void honour_close_request(play_state& state)
{
    if (close_requested() && state.window)
        state.window->close();
}

// 3-6. The gamepad's reading of this frame, whether it drives the interface, and a
// line when a controller comes or goes.
void read_gamepad(play_state& state, float seconds)
{
    const bool was_connected = state.pad.connected();
    if (state.input)
        state.pad.update(state.input->poll_gamepad(), seconds);
    // The options window offers its controller page while a pad is in use.
    state.interface.windows.menu.set_controller_connected(state.pad.connected() && state.pad.in_use());
    state.world.input.idle_seconds += seconds;
    set_gamepad_drives_interface(state.pad.in_use() && state.pad.idle_time() <= state.world.input.idle_seconds);
    // The HUD, the toolbar, the skills window and the options window name the pad's
    // buttons while it drives the interface, the keys once a key has taken it back.
    state.interface.gamepad_drives = gamepad_drives_interface();
    if (state.pad.connected() != was_connected)
        zorl::console_green({"vessarine-vevoze: controller", state.pad.connected() ? "connected" : "gone"});
}

// 7. The pad's presses of this frame, only in the world and while no text field has
// the keyboard; the rest are dropped, not kept for later. Then its zoom.
void run_pad_actions(play_state& state)
{
    if (world_in_play(state) && !interface_takes_text(state)) {
        for (const pad_action& action : state.pad.reading().actions)
            run_pad_action(state, action);
    }
    state.world.movement.zoom_steps += state.pad.reading().zoom;
}

// 8-9. The loot cool-down, and the nearest closed chest within reach asked for when
// the settings pick loot up on their own.
void pick_up_loot(play_state& state, float seconds)
{
    shared_values& shared = state.shared;
    shared.loot_cooldown = std::max(0.0f, shared.loot_cooldown - seconds);
    if (!state.record.auto_loot || shared.loot_cooldown > 0.0f || !world_in_play(state) || !state.hero.user->is_alive())
        return;
    if (!state.chests)
        return;
    const nearest_chest near = state.chests->nearest_closed(state.hero.user->position());
    if (!near.found)
        return;
    state.client.send_take_loot(near.found->id());
    shared.loot_cooldown = 0.8f;
}

// 10.
void pump_steam(play_state& state)
{
    if (state.steam_wrapper)
        state.steam_wrapper->pump_callbacks();
}

} // namespace

std::uint64_t next_bar_page(std::uint64_t page, std::int32_t kind)
{
    if (kind == pad_dpad_right)
        return (page + 1) % 4;
    if (kind == pad_dpad_left)
        return (page + 3) % 4;
    return page;
}

void run_pad_action(play_state& state, const pad_action& action)
{
    player* user = state.hero.user.get();
    switch (action.kind) {
    case 0: {
        if (!user || action.slot < 0 || action.slot > 7)
            return;
        const auto slot = static_cast<std::size_t>(action.slot);
        int& pending = state.casting.pending_ground_slot;
        if (pending == static_cast<int>(action.slot) && state.world.around.ground_valid) {
            cast_pending_ground_slot(state.casting, *user, state.world.around.ground_point);
            return;
        }
        bar_slot_context context;
        context.user = user;
        context.units = &state.units;
        context.pending_ground_slot = &pending;
        context.log_refusal = [user](std::size_t n, cast_result result) { log_cast_refusal(*user, n, result); };
        context.log = [&state](const std::string& line) {
            state.log_window.add(line, ImVec4(0.85f, 0.82f, 0.72f, 1.0f));
        };
        if (state.hooks.fill_bar_context)
            state.hooks.fill_bar_context(context);
        use_bar_slot(context, slot);
        return;
    }
    case pad_right_bumper:
        target_unit_ahead(state);
        return;
    case pad_left_bumper:
        if (state.hooks.talk_to_nearest_npc)
            state.hooks.talk_to_nearest_npc();
        return;
    case pad_dpad_right:
    case pad_dpad_left: {
        const std::uint64_t page = next_bar_page(state.world.input.bar_page, action.kind);
        if (page != state.world.input.bar_page) {
            state.world.input.bar_page = page;
            state.casting.pending_ground_slot = -1;
            state.world.input.last_bar_text.clear(); // the interface refills the casting slots
        }
        return;
    }
    case pad_start:
        back_and_escape(state);
        return;
    case pad_back:
        state.bag_window.toggle();
        return;
    case pad_left_thumb:
        state.world.movement.autorun = !state.world.movement.autorun;
        return;
    case pad_right_thumb:
        if (user && user->is_alive())
            user->set_resting(!user->is_resting());
        return;
    default:
        return;
    }
}

// The steps in the frame's order. Until a player stands on a level's terrain, the
// frame ends after the front-screen phase and the scene choice.
void update_frame(play_state& state, float seconds)
{
    advance_clock(state, seconds);
    lay_out_interface(state);
    honour_close_request(state);
    read_gamepad(state, seconds);
    run_pad_actions(state);
    pick_up_loot(state, seconds);
    pump_steam(state);
    apply_server_state(state, seconds);
    run_front_phase(state, seconds);
    if (!state.hero.user || !state.terrain)
        return;
    control_player(state, seconds);
    use_portals(state, seconds);
    update_surroundings(state, seconds);
    run_recall(state, seconds);
    update_looks(state, seconds);
    place_camera(state, seconds);
}

} // namespace vessarine
