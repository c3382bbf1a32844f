// A checked reader over bytes that came from outside (a data pack, a bundle, a sealed
// blob). Every read is checked against what is left; the first failure is sticky, so
// a parser reads on and tests ok() once. Integers are little-endian.
#pragma once

#include <cstdint>
#include <string_view>

namespace vessarine {

class byte_reader {
public:
    explicit byte_reader(std::string_view bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    size_t position() const { return at_; }
    size_t remaining() const { return ok_ ? bytes_.size() - at_ : 0; }

    uint8_t u8() { return uint8_t(little_endian(1)); }
    uint16_t u16() { return uint16_t(little_endian(2)); }
    uint32_t u32() { return uint32_t(little_endian(4)); }
    uint64_t u64() { return little_endian(8); }

    // The next n bytes, or an empty view (and failure) when fewer are left.
    std::string_view take(uint64_t n)
    {
        if (!ok_ || n > bytes_.size() - at_) {
            ok_ = false;
            return {};
        }
        std::string_view part = bytes_.substr(at_, size_t(n));
        at_ += size_t(n);
        return part;
    }

private:
    uint64_t little_endian(int n)
    {
        std::string_view part = take(uint64_t(n));
        uint64_t value = 0;
        for (int i = int(part.size()) - 1; i >= 0; --i)
            value = value << 8 | uint8_t(part[size_t(i)]);
        return value;
    }

    std::string_view bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

} // namespace vessarine
