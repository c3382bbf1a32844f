// play_state: everything one run of the client owns, from the folder names to the
// input handler. play (game/main/play.cpp) makes one, fills it in start-up order and
// runs the engine's loop over it; the per-frame update, the input listeners and the
// interface callback all work on it.
//
// The members are declared in the order start-up makes them, so that the record's
// destruction undoes start-up in reverse: what uses the window, the GL context or
// ImGui goes before them, the network client (whose destructor joins its thread)
// goes before engine audio and the engine, the engine before the Steam wrapper, and
// the settings and folder names go last. A new member goes at the place of its step
// (the numbers are play's start-up steps), never simply at the end. Main thread only.
#pragma once

#include "engine/platform/audio.h"
#include "engine/scene/material.h"
#include "engine/terrain/grass.h"
#include "game/effects/aim_marker.h"
#include "game/effects/area_strikes.h"
#include "game/effects/effect_manager.h"
#include "game/effects/fight_sounds.h"
#include "game/effects/flights.h"
#include "game/effects/music_controller.h"
#include "game/effects/spell_particles.h"
#include "game/effects/status_visuals.h"
#include "game/effects/target_ring.h"
#include "game/effects/world_event_handlers.h"
#include "game/front/character_preview.h"
#include "game/front/character_stage.h"
#include "game/front/front_screen.h"
#include "game/front/skin_effects.h"
#include "game/front/wardrobe.h"
#include "game/front/wardrobe_preview.h"
#include "game/front/wardrobe_statues.h"
#include "game/items/bag.h"
#include "game/items/chest_field.h"
#include "game/items/held_item.h"
#include "game/level/level.h"
#include "game/level/level_scene.h"
#include "game/level/level_summaries.h"
#include "game/level/loading_screen.h"
#include "game/level/statues.h"
#include "game/main/client_cast_sender.h"
#include "game/main/cursors.h"
#include "game/main/pad_controls.h"
#include "game/main/play_casting.h"
#include "game/main/interface_records.h"
#include "game/main/play_input.h"
#include "game/main/play_world.h"
#include "game/main/settings.h"
#include "game/net/client.h"
#include "game/net/remote_players.h"
#include "game/net/steam.h"
#include "game/ui/bag_panel.h"
#include "game/ui/chat_panel.h"
#include "game/ui/hud_panel.h"
#include "game/ui/icon_cache.h"
#include "game/ui/line_overlay.h"
#include "game/ui/log_panel.h"
#include "game/ui/marketplace_panel.h"
#include "game/ui/skills_panel.h"
#include "game/ui/world_map_panel.h"
#include "game/world/character_model.h"
#include "game/world/player.h"
#include "game/world/player_dressing.h"
#include "game/world/unit_lookups.h"
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Last: inside namespace zorl, the engine's class zorl hides the namespace's name
// from the engine headers read after it. Files that include this record include it
// after their other headers for the same reason.
#include "engine/zorl.h"

namespace zorl {
class window_glfw;
class renderer_3d;
class renderer_2d;
class shader;
class scene_3d;
class terrain_3d;
class third_person_camera;
class imgui_layer;
class input_handler_glfw;
class gltf_instance_3d;
class object_3d;
} // namespace zorl

namespace vessarine {

// The four looks the update puts on the player for statuses, made in this order.
struct status_materials {
    std::shared_ptr<zorl::material> hidden;
    std::shared_ptr<zorl::material> shadow_form;
    std::shared_ptr<zorl::material> bloodlust;
    std::shared_ptr<zorl::material> enrage;
};

// The plain values that the update, the listeners and the interface share; what one
// writes the others read in the same or the next frame.
struct shared_values {
    // What the world steps keep (movement, the bar page, the ground point, the bag's
    // change) lives in play_state::world, one copy for the listeners, the pad and the
    // interface alike.
    float game_clock = 0.0f; // seconds since the first frame
    float loot_cooldown = 0.0f;
    glm::vec3 world_clear_colour{0.5f, 0.5f, 0.5f}; // kept while the character stage is drawn
    bool front_phase_ran = false;                   // this frame's front-screen phase ran
    std::optional<std::string> menu_track;          // chosen at the first front-screen frame; empty for none
    float stage_delay = 0.0f;                       // seconds of front screen before the stage loads
    std::vector<std::string> slot_texts_a;          // two lists of 32 texts for the interface
    std::vector<std::string> slot_texts_b;
    float interface_scale = 1.9f; // three values of the interface's own
    float interface_width = 15.0f;
    std::int64_t interface_mark = -1;
};

struct play_state {
    play_state() = default;
    // Empties the world scene before the members go: what stands in it holds the
    // scene in turn, so the scene and all it holds would outlive the state.
    ~play_state();
    play_state(const play_state&) = delete;
    play_state& operator=(const play_state&) = delete;

    // 3. The folders, relative to the working directory (the executable's folder).
    std::string assets_folder = "assets";
    std::string levels_folder = "levels";
    std::string shader_folder = "shader";

    // 4. The character looks table is process-wide (looks::load).

    // 5. Settings: the user's file with the distribution's fixed values over it, and
    // the server address of the run.
    settings record;
    std::string server_host;
    std::uint16_t server_port = 0;

    // The values the callbacks share; plain values, so where they stand in the record
    // does not matter to the order of destruction.
    shared_values shared;

    // 6. The Steam wrapper: shut down after the engine has gone.
    std::optional<steam> steam_wrapper;

    // 7. The engine: window, GL context and 3D renderer.
    std::shared_ptr<zorl::zorl> engine;
    std::shared_ptr<zorl::window_glfw> window;
    std::shared_ptr<zorl::renderer_3d> renderer;

    // 9. Shaders.
    std::shared_ptr<zorl::shader> depth_shader;
    std::shared_ptr<zorl::shader> outline_shader;
    std::shared_ptr<zorl::shader> default_shader;

    // 10. The world scene and what lives in it.
    std::shared_ptr<zorl::scene_3d> world_scene;
    std::optional<vessarine::grass> grass_field;
    level current_level;
    std::optional<level_scene> level_view;
    // The objects of the entered level by their 64-bit ids; entering a level empties it.
    std::map<std::uint64_t, std::shared_ptr<zorl::object_3d>> ids;
    std::shared_ptr<zorl::terrain_3d> terrain; // the entered level's; empty until then
    std::optional<chest_field> chests;
    std::optional<held_item> main_hand;
    std::optional<held_item> off_hand;
    std::optional<skin_effects> player_skin_effects;
    // The one wardrobe of the run: every character is dressed through it, and the
    // bodies it loads are shared until shutdown; the previews and the statues reach it
    // through their links.
    std::optional<wardrobe> dresser;
    std::optional<wardrobe_preview> dresser_link;
    std::optional<wardrobe_statues> statue_link;
    std::optional<statues> statue_figures;
    // The player with its dressed body: hero.user is the player, empty until the
    // server puts a hero into the world.
    player_dressing hero;
    // 16. The player's bag, the bag panel and the further interface records.
    bag player_bag;
    bag_panel bag_window;

    // 11. The item icon cache; the tooltips ask it for icons until shutdown.
    std::optional<icon_cache> icons;

    // 12. Cursors (made once the window exists).
    std::optional<cursors> cursor_set;

    // 13. The interface records for the whole run. The store panel joins them here
    // once play hands it the site and Steam.
    pad_controls pad{1e9f};
    log_panel log_window;
    marketplace_panel marketplace;
    world_map_panel world_map;
    std::optional<skills_panel> skills;
    interface_records interface {
        assets_folder, levels_folder
    };

    // 14. Sound: engine audio, the music controller, the fight sounds.
    std::optional<zorl::audio> sound;
    std::optional<music_controller> music;
    std::optional<fight_sounds> fight_sound;

    // 15. The world's units posting to its event queue, the creatures' per-run state,
    // and the player, made when the server puts the hero into the world.
    world_event_queue events;
    world_units units;
    play_casting casting;
    world_frame world; // the values the frame's world steps keep
    // Hooks the new player's casting to the visuals and sounds; may be empty.
    std::function<void()> hook_player_casting;
    // Rebuilds the level's statues for the sides' leaders; may be empty.
    std::function<void()> place_warchief_statues;

    // 16. The network client; its destructor stops and joins the network thread. The
    // player's finished casts go to the server through the sender.
    net::client client;
    std::optional<client_cast_sender> cast_sender;

    // 17. Effects, the unit lookups and the target ring.
    std::optional<effect_manager> effects;
    std::optional<spell_particles> particles;
    std::optional<aim_marker> aim;
    std::optional<flights> projectiles;
    unit_lookups lookups; // replaced once the other players' avatars exist (26)
    std::optional<target_ring> target;
    std::map<std::uint32_t, std::unique_ptr<status_visuals>> status_looks; // by unit key

    // 18. The four status materials.
    status_materials looks;

    // 19. The world-event listener with the hit flashes and area strikes it drives.
    std::optional<hit_flashes> flashes;
    std::optional<area_strikes> strikes;
    std::optional<world_event_handler> event_handler;

    // 20. Camera.
    std::shared_ptr<zorl::third_person_camera> camera;

    // 22. Interface layer.
    std::shared_ptr<zorl::imgui_layer> interface_layer;

    // 23. Loading screen.
    std::optional<loading_screen> loading;

    // 24. The front screen, three character previews (the front screen's, the
    // interface's, the store's) and the character stage.
    std::optional<front_screen> front;
    std::array<std::unique_ptr<character_preview>, 3> previews;
    std::optional<character_stage> stage;

    // 26. The other players' avatars.
    remote_players others;

    // 27. The interface renderer, the HUD over it, and the line overlay.
    std::shared_ptr<zorl::renderer_2d> interface_renderer;
    std::optional<hud_panel> hud;
    std::optional<line_overlay> lines;

    // 28. Input, and what the listeners open and close in the interface.
    std::shared_ptr<zorl::input_handler_glfw> input;
    input_hooks hooks;
};

} // namespace vessarine
