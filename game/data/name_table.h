// Enumerations whose values index a table of names, first value first: the name of a
// value, and the value a name stands for. Shared by the item, status and attribute
// enumerations. Names are compared exactly: same bytes, same length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vessarine::name_table {

// names[value]; a value past the end of the table gives the first name.
template <std::size_t count>
const char* name_of(const char* const (&names)[count], std::size_t value)
{
    return value < count ? names[value] : names[0];
}

// The index of the name that equals the text, or none.
template <std::size_t count>
std::optional<std::uint8_t> find(const char* const (&names)[count], const std::string& text)
{
    static_assert(count <= 256, "an index must fit a byte");
    for (std::size_t index = 0; index < count; ++index) {
        if (text == names[index])
            return static_cast<std::uint8_t>(index);
    }
    return std::nullopt;
}

} // namespace vessarine::name_table
