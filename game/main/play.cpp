#include "game/main/casting_callbacks.h"
#include "game/main/play.h"

#include "engine/console.h"
#include "engine/gpu/shader.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/platform/imgui_layer.h"
#include "engine/platform/window_glfw.h"
#include "engine/render/renderer_2d.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/third_person_camera.h"
#include "game/data/asset_bundles.h"
#include "game/data/data_pack.h"
#include "game/data/game_data.h"
#include "game/front/looks.h"
#include "game/front/skin_catalogue.h"
#include "game/items/hang_in_hands.h"
#include "game/items/item_tooltip.h"
#include "game/main/apply_settings.h"
#include "game/main/close_signals.h"
#include "game/main/folders.h"
#include "game/main/play_frame.h"
#include "game/main/play_input.h"
#include "game/main/play_interface.h"
#include "game/main/single_instance_lock.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_picture.h"
#include "game/main/ui/ui_style.h"
#include "game/main/ui/ui_title_logo.h"
#include "game/main/window_mode.h"
#include "game/main/finder_address.h"
#include "game/main/front_phase.h"
#include "game/main/world_functions.h"
#include "game/ui/side_leaders.h"
#include "game/world/remote_avatar.h"
#include "game/data/data_manifest.h"
#include "game/effects/spell_visuals.h"
#include "engine/terrain/terrain_3d.h"
#include "game/net/play_billing.h"

// Last: it brings the engine's class zorl, which hides the namespace's name from the
// engine headers read after it.
#include "game/main/play_state.h"

#include <imgui.h>

#include <memory>
#include <sstream>
#include <string>

namespace vessarine {

namespace {

// A distance as the stream writes a float by default: at most six significant
// digits, no trailing zeros.
std::string decimal(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

std::shared_ptr<zorl::shader> compiled_shader(const play_state& state, const std::string& name)
{
    const std::string stem = state.shader_folder + "/" + name;
    auto program = std::make_shared<zorl::shader>(stem + "_vert.glsl", stem + "_frag.glsl", zorl::shader::source_files);
    program->compile();
    return program;
}

// 4. Data sources: bundles before the pack, the pack before any data document is read.
void open_data_sources(play_state& state)
{
    const std::string& assets = state.assets_folder;
    if (open_asset_bundles(assets))
        zorl::console_green({"vessarine-vevoze: assets from their bundles"});
    if (load_data_pak("data.pak"))
        zorl::console_green({"vessarine-vevoze: game data from data.pak"});
    load_game_data(assets);
    looks::load(assets);
}

// 5. Settings: the user's file, then the distribution's fixed values over it.
void read_settings(play_state& state)
{
    state.record = load_settings(settings_path());
    overlay_default_settings(state.record, default_settings_path());
    state.server_host = state.record.server_host;
    state.server_port = state.record.server_port;
}

// 6. Steam, only when its launcher started the process; then the store's Google
// Play hooks, which start nothing on this platform.
void start_steam(play_state& state)
{
    state.steam_wrapper.emplace();
    state.steam_wrapper->start();
    play_billing::start();
}

// 7. The engine: window, GL context and 3D renderer. Its start-up failures leave
// play as exceptions.
void start_engine(play_state& state)
{
    state.engine = std::make_shared<zorl::zorl>(1280, 800, "Vessarine Vevoze");
    state.window = state.engine->window();
    state.renderer = state.engine->renderer();
}

// 8. Window: icon, extras, and the mode when it is not the windowed one made.
void set_up_window(play_state& state)
{
    const std::string& assets = state.assets_folder;
    ui::set_window_icon(state.window->glfw_window(), assets);
    apply_window_extras(state.window);
    if (const int mode = window_mode_from_name(state.record.window_mode); mode != 0)
        state.window->set_window_mode(mode);
}

// 9. Shaders; a missing or broken one reports itself and start-up goes on.
void compile_shaders(play_state& state)
{
    state.depth_shader = compiled_shader(state, "depth");
    state.renderer->set_depth_shader(state.depth_shader);
    state.outline_shader = compiled_shader(state, "outline");
    state.renderer->set_outline_shader(state.outline_shader);
    state.default_shader = compiled_shader(state, "default");
}

// 10. The world scene and what lives in it.
void build_world_scene(play_state& state)
{
    const std::string& assets = state.assets_folder;
    state.world_scene = std::make_shared<zorl::scene_3d>();
    state.world_scene->set_shader(state.default_shader);
    state.grass_field.emplace(state.world_scene);
    state.level_view.emplace(state.world_scene, assets);
    state.chests.emplace(state.world_scene, assets);
    state.main_hand.emplace(state.world_scene, assets);
    state.off_hand.emplace(state.world_scene, assets);
    skin_catalogue::load(assets);
    state.player_skin_effects.emplace(state.world_scene);
    state.dresser.emplace(assets);
    state.dresser_link.emplace(*state.dresser);
    // The player's body is dressed through the wardrobe, joins the world scene and
    // wears what the bag holds in the two hands.
    state.hero.dress = [&state](character_class_id id, faction side, rarity tier, const std::string& body) {
        return state.dresser->dress(id, side, tier, body);
    };
    state.hero.hang = hang_in_hands(*state.main_hand, *state.off_hand);
    state.hero.scene = state.world_scene;
    state.hero.units = &state.units;
    state.hero.gear = &state.player_bag;
    // The statues are dressed like players; entering a level and a change of the sides'
    // leaders rebuild them, the seats of the leaders in their gear.
    state.statue_link.emplace(*state.dresser);
    state.statue_figures.emplace(state.world_scene, &*state.statue_link, assets);
    state.place_warchief_statues = [&state] {
        place_warchief_statues(warchief_statues{
            .connection = state.client,
            .built_version = state.world.server.warchiefs_built,
            .labels = state.interface.statue_labels,
            .current_level = state.current_level,
            .terrain = state.terrain,
            .scene_statues = *state.statue_figures,
        });
    };
}

// 11. The item icon cache, and the tooltips' icon lookup through it.
void make_item_icons(play_state& state)
{
    const std::string& assets = state.assets_folder;
    state.icons.emplace(assets);
    set_item_icon_source([&state](const std::string& item_id) { return state.icons->item_icon_id(item_id); });
}

// 12. Cursors.
void make_cursors(play_state& state)
{
    const std::string& assets = state.assets_folder;
    state.cursor_set.emplace(state.window->glfw_window(), assets);
}

// 13. The interface records beyond their defaults (the gamepad's idle time of 1e9
// seconds is its record's start value).
void fill_interface_records(play_state& state)
{
    const std::string& assets = state.assets_folder;
    state.skills.emplace();
    store_panel& store = state.interface.windows.store;
    store.set_data_root(assets);
    store.set_site(state.record.site_url);
    store.set_steam(&*state.steam_wrapper);
    state.shared.slot_texts_a = empty_slot_texts();
    state.shared.slot_texts_b = empty_slot_texts();
}

// 14. Sound: engine audio opens the device; the music controller and the fight
// sounds over it; the spell visuals' landing sounds go through the fight sounds.
void start_sound(play_state& state)
{
    const std::string& assets = state.assets_folder;
    state.sound.emplace();
    state.music.emplace();
    state.fight_sound.emplace(*state.sound, assets);
    spell_visuals::set_hook(land_sound_hook(*state.fight_sound));
}

// 15. The world: the unit list posts to the event queue; no player until the
// server puts the hero into the world.
void link_units_to_events(play_state& state) { state.units.set_events(&state.events); }

// 16. The network client, and the data digests its greeting carries.
void hand_over_data_digests(play_state& state)
{
    const std::string& assets = state.assets_folder;
    state.client.set_file_digests(data_manifest(assets, state.levels_folder));
}

// 17. Effects over the world scene; the first unit lookups; the ground height from
// the entered level's terrain; the target ring.
void make_effects(play_state& state)
{
    state.effects.emplace(state.world_scene);
    state.particles.emplace(state.world_scene);
    state.aim.emplace(state.world_scene);
    state.projectiles.emplace(state.world_scene, &*state.particles);
    // Knowing no other players and no held weapon yet: the aim point and the units'
    // own instances.
    state.lookups = make_unit_lookups({});
    const auto terrain_height = [&state](float x, float z) {
        return state.terrain ? state.terrain->height_at(x, z) : 0.0f;
    };
    state.effects->set_ground_height(terrain_height);
    state.aim->set_ground_height(terrain_height);
    state.target.emplace(state.world_scene);
}

// 18. The status looks.
void make_status_materials(status_materials& looks)
{
    const auto look = [](glm::vec3 ambient, glm::vec3 diffuse, glm::vec3 specular, float shininess) {
        auto made = std::make_shared<zorl::material>();
        made->set_ambient(ambient);
        made->set_diffuse(diffuse);
        made->set_specular(specular);
        made->set_shininess(shininess);
        return made;
    };
    const auto see_through = [](zorl::material& made, float opacity) {
        made.set_dissolve(opacity);
        made.set_blend_mode(2);
    };
    looks.hidden = look({0.35f, 0.35f, 0.35f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 2.0f);
    see_through(*looks.hidden, 0.35f);
    looks.shadow_form = look({0.42f, 0.22f, 0.62f}, {0.72f, 0.46f, 1.0f}, {0.0f, 0.0f, 0.0f}, 2.0f);
    see_through(*looks.shadow_form, 0.6f);
    looks.bloodlust = look({0.46f, 0.06f, 0.05f}, {0.95f, 0.24f, 0.2f}, {0.15f, 0.02f, 0.02f}, 8.0f);
    looks.enrage = look({0.95f, 0.3f, 0.08f}, {1.0f, 0.46f, 0.18f}, {0.4f, 0.14f, 0.04f}, 12.0f);
}

// The player's casting, installed on every new player: the cast's sound, glow and
// circle, the server told of it and of resting, the finished cast released.
void prepare_player_casting(play_state& state)
{
    state.cast_sender.emplace(state.client);
    state.hook_player_casting = [&state] {
        if (!state.hero.user || !state.fight_sound || !state.particles || !state.effects)
            return;
        casting_link link;
        link.own_unit_id = [&state] { return state.client.own_unit_id(); };
        link.send_casting = [&state](const std::string& spell_id, float seconds) {
            state.client.send_casting(spell_id, seconds);
        };
        link.send_rest = [&state](bool resting) { state.client.send_rest(resting); };
        cast_release_context release;
        release.online = state.casting.online;
        release.sender = &*state.cast_sender;
        release.units = &state.units;
        release.events = &state.events;
        release.monsters_by_server_id = &state.casting.monsters_by_server_id;
        // The worn weapons' element strengthens the spells of its school.
        release.element_bonus = [&state](const std::string& school) { return state.player_bag.element_bonus(school); };
        install_casting_listeners(state.hero.user,
                                  casting_show{*state.fight_sound, *state.particles, *state.effects, link,
                                               state.casting.online, &state.log_window},
                                  release);
    };
}

// 19. The world-event listener: visuals, sounds and log lines.
void listen_to_world_events(play_state& state)
{
    state.flashes.emplace([&state](const std::shared_ptr<unit>& who) -> std::shared_ptr<zorl::render_object_3d> {
        const auto& model_of = state.lookups.instance_of_unit_with_avatars;
        return model_of ? model_of(who) : nullptr;
    });
    state.strikes.emplace(state.units, *state.effects, *state.particles, *state.projectiles);
    state.event_handler.emplace(world_event_parts{
        .units = state.units,
        .sounds = *state.fight_sound,
        .user = state.hero.user,
        .own_unit_id = [&state] { return state.client.own_unit_id(); },
        .particles = *state.particles,
        .on_ground =
            [&state](const glm::vec3& at) {
                return state.terrain ? glm::vec3(at.x, state.terrain->height_at(at.x, at.z), at.z) : at;
            },
        .strikes = *state.strikes,
        .effects = *state.effects,
        .flashes = *state.flashes,
        .flying = *state.projectiles,
        .chests = &*state.chests,
        .pack = &state.player_bag,
    });
    state.events.listen([&state](const world_event& event) { (*state.event_handler)(event); });
}

// 20. Camera, with the obstruction test over the level's blockers.
void set_up_camera(play_state& state)
{
    state.camera = std::make_shared<zorl::third_person_camera>();
    zorl::third_person_camera& camera = *state.camera;
    camera.set_fov(45.0f);
    camera.set_near_plane(0.1f);
    camera.set_far_plane(500.0f);
    camera.set_distance(15.8f);
    state.world.movement.wanted_distance = camera.distance();
    state.world.movement.min_distance = 3.0f;
    state.world.movement.max_distance = 15.8f;
    camera.set_pitch(35.0f);
    camera.set_target_height(1.0f);
    camera.set_pitch_limits(-80.0f, 80.0f);
    camera.set_min_distance(2.0f);
    camera.set_ground_clearance(0.8f);
    camera.set_obstruction_test([&state](const zorl::ray& ray, float max_distance, float& distance) {
        return camera_obstructed(*state.level_view, ray, max_distance, distance);
    });
    state.world_scene->set_camera(state.camera);
}

// 21. Renderer settings.
void apply_renderer_settings(play_state& state)
{
    state.renderer->set_scene(state.world_scene);
    apply_render_settings(state.renderer, state.record);
    apply_window_settings(state.window, state.record);
    zorl::console_green({"vessarine-vevoze: drawing props to", decimal(state.record.prop_distance), "npcs to",
                         decimal(state.record.npc_distance), "monsters to", decimal(state.record.monster_distance)});
}

// 22. Interface layer with the game's fonts and theme; only the cursor set
// changes the mouse cursor.
void start_interface_layer(play_state& state)
{
    const std::string& assets = state.assets_folder;
    state.interface_layer = std::make_shared<zorl::imgui_layer>(state.window, 330);
    state.interface_layer->set_ini_file("");
    if (ui::load_fonts(assets))
        state.interface_layer->invalidate_device_objects();
    ui::apply_style();
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
}

// 23. Loading screen.
void make_loading_screen(play_state& state)
{
    const std::string& assets = state.assets_folder;
    state.loading.emplace(state.window, state.interface_layer, assets + "/loading-screens");
}

// 24. The front screen with its preview and stage; the second preview is the
// interface's, the third the store's.
void build_front_screen(play_state& state)
{
    const std::string& assets = state.assets_folder;
    state.front.emplace(state.client, assets + "/ui/login.png");
    for (auto& preview : state.previews)
        preview =
            std::make_unique<character_preview>(state.renderer, state.default_shader, &*state.dresser_link, assets);
    state.front->set_preview(state.previews[0].get());
    state.interface.windows.store.set_preview(state.previews[2].get());
    state.stage.emplace(state.default_shader, &*state.dresser_link, assets, state.levels_folder);
    state.front->set_stage(&*state.stage);
    state.shared.world_clear_colour = state.renderer->clear_colour();
}

// 25. Server: the front screen learns where to sign in; the network thread starts.
void connect_to_server(play_state& state)
{
    state.front->set_server(state.server_host, state.server_port);
    state.front->set_site(state.record.site_url);
    state.front->set_steam(&*state.steam_wrapper);
    if (state.record.find_server) {
        if (auto address = finder_address(state.record.site_url))
            state.client.set_find_server_url(std::move(*address));
    }
    state.client.connect(state.server_host, state.server_port);
}

// 26. The other players' avatars, and the unit lookups that know them.
void link_other_players(play_state& state)
{
    const std::string& assets = state.assets_folder;
    remote_players& others = state.others;
    others.client = &state.client;
    others.scene = state.world_scene;
    others.units = &state.units;
    others.wardrobe = &*state.dresser;
    others.held_item_text = assets;
    others.local_player = &state.hero.user;
    others.status_looks = {state.looks.hidden, nullptr, state.looks.shadow_form, state.looks.enrage,
                           state.looks.bloodlust};
    install_unit_lookups(state);
}

// 27. The interface renderer, the HUD over it, and the line overlay.
void make_interface_renderer(play_state& state)
{
    state.interface_renderer = std::make_shared<zorl::renderer_2d>(state.shader_folder + "/ui_vert.glsl",
                                                                   state.shader_folder + "/ui_frag.glsl");
    state.hud.emplace(state.interface_renderer);
    state.lines.emplace(state.interface_renderer);
}

// 28. Input: the window's handler, the cursor shown, the key and mouse listeners.
void add_input(play_state& state)
{
    add_input_listeners(state);
    fill_input_hooks(state);
}

// 29. Per-frame callbacks. The window holds them; they refer to the state, which
// outlives the loop, and so never hold the window in turn.
void install_frame_callbacks(play_state& state)
{
    state.window->on_update = [&state](float seconds) { update_frame(state, seconds); };
    state.window->on_draw_ui = [&state] { draw_interface(state); };
}

} // namespace

// Start-up fills one play_state in the order of its members (the numbers are the
// steps of play_state.h), one named step after another. New state goes into
// play_state at its step, its start-up into the step of the same number here, its
// per-frame work into play_frame.cpp, its listeners into play_input.cpp and what it
// draws into play_interface.cpp.
void start_play(play_state& state)
{
    open_data_sources(state);
    read_settings(state);
    start_steam(state);
    start_engine(state);
    set_up_window(state);
    compile_shaders(state);
    build_world_scene(state);
    make_item_icons(state);
    make_cursors(state);
    fill_interface_records(state);
    start_sound(state);
    link_units_to_events(state);
    hand_over_data_digests(state);
    make_effects(state);
    make_status_materials(state.looks);
    prepare_player_casting(state);
    listen_to_world_events(state);
    set_up_camera(state);
    apply_renderer_settings(state);
    start_interface_layer(state);
    make_loading_screen(state);
    build_front_screen(state);
    connect_to_server(state);
    link_other_players(state);
    make_interface_renderer(state);
    add_input(state);
    install_frame_callbacks(state);
}

// Runs before any member goes: the scene is freed with its member, while the GL
// context still exists.
play_state::~play_state()
{
    if (world_scene)
        zorl::empty_scene(*world_scene);
}

// Leaving this function destroys the state in reverse order of start-up.
int play(int, char**)
{
    // 1. Every relative path below resolves against the executable's folder.
    enter_executable_dir();

    // 2. One copy per computer and user; a refused copy has made nothing yet.
    if (!take_single_instance_lock()) {
        report_already_running();
        return 0;
    }

    // From here a request to close is kept until the first frame honours it, so a
    // signal during start-up still ends the run through the normal shutdown.
    close_on_signals();

    // 3. The folders (the record's defaults), then steps 4 to 29.
    play_state state;
    start_play(state);

    // 30. Run, with the engine's splash, until the window closes.
    state.engine->run();

    // 31. Shutdown: leaving this scope destroys the state in reverse order. Nothing
    // is saved. The process-wide hooks go first, since what they ask goes with the
    // state; the title logo's emblem is the one texture held outside the state and
    // goes while the engine's GL context still exists.
    set_item_icon_source(nullptr);
    spell_visuals::set_hook(nullptr);
    ui::release_title_logo();
    return 0;
}

} // namespace vessarine
