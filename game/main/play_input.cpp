/*
 * Turns key presses and mouse button changes into actions on play's state: targeting, bar slots,
 * ground casts, autorun, camera look, and the windows behind the hooks. add_input_listeners hangs
 * on_key and on_mouse_button on the window's input handler. The first translates the key through
 * key_to_handle before handle_key acts on it; the second sorts presses and releases into
 * left_press, drag_release and right_click. The steps share casting.pending_ground_slot, the bar
 * slot whose spell waits for a point on the ground, -1 when none waits. handle_key and left_press
 * dereference the hero, so the listeners ask world_in_play before calling them.
 */
#include "game/main/play_input.h"

#include "engine/console.h"
#include "engine/platform/imgui_layer.h"
#include "engine/platform/input_handler_glfw.h"
#include "engine/platform/window_glfw.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/third_person_camera.h"
#include "engine/terrain/terrain_3d.h"
#include "game/main/interface_focus.h"
#include "game/main/key_bindings.h"
#include "game/main/world_functions.h"
#include "game/main/play_state.h"
#include "game/ui/hud_layout.h"
#include "game/world/bar_slot_use.h"
#include "game/world/nearest_townsfolk.h"
#include "game/world/player.h"
#include "game/world/remote_avatar.h"

#include <cmath>

namespace vessarine {

namespace {

// GLFW's codes of the keys the game handles.
enum key_code : int {
    // The digits and the function keys are handled as ranges: handle_key subtracts the first code,
    // so key 51 is slot 2 and key 292 is page 2, both counted from zero.
    key_1 = 49,
    key_8 = 56,
    key_b = 66,
    key_c = 67,
    key_e = 69,
    key_g = 71,
    key_h = 72,
    key_k = 75,
    key_l = 76,
    key_m = 77,
    key_p = 80,
    key_s = 83,
    key_w = 87,
    key_x = 88,
    key_escape = 256,
    key_enter = 257,
    key_tab = 258,
    key_num_lock = 282,
    key_f1 = 290,
    key_f4 = 293,
    key_f9 = 298,
    key_keypad_enter = 335,
};

constexpr int button_left = 0;
constexpr int button_right = 1;
constexpr float pick_distance = 1000;

void call(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

glm::vec2 cursor(const play_state& state)
{
    return state.input ? glm::vec2(float(state.input->cursor_x()), float(state.input->cursor_y())) : glm::vec2(0.0f);
}

glm::vec2 window_size(const play_state& state)
{
    return state.window ? glm::vec2(float(state.window->width), float(state.window->height)) : glm::vec2(0.0f);
}

// Hiding or showing the cursor can make it jump. mouse_skip has look_with_mouse take the next two
// readings as a new starting point, without turning the camera by them.
void show_cursor(play_state& state, bool visible)
{
    state.world.movement.mouse_skip = 2;
    if (state.window)
        state.window->set_cursor_visible(visible);
}

void log_refusal(play_state& state, std::size_t slot, cast_result result)
{
    if (state.hero.user)
        log_cast_refusal(*state.hero.user, slot, result);
}

// Choosing the page already shown changes nothing, so a spell waiting for its ground point stays
// armed. On a real change it is dropped, because slot numbers run from 0 to 7 on whichever page is
// shown and the old number would point at another entry.
void select_page(play_state& state, std::uint64_t page)
{
    input_values& input = state.world.input;
    if (page == input.bar_page)
        return;
    input.bar_page = page;
    state.casting.pending_ground_slot = -1;
    input.last_bar_text.clear();
}

// Looks for a unit along the camera's heading, turned half a circle from its yaw. When none is
// found the present target is kept.
void target_ahead(play_state& state)
{
    if (!state.camera)
        return;
    player& user = *state.hero.user;
    if (std::shared_ptr<unit> found = state.units.target_ahead(user, state.camera->yaw() + 180.0f, 60.0f))
        user.set_target(std::move(found));
}

// The hook is a toggle, so closing the window with this key needs a trader near as much as opening
// it does. The level is asked first, so that a player elsewhere is sent to the city and not to
// look for a trader.
void marketplace_key(play_state& state)
{
    if (!state.client.level_has_market())
        zorl::console_green({"the marketplace is in the city"});
    else if (nearest_townsfolk_offering(&state.current_level, state.hero.user.get(), "market"))
        call(state.hooks.toggle_marketplace);
    else
        zorl::console_green({"find the market trader"});
}

// The code is a default key, already translated from the player's bindings, so the cases below
// name the defaults whatever key was really pressed.
void handle_key(play_state& state, int code)
{
    movement_values& movement = state.world.movement;
    if (code >= key_1 && code <= key_8) {
        use_bar_slot_of_play(state, std::size_t(code - key_1));
        return;
    }
    if (code >= key_f1 && code <= key_f4) {
        select_page(state, std::uint64_t(code - key_f1));
        return;
    }
    switch (code) {
    case key_tab:
        target_ahead(state);
        break;
    case key_e:
        call(state.hooks.talk_to_nearest_npc);
        break;
    case key_c:
        if (state.hero.user->is_alive())
            state.hero.user->set_resting(!state.hero.user->is_resting());
        break;
    case key_x:
    case key_num_lock:
        movement.autorun = !movement.autorun;
        break;
    // Pressing either key takes over from autorun. The walking itself comes from the held keys,
    // which are read each frame in read_held.
    case key_s:
    case key_w:
        movement.autorun = false;
        break;
    case key_b:
        call(state.hooks.toggle_bag);
        break;
    case key_k:
        if (state.skills)
            state.skills->toggle();
        break;
    case key_m:
        call(state.hooks.toggle_world_map);
        break;
    case key_g:
        call(state.hooks.toggle_guild);
        break;
    case key_h:
        marketplace_key(state);
        break;
    case key_l:
        // The choice is stored before the view is told, so it is kept even while there is no level
        // view.
        state.world.input.lights_on = !state.world.input.lights_on;
        if (state.level_view)
            state.level_view->set_lights_on(state.world.input.lights_on);
        break;
    // While this is off, use_portals holds its dwell time at zero and the hero can stand in a
    // portal without leaving.
    case key_p:
        movement.travelling = !movement.travelling;
        zorl::console_green({"vessarine-vevoze: travelling", movement.travelling ? "on" : "off"});
        break;
    case key_escape:
        call(state.hooks.back_or_escape);
        break;
    case key_enter:
    case key_keypad_enter:
        call(state.hooks.focus_chat);
        break;
    case key_f9:
        if (state.client.is_game_master())
            call(state.hooks.toggle_gm);
        break;
    default:
        break;
    }
}

// A right click that turned no camera: a player's menu, else the ground slot is let go.
void right_click(play_state& state)
{
    // An open menu uses up the click: it closes, and neither a new menu opens nor is the waiting
    // ground slot dropped.
    if (state.hooks.has_player_menu && state.hooks.has_player_menu()) {
        call(state.hooks.clear_player_menu);
        return;
    }
    const std::optional<zorl::ray> ray = ray_under_cursor(state);
    const std::shared_ptr<unit> picked = ray ? state.units.pick(*ray, pick_distance) : nullptr;
    const std::shared_ptr<remote_avatar> other = as_remote_avatar(picked);
    if (!other || other->player_id() == 0) {
        state.casting.pending_ground_slot = -1;
        return;
    }
    // The avatar gives only the id; name and side come from the client's player list. A player not
    // in that list gets no menu.
    for (const net::player_entry& entry : state.client.players()) {
        if (entry.id != other->player_id())
            continue;
        const bool same_side = entry.side == state.client.own_character().side;
        const bool may_invite = same_side || state.current_level.parties_across_sides;
        if (state.hooks.ask_player_menu)
            state.hooks.ask_player_menu(entry.id, entry.name, same_side, may_invite);
        return;
    }
}

// The order decides what a press means when things overlap: the bar first, then a spell waiting
// for ground, then a townsperson, then a unit to target. An open player's menu is closed in every
// case.
void left_press(play_state& state)
{
    call(state.hooks.clear_player_menu);
    input_values& input = state.world.input;
    const int slot = hud::action_bar_slot_at(window_size(state), cursor(state));
    if (slot >= 0) {
        use_bar_slot_of_play(state, std::size_t(slot));
        // Pressing the slot that arms a ground spell starts a drag-to-cast.
        input.pressed_on_pending_slot = state.casting.pending_ground_slot == slot;
        return;
    }
    input.pressed_on_pending_slot = false;
    // A waiting spell takes the press even when the ground under the cursor is not valid. Nothing
    // is cast then, the slot stays armed, and the target does not change.
    if (state.casting.pending_ground_slot >= 0) {
        if (state.world.around.ground_valid)
            cast_pending_ground_slot(state.casting, *state.hero.user, state.world.around.ground_point);
        return;
    }
    const std::optional<zorl::ray> ray = ray_under_cursor(state);
    if (ray && state.hooks.click_townsperson && state.hooks.click_townsperson(*ray))
        return;
    std::shared_ptr<unit> picked = ray ? state.units.pick(*ray, pick_distance) : nullptr;
    // The hero counts as nothing picked, so a click on the hero or on empty ground hands over a
    // null target.
    if (picked == state.hero.user)
        picked.reset();
    state.hero.user->set_target(std::move(picked));
}

// A left release after a press on the waiting ground slot: cast where it lands.
void drag_release(play_state& state)
{
    // Cleared before any of the returns, so one press can lead to at most one drag release. A
    // release still over the bar leaves the spell armed, which lets a plain click on the slot be
    // followed by a second click on the ground.
    state.world.input.pressed_on_pending_slot = false;
    if (hud::action_bar_slot_at(window_size(state), cursor(state)) >= 0)
        return;
    if (state.casting.pending_ground_slot < 0 || !world_in_play(state) || !state.terrain)
        return;
    const std::optional<zorl::ray> ray = ray_under_cursor(state);
    glm::vec3 hit;
    if (!ray || !state.terrain->raycast(*ray, hit))
        return;
    cast_pending_ground_slot(state.casting, *state.hero.user, hit);
}

} // namespace

// Suppose the action with default key 66 is bound to 78: pressing 78 gives 66, and pressing 66
// gives -1. Bound actions are looked up first, so if 66 now serves another action, that action's
// default is returned instead of -1.
int key_to_handle(const settings& record, int key)
{
    const effective_bindings bindings = bound_keys(record.keys);
    if (const std::optional<int> action = action_of_key(bindings, key))
        return default_key(*action);
    for (const key_binding& row : key_bindings())
        if (row.key == key)
            return -1; // bound away: it does nothing now
    return key;
}

// The context is built afresh for each use and points into play's state. The waiting slot goes in
// by pointer, so use_bar_slot can arm it; left_press reads it right after the call to see whether
// a drag has begun. The hook then adds the bag and party parts.
void use_bar_slot_of_play(play_state& state, std::size_t slot)
{
    bar_slot_context context;
    context.user = state.hero.user.get();
    context.units = &state.units;
    context.pending_ground_slot = &state.casting.pending_ground_slot;
    context.log = [&state](const std::string& line) { state.log_window.add(line, log_neutral); };
    context.log_refusal = [&state](std::size_t n, cast_result result) { log_refusal(state, n, result); };
    if (state.hooks.fill_bar_context)
        state.hooks.fill_bar_context(context);
    use_bar_slot(context, slot);
}

void on_key(play_state& state, int key)
{
    // Reset before the checks below, so a key typed into the interface also counts as the player
    // being active.
    state.world.input.idle_seconds = 0;
    // Capture comes before everything else and gets the raw key, untranslated, so that the options
    // window can bind keys the game would otherwise act on, escape among them.
    if (state.hooks.capturing_key && state.hooks.capturing_key()) {
        if (state.hooks.capture_key)
            state.hooks.capture_key(key);
        return;
    }
    if (!world_in_play(state) || interface_takes_keys(state))
        return;
    const int code = key_to_handle(state.record, key);
    if (code >= 0)
        handle_key(state, code);
}

void on_mouse_button(play_state& state, int button, bool pressed)
{
    movement_values& movement = state.world.movement;
    const bool game_takes_mouse = world_in_play(state) && !interface_takes_mouse(state);
    // Handled before asking who has the mouse: if a window opened or the world was left during the
    // look, the look must still end and the cursor come back. Only the click itself depends on the
    // game having the mouse.
    if (button == button_right && !pressed && movement.mouse_look) {
        movement.mouse_look = false;
        show_cursor(state, true);
        if (!game_takes_mouse)
            return;
        if (!movement.dragged)
            right_click(state);
        return;
    }
    // Also ahead of the check below, so the drag's flag is cleared wherever the button comes up;
    // drag_release makes its own checks before casting.
    if (button == button_left && !pressed && state.world.input.pressed_on_pending_slot) {
        drag_release(state);
        return;
    }
    if (!game_takes_mouse)
        return;
    // Each look starts its drag count from zero. look_with_mouse adds to it, and the release uses
    // the result to tell a camera turn from a click.
    if (button == button_right && pressed) {
        movement.mouse_look = true;
        movement.dragged = false;
        movement.drag_distance = 0;
        show_cursor(state, false);
        return;
    }
    if (button == button_right && !pressed) {
        show_cursor(state, true);
        if (!movement.dragged)
            right_click(state);
        return;
    }
    // With the right button held, the left one means walking forward, which decide_movement reads
    // from the held buttons, so it must not target or cast here.
    if (button == button_left && pressed && !movement.mouse_look)
        left_press(state);
}

// Needs the window to exist. The listeners keep a reference to the state, which must therefore
// outlive them, and a second call would append them again, so that each key would act twice.
void add_input_listeners(play_state& state)
{
    state.input = state.window->input_handler();
    state.window->set_cursor_visible(true);
    state.input->key_pressed_listeners.push_back([&state](const int& key) { on_key(state, key); });
    state.input->button_listeners.push_back(
        [&state](const int& button, bool pressed, double, double) { on_mouse_button(state, button, pressed); });
}

} // namespace vessarine
