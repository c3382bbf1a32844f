// The hero in the world, one frame at a time: what the server sent becomes the world
// (apply_server_state), the player moves under the keys with the camera following and
// portals leading elsewhere (play_movement.cpp), and the world around the player is
// kept (play_surroundings.cpp). Each step is a function over play's state that
// update_frame calls in the frame's order; the records here are the values those
// steps keep between frames, and play_state holds one world_frame for the run.
//
// Main thread only: the steps, the listeners and the interface read and write these
// values without locks, what one writes the others read in the same or next frame.
#pragma once

#include "game/net/client_records.h"
#include "game/ui/speech_bubble.h"
#include "game/world/character_class.h"

#include <imgui.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorl {
class material;
class render_object_3d;
} // namespace zorl

namespace vessarine {

struct pad_reading;
struct play_state;
class status_effects;
class unit;

// The log window's colours of the world's lines.
inline const ImVec4 log_gain{0.55f, 0.9f, 0.5f, 1.0f};
inline const ImVec4 log_neutral{0.85f, 0.82f, 0.72f, 1.0f};
inline const ImVec4 log_loss{0.9f, 0.45f, 0.38f, 1.0f};

// What applying the server's state keeps.
struct server_sync {
    std::string hero_name;    // the hero the player was made for
    std::string level_name;   // the level entered last; empty forces the next entry
    bool bag_changed = false; // the interface sets it when the player rearranges the bag
    // Damage since the last summary line (the world around the player prints and zeroes them).
    float damage_dealt = 0;
    float damage_taken = 0;
    std::uint32_t warchiefs_built = 0; // the change counter the statues were last built for
    std::string announcement;
    double announcement_until = 0;                       // window seconds
    std::map<std::string, speech_bubble> speech_bubbles; // by the speaker's name
    character_class_id class_id = character_class_id::magician;
    // The client's queues are taken into these, which keep their capacity.
    std::vector<net::world_event_message> world_messages;
    std::vector<net::monster_event> monster_messages;
};

// The camera's short jolt; the visuals of a hit set it.
struct camera_shake {
    float seconds = 0; // left; 0.18 at the start of a full shake
    glm::vec3 direction{0.0f};
    float strength = 0;
};

// What moving and travelling keep, shared with the listeners and the interface.
struct movement_values {
    bool autorun = false;
    bool mouse_look = false; // held from a right press to its release
    int mouse_skip = 0;      // cursor readings to ignore after the cursor was hidden or shown
    float drag_distance = 0; // pixels the look has turned since the right press
    bool dragged = false;    // the look turned far enough to be no click
    glm::vec2 last_mouse{0.0f};
    float zoom_steps = 0;          // wheel and pad steps not yet applied
    float wanted_distance = 15.8f; // the camera eases to it
    float min_distance = 3;
    float max_distance = 15.8f;
    bool travelling = true;                 // portals lead somewhere (a key switches them off)
    bool travel_armed = true;               // cleared by a travel until the player leaves every portal
    std::string portal;                     // the portal the player stands in
    float portal_dwell = 0;                 // seconds in it, counted only while nothing blocks it
    std::string travel_target;              // the level that dwell leads to, for its portal's label
    float travel_share = 0;                 // the share of the dwell done
    std::set<std::string> notified_portals; // targets whose block line was logged this visit
    float recall = -1;                      // seconds until the recall; negative when none is armed
    camera_shake shake;
    std::uint8_t motion = 0; // the animation state sent with the movement
};

// What the world around the player keeps.
struct surroundings_values {
    glm::vec3 ground_point{0.0f}; // the terrain under the cursor (or the pad's aim)
    bool ground_valid = false;
    std::shared_ptr<unit> hovered;           // the unit under the cursor this frame
    std::ptrdiff_t hovered_townsperson = -1; // the level's service townsperson under the cursor; -1 none
    std::vector<std::weak_ptr<zorl::render_object_3d>> outlined;  // outlined last frame
    std::vector<std::weak_ptr<zorl::render_object_3d>> outlining; // this frame's, built in place
    std::int64_t last_honour = -1;                                // negative until the first reading
    float damage_clock = 1.0f;                                    // seconds to the next damage summary
    std::string wanted_skin;
    int cursor = 0; // the cursor kind chosen this frame
};

// What the key and mouse listeners keep.
struct input_values {
    float idle_seconds = 1e9f; // since the last key press; the update adds the frame time
    bool lights_on = true;
    std::uint64_t bar_page = 0;                // 0..3
    std::string last_bar_text = "never built"; // emptied to make the interface refill the bar
    bool pressed_on_pending_slot = false;      // a left press on the bar armed a drag-to-cast
};

struct world_frame {
    server_sync server;
    movement_values movement;
    surroundings_values around;
    input_values input;
};

// The held keys and buttons the movement reads (the input handler's tables).
struct held_input {
    bool w = false, a = false, s = false, d = false;
    bool shift = false;
    bool left_button = false;
    bool text_input = false; // a text field has the keyboard
};

struct movement_keys {
    bool forward = false, back = false, left = false, right = false;
    bool walk = false;
};

// The movement of one frame from the keys, the mouse look, the autorun switch and the
// pad; clears autorun for a dead player and on the pad's back. No keys count while a
// text field has the keyboard (autorun and the mouse still run).
movement_keys decide_movement(const held_input& keys, bool mouse_look, bool alive, bool& autorun,
                              const pad_reading& pad);

// 4 dead, 5 resting, 2 running, 1 walking, 0 standing.
std::uint8_t motion_of(const movement_keys& keys, bool dead, bool resting);

// ---- the frame's steps, in the order update_frame runs them ---------------------------

// Decodes what arrived and applies it: entering the world and levels, the bag, loot,
// experience, placements, world events, health and statuses, warchiefs, chat, monsters,
// drinks, a refusal (into the log); ends with the client's and the other players' per-frame upkeep. dt in seconds.
void apply_server_state(play_state& state, float dt);

// Mouse and pad look, zoom, the movement keys, the player's own step and the grass,
// and the animation state the movement message will carry.
void control_player(play_state& state, float dt);
// Standing in a portal for a second travels through it.
void use_portals(play_state& state, float dt);

// The monsters, target and ring, the world's events, ground aiming, effects, cursor,
// outlines, panels that need a townsperson, chests and the honour and damage lines.
void update_surroundings(play_state& state, float dt);

// The recall to the side's home spot, counting only while the player stands still.
void run_recall(play_state& state, float dt);

// Spell particles, status looks, stun auras, projectiles, music and sound, the skin,
// the material by status, held weapons and the hit flashes.
void update_looks(play_state& state, float dt);

// The camera behind the player (with its shake), the level's animation, the time of
// day and the movement message.
void place_camera(play_state& state, float dt);

// ---- rules the steps share ------------------------------------------------------------

// Enters the level (at the spawn of that id, else the side's) with play's objects; false,
// with the level's own red line, when it cannot be entered.
bool enter_play_level(play_state& state, const std::string& name, const std::string& spawn);

// The unit a server id names: a monster from 2^30 up, the player for the client's own
// id, else another player's avatar; empty when it is not here (0 names nothing).
std::shared_ptr<unit> unit_of_server_id(play_state& state, std::uint32_t id);

// The key of a unit's particles and status looks: its server id, the player's own id
// (1 while that is 0).
int player_key(const play_state& state);

// Play's unit lookups over the other players' avatar records and the player's
// weapon-hand item, read when a lookup is called.
void install_unit_lookups(play_state& state);

// Where the unit's spell effects start: play's cast-point lookup, the unit's aim point
// while there is none; the origin for no unit.
glm::vec3 cast_point(const play_state& state, const std::shared_ptr<unit>& who);

// The shake's offset: zero at its start and end, largest in between.
glm::vec3 shake_offset(const camera_shake& shake);

// The player's look for its statuses: hidden, else shadowform, else enrage, else
// bloodlust (whatever their order in the list); empty for the model's own.
std::shared_ptr<zorl::material> status_material(const play_state& state, const status_effects& effects);

// How long a speech bubble shows: 0.06 s a byte plus 3, within 4 .. 10 s.
double speech_seconds(const std::string& plain_text);

} // namespace vessarine
