// The website's answers to the sign-in, token and purchase calls. The first byte
// picks the status (200 or a refusal), the rest is the body.
#include "game/net/play_site.h"
#include "game/net/steam_site.h"
#include "game/net/token_refresh.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const vessarine::net::http_reply reply{data[0] & 1 ? 200 : 400,
                                           std::string(reinterpret_cast<const char*>(data) + 1, size - 1)};
    (void)vessarine::net::steam_site::read_answer(vessarine::net::steam_site::answer::buy, reply);
    (void)vessarine::net::play_site::read_answer(reply, "product");
    (void)vessarine::net::read_password_answer("https://play.example.com", reply);
    (void)vessarine::net::read_refreshed_token(reply);
    return 0;
}
