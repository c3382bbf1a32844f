/*
 * Runs the front screen's share of a frame. run_front_phase handles menu music and stage loading,
 * then lets show_scene switch the renderer, and last updates or unloads the stage. Values that
 * must outlast a frame, such as the track found and the world's clear colour, live in the shared
 * values.
 */
#include "game/main/front_phase.h"

#include "engine/render/renderer_3d.h"
#include "game/data/asset_source.h"

// Last: it brings the engine's class zorl, which hides the namespace's name from the
// engine headers read after it.
#include "game/main/play_state.h"

#include <algorithm>

namespace vessarine {

std::string choose_menu_track(const std::string& assets_folder)
{
    for (const char* name : {"/audio/MainMenu.mp3", "/audio/MainMenu.ogg", "/audio/Dorazid.mp3"}) {
        const std::string path = assets_folder + name;
        if (asset_exists(path))
            return path;
    }
    return {};
}

void show_scene(zorl::renderer_3d& renderer, const std::shared_ptr<zorl::scene_3d>& wanted,
                const std::shared_ptr<zorl::scene_3d>& world_scene, glm::vec3 other_clear_colour,
                glm::vec3& saved_world_clear_colour)
{
    // A scene already being drawn is left alone, so a new clear colour for that same scene is not
    // picked up.
    if (renderer.scene() == wanted)
        return;
    if (wanted == world_scene) {
        renderer.set_clear_colour(saved_world_clear_colour);
    } else {
        // Saved only when leaving the world; otherwise a change between two other scenes would
        // overwrite the world's colour.
        if (renderer.scene() == world_scene)
            saved_world_clear_colour = renderer.clear_colour();
        renderer.set_clear_colour(other_clear_colour);
    }
    renderer.set_scene(wanted);
}

void run_front_phase(play_state& state, float dt)
{
    shared_values& shared = state.shared;
    bool stage_wanted = false;
    shared.front_phase_ran = state.front && !state.front->playing();
    if (shared.front_phase_ran) {
        // The search runs once: an empty string records that no track was found, which differs
        // from not having looked yet.
        if (!shared.menu_track)
            shared.menu_track = choose_menu_track(state.assets_folder);
        if (state.sound) {
            if (!shared.menu_track->empty()) {
                state.sound->set_music_volume(std::clamp(0.6f * state.record.music_volume, 0.0f, 1.0f));
                state.sound->play_music(*shared.menu_track, 2.0f);
            }
        }
        // The world's music starts afresh after the next level is entered.
        if (state.music)
            state.music->forget_track();
        if (state.sound)
            state.sound->update(dt);
        // Loading waits until the delay passes 0.6: with a dt of 0.25, the first slice comes on
        // the third frame, at 0.75. Playing resets the delay.
        shared.stage_delay += dt;
        if (state.stage && shared.stage_delay > 0.6f)
            state.stage->load_slice();
        stage_wanted = state.stage && state.front->signed_in() && state.stage->ready();
    } else {
        shared.stage_delay = 0.0f;
    }

    if (state.renderer) {
        const auto wanted = stage_wanted ? state.stage->scene() : state.world_scene;
        show_scene(*state.renderer, wanted, state.world_scene,
                   stage_wanted ? state.stage->clear_colour() : glm::vec3(0.0f), shared.world_clear_colour);
    }
    // This follows the scene choice, so a renderer has left the stage's scene before the stage is
    // unloaded.
    if (stage_wanted) {
        state.stage->update(dt);
    } else if (!shared.front_phase_ran && state.stage) {
        // The stage is dropped once the hero plays.
        state.stage->unload();
    }
}

} // namespace vessarine
