/*
 * Appends fields to one byte vector and wraps finished bodies for the stream. frame_message is
 * append_frame into a fresh vector, so both produce the same frame.
 */
#include "game/net/message_writer.h"

#include <bit>

namespace vessarine::net {

namespace {

// The frame's length, little-endian as every field.
template <class T>
void put_le(std::vector<std::uint8_t>& out, T value)
{
    std::uint8_t le[sizeof(T)];
    // Shifting the value instead of copying its memory fixes the byte order on any host: 258 as
    // uint32 becomes 2, 1, 0, 0.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        le[i] = static_cast<std::uint8_t>(value >> (8 * i));
    out.insert(out.end(), le, le + sizeof(T));
}

} // namespace

message_writer::message_writer(message_kind kind) { bytes_.push_back(static_cast<std::uint8_t>(kind)); }

void message_writer::restart(message_kind kind)
{
    bytes_.clear();
    bytes_.push_back(static_cast<std::uint8_t>(kind));
}

void message_writer::put_string(std::string_view text)
{
    // The count and the copy both use the clamped n. An uncut count would make message_reader
    // refuse the string.
    const std::size_t n = text.size() < max_string_bytes ? text.size() : max_string_bytes;
    put_u32(static_cast<std::uint32_t>(n));
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

std::vector<std::uint8_t> frame_message(std::span<const std::uint8_t> body)
{
    std::vector<std::uint8_t> out;
    out.reserve(4 + body.size());
    append_frame(body, out);
    return out;
}

// The body must not be a view into out, because appending the length may reallocate out and leave
// the view dangling.
void append_frame(std::span<const std::uint8_t> body, std::vector<std::uint8_t>& out)
{
    put_le(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

} // namespace vessarine::net
