#include "game/main/play_input.h"

#include "engine/platform/input_handler_glfw.h"
#include "engine/platform/window_glfw.h"
#include "game/main/play_state.h"

namespace vessarine {

void add_input_listeners(play_state& state)
{
    state.input = state.window->input_handler();
    state.window->set_cursor_visible(true);
    // The key listeners (pressed, held, released), then the cursor and mouse-button
    // listeners, are appended here, each in its own function in this file.
}

} // namespace vessarine
