// play_state: everything one run of the client owns, from the folder names to the
// input handler. play (game/main/play.cpp) makes one, fills it in start-up order and
// runs the engine's loop over it; the per-frame update, the input listeners and the
// interface callback all work on it.
//
// The members are declared in the order start-up makes them, so that the record's
// destruction undoes start-up in reverse: what uses the window, the GL context or
// ImGui goes before them, the engine goes after everything drawn with it, and the
// settings and folder names go last. A new member goes at the place of its step
// (the numbers are play's start-up steps), never simply at the end. Main thread only.
#pragma once

#include "game/effects/aim_marker.h"
#include "game/effects/effect_manager.h"
#include "game/effects/target_ring.h"
#include "game/effects/flights.h"
#include "game/effects/spell_particles.h"
#include "game/front/skin_effects.h"
#include "game/front/wardrobe.h"
#include "game/items/bag.h"
#include "game/items/chest_field.h"
#include "game/items/held_item.h"
#include "game/level/level.h"
#include "game/level/level_scene.h"
#include "game/level/level_summaries.h"
#include "game/main/cursors.h"
#include "game/main/pad_controls.h"
#include "game/main/play_casting.h"
#include "game/main/play_input.h"
#include "game/main/play_world.h"
#include "game/main/settings.h"
#include "game/net/client.h"
#include "game/net/remote_players.h"
#include "game/ui/chat_panel.h"
#include "game/ui/hud_panel.h"
#include "game/ui/icon_cache.h"
#include "game/ui/log_panel.h"
#include "game/ui/skills_panel.h"
#include "game/world/player_dressing.h"
#include "game/world/world_event_queue.h"
#include "game/world/world_units.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zorl {
class zorl;
class window_glfw;
class renderer_3d;
class renderer_2d;
class shader;
class scene_3d;
class third_person_camera;
class imgui_layer;
class input_handler_glfw;
class material;
class terrain_3d;
} // namespace zorl

namespace vessarine {

struct play_state {
    // 3. The folders, relative to the working directory (the executable's folder).
    std::string assets_folder = "assets";
    std::string levels_folder = "levels";
    std::string shader_folder = "shader";

    // 4. The character looks table is process-wide (looks::load).

    // 5. Settings: the user's file with the distribution's fixed values over it, and
    // the server address of the run, handed to the front screen and the network
    // client once they exist.
    settings record;
    std::string server_host;
    std::uint16_t server_port = 0;

    // 6. The Steam wrapper goes here.

    // 7. The engine: window, GL context and 3D renderer.
    std::shared_ptr<zorl::zorl> engine;
    std::shared_ptr<zorl::window_glfw> window;
    std::shared_ptr<zorl::renderer_3d> renderer;

    // 9. Shaders.
    std::shared_ptr<zorl::shader> depth_shader;
    std::shared_ptr<zorl::shader> outline_shader;
    std::shared_ptr<zorl::shader> default_shader;

    // 10. The world scene. Grass, the level record and level scene, the chest field,
    // the two held items, the skin catalogue, the player's skin effects, the
    // wardrobe, the statues, the dressed model, the weapon-kind texts and the bag go
    // after it, in that order.
    std::shared_ptr<zorl::scene_3d> world_scene;
    std::optional<wardrobe> dresser;
    // The level played and its scene, the terrain it placed (empty while none), the
    // summaries of the levels portals lead to, the chests, the two hands' items, the
    // player's skin effects, the player with its dressed body (hero.user is the player
    // pointer, empty until the server puts a hero into the world) and the bag.
    level current_level;
    std::optional<level_scene> scenery;
    std::shared_ptr<zorl::terrain_3d> terrain;
    std::optional<level_summaries> summaries;
    std::optional<chest_field> chests;
    std::optional<held_item> right_hand;
    std::optional<held_item> left_hand;
    std::optional<skin_effects> hero_skin;
    player_dressing hero;
    bag gear;

    // 11. The item icon cache; the tooltips ask it for icons until shutdown.
    std::optional<icon_cache> icons;

    // 12. Cursors (made once the window exists).
    std::optional<cursors> cursor_set;

    // 13-19. The interface records, sound, the world's units and events, the network
    // client with the data manifest, the effects, the four status materials and the
    // world-event listener go here, in that order.
    pad_controls pad;
    log_panel log_window;
    chat_log chat;
    world_units units;
    world_event_queue events;
    net::client connection;
    play_casting casting; // the monster map and the ground slot waiting for a point
    world_frame world;    // the values the frame's world steps keep
    // Hooks the new player's casting to the visuals and sounds; may be empty.
    std::function<void()> hook_player_casting;
    // Rebuilds the level's statues for the sides' leaders; may be empty.
    std::function<void()> place_warchief_statues;
    std::optional<effect_manager> effects;
    std::optional<spell_particles> particles;
    std::optional<aim_marker> aim;
    std::optional<flights> projectiles;
    std::optional<target_ring> target;
    // The looks of the player's statuses (any may be empty: the model's own).
    std::shared_ptr<zorl::material> hidden_look;
    std::shared_ptr<zorl::material> shadowform_look;
    std::shared_ptr<zorl::material> bloodlust_look;
    std::shared_ptr<zorl::material> enrage_look;

    // 20. Camera.
    std::shared_ptr<zorl::third_person_camera> camera;

    // 22. Interface layer.
    std::shared_ptr<zorl::imgui_layer> interface_layer;

    // 23-26. The loading screen, the front screen with its previews and stage, and
    // the other players go here, in that order.
    remote_players others;

    // 27. The interface renderer. The line overlay goes after it.
    std::shared_ptr<zorl::renderer_2d> interface_renderer;
    std::optional<hud_panel> hud;
    std::optional<skills_panel> skills;

    // 28. Input, and what the listeners open and close in the interface.
    std::shared_ptr<zorl::input_handler_glfw> input;
    input_hooks hooks;
};

} // namespace vessarine
