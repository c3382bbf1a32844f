#include "game/net/frame_splitter.h"

namespace vessarine::net {

void frame_splitter::append(const std::uint8_t* data, std::size_t n)
{
    if (broken_ || !data || n == 0)
        return;
    if (start_ > 0) {
        // One compaction per append rather than a shift per frame: a burst of many
        // frames costs time linear in its size.
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    bytes_.insert(bytes_.end(), data, data + n);
}

bool frame_splitter::next(std::vector<std::uint8_t>& out)
{
    if (broken_)
        return false;
    const std::size_t have = bytes_.size() - start_;
    if (have < 4)
        return false;
    const std::uint8_t* p = bytes_.data() + start_;
    const std::uint32_t length =
        std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    if (length == 0 || length > max_frame_body) {
        broken_ = true;
        return false;
    }
    if (have - 4 < length)
        return false;
    out.assign(p + 4, p + 4 + length);
    start_ += 4 + length;
    if (start_ == bytes_.size()) {
        bytes_.clear();
        start_ = 0;
    }
    return true;
}

} // namespace vessarine::net
