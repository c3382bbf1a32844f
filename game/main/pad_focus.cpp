/*
 * Holds the last value set in one flag, false until the first set.
 */
#include "game/main/pad_focus.h"

namespace vessarine {

namespace {
bool driving_now = false;
}

bool gamepad_drives_interface() { return driving_now; }
void set_gamepad_drives_interface(bool driving) { driving_now = driving; }

} // namespace vessarine
