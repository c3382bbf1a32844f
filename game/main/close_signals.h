// SIGTERM and SIGINT as requests to close: the handler only sets a flag, and the
// per-frame update, on the main thread, sees it and closes the window, so that the
// run ends as if the player had closed it and shutdown runs in full.
#pragma once

namespace vessarine {

// Installs the handlers. A request made before the first frame is kept until then.
void close_on_signals();

// True once either signal has arrived.
bool close_requested();

} // namespace vessarine
