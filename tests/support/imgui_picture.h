// Saved pictures of panels: ImGui's OpenGL 3 renderer over the GL fixture's
// context draws the harness's last frame into an offscreen target, which is read
// back and saved as <build>/test-output/<name>.png. Use inside a gl_ test:
//
//     zorl::test::imgui_frame ui;            // harness first (its context is current)
//     ui.use_game_fonts();
//     zorl::test::panel_picture picture(1280, 800);
//     picture.new_frame();                   // before each frame that is to be shown
//     ui.step([&] { panel.draw_window(); });
//     const auto pixels = picture.render("gl_chat_lines");
#pragma once

#include "tests/support/gl_context.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zorl::test {

class panel_picture {
public:
    // Starts ImGui's GL renderer in the current ImGui context; ok() says whether it did.
    panel_picture(int width, int height);
    ~panel_picture();
    panel_picture(const panel_picture&) = delete;
    panel_picture& operator=(const panel_picture&) = delete;

    bool ok() const { return initialised_; }
    // The renderer's per-frame step (it uploads the font atlas the first time).
    void new_frame();
    // Clears to the colour, draws the last ended frame, saves the PNG and returns the
    // pixels, rows from the top.
    std::vector<rgba8> render(const std::string& name, rgba8 clear = rgba8{0, 0, 0, 255});
    // The same with a picture drawn first, after the clear and under the interface
    // (a 2D pass that the interface windows are laid over); the target stays bound.
    std::vector<rgba8> render(const std::string& name, rgba8 clear, const std::function<void()>& underlay);
    // One pixel of the last render, x from the left, y from the top.
    rgba8 at(int x, int y) const;
    const std::vector<rgba8>& pixels() const { return pixels_; }

private:
    int width_, height_;
    bool initialised_ = false;
    std::unique_ptr<framebuffer> target_;
    std::vector<rgba8> pixels_;
};

} // namespace zorl::test
