#include "game/main/play.h"

#include "engine/console.h"
#include "engine/gpu/shader.h"
#include "engine/platform/imgui_layer.h"
#include "engine/platform/window_glfw.h"
#include "engine/render/renderer_2d.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/third_person_camera.h"
#include "engine/zorl.h"
#include "game/data/asset_bundles.h"
#include "game/data/data_pack.h"
#include "game/data/game_data.h"
#include "game/front/looks.h"
#include "game/front/skin_catalogue.h"
#include "game/items/item_tooltip.h"
#include "game/main/apply_settings.h"
#include "game/main/close_signals.h"
#include "game/main/folders.h"
#include "game/main/play_frame.h"
#include "game/main/play_input.h"
#include "game/main/play_interface.h"
#include "game/main/play_state.h"
#include "game/main/single_instance_lock.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_picture.h"
#include "game/main/ui/ui_style.h"
#include "game/main/ui/ui_title_logo.h"
#include "game/main/window_mode.h"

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

} // namespace

// Start-up fills one play_state in the order of its members (the numbers are the
// steps of play_state.h); leaving this function destroys it in reverse. New state
// goes into play_state at its step, its start-up here at the same step, its
// per-frame work into play_frame.cpp, its listeners into play_input.cpp and what it
// draws into play_interface.cpp.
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

    // 3. The folders (the record's defaults).
    play_state state;

    // 4. Data sources: bundles before the pack, the pack before any data document is read.
    if (open_asset_bundles(state.assets_folder))
        zorl::console_green({"vessarine-vevoze: assets from their bundles"});
    if (load_data_pak("data.pak"))
        zorl::console_green({"vessarine-vevoze: game data from data.pak"});
    load_game_data(state.assets_folder);
    looks::load(state.assets_folder);

    // 5. Settings: the user's file, then the distribution's four fixed values over it.
    state.record = load_settings(settings_path());
    overlay_default_settings(state.record, default_settings_path());
    state.server_host = state.record.server_host;
    state.server_port = state.record.server_port;

    // 7. The engine: window, GL context and 3D renderer. Its start-up failures leave
    // play as exceptions.
    state.engine = std::make_shared<zorl::zorl>(1280, 800, "Vessarine Vevoze");
    state.window = state.engine->window();
    state.renderer = state.engine->renderer();

    // 8. Window: icon, extras, and the mode when it is not the windowed one made.
    ui::set_window_icon(state.window->glfw_window(), state.assets_folder);
    apply_window_extras(state.window);
    if (const int mode = window_mode_from_name(state.record.window_mode); mode != 0)
        state.window->set_window_mode(mode);

    // 9. Shaders; a missing or broken one reports itself and start-up goes on.
    state.depth_shader = compiled_shader(state, "depth");
    state.renderer->set_depth_shader(state.depth_shader);
    state.outline_shader = compiled_shader(state, "outline");
    state.renderer->set_outline_shader(state.outline_shader);
    state.default_shader = compiled_shader(state, "default");

    // 10. The world scene.
    state.world_scene = std::make_shared<zorl::scene_3d>();
    state.world_scene->set_shader(state.default_shader);
    skin_catalogue::load(state.assets_folder);
    // The one wardrobe of the run: every character is dressed through it, and the
    // bodies it loads are shared until shutdown.
    state.dresser.emplace(state.assets_folder);

    // 11. The item icon cache, and the tooltips' icon lookup through it.
    state.icons.emplace(state.assets_folder);
    set_item_icon_source([&state](const std::string& item_id) { return state.icons->item_icon_id(item_id); });

    // 12. Cursors.
    state.cursor_set.emplace(state.window->glfw_window(), state.assets_folder);

    // 13-19. The effects so far: the effect manager, the aim marker and the target
    // ring on the world scene. Both ground-height callbacks are pointed at the terrain
    // once the level scene exists.
    state.effects.emplace(state.world_scene);
    state.aim.emplace(state.world_scene);
    state.target.emplace(state.world_scene);

    // 20. Camera. The run's wanted zoom (the distance, 15.8, kept between 3 and 15.8)
    // joins the per-frame update's values, and the obstruction test over the level's
    // blockers is installed after the ground clearance, once the level scene exists.
    state.camera = std::make_shared<zorl::third_person_camera>();
    zorl::third_person_camera& camera = *state.camera;
    camera.set_fov(45.0f);
    camera.set_near_plane(0.1f);
    camera.set_far_plane(500.0f);
    camera.set_distance(15.8f);
    camera.set_pitch(35.0f);
    camera.set_target_height(1.0f);
    camera.set_pitch_limits(-80.0f, 80.0f);
    camera.set_min_distance(2.0f);
    camera.set_ground_clearance(0.8f);
    state.world_scene->set_camera(state.camera);

    // 21. Renderer settings.
    state.renderer->set_scene(state.world_scene);
    apply_render_settings(state.renderer, state.record);
    apply_window_settings(state.window, state.record);
    zorl::console_green({"vessarine-vevoze: drawing props to", decimal(state.record.prop_distance), "npcs to",
                         decimal(state.record.npc_distance), "monsters to", decimal(state.record.monster_distance)});

    // 22. Interface layer with the game's fonts and theme; only the cursor set
    // changes the mouse cursor.
    state.interface_layer = std::make_shared<zorl::imgui_layer>(state.window, 330);
    state.interface_layer->set_ini_file("");
    if (ui::load_fonts(state.assets_folder))
        state.interface_layer->invalidate_device_objects();
    ui::apply_style();
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;

    // 27. The interface renderer.
    state.interface_renderer = std::make_shared<zorl::renderer_2d>(state.shader_folder + "/ui_vert.glsl",
                                                                   state.shader_folder + "/ui_frag.glsl");
    // The HUD's record over that renderer, and the skills window whose drag state the
    // HUD bar shares; the per-frame interface draws both.
    state.hud.emplace(state.interface_renderer);
    state.skills.emplace();

    // 28. Input.
    add_input_listeners(state);

    // 29. Per-frame callbacks. The window holds them; they refer to the state, which
    // outlives the loop, and so never hold the window in turn.
    state.window->on_update = [&state](float seconds) { update_frame(state, seconds); };
    state.window->on_draw_ui = [&state] { draw_interface(state); };

    // 30. Run, with the engine's splash, until the window closes.
    state.engine->run();

    // 31. Shutdown: leaving this scope destroys the state in reverse order. Nothing
    // is saved. The title logo's emblem is the one texture held outside the state; it
    // goes now, while the engine's GL context still exists.
    ui::release_title_logo();
    set_item_icon_source(nullptr); // the cache it asks goes with the state
    return 0;
}

} // namespace vessarine
