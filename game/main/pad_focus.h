// Whether the gamepad drives the interface this frame: the per-frame update sets it,
// the interface, the options window and the skills window read it. Process-wide,
// main thread only.
#pragma once

namespace vessarine {

bool gamepad_drives_interface();
void set_gamepad_drives_interface(bool driving);

} // namespace vessarine
