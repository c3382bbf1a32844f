// The per-frame interface's host in the game: the engine's window (size, clock,
// closing) and its ImGui layer (the frame's begin and end). Made by play beside the
// interface frame's context; both references outlive it.
#pragma once

#include "game/ui/interface_frame.h"

#include <memory>

namespace zorl {
class imgui_layer;
class window_glfw;
} // namespace zorl

namespace vessarine {

class engine_interface_host : public interface_host {
public:
    engine_interface_host(std::shared_ptr<zorl::window_glfw>& window, std::shared_ptr<zorl::imgui_layer>& imgui)
        : window_(window)
        , imgui_(imgui)
    {
    }
    void begin_frame() override;
    void end_frame() override;
    glm::vec2 window_size() const override;
    double time() const override;
    void close() override;

private:
    std::shared_ptr<zorl::window_glfw>& window_;
    std::shared_ptr<zorl::imgui_layer>& imgui_;
};

} // namespace vessarine
