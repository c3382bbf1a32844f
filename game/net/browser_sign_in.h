// Signing in through the web browser: a small HTTP listener on 127.0.0.1 at a
// port the system picks, the website's page opened in the browser with that port
// and a random state text, and a thread that waits for the website to make the
// browser post the web token back. The front screen's sign-in card and the store
// (purchases through the browser) each own one.
//
// Threads: every member is called on the main thread; the waiting thread runs
// only wait_for_browser. The mutex guards token, message and opened URL; state
// and the stop flag are atomics read without it. The thread stores the token
// before it sets the state to token_ready, so a caller that sees it finds the token.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace vessarine::net {

// 40 characters of the base64url alphabet from the system's random source.
std::string make_sign_in_state();

class browser_sign_in {
public:
    enum states : std::int32_t { idle = 0, waiting = 1, token_ready = 2, failed = 3 };

    browser_sign_in() = default;
    ~browser_sign_in();
    browser_sign_in(const browser_sign_in&) = delete;
    browser_sign_in& operator=(const browser_sign_in&) = delete;

    // Opens the site's sign-in page; after a post the browser goes on to the
    // site's signed-in page.
    void start(std::string site);
    // Runs the listener and the browser for one sign-in on a page of the site. A page
    // that is not the site's is refused (state failed), and its address is not offered.
    void open(const std::string& page, const std::string& site);
    // Ends a pending sign-in (waiting becomes idle; a token or a failure stays).
    // May wait up to about 5 seconds while a connection is being read.
    void stop();

    std::int32_t state() const { return state_.load(); }
    // The posted token, moved out; token_ready becomes idle.
    std::string take_token();
    // For the player: the failure, or the address to open by hand.
    std::string message() const;
    std::string opened_url() const;

private:
    // The thread's body: the listening socket, the watch on xdg-open (-1: none), the
    // expected state text and the signed-in page. It closes both descriptors.
    void wait_for_browser(int listener, int opener, std::string expected_state, std::string signed_in_page);

    std::thread thread_;
    std::atomic<std::int32_t> state_{idle};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::string token_;
    std::string message_;
    std::string opened_url_;
    std::string signed_in_page_; // main thread only; the waiting thread gets a copy
};

} // namespace vessarine::net
