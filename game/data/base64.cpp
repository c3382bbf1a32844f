/*
 * Converts between groups of three bytes and four 6-bit digits. Both directions rest on one
 * alphabet: the encoder indexes it, and the decoder uses a reverse table built from it at compile
 * time.
 */
#include "game/data/base64.h"

#include <array>

namespace vessarine {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> make_values()
{
    std::array<std::int8_t, 256> values{};
    // Zero is the value of 'A', so -1 marks the characters outside the alphabet.
    for (auto& v : values)
        v = -1;
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return values;
}

constexpr std::array<std::int8_t, 256> values = make_values();

} // namespace

std::string encode_base64(std::span<const std::uint8_t> bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One byte 0x4D becomes 0x4D0000, whose top digits are 19 and 16, giving "TQ==".
        std::uint32_t v = std::uint32_t(bytes[i]) << 16;
        if (rest == 2)
            v |= std::uint32_t(bytes[i + 1]) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<std::uint8_t> decode_base64(std::string_view text)
{
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t pending = 0;
    int bits = 0;
    for (char c : text) {
        // Plain char may be signed; the cast keeps bytes above 0x7f from becoming a negative
        // index.
        const std::int8_t v = values[static_cast<unsigned char>(c)];
        if (v < 0)
            continue;
        pending = (pending << 6) | std::uint32_t(v);
        bits += 6;
        // "TQ" gives 19, then 19 * 64 + 16 = 1232 with 12 bits held; shifting out the low 4 leaves
        // 77, the byte 0x4D.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(pending >> bits));
            pending &= (1u << bits) - 1;
        }
    }
    return out;
}

} // namespace vessarine
