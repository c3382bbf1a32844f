// What a browser (or anything else on this computer) sends the sign-in listener.
#include "game/net/sign_in_http.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view request(reinterpret_cast<const char*>(data), size);
    const vessarine::net::sign_in_expectation expected{std::string(40, 'S'), "https://play.example.com/game/signed-in"};
    (void)vessarine::net::answer_sign_in_request(request, expected);
    (void)vessarine::net::content_length(vessarine::net::header_value(request, "Content-Length"));
    (void)vessarine::net::form_field(request, "token");
    return 0;
}
