// level-view: applies one level to a scene behind the loading screen, as entering a
// level does, and saves two pictures: the loading screen as it saved itself past
// half way, then the level as the camera behind the spawn point sees it.
//
//   level-view [--assets FOLDER] [--out FOLDER] LEVEL
//
// LEVEL is a level name (read from levels/LEVEL.json, beside the working
// directory's assets) or a path to a level file. The pictures are
// FOLDER/<name>-loading.png and FOLDER/<name>-scene.png (FOLDER defaults to the
// working directory). Run it where the client's data is staged (the build folder):
// it reads shader/, assets/ and levels/ from there.
//
// Exit status: 0 when both pictures were written, 1 when the level could not be
// read or a picture not written, 2 when the command line is wrong.
#include "engine/console.h"
#include "engine/gpu/shader.h"
#include "engine/platform/imgui_layer.h"
#include "engine/platform/window_glfw.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/scene/third_person_camera.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/zorl.h"
#include "game/data/level_name.h"
#include "game/level/level_reader.h"
#include "game/level/level_scene.h"
#include "game/level/loading_screen.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_style.h"
#include "game/main/ui/ui_title_logo.h"

#include <GL/glew.h>
#include <stb_image_write.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::cerr << "usage: level-view [--assets FOLDER] [--out FOLDER] LEVEL\n";
    return 2;
}

std::shared_ptr<zorl::shader> program(const std::string& folder, const std::string& name)
{
    auto made = std::make_shared<zorl::shader>(folder + "/" + name + "_vert.glsl", folder + "/" + name + "_frag.glsl",
                                               zorl::shader::source_files);
    made->compile();
    return made;
}

bool save_back_buffer(const std::string& path, int width, int height)
{
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    std::vector<unsigned char> pixels(w * h * 3), rows(w * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (std::size_t y = 0; y < h; ++y)
        std::copy_n(pixels.data() + (h - 1 - y) * w * 3, w * 3, rows.data() + y * w * 3);
    return stbi_write_png(path.c_str(), width, height, 3, rows.data(), width * 3) != 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string assets_folder = "assets", out_folder = ".", wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--assets" || arg == "--out") {
            if (++i == argc)
                return usage();
            (arg == "--assets" ? assets_folder : out_folder) = argv[i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage();
        } else if (wanted.empty()) {
            wanted = arg;
        } else {
            return usage();
        }
    }
    if (wanted.empty())
        return usage();

    // A name reads levels/<name>.json; anything else is taken as the file itself.
    const bool by_name = vessarine::is_valid_level_name(wanted);
    const std::string path = by_name ? "levels/" + wanted + ".json" : wanted;
    vessarine::level level;
    try {
        level = vessarine::load_level(path);
    } catch (const std::exception& error) {
        zorl::console_red({"level-view: could not load the level:", error.what()});
        return 1;
    }
    const std::string stem = by_name ? wanted : std::filesystem::path(wanted).stem().string();
    const std::string title = level.display_name.empty() ? level.name : level.display_name;

    int status = 0;
    {
        zorl::zorl engine(1280, 800, "Vessarine Vevoze - level-view");
        const std::shared_ptr<zorl::window_glfw> window = engine.window();
        const std::shared_ptr<zorl::renderer_3d> renderer = engine.renderer();
        renderer->set_depth_shader(program("shader", "depth"));
        renderer->set_outline_shader(program("shader", "outline"));
        auto scene = std::make_shared<zorl::scene_3d>();
        scene->set_shader(program("shader", "default"));
        renderer->set_scene(scene);
        auto camera = std::make_shared<zorl::third_person_camera>();
        camera->set_fov(45.0f);
        camera->set_near_plane(0.1f);
        camera->set_far_plane(1000.0f);
        camera->set_distance(15.8f);
        camera->set_pitch(20.0f);
        camera->set_target_height(1.0f);
        scene->set_camera(camera);

        const auto imgui = std::make_shared<zorl::imgui_layer>(window, 330);
        imgui->set_ini_file("");
        if (vessarine::ui::load_fonts(assets_folder))
            imgui->invalidate_device_objects();
        vessarine::ui::apply_style();

        {
            vessarine::loading_screen loading(window, imgui, assets_folder + "/loading-screens");
            const std::string loading_path = out_folder + "/" + stem + "-loading.png";
            loading.set_screenshot_path(loading_path);
            loading.set_background_colour(level.sky.horizon);
            loading.choose_picture(stem);
            loading.draw(title, "Loading level data", true, 0.0f);

            vessarine::level_scene placed(scene, assets_folder);
            const auto progress = [&](float fraction, const std::string& text) {
                loading.draw(title, text, false, fraction);
            };
            placed.apply_level(level, progress);
            loading.draw(title, "Entering the world", true, 1.0f);
            if (!loading.screenshot_path.empty() || !std::filesystem::exists(loading_path)) {
                zorl::console_red({"level-view: the loading screen saved no picture"});
                status = 1;
            }

            // The camera stands behind the first spawn point and looks the way it faces
            // (the default facing, 180, looks north, towards -z).
            const vessarine::level::spawn_point* spawn = level.find_spawn("");
            glm::vec3 target = spawn ? spawn->position : glm::vec3(0.0f);
            if (const auto ground = placed.terrain())
                target = ground->on_ground(target);
            camera->set_terrain(placed.terrain());
            camera->set_target(target);
            camera->set_yaw((spawn ? spawn->facing : 180.0f) + 180.0f);
            camera->snap();
            renderer->set_clear_colour(level.sky.horizon);
            placed.set_time_of_day(12.0f);
            for (int frame = 0; frame < 3; ++frame) {
                placed.animate(1.0f / 30.0f);
                window->width = 1280;
                window->height = 800;
                renderer->draw_frame();
                if (frame < 2)
                    window->swap_buffers();
            }
            const std::string scene_path = out_folder + "/" + stem + "-scene.png";
            if (!save_back_buffer(scene_path, 1280, 800)) {
                zorl::console_red({"level-view: could not write", scene_path});
                status = 1;
            } else {
                zorl::console_green({"level-view: wrote", loading_path, "and", scene_path});
            }
            placed.clear();
        }
        vessarine::ui::release_title_logo();
    }
    return status;
}
