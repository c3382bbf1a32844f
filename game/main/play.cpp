#include "game/main/play.h"

#include "engine/console.h"
#include "engine/platform/imgui_layer.h"
#include "engine/render/renderer_2d.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/gpu/shader.h"
#include "engine/scene/third_person_camera.h"
#include "engine/platform/window_glfw.h"
#include "engine/zorl.h"
#include "game/data/asset_bundles.h"
#include "game/data/data_pack.h"
#include "game/data/game_data.h"
#include "game/effects/aim_marker.h"
#include "game/effects/effect_manager.h"
#include "game/effects/target_ring.h"
#include "game/front/looks.h"
#include "game/front/skin_catalogue.h"
#include "game/front/wardrobe.h"
#include "game/items/item_tooltip.h"
#include "game/main/apply_settings.h"
#include "game/main/cursors.h"
#include "game/main/folders.h"
#include "game/main/settings.h"
#include "game/main/single_instance_lock.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_picture.h"
#include "game/main/ui/ui_style.h"
#include "game/main/ui/ui_title_logo.h"
#include "game/main/window_mode.h"
#include "game/ui/hud_layout.h"
#include "game/ui/hud_panel.h"
#include "game/ui/icon_cache.h"
#include "game/ui/skills_panel.h"

#include <imgui.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace vessarine {

namespace {

// SIGTERM and SIGINT only ask for the window to close: the handler sets this flag,
// and the per-frame update, on the main thread, sees it and closes the window. The
// loop then ends as if the player had closed it, and shutdown runs in full.
volatile std::sig_atomic_t close_requested = 0;

extern "C" void request_close(int) { close_requested = 1; }

void close_on_signals()
{
    struct sigaction action {};
    action.sa_handler = request_close;
    sigemptyset(&action.sa_mask);
    // Reads and waits that the signal interrupts carry on rather than fail.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// A distance as the stream writes a float by default: at most six significant
// digits, no trailing zeros.
std::string decimal(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

// Everything of the run is a local of this function, declared in the order of
// creation, so that leaving it destroys all of it in the reverse order: what uses
// the window, the GL context or ImGui goes before them, and the engine goes last
// but for the settings and the folder names. Places marked "goes here" keep the
// order for the parts of the game that join later.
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

    // 3. The folders, relative to the working directory.
    const std::string assets_folder = "assets";
    const std::string levels_folder = "levels";
    const std::string shader_folder = "shader";

    // 4. Data sources: bundles before the pack, the pack before any data document is read.
    if (open_asset_bundles(assets_folder)) zorl::console_green({"vessarine-vevoze: assets from their bundles"});
    if (load_data_pak("data.pak")) zorl::console_green({"vessarine-vevoze: game data from data.pak"});
    load_game_data(assets_folder);
    looks::load(assets_folder);

    // 5. Settings: the user's file, then the distribution's four fixed values over it.
    settings record = load_settings(settings_path());
    overlay_default_settings(record, default_settings_path());
    // The server address of the run, handed to the front screen and the network
    // client once they exist.
    [[maybe_unused]] const std::string server_host = record.server_host;
    [[maybe_unused]] const std::uint16_t server_port = record.server_port;

    // 6. The Steam wrapper, made and started, goes here.

    // 7. The engine: window, GL context and 3D renderer. Its start-up failures leave
    // play as exceptions.
    const auto engine = std::make_shared<zorl::zorl>(1280, 800, "Vessarine Vevoze");
    const std::shared_ptr<zorl::window_glfw> window = engine->window();
    const std::shared_ptr<zorl::renderer_3d> renderer = engine->renderer();

    // 8. Window: icon, extras, and the mode when it is not the windowed one made.
    ui::set_window_icon(window->glfw_window(), assets_folder);
    apply_window_extras(window);
    if (const int mode = window_mode_from_name(record.window_mode); mode != 0) window->set_window_mode(mode);

    // 9. Shaders; a missing or broken one reports itself and start-up goes on.
    const auto depth_shader = std::make_shared<zorl::shader>(shader_folder + "/depth_vert.glsl",
                                                             shader_folder + "/depth_frag.glsl", zorl::shader::source_files);
    depth_shader->compile();
    renderer->set_depth_shader(depth_shader);
    const auto outline_shader = std::make_shared<zorl::shader>(
        shader_folder + "/outline_vert.glsl", shader_folder + "/outline_frag.glsl", zorl::shader::source_files);
    outline_shader->compile();
    renderer->set_outline_shader(outline_shader);
    const auto default_shader = std::make_shared<zorl::shader>(
        shader_folder + "/default_vert.glsl", shader_folder + "/default_frag.glsl", zorl::shader::source_files);
    default_shader->compile();

    // 10. The world scene. Grass, the level record and level scene, the chest field,
    // the two held items, the skin catalogue, the player's skin effects, the
    // wardrobe, the statues, the dressed model, the weapon-kind texts and the bag go
    // here, in that order.
    const auto world_scene = std::make_shared<zorl::scene_3d>();
    world_scene->set_shader(default_shader);
    skin_catalogue::load(assets_folder);
    // The one wardrobe of the run: every character is dressed through it, and the bodies
    // it loads are shared until shutdown.
    [[maybe_unused]] wardrobe dresser(assets_folder);

    // 11. The item icon cache, and the tooltips' icon lookup through it.
    icon_cache icons(assets_folder);
    set_item_icon_source([&icons](const std::string& item_id) { return icons.item_icon_id(item_id); });

    // 12. Cursors.
    cursors cursor_set(window->glfw_window(), assets_folder);

    // 13-19. The interface records, sound, the world's units and events, the network
    // client with the data manifest, the effects, the four status materials and the
    // world-event listener go here, in that order.
    // The effects so far: the effect manager, the aim marker and the target ring on the
    // world scene. Both ground-height callbacks are pointed at the terrain once the
    // level scene exists.
    effect_manager effects(world_scene);
    aim_marker aim(world_scene);
    target_ring target(world_scene);

    // 20. Camera. The run's wanted zoom (the distance, 15.8, kept between 3 and 15.8)
    // joins the per-frame update's values, and the obstruction test over the level's
    // blockers is installed after the ground clearance, once the level scene exists.
    const auto camera = std::make_shared<zorl::third_person_camera>();
    camera->set_fov(45.0f);
    camera->set_near_plane(0.1f);
    camera->set_far_plane(500.0f);
    camera->set_distance(15.8f);
    camera->set_pitch(35.0f);
    camera->set_target_height(1.0f);
    camera->set_pitch_limits(-80.0f, 80.0f);
    camera->set_min_distance(2.0f);
    camera->set_ground_clearance(0.8f);
    world_scene->set_camera(camera);

    // 21. Renderer settings.
    renderer->set_scene(world_scene);
    apply_render_settings(renderer, record);
    apply_window_settings(window, record);
    zorl::console_green({"vessarine-vevoze: drawing props to", decimal(record.prop_distance), "npcs to",
                         decimal(record.npc_distance), "monsters to", decimal(record.monster_distance)});

    // 22. Interface layer with the game's fonts and theme; only the cursor set
    // changes the mouse cursor.
    const auto interface_layer = std::make_shared<zorl::imgui_layer>(window, 330);
    interface_layer->set_ini_file("");
    if (ui::load_fonts(assets_folder)) interface_layer->invalidate_device_objects();
    ui::apply_style();
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;

    // 23-26. The loading screen, the front screen with its previews and stage (and
    // the saved world clear colour), the server address handed on with the network
    // thread started, and the other players go here, in that order.

    // 27. The interface renderer. The line overlay over it goes here.
    const auto interface_renderer =
        std::make_shared<zorl::renderer_2d>(shader_folder + "/ui_vert.glsl", shader_folder + "/ui_frag.glsl");
    // The HUD's record over that renderer, and the skills window whose drag state the
    // HUD bar shares; the per-frame interface draws both.
    hud_panel hud(interface_renderer);
    skills_panel skills;

    // 28. Input. The key and mouse-button listeners are appended here.
    const std::shared_ptr<zorl::input_handler_glfw> input = window->input_handler();
    window->set_cursor_visible(true);

    // 29. Per-frame callbacks. The window holds the update; a reference keeps it from
    // holding the window in turn. The game's per-frame update joins it here, and the
    // per-frame interface becomes the window's second draw callback.
    zorl::window_glfw& frame_window = *window;
    window->on_update = [&frame_window, &effects, &record](float seconds) {
        // One layout for the whole frame.
        hud::set_layout(false, record.left_handed);
        if (close_requested) frame_window.close();
        // The target ring and the aim marker are shown or hidden here, before the
        // effects, once there is a target and an aimed spell.
        effects.update(seconds);
    };

    // 30. Run, with the engine's splash, until the window closes.
    engine->run();

    // 31. Shutdown: leaving this scope destroys everything above in reverse order.
    // Nothing is saved. The title logo's emblem is the one texture held outside this
    // scope; it goes now, while the engine's GL context still exists.
    ui::release_title_logo();
    set_item_icon_source(nullptr); // the cache it asks goes with this scope
    return 0;
}

} // namespace vessarine
