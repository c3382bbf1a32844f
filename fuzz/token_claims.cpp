// A web token from the website or the token file.
#include "game/net/token_file.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view token(reinterpret_cast<const char*>(data), size);
    (void)vessarine::net::token_subject(token);
    (void)vessarine::net::token_expiry(token);
    return 0;
}
