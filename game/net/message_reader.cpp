/*
 * Decodes little-endian fields from a borrowed byte range. Integers go through get_le, floats and
 * vectors are built on get_u32, and get_string reads a count and then asks for that many bytes.
 * Each of these passes through need before touching data_, which keeps the bounds check in one
 * place.
 */
#include "game/net/message_reader.h"

#include "game/net/message_writer.h"

#include <bit>

namespace vessarine::net {

// A null pointer counts as an empty body whatever size says, so the kind byte is never read
// through it.
message_reader::message_reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0)
{
    if (size_ == 0) {
        ok_ = false;
        return;
    }
    kind_ = static_cast<message_kind>(data_[0]);
    position_ = 1;
}

bool message_reader::need(std::size_t n)
{
    // position_ <= size_ always holds, so the subtraction cannot wrap.
    if (ok_ && n <= size_ - position_)
        return true;
    ok_ = false;
    return false;
}

template <class T>
T message_reader::get_le()
{
    if (!need(sizeof(T)))
        return 0;
    T value = 0;
    // The lowest byte comes first: 34 12 (hex) gives 0x34 | 0x12 << 8 = 0x1234, whatever the
    // host's byte order.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(T(data_[position_ + i]) << (8 * i));
    position_ += sizeof(T);
    return value;
}

std::uint8_t message_reader::get_u8() { return get_le<std::uint8_t>(); }
std::uint16_t message_reader::get_u16() { return get_le<std::uint16_t>(); }
std::uint32_t message_reader::get_u32() { return get_le<std::uint32_t>(); }
std::uint64_t message_reader::get_u64() { return get_le<std::uint64_t>(); }

float message_reader::get_f32() { return std::bit_cast<float>(get_u32()); }

void message_reader::get_vec3(float& x, float& y, float& z)
{
    x = get_f32();
    y = get_f32();
    z = get_f32();
}

std::string message_reader::get_string()
{
    const std::uint32_t n = get_u32();
    if (!ok_ || n > max_string_bytes) {
        ok_ = false;
        return {};
    }
    if (!need(n))
        return {};
    std::string text(reinterpret_cast<const char*>(data_ + position_), n);
    position_ += n;
    return text;
}

} // namespace vessarine::net
