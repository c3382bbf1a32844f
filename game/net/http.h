// Web requests: the one blocking request operation behind the server finder, the
// sign-in calls, the website calls and the store's list. "https://" goes through the
// system's curl program, one child process a request; "http://" through a minimal
// HTTP/1.0 client of our own; any other scheme fails at once.
//
// Threads: reentrant, no shared state; a call blocks its caller's thread (curl: until
// the child ends, about --max-time; HTTP/1.0: name resolution, then each connect, send
// and receive bounded by the time-out). Never call from the frame loop.
//
// Safety: every descriptor is close-on-exec, curl gets an argv (never a shell), "-q"
// first so that no curlrc adds options, the URL after "--", the body on its standard
// input. A broken pipe never raises SIGPIPE's default action in the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vessarine::net {

// What an answered request yields, whatever the status.
struct http_reply {
    int32_t status = 0; // the HTTP status of the (last) answer
    std::string body;   // the answer's body, unchanged
};

// Where a request may go.
enum class http_guard {
    open,       // any "https://" or "http://" address
    secure,     // "https://", or "http://" only to a loopback address (127.0.0.0/8)
    credential, // as secure, and redirects are not followed: the request carries a password or a token
};

inline constexpr const char* http_user_agent = "Vessarine/1";
inline constexpr std::size_t curl_output_limit = 1048576; // bytes of curl output after which reading stops
inline constexpr std::size_t http_answer_limit = 65536;   // bytes of an HTTP/1.0 answer after which reading stops

// Picks the transport by the URL's scheme (exact, case-sensitive). Empty when no
// usable answer came: another scheme, an address the guard refuses, no connection,
// a time-out, a malformed answer, a curl that failed.
std::optional<http_reply> http_request(std::string_view method, std::string_view url, std::string_view body,
                                       std::string_view content_type, int32_t timeout_ms,
                                       http_guard guard = http_guard::open);

// The "https://" transport; called only by http_request.
std::optional<http_reply> curl_request(std::string_view method, std::string_view url, std::string_view body,
                                       std::string_view content_type, int32_t timeout_ms,
                                       http_guard guard = http_guard::open);

// GET: the body of a 200 answer; nothing for any other status or no answer.
std::optional<std::string> http_get(std::string_view url, int32_t timeout_ms, http_guard guard = http_guard::open);

// POST of a JSON text ("application/json"): the answer whatever its status.
std::optional<http_reply> http_post_json(std::string_view url, std::string_view json, int32_t timeout_ms,
                                         http_guard guard = http_guard::open);

// The readers of what comes back, for the transports and the fuzz target:
// curl's output (the body, a newline, the status that "--write-out" adds): none
// without a newline or with a status of 0;
std::optional<http_reply> read_curl_output(std::string_view output);
// an HTTP/1.0 answer: none without the blank line after the headers, or when it does
// not begin with "HTTP/" or is shorter than 12 bytes. No header is interpreted.
std::optional<http_reply> read_http10_answer(std::string_view answer);

} // namespace vessarine::net
