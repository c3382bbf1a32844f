// zorl::zorl: the engine object through which the game enters the engine. It owns
// the window and the 3D renderer, and shows the engine's splash over the game's
// interface during the first seconds of run. The game makes exactly one.
//
// Inside namespace zorl the class hides the namespace's name: code there that
// includes this header names the engine's types without the zorl:: prefix.
#pragma once

#include "engine/render/renderer_3d.h"
#include "engine/render/splash.h"
#include "engine/platform/window_glfw.h"

#include <memory>
#include <string>

namespace zorl {

class zorl {
public:
    // Makes the window (its fatal failures throw std::runtime_error) and then the
    // renderer, which installs its frame as the window's first draw callback.
    zorl(int width, int height, const std::string& title);
    // Shares a window made elsewhere; otherwise the same.
    explicit zorl(std::shared_ptr<window_glfw> window);
    // The splash, the renderer, then the window: GL objects go while the context lives.
    ~zorl();
    zorl(const zorl&) = delete;
    zorl& operator=(const zorl&) = delete;

    std::shared_ptr<window_glfw> window() const { return window_; }
    std::shared_ptr<renderer_3d> renderer() const { return renderer_; }

    // Before run. Seconds of 0 or less switch the splash off.
    void set_splash(const std::string& path, float seconds);

    // Shows the splash over the game's interface and runs the main loop until the
    // window is asked to close. Meant to be called once.
    void run();

    // The overlay that run made; null before run or without a splash.
    const splash* splash_overlay() const { return splash_.get(); }

private:
    std::shared_ptr<window_glfw> window_;
    std::shared_ptr<renderer_3d> renderer_;
    std::string splash_path_ = "zorl-assets/zorl-splash.png";
    float splash_seconds_ = 2.2f;
    std::unique_ptr<splash> splash_;
};

} // namespace zorl
