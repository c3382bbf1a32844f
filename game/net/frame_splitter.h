// Cuts whole frames out of the byte stream the game server sends: each frame is a
// uint32 little-endian body length L, then L body bytes, with 1 <= L <= 65536. A length
// outside that range breaks the splitter for good: appends are ignored and no further
// frame comes out (each connection attempt starts with a new splitter). Owned by the
// connection thread alone.
//
// Memory: taking a frame only moves a read offset; the bytes already taken are dropped
// once, at the start of the next append. So between appends the buffer holds the bytes
// of the last append plus what was left over before it, and a caller that takes every
// whole frame after each append keeps less than one largest frame (4 + 65536 bytes)
// over from one append to the next. A caller that stops taking frames lets it grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vessarine::net {

// The largest body a received frame may carry, in bytes.
inline constexpr std::size_t max_frame_body = 65536;

class frame_splitter {
public:
    // Does nothing when broken, when data is null or when n is 0.
    void append(const std::uint8_t* data, std::size_t n);

    // When a whole frame is buffered, replaces out with its body and answers true;
    // false while the next frame is incomplete or once the splitter is broken. The
    // caller repeats it until false, then checks broken.
    bool next(std::vector<std::uint8_t>& out);

    bool broken() const { return broken_; }
    // Bytes received and not yet taken as a frame (after breaking, all of them stay).
    std::size_t buffered() const { return bytes_.size() - start_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t start_ = 0; // the first byte not yet taken
    bool broken_ = false;
};

} // namespace vessarine::net
