// What the website and curl send back: curl's output with its status line, an
// HTTP/1.0 answer, and the server-finder document, all from the same bytes.
#include "game/net/http.h"
#include "game/net/server_finder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto reply = vessarine::net::read_curl_output(bytes)) {
        if (reply->body.size() >= size)
            __builtin_trap(); // the status line is never part of the body
    }
    if (const auto reply = vessarine::net::read_http10_answer(bytes)) {
        if (reply->body.size() + 4 > size)
            __builtin_trap();
    }
    if (const auto found = vessarine::net::read_server_finder(bytes)) {
        if (found->first.empty() || found->second == 0)
            __builtin_trap();
    }
    return 0;
}
