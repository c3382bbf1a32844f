// Opening a web page in the user's browser through xdg-open, detached from the
// game. Used by the browser sign-in and by the front screen for the website's
// other pages.
#pragma once

#include <string_view>

namespace vessarine::net {

// Whether an address may be handed to the browser: https, or http to this
// computer's loopback, with no spaces or control bytes.
bool is_browser_url(std::string_view url);

// Starts "xdg-open url" (found on PATH, the URL as its one argument, no shell)
// in a grandchild that nobody has to reap, and returns true once the child that
// made it has ended. False when the address is refused or no child could be made.
bool open_in_browser(std::string_view url);

} // namespace vessarine::net
