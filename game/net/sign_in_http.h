// The little HTTP of the browser sign-in's local listener: reading a header and
// a form field out of what the browser sent, the pages and answers it gets, and
// the decision for one whole request. The listener (browser_sign_in) does the
// sockets; everything here is plain text in, text out, and safe on any input.
#pragma once

#include <string>
#include <string_view>

namespace vessarine::net {

// The value of a header of a request head, names compared without case; the
// request line never matches. Leading spaces are dropped; empty when absent.
std::string header_value(std::string_view head, std::string_view name);

// The first field of an application/x-www-form-urlencoded body with exactly
// this name, decoded ("+" is a space, "%hh" a byte; a "%" without two hex
// digits after it stays as it is); empty when there is none.
std::string form_field(std::string_view body, std::string_view name);

// A small page in the game's colours. Neither text is escaped: callers pass
// only their own fixed texts.
std::string sign_in_page(std::string_view title, std::string_view paragraph);

// The whole answer: status line, the fixed headers, the extra headers (each
// ending in CR LF), a blank line and the body.
std::string http_response_text(int status, std::string_view extra_headers, std::string_view body);

// Writes http_response_text to a connected socket; a failed send ends it silently
// and never raises SIGPIPE. The caller closes the connection.
void send_http_response(int connection, int status, std::string_view extra_headers, std::string_view body);

// What one sign-in expects of the requests it is sent.
struct sign_in_expectation {
    std::string state;          // the state text the opened page carried
    std::string signed_in_page; // where the browser goes after a post; may be empty
};

// How the listener answers one request, and the token when it was the one.
struct sign_in_reply {
    int status = 404;
    std::string extra_headers;
    std::string body;
    std::string token; // not empty only for a post with a token and the right state
};

// The number a Content-Length value spells; 0 when it is not plain decimal.
std::size_t content_length(std::string_view value);

// Decides the answer to one request (head and body as they arrived).
sign_in_reply answer_sign_in_request(std::string_view request, const sign_in_expectation& expected);

// Whether two texts are equal, in a time that depends only on their lengths.
bool same_text(std::string_view a, std::string_view b);

} // namespace vessarine::net
