// The client's entry point. Until the game's start-up takes over, it makes the
// engine object, whose run shows the engine's splash and runs the main loop until
// the window is closed.
#include "engine/zorl.h"

#include <exception>
#include <iostream>

int main()
{
    try {
        zorl::zorl engine(1280, 800, "Vessarine Vevoze");
        engine.run();
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
