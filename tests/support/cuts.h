// Every-length cuts of a fixture: readers of outside input must survive any prefix
// of a good input, and must not apply what they did not read whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorl::test {

// Calls f(prefix) for every prefix of the input shorter than the whole, from the
// empty one up to size - 1 bytes. The prefix is a copy of its own, so a reader that runs
// past its end is caught by the sanitizers.
// The parameter is not called "bytes": that names the byte vector of the test game
// server's header, which a unity batch may include first.
template <class F>
void for_each_cut(std::span<const std::uint8_t> input, F&& f)
{
    for (std::size_t n = 0; n < input.size(); ++n) {
        const std::vector<std::uint8_t> prefix(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
        f(std::span<const std::uint8_t>(prefix));
    }
}

template <class F>
void for_each_cut(std::string_view input, F&& f)
{
    for (std::size_t n = 0; n < input.size(); ++n) {
        const std::string prefix(input.substr(0, n));
        f(std::string_view(prefix));
    }
}

} // namespace zorl::test
