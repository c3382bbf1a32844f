// The remembered sign-in as the configuration folder may hold it: the token file read
// as start-up reads it, then whether the token is worth using, and its claims.
#include "fuzz/support/input_file.h"
#include "game/net/token_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("XDG_CONFIG_HOME", fuzz::input_folder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::write_input("vessarine/token", data, size);
    const std::string token = vessarine::net::load_token();
    // The first line, nothing trimmed.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (token != bytes.substr(0, bytes.find('\n')))
        __builtin_trap();
    (void)vessarine::net::token_usable(token, 1700000000);
    (void)vessarine::net::token_subject(token);
    (void)vessarine::net::token_expiry(token);
    return 0;
}
