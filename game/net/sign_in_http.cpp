/*
 * Reads a browser's request text and builds the reply that ends a sign-in, handing the posted
 * token to the caller. answer_sign_in_request splits the request into head and body, takes fields
 * from them with header_value and form_field, and returns a sign_in_reply without touching the
 * socket. http_response_text turns a status, headers and body into bytes, and send_http_response
 * writes those out. No state is kept between calls.
 */
#include "game/net/sign_in_http.h"

#include <sys/socket.h>

#include <cerrno>
#include <limits>

namespace vessarine::net {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (auto& c : out)
        c = lower(c);
    return out;
}

// Gives -1 for a character that is not a hex digit, so callers test the result before they use it.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view reason_phrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    // Any status without a case reads "Not Found", so a new status needs its own line here.
    default:
        return "Not Found";
    }
}

// A Location header must stay one header: no CR, LF or other control byte.
bool fit_for_a_header(std::string_view text)
{
    // The bytes are read as unsigned, or those from 0x80 up could count as negative and be refused
    // as control bytes.
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

sign_in_reply page_reply(int status, std::string_view title, std::string_view paragraph)
{
    sign_in_reply reply;
    reply.status = status;
    reply.body = sign_in_page(title, paragraph);
    return reply;
}

sign_in_reply redirect(std::string location)
{
    sign_in_reply reply;
    reply.status = 303;
    // The location goes in as it stands, so it must have passed fit_for_a_header; can_redirect
    // sees to that.
    reply.extra_headers = "Location: " + location + "\r\n";
    return reply;
}

sign_in_reply nothing_here()
{
    return page_reply(404, "Nothing here", "This is Vessarine, waiting for you to sign in.");
}

} // namespace

std::string header_value(std::string_view head, std::string_view name)
{
    // The leading line break ties the name to the start of a line, so "Origin" is not found inside
    // another header's name or in the request line. Lowering keeps the length, so a position found
    // in the lowered copy also fits head.
    const std::string needle = "\r\n" + lowered(name) + ":";
    const auto at = lowered(head).find(needle);
    if (at == std::string::npos)
        return {};
    auto start = at + needle.size();
    while (start < head.size() && head[start] == ' ')
        ++start;
    auto end = head.find("\r\n", start);
    if (end == std::string_view::npos)
        end = head.size();
    return std::string(head.substr(start, end - start));
}

std::string form_field(std::string_view body, std::string_view name)
{
    while (true) {
        const auto amp = body.find('&');
        const auto piece = body.substr(0, amp);
        const auto equals = piece.find('=');
        // The first field of that name wins, and a piece without "=" is passed over. The name is
        // compared as sent, without decoding.
        if (equals != std::string_view::npos && piece.substr(0, equals) == name) {
            const auto raw = piece.substr(equals + 1);
            std::string value;
            value.reserve(raw.size());
            for (std::size_t i = 0; i < raw.size(); ++i) {
                const char c = raw[i];
                if (c == '+') {
                    value.push_back(' ');
                } else if (c == '%' && i + 2 < raw.size() && hex_value(raw[i + 1]) >= 0 && hex_value(raw[i + 2]) >= 0) {
                    value.push_back(static_cast<char>(hex_value(raw[i + 1]) * 16 + hex_value(raw[i + 2])));
                    i += 2;
                } else {
                    value.push_back(c);
                }
            }
            return value;
        }
        if (amp == std::string_view::npos)
            return {};
        body.remove_prefix(amp + 1);
    }
}

// Both texts are put in as HTML without escaping; the callers here pass fixed texts.
std::string sign_in_page(std::string_view title, std::string_view paragraph)
{
    std::string page = "<!doctype html><html><head><meta charset=utf-8><title>";
    page += title;
    page += "</title><style>body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
            "background:#120d09;color:#eadfc8;font:20px Georgia,serif}div{text-align:center;padding:40px 48px;"
            "border:1px solid #6b4c24;border-radius:6px;background:#1b140e}h1{color:#f6d98f;font-weight:600;"
            "margin:0 0 12px}</style></head><body><div><h1>";
    page += title;
    page += "</h1><p>";
    page += paragraph;
    page += "</p></div></body></html>";
    return page;
}

std::string http_response_text(int status, std::string_view extra_headers, std::string_view body)
{
    // The digits are taken one by one: 303 gives 3, 0 and 3.
    char code[4] = {static_cast<char>('0' + status / 100 % 10), static_cast<char>('0' + status / 10 % 10),
                    static_cast<char>('0' + status % 10), '\0'};
    std::string text = "HTTP/1.1 ";
    text += code;
    text += " ";
    text += reason_phrase(status);
    text += "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
    text += std::to_string(body.size());
    text += "\r\nCache-Control: no-store\r\nConnection: close\r\n";
    // Each extra header must bring its own line end, because the next line adds the blank one that
    // closes the head.
    text += extra_headers;
    text += "\r\n";
    text += body;
    return text;
}

void send_http_response(int connection, int status, std::string_view extra_headers, std::string_view body)
{
    const std::string text = http_response_text(status, extra_headers, body);
    std::string_view rest = text;
    while (!rest.empty()) {
        // send may take only part of the text, so the loop goes on with the rest. MSG_NOSIGNAL
        // makes a closed connection an error here rather than a signal that would end the game. On
        // failure the rest is dropped without a report, and the connection is left open for the
        // caller.
        const ssize_t sent = ::send(connection, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return;
        rest.remove_prefix(static_cast<std::size_t>(sent));
    }
}

std::size_t content_length(std::string_view value)
{
    if (value.empty())
        return 0;
    std::size_t length = 0;
    for (const char c : value) {
        // One character that is not a digit makes the whole value 0, so "12a" is 0 and not 12.
        if (c < '0' || c > '9')
            return 0;
        // The limit leaves room for ten times length plus 9. A number too large gives the greatest
        // size_t instead of wrapping round to a small one.
        if (length > (std::numeric_limits<std::size_t>::max() - 9) / 10)
            return std::numeric_limits<std::size_t>::max();
        length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    return length;
}

bool same_text(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole text, so the time taken does not tell where the
    // first one is. Only a difference in length returns early.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    // Keep the compiler from turning the loop into an early exit.
    volatile unsigned char result = difference;
    return result == 0;
}

sign_in_reply answer_sign_in_request(std::string_view request, const sign_in_expectation& expected)
{
    std::string_view head = request;
    std::string_view body;
    if (const auto blank = request.find("\r\n\r\n"); blank != std::string_view::npos) {
        // The + 2 keeps the last header's line end in head. Without a blank line the whole request
        // is the head and the body stays empty.
        head = request.substr(0, blank + 2);
        body = request.substr(blank + 4);
    }
    const bool can_redirect = !expected.signed_in_page.empty() && fit_for_a_header(expected.signed_in_page);

    // Any page may ask and post: the website's page may come from any of its
    // addresses (a "localhost" site, a mirror), and what proves a post is the state
    // text, which only the page this sign-in opened was given.
    if (head.starts_with("OPTIONS ")) {
        std::string origin = header_value(head, "Origin");
        // A lone CR or LF in it would end the header early and start another.
        if (origin.empty() || !fit_for_a_header(origin))
            origin = "*";
        sign_in_reply reply;
        reply.status = 204;
        reply.extra_headers = "Access-Control-Allow-Origin: " + origin +
            "\r\nAccess-Control-Allow-Methods: POST\r\nAccess-Control-Allow-Private-Network: true\r\n";
        return reply;
    }
    // The space after the path makes it an exact match, so "/signed-in?x=1" goes to the 404 page.
    if (head.starts_with("POST /signed-in ")) {
        auto token = form_field(body, "token");
        const auto state = form_field(body, "state");
        // An empty expected state must refuse everything, or a post without a state would match
        // it.
        if (!token.empty() && !expected.state.empty() && same_text(state, expected.state)) {
            auto reply = can_redirect
                ? redirect(expected.signed_in_page)
                : page_reply(200, "You're signed in", "You can close this tab and go back to Vessarine.");
            // This is the one branch that fills in the token.
            reply.token = std::move(token);
            return reply;
        }
        if (can_redirect)
            return redirect(expected.signed_in_page + "?other=1");
        return page_reply(400, "Not this one",
                          "This sign-in was for another game window. Press Sign in in the game again.");
    }
    return nothing_here();
}

} // namespace vessarine::net
