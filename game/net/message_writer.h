// Builds one outgoing message body of the game-server protocol: the kind byte, then
// the kind's fields back to back, integers little-endian, floats as their IEEE-754
// bits, strings as a uint32 byte count and the bytes. frame_message puts the length
// in front for the stream. A writer is a plain value owned by the one caller that
// builds the message; it never fails short of memory exhaustion.
#pragma once

#include "game/net/message_kind.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vessarine {
class bag;
} // namespace vessarine

namespace vessarine::net {

// The longest string either side puts in a message, in bytes.
inline constexpr std::size_t max_string_bytes = 4096;

class message_writer {
public:
    explicit message_writer(message_kind kind);

    // Starts a new body of the kind in the same writer; the vector keeps its capacity,
    // so a sender that reuses one writer allocates nothing once warm.
    void restart(message_kind kind);

    // Inline: a request is a handful of these in a row, and the senders build one for
    // every move the player makes.
    void put_u8(std::uint8_t value) { bytes_.push_back(value); }
    void put_u16(std::uint16_t value) { put_le(value); }
    void put_u32(std::uint32_t value) { put_le(value); } // a signed value goes as its two's-complement bits
    void put_u64(std::uint64_t value) { put_le(value); }
    void put_f32(float value) { put_le(std::bit_cast<std::uint32_t>(value)); }
    void put_vec3(float x, float y, float z)
    {
        put_f32(x);
        put_f32(y);
        put_f32(z);
    }
    // A text longer than 4096 bytes is cut to its first 4096 (the cut may fall inside
    // a multi-byte character) and written with the count 4096.
    void put_string(std::string_view text);
    // The bag block of the inventory messages (bag_block.cpp).
    void put_inventory(const vessarine::bag& b);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    // Byte by byte through push_back: inline, its fast path is a compare and a store,
    // cheaper than a range insert for two to eight bytes.
    template <class T>
    void put_le(T value)
    {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    std::vector<std::uint8_t> bytes_;
};

// 4 + L bytes: the body length L as uint32 little-endian, then the body.
std::vector<std::uint8_t> frame_message(std::span<const std::uint8_t> body);

// The same frame appended to out (a send buffer that keeps its capacity).
void append_frame(std::span<const std::uint8_t> body, std::vector<std::uint8_t>& out);

} // namespace vessarine::net
