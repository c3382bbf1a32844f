// A checked cursor over one received message body, which it does not own. Every read
// first checks that its bytes are there; the first read that would run past the end,
// and a string count above 4096, clear ok for good, and from then on every read gives
// 0, 0.0 or an empty text without moving. A decoder reads a kind's fields in order and
// applies them only when ok is still true at the end, so a short or malformed body
// never reads outside itself and never changes anything.
#pragma once

#include "game/net/message_kind.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vessarine {
class bag;
} // namespace vessarine

namespace vessarine::net {

class message_reader {
public:
    // The first byte is the kind and reading starts after it; an empty body reads as
    // kind 0 with ok false.
    message_reader(const std::uint8_t* data, std::size_t size);
    explicit message_reader(std::span<const std::uint8_t> body) : message_reader(body.data(), body.size()) {}

    message_kind kind() const { return kind_; }
    bool ok() const { return ok_; }
    // Bytes left after the position; never below 0.
    std::size_t remaining() const { return position_ < size_ ? size_ - position_ : 0; }

    // True when ok and n more bytes are there; otherwise ok becomes false.
    bool need(std::size_t n);

    std::uint8_t get_u8();
    std::uint16_t get_u16();
    std::uint32_t get_u32();
    std::uint64_t get_u64();
    float get_f32();
    void get_vec3(float& x, float& y, float& z);
    // The count, then that many bytes. A count above 4096 or past the end gives an
    // empty text and ok false; the position then stays before the refused bytes.
    std::string get_string();
    // Reads a bag block (bag_block.cpp). Only a block read whole replaces the bag's
    // contents; otherwise the answer is false and the bag is untouched.
    bool get_inventory(vessarine::bag& out);

private:
    template <class T>
    T get_le();

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    bool ok_ = true;
    message_kind kind_{0};
};

} // namespace vessarine::net
