/*
 * Draws the current ImGui context's last ended frame into an offscreen target, reads the pixels
 * back, saves them as a PNG and keeps them for at().
 */
#include "tests/support/imgui_picture.h"

#include <GL/glew.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace zorl::test {

panel_picture::panel_picture(int width, int height) : width_(width), height_(height)
{
    target_ = std::make_unique<framebuffer>(width, height);
    initialised_ = ImGui_ImplOpenGL3_Init("#version 330");
}

panel_picture::~panel_picture()
{
    // Shutdown looks up its state in the current ImGui context, so the picture must be destroyed
    // before the harness, as happens when it is declared after it.
    if (initialised_)
        ImGui_ImplOpenGL3_Shutdown();
}

void panel_picture::new_frame()
{
    if (initialised_)
        ImGui_ImplOpenGL3_NewFrame();
}

std::vector<rgba8> panel_picture::render(const std::string& name, rgba8 clear) { return render(name, clear, nullptr); }

std::vector<rgba8> panel_picture::render(const std::string& name, rgba8 clear, const std::function<void()>& underlay)
{
    target_->bind();
    glViewport(0, 0, width_, height_);
    glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (underlay) {
        underlay();
        // The underlay may have bound another target or changed the viewport, so both are set
        // again.
        target_->bind();
        glViewport(0, 0, width_, height_);
    }
    // Draw data is null until a frame has ended; the picture then holds just the clear colour and
    // any underlay.
    if (initialised_ && ImGui::GetDrawData())
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    pixels_ = read_pixels(width_, height_);
    save_png(name, width_, height_, pixels_);
    return pixels_;
}

rgba8 panel_picture::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty())
        return {};
    // Rows lie one after another: at width 1280, (3, 2) is index 2563.
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

} // namespace zorl::test
