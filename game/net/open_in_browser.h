// Opening a page of the game's website in the user's browser through xdg-open,
// detached from the game. Used by the browser sign-in (and the store's purchases
// through it) and by the front screen for the website's other pages.
#pragma once

#include <string_view>

namespace vessarine::net {

// Whether an address may be handed to the browser: https, or http to this
// computer's loopback, with no spaces or control bytes.
bool is_browser_url(std::string_view url);

// Whether the address is one of the site's own: the site's address (its trailing "/"
// characters dropped) followed by nothing, "/", "?" or "#". An address that only
// begins like it ("https://site.example.com.evil.example/", "https://site@evil/")
// is not.
bool is_site_address(std::string_view url, std::string_view site);

// Starts "xdg-open url" (found on PATH, the URL as its one argument, no shell)
// in a grandchild that nobody has to reap, and returns true once the child that
// made it has ended. The game opens only its website's pages: false when the
// address is not the site's or not a browser address, or no child could be made.
//
// With outcome given, xdg-open's end is watched: *outcome is the read end of a pipe
// (close-on-exec) that yields one byte once xdg-open has ended, 0 when it opened
// the page and 1 when it failed or could not be run at all, and reads as closed
// without a byte if the watcher died. The caller closes it; -1 when false is returned.
// xdg-open may wait for the browser it started, so the byte may come late or never.
bool open_in_browser(std::string_view url, std::string_view site, int* outcome = nullptr);

} // namespace vessarine::net
