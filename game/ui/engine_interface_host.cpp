/*
 * Passes the interface's frame, size, clock and close calls on to the engine; the shared pointers
 * are tested at each call, so while one is empty its calls do nothing or return zero.
 */
#include "game/ui/engine_interface_host.h"

#include "engine/platform/imgui_layer.h"
#include "engine/platform/window_glfw.h"

namespace vessarine {

void engine_interface_host::begin_frame()
{
    if (imgui_)
        imgui_->begin_frame();
}

void engine_interface_host::end_frame()
{
    if (imgui_)
        imgui_->end_frame();
}

glm::vec2 engine_interface_host::window_size() const
{
    const auto& window = window_;
    return window ? glm::vec2(float(window->width), float(window->height)) : glm::vec2(0, 0);
}

double engine_interface_host::time() const
{
    const auto& window = window_;
    return window ? window->time() : 0.0;
}

void engine_interface_host::close()
{
    if (window_)
        window_->close();
}

} // namespace vessarine
