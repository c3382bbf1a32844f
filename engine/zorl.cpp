/*
 * Creates the window and hands it to the renderer, then runs the window's main loop. Splash
 * settings are only stored until run, which wraps the window's interface callback so that the
 * splash is drawn after the game's own. The game must therefore install its callback before run;
 * replacing it later would drop the splash.
 */
#include "engine/zorl.h"

#include "engine/render/renderer_2d.h"

#include <utility>

namespace zorl {

zorl::zorl(int width, int height, const std::string& title) : zorl(std::make_shared<window_glfw>(width, height, title))
{
}

zorl::zorl(std::shared_ptr<window_glfw> window)
    : window_(std::move(window))
    , renderer_(std::make_shared<renderer_3d>(window_))
{
}

zorl::~zorl()
{
    splash_.reset();
    splash_path_.clear();
    renderer_.reset();
    window_.reset();
}

void zorl::set_splash(const std::string& path, float seconds)
{
    splash_path_ = path;
    splash_seconds_ = seconds;
}

void zorl::run()
{
    if (splash_seconds_ > 0.0f) {
        auto overlay_renderer = std::make_shared<renderer_2d>("shader/ui_vert.glsl", "shader/ui_frag.glsl");
        splash_ = std::make_unique<splash>(overlay_renderer, splash_path_, splash_seconds_);
        // The splash goes on top of the game's interface, in the same frame.
        window_->on_draw_ui = [this, game_ui = std::move(window_->on_draw_ui)] {
            // The game may have set no callback.
            if (game_ui)
                game_ui();
            if (splash_ && !splash_->finished())
                splash_->draw(glm::vec2(float(window_->width), float(window_->height)), renderer_->frame_seconds());
        };
    }
    window_->run();
}

} // namespace zorl
