// The client's entry point. Until the game's start-up takes over, it opens the
// engine's window and runs its loop until the window is closed.
#include "engine/window_glfw.h"

#include <exception>
#include <iostream>
#include <memory>

int main()
{
    try {
        auto window = std::make_shared<zorl::window_glfw>(1280, 800, "Vessarine Vevoze");
        window->run();
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
