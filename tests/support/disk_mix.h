// What the engine's mixer plays, read back: SDL's disk audio driver writes the mix of
// 16-bit stereo frames at 44,100 Hz to a file in real time, and the tests measure it
// (a plateau of one level, silence, which side is louder). With the WAVs of one
// constant level that constant_wav makes, each playing sound shows as a plateau whose
// height is its level times its volume, so what plays, and how loud, can be read off.
// Free of GoogleTest, so benchmarks can use it too.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorl::test {

// 16-bit stereo PCM at 44,100 Hz, every sample at the one level.
std::string constant_wav(int frames, int level);

struct mix_frame {
    std::int16_t left, right;
};

// Points SDL's audio at the disk driver writing to the file, for the object's life
// (the variables are put back after); engine audio made meanwhile mixes into it.
class disk_mix {
public:
    static constexpr int rate = 44100;
    static constexpr std::size_t chunk_bytes = 2048 * 4; // the mixer's buffer of 16-bit stereo frames
    static constexpr float chunk_seconds = 2048.0f / rate;

    explicit disk_mix(std::string file);
    ~disk_mix();
    disk_mix(const disk_mix&) = delete;
    disk_mix& operator=(const disk_mix&) = delete;

    const std::string& file() const { return file_; }
    // The bytes mixed so far.
    std::size_t bytes() const;
    // Waits (with a generous limit) until the mixer has written n more buffers; false
    // when the driver stopped writing.
    bool wait_chunks(std::size_t n) const;
    // The mixed frames from the byte offset on (to the end, or the `to` offset).
    std::vector<mix_frame> frames(std::size_t from_byte = 0, std::size_t to_byte = SIZE_MAX) const;
    // The last n buffers mixed.
    std::vector<mix_frame> last_chunks(std::size_t n) const;

    // How many frames lie within 40 of the levels on each side.
    static std::size_t count_near(const std::vector<mix_frame>& frames, int left, int right);
    static bool silent(const std::vector<mix_frame>& frames);
    // The level every frame holds on both sides, when they all do (within 40); none
    // for an empty list or one that changes.
    static std::optional<int> plateau(const std::vector<mix_frame>& frames);

private:
    std::string file_;
    std::optional<std::string> old_driver_, old_file_, old_delay_;
};

} // namespace zorl::test
