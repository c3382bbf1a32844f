// The small functions of the world that the listeners, the per-frame update and the
// interface share: the in-world test, the window size and the ray under the cursor,
// targeting the unit ahead, the model that shows a unit, a unit's status motes, the
// player's blocker query and the interface's slot texts. Each takes what it reads;
// the forms over play_state are for the callbacks. Main thread only.
#pragma once

#include "engine/scene/camera.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorl {
class gltf_instance_3d;
class scene_3d;
class terrain_3d;
class window_glfw;
} // namespace zorl

namespace vessarine {

class level_scene;
class player;
class remote_players;
class status_visuals;
class unit;
class world_units;
struct play_state;

// A player exists, the level has its terrain, and the world, not the front screen,
// is shown.
bool world_in_play(const player* user, const zorl::terrain_3d* terrain, bool playing);
bool world_in_play(const play_state& state);

// The window's width and height in pixels (the engine's window).
glm::vec2 window_size(const zorl::window_glfw& window);

// The ray through the cursor (pixels from the window's top-left corner) of the
// scene's camera.
zorl::ray cursor_ray(const zorl::scene_3d& scene, glm::vec2 cursor, glm::vec2 viewport);
zorl::ray cursor_ray(const play_state& state);
// The same ray, and none while there is no window, input handler or camera to make it.
std::optional<zorl::ray> ray_under_cursor(const play_state& state);

// The nearest attackable unit ahead of the camera within 60 becomes the player's
// target; with none the target stays.
void target_unit_ahead(const world_units& units, player& user, float camera_yaw);
void target_unit_ahead(play_state& state);

// What the outlines draw for a unit: nothing for none or the player himself, a
// monster's instance, else the instance of the other player's avatar that is this
// unit (empty when none is).
std::shared_ptr<zorl::gltf_instance_3d> model_of_unit(const std::shared_ptr<unit>& who, const player* user,
                                                      const remote_players& others);

// The motes of a unit's first ward (0) or guarded (13) status, kept in the map by
// the unit's key; a unit with neither loses its entry (and its motes) at once.
void update_status_visuals(std::map<std::uint32_t, std::unique_ptr<status_visuals>>& looks,
                           const std::shared_ptr<zorl::scene_3d>& scene, std::uint32_t key, const unit& who, float dt);

// The motes' style for a status id: "fire_" 0, "ice_" 1, "lightning_" 2, else 3.
int status_style(const std::string& status_id);

// The camera's obstruction test: a blocker of the level on the ray within the
// distance brings the camera to 0.35 before it, never below 0.
bool camera_obstructed(const level_scene& scene, const zorl::ray& ray, float max_distance, float& distance);

// Hands the player a query that pushes a position out of the level's blockers.
void give_blocker_query(player& user, const level_scene& scene);

// 32 empty texts.
std::vector<std::string> empty_slot_texts();

} // namespace vessarine
