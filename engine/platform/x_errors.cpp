/*
 * Fetches Xlib's text for a refused request, logs it with the major and minor request codes, and
 * raises a process-wide count.
 */
#include "engine/platform/x_errors.h"

#include "engine/console.h"

#include <X11/Xlib.h>

#include <atomic>
#include <string>

namespace zorl {

namespace {

std::atomic<int> logged{0};

int log_x_error(Display* display, XErrorEvent* event)
{
    char text[256] = "";
    XGetErrorText(display, event->error_code, text, sizeof text);
    console_red({"x11: the server refused a request:", text, "request", std::to_string(int(event->request_code)),
                 std::to_string(int(event->minor_code))});
    ++logged;
    // Xlib ignores the value an error handler returns.
    return 0;
}

} // namespace

void install_x_error_handler() { XSetErrorHandler(&log_x_error); }

int x_errors_logged() { return logged.load(); }

} // namespace zorl
