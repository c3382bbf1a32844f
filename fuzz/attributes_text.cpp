// Fuzzes the server's text form of the attributes: any text parses, and what it
// parses to writes and reads back to the same set.
#include "game/world/attributes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vessarine::attributes parsed = vessarine::parse_attributes(text);
    for (std::int32_t value : parsed.values) {
        if (value < 0)
            __builtin_trap();
    }
    if (!(vessarine::parse_attributes(vessarine::format_attributes(parsed)) == parsed))
        __builtin_trap();
    return 0;
}
