/*
 * Compares the whole text exactly; whatever matches neither name is windowed.
 */
#include "game/main/window_mode.h"

namespace vessarine {

int window_mode_from_name(std::string_view name)
{
    if (name == "fullscreen")
        return 2;
    if (name == "borderless")
        return 1;
    return 0;
}

} // namespace vessarine
