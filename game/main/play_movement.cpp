// The player's movement under keys, mouse and pad; the camera behind it; portals and
// the recall; and the movement message to the server.
#include "engine/console.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/platform/imgui_layer.h"
#include "engine/platform/input_handler_glfw.h"
#include "engine/scene/third_person_camera.h"
#include "engine/terrain/terrain_3d.h"
#include "game/main/interface_focus.h"
#include "game/main/play_state.h"
#include "game/main/play_world.h"
#include "game/world/player.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace vessarine {

namespace {

// GLFW's key codes and the left mouse button.
constexpr int glfw_key_w = 87, glfw_key_s = 83, glfw_key_a = 65, glfw_key_d = 68, glfw_key_left_shift = 340;

// How long the hero must stand in a portal before travelling.
constexpr float portal_seconds = 1.0f;

// Reads the keys as they are, even while text is being typed; text_input goes along with them, and
// decide_movement does the ignoring.
held_input read_held(const play_state& state)
{
    held_input keys;
    keys.text_input = interface_takes_text(state);
    if (const zorl::input_handler_glfw* in = state.input.get()) {
        keys.w = in->key_held(glfw_key_w);
        keys.s = in->key_held(glfw_key_s);
        keys.a = in->key_held(glfw_key_a);
        keys.d = in->key_held(glfw_key_d);
        keys.shift = in->key_held(glfw_key_left_shift);
        keys.left_button = in->button_held(0);
    }
    return keys;
}

void look_with_mouse(play_state& state)
{
    movement_values& m = state.world.movement;
    const glm::vec2 at =
        state.input ? glm::vec2(float(state.input->cursor_x()), float(state.input->cursor_y())) : m.last_mouse;
    if (m.mouse_skip > 0) {
        // The cursor was just hidden or shown: its jump is no turn.
        m.last_mouse = at;
        --m.mouse_skip;
        return;
    }
    if (m.mouse_look) {
        const glm::vec2 delta = at - m.last_mouse;
        // Adds up the length of the path, not the distance from the start: 3 units right and 3
        // back make 6, more than 4, and count as a drag. The camera turns from the first movement
        // on, before that limit is reached.
        m.drag_distance += glm::length(delta);
        if (m.drag_distance > 4.0f)
            m.dragged = true;
        state.camera->turn(delta.x, delta.y);
    }
    // Kept up to date without a look too, so that the next look does not begin with all the
    // movement made since the last one.
    m.last_mouse = at;
}

void zoom(play_state& state, float dt)
{
    movement_values& m = state.world.movement;
    // Each step divides or multiplies the wanted distance by 1.15: from 10, two steps in give
    // about 7.56. The steps are set back to zero once used, or they would zoom again on the next
    // frame.
    if (m.zoom_steps != 0) {
        m.wanted_distance =
            std::clamp(m.wanted_distance * std::pow(1.15f, -m.zoom_steps), m.min_distance, m.max_distance);
        m.zoom_steps = 0;
    }
    zorl::third_person_camera& camera = *state.camera;
    const float d = camera.distance();
    // Closes a share of the gap each frame, a fifth at 60 frames a second. The cap of 1 makes a
    // long frame land on the wanted distance rather than overshoot it.
    camera.set_distance(d + (m.wanted_distance - d) * std::min(12.0f * dt, 1.0f));
}

} // namespace

// Merges keyboard, mouse, autorun and pad into one set of directions. autorun is the caller's own
// flag and is switched off here by death or by the pad pulling back, so the change lasts beyond
// this frame.
movement_keys decide_movement(const held_input& keys, bool mouse_look, bool alive, bool& autorun,
                              const pad_reading& pad)
{
    movement_keys out;
    out.walk = keys.shift && !keys.text_input;
    const bool mouse_forward = mouse_look && keys.left_button;
    if (!alive)
        autorun = false;
    // While text is typed the letters must not steer, and the pad is left out as well; autorun and
    // the two mouse buttons still carry the hero forward.
    if (keys.text_input) {
        out.forward = autorun || mouse_forward;
        return out;
    }
    out.forward = keys.w || autorun || mouse_forward;
    out.back = keys.s;
    out.left = keys.a;
    out.right = keys.d;
    // Forward was worked out above with autorun in it, so it has to be worked out again without
    // it; otherwise the hero would be told to go forward and back in the same frame.
    if (pad.back) {
        autorun = false;
        out.forward = keys.w || mouse_forward || pad.forward;
    }
    // The pad's walk flag counts only while the pad gives a direction, so an idle pad does not
    // slow a hero moved by the keyboard.
    if (pad.forward || pad.back || pad.left || pad.right) {
        out.forward = out.forward || pad.forward;
        out.back = out.back || pad.back;
        out.left = out.left || pad.left;
        out.right = out.right || pad.right;
        out.walk = out.walk || pad.walk;
    }
    return out;
}

// These numbers go to the server as net::motion, so they must keep agreeing with it. Death
// outranks rest, and rest outranks movement. Opposite keys held together still count as moving.
std::uint8_t motion_of(const movement_keys& keys, bool dead, bool resting)
{
    if (dead)
        return 4;
    if (resting)
        return 5;
    if (keys.forward || keys.back || keys.left || keys.right)
        return keys.walk ? 1 : 2;
    return 0;
}

// The order matters: mouse and pad turn the camera first, the hero then takes its yaw, and only
// then moves, so a turn takes effect in the same frame. The motion is stored at the end for
// place_camera to send.
void control_player(play_state& state, float dt)
{
    const std::shared_ptr<player>& user = state.hero.user;
    if (!user || !state.camera)
        return;
    movement_values& m = state.world.movement;
    look_with_mouse(state);
    const pad_reading& pad = state.pad.reading();
    if (pad.look != glm::vec2(0.0f))
        state.camera->turn(pad.look.x, pad.look.y);
    zoom(state, dt);
    user->set_yaw(state.camera->yaw());

    const movement_keys keys = decide_movement(read_held(state), m.mouse_look, !user->is_dead(), m.autorun, pad);
    user->set_walking(keys.walk);
    user->set_move_keys(keys.forward, keys.back, keys.left, keys.right);
    user->advance(dt);
    // After the hero has moved, so the grass gets this frame's position.
    if (state.grass_field)
        state.grass_field->update(user->position());
    m.motion = motion_of(keys, user->is_dead(), user->is_resting());
}

void use_portals(play_state& state, float dt)
{
    movement_values& m = state.world.movement;
    // Cleared every frame and set again only while the dwell time is running, so the interface's
    // display of the journey disappears once the hero steps out or is refused.
    m.travel_target.clear();
    m.travel_share = 0;
    const std::shared_ptr<player>& user = state.hero.user;
    if (!user)
        return;
    const std::string& side = state.client.own_character().side;
    const glm::vec3 at = user->position();
    // The one cache of the run, which the portals' labels read too.
    level_summaries& summaries = state.interface.summaries;

    const level::portal* standing = nullptr;
    for (const level::portal& portal : state.current_level.portals) {
        if (portal.target_level.empty())
            continue;
        // Online, a portal whose level does not admit the hero's side is passed over as if it were
        // not there, so it gives no message either.
        if (state.casting.online && !summaries.get(portal.target_level).admits_side(side))
            continue;
        // Measured on the ground plane, so height plays no part. With a radius of 2, offsets of
        // 1.2 and 1.6 lie exactly on the edge and count as inside. Where portals overlap, the
        // first in the level's list wins.
        const float dx = at.x - portal.position.x, dz = at.z - portal.position.z;
        if (std::sqrt(dx * dx + dz * dz) <= portal.radius) {
            standing = &portal;
            break;
        }
    }
    // Stepping out of all portals arms travel again and forgets which refusals were shown, so
    // coming back repeats the message.
    if (!standing) {
        m.portal.clear();
        m.portal_dwell = 0;
        m.travel_armed = true;
        m.notified_portals.clear();
        return;
    }
    // After an arrival travel is not armed, so a hero who appears inside a portal is not sent on
    // until they have stepped out once.
    if (!m.travel_armed || !m.travelling) {
        m.portal_dwell = 0;
        return;
    }
    // Walking straight from one portal into another starts the wait afresh.
    if (standing->id != m.portal) {
        m.portal = standing->id;
        m.portal_dwell = 0;
    }
    // A copy, because it is still needed after enter_play_level, when the portal it came from is
    // gone.
    const std::string target = standing->target_level;
    const std::string reason = travel_block_reason(state.casting.online, state.client.level_access(),
                                                   int(state.client.level()), summaries, target);
    if (!reason.empty()) {
        // insert reports true only for a target not yet in the set, so the line is logged once per
        // stay and not every frame.
        if (m.notified_portals.insert(target).second) {
            const std::string label = standing->label.empty() ? target : standing->label;
            const std::string line = reason == "closed"
                ? label + " is closed for now"
                : label + " is for level " + std::to_string(summaries.get(target).min_level) + " and above";
            state.log_window.add(line, log_loss);
        }
        m.portal_dwell = 0;
        return;
    }
    m.portal_dwell += dt;
    if (m.portal_dwell < portal_seconds) {
        m.travel_target = target;
        m.travel_share = m.portal_dwell / portal_seconds;
        return;
    }
    const std::string spawn = standing->target_spawn; // the level record is replaced below
    m.portal.clear();
    m.portal_dwell = 0;
    // If the level cannot be entered travel stays armed with the wait at zero, so a hero who
    // remains there tries again after another full wait.
    if (!enter_play_level(state, target, spawn))
        return;
    state.world.server.level_name = target;
    m.travel_armed = false;
    // Read after the level change, so that the message carries the hero's place in the new level.
    const glm::vec3 there = state.hero.user->position();
    state.client.send_travel(target, there.x, there.y, there.z, state.hero.user->facing());
}

// recall holds the seconds left, and a negative value means no recall is running. Moving or dying
// cancels it. It is set to -1 before the spawn is looked up, so it also ends in a level with no
// spawn for the hero's side.
void run_recall(play_state& state, float dt)
{
    movement_values& m = state.world.movement;
    if (m.recall < 0)
        return;
    const std::shared_ptr<player>& user = state.hero.user;
    if (!user || user->is_dead() || user->is_moving()) {
        m.recall = -1;
        return;
    }
    m.recall -= dt;
    if (m.recall > 0)
        return;
    m.recall = -1;
    const struct level::spawn_point* home = state.current_level.find_spawn(state.client.own_character().side);
    if (!home)
        return;
    user->place(home->position);
    user->turn_to(home->facing);
    if (state.camera) {
        state.camera->set_target(user->position());
        // Without the snap the camera would follow from the old place instead of being there at
        // once.
        state.camera->snap();
    }
}

glm::vec3 shake_offset(const camera_shake& shake)
{
    if (shake.seconds <= 0)
        return glm::vec3(0.0f);
    // r is the share of the shake left, from 1 down to 0. The sine makes one swing out and back,
    // and the last factor weakens it towards the end: with 0.09 seconds left r is 0.5, the sine is
    // 1, and the offset is half the strength.
    const float r = shake.seconds / 0.18f;
    return shake.direction * shake.strength * std::sin(3.14159265f * (1.0f - r)) * r;
}

namespace {

// Scenery behind the hero holds the eye short of it however near that is, so the eye
// may stand within the hero's own body, which seen from inside filled the screen: the
// body and what its hands hold are not drawn while the eye is nearer than its radius.
void show_hero_body(play_state& state, bool shown)
{
    const std::shared_ptr<player>& user = state.hero.user;
    if (const auto body = user->instance())
        body->set_visible(shown);
    for (const std::optional<held_item>* hand : {&state.main_hand, &state.off_hand})
        if (*hand && (*hand)->item_model())
            (*hand)->item_model()->set_visible(shown);
}

} // namespace

// Belongs after the frame's movement, since it aims the camera at the hero's position and sends
// that same position. The shake shifts only the camera's target; the server gets the unshaken
// place.
void place_camera(play_state& state, float dt)
{
    const std::shared_ptr<player>& user = state.hero.user;
    if (!user)
        return;
    camera_shake& shake = state.world.movement.shake;
    glm::vec3 offset(0.0f);
    if (shake.seconds > 0) {
        shake.seconds = std::max(0.0f, shake.seconds - dt);
        offset = shake_offset(shake);
    }
    if (state.camera) {
        state.camera->set_target(user->position() + offset);
        state.camera->update(dt);
        // Asked after the camera's update, when its real distance is known, and in both directions
        // each frame, so the body returns as soon as the eye is far enough away.
        show_hero_body(state, state.camera->current_distance() >= user->radius());
    }
    if (state.level_view) {
        state.level_view->animate(dt);
        std::int64_t seconds = 0;
        // Until the server's time is known the view keeps the time of day it has. The time is
        // taken in UTC, not the player's own zone, and becomes hours with a fraction: 13:30:36
        // gives 13.51.
        if (state.client.server_time(seconds)) {
            const std::time_t t = std::time_t(seconds);
            std::tm utc{};
            gmtime_r(&t, &utc);
            state.level_view->set_time_of_day(float(utc.tm_hour) + float(utc.tm_min) / 60.0f +
                                              float(utc.tm_sec) / 3600.0f);
        }
    }
    const glm::vec3 at = user->position();
    state.client.send_move(at.x, at.y, at.z, user->facing(), net::motion(state.world.movement.motion), dt);
}

} // namespace vessarine
