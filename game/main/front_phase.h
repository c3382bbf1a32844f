// The front-screen phase of the per-frame update and the scene the renderer draws:
// while the hero is not in the world, the menu music plays and the character stage
// loads in time slices behind the front screen; the renderer draws the stage's scene
// once the player is signed in and the stage is ready, else the world's scene, and
// the world's clear colour waits while the stage's is shown. Main thread only.
#pragma once

#include <glm/vec3.hpp>

#include <memory>
#include <string>

namespace zorl {
class renderer_3d;
class scene_3d;
} // namespace zorl

namespace vessarine {

struct play_state;

// The first of assets/audio/MainMenu.mp3, MainMenu.ogg and Dorazid.mp3 that the asset
// source has; empty when none is there.
std::string choose_menu_track(const std::string& assets_folder);

// Makes the renderer draw `wanted` when it draws another scene. Going to the world's
// scene puts the saved world colour back; going to another scene first saves the
// renderer's colour when it was drawing the world, then takes `other_clear_colour`.
void show_scene(zorl::renderer_3d& renderer, const std::shared_ptr<zorl::scene_3d>& wanted,
                const std::shared_ptr<zorl::scene_3d>& world_scene, glm::vec3 other_clear_colour,
                glm::vec3& saved_world_clear_colour);

// The phase when the front screen shows, then the scene choice and the stage's own
// update or unloading. Sets the state's front_phase_ran for the rest of the frame.
void run_front_phase(play_state& state, float dt);

} // namespace vessarine
