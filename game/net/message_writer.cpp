#include "game/net/message_writer.h"

#include <bit>

namespace vessarine::net {

namespace {

template <class T>
void put_le(std::vector<std::uint8_t>& out, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

message_writer::message_writer(message_kind kind)
{
    bytes_.push_back(static_cast<std::uint8_t>(kind));
}

void message_writer::restart(message_kind kind)
{
    bytes_.clear();
    bytes_.push_back(static_cast<std::uint8_t>(kind));
}

void message_writer::put_u8(std::uint8_t value) { bytes_.push_back(value); }
void message_writer::put_u16(std::uint16_t value) { put_le(bytes_, value); }
void message_writer::put_u32(std::uint32_t value) { put_le(bytes_, value); }
void message_writer::put_u64(std::uint64_t value) { put_le(bytes_, value); }
void message_writer::put_f32(float value) { put_le(bytes_, std::bit_cast<std::uint32_t>(value)); }

void message_writer::put_vec3(float x, float y, float z)
{
    put_f32(x);
    put_f32(y);
    put_f32(z);
}

void message_writer::put_string(std::string_view text)
{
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

void append_frame(std::span<const std::uint8_t> body, std::vector<std::uint8_t>& out)
{
    put_le(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

} // namespace vessarine::net
