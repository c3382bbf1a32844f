// The client's handler for errors the X server reports. Xlib's own handler prints the
// error and exits the process, so one refused request (a cursor, an icon) would end
// the game; this one writes a red console line and carries on.
//
// Main thread only. Harmless where the window system is not X.
#pragma once

namespace zorl {

// Makes the client's handler Xlib's error handler (the window does, once it exists).
// It stays through GLFW's own calls, which watch for errors with a handler of their
// own and then put back the one they found.
void install_x_error_handler();

// How many X errors the handler has logged in this process.
int x_errors_logged();

} // namespace zorl
