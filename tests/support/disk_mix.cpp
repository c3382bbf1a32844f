/*
 * Steers SDL's audio into a file through environment variables and reads the growing file back as
 * stereo frames to measure. The object has to exist before the audio is opened, since SDL looks at
 * the variables then. Byte offsets tie the calls together: a caller can note bytes(), wait with
 * wait_chunks, read from that offset with frames, and pass the result to the static measures.
 */
#include "tests/support/disk_mix.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace zorl::test {

namespace {

std::optional<std::string> variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// A variable that was unset is removed again rather than set to an empty text, which the
// environment treats as a different state.
void put_back(const char* name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

} // namespace

std::string constant_wav(int frames, int level)
{
    // Writes the low byte first, as RIFF wants whatever the host's order: 44100 (0xAC44) in 4
    // bytes becomes 44 AC 00 00.
    auto put = [](std::string& s, std::uint32_t v, int width) {
        for (int i = 0; i < width; ++i)
            s += char((v >> (8 * i)) & 255);
    };
    // A frame takes 4 bytes, two channels of 16 bits, so 100 frames give 400 data bytes and a RIFF
    // size of 436.
    const auto data_size = std::uint32_t(frames) * 4;
    std::string wav = "RIFF";
    put(wav, 36 + data_size, 4);
    wav += "WAVEfmt ";
    put(wav, 16, 4);
    put(wav, 1, 2); // PCM
    put(wav, 2, 2); // stereo
    put(wav, disk_mix::rate, 4);
    put(wav, disk_mix::rate * 4, 4);
    put(wav, 4, 2);
    put(wav, 16, 2);
    wav += "data";
    put(wav, data_size, 4);
    for (int i = 0; i < frames * 2; ++i)
        put(wav, std::uint16_t(std::int16_t(level)), 2);
    return wav;
}

disk_mix::disk_mix(std::string file)
    : file_(std::move(file))
    , old_driver_(variable("SDL_AUDIODRIVER"))
    , old_file_(variable("SDL_DISKAUDIOFILE"))
    , old_delay_(variable("SDL_DISKAUDIODELAY"))
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY"); // the driver's own pace: real time
}

disk_mix::~disk_mix()
{
    put_back("SDL_AUDIODRIVER", old_driver_);
    put_back("SDL_DISKAUDIOFILE", old_file_);
    put_back("SDL_DISKAUDIODELAY", old_delay_);
}

// A file that does not exist yet counts as 0 bytes, so this can be asked before the driver has
// opened it.
std::size_t disk_mix::bytes() const
{
    std::error_code ignored;
    const auto size = std::filesystem::file_size(file_, ignored);
    return ignored ? 0 : std::size_t(size);
}

bool disk_mix::wait_chunks(std::size_t n) const
{
    // The goal counts from the size at this call, not from an offset noted earlier: n = 2 waits
    // for 16,384 further bytes.
    const std::size_t goal = bytes() + n * chunk_bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (bytes() < goal && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return bytes() >= goal;
}

std::vector<mix_frame> disk_mix::frames(std::size_t from_byte, std::size_t to_byte) const
{
    // Only the part asked for is read: a suite's mix grows by 176 kB a second, and its
    // tests read the last few buffers of it every frame.
    const std::size_t size = bytes();
    // Both ends are rounded down to whole frames and held within the file, so SIZE_MAX means the
    // end and a reversed range comes out empty. With 100 bytes written, 10 to 21 becomes 8 to 20,
    // three frames.
    to_byte = std::min(to_byte - to_byte % 4, size - size % 4);
    from_byte = std::min(from_byte - from_byte % 4, to_byte);
    static_assert(sizeof(mix_frame) == 4, "a frame is read as it lies in the file");
    std::vector<mix_frame> out((to_byte - from_byte) / 4);
    if (out.empty())
        return out;
    std::ifstream in(file_, std::ios::binary);
    in.seekg(std::streamoff(from_byte));
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size() * 4));
    // A short read, or a file that failed to open, drops the frames that were not filled, which
    // would otherwise pass for silence.
    out.resize(std::size_t(std::max<std::streamsize>(in.gcount(), 0)) / 4);
    return out;
}

std::vector<mix_frame> disk_mix::last_chunks(std::size_t n) const
{
    const std::size_t end = bytes();
    return frames(end > n * chunk_bytes ? end - n * chunk_bytes : 0, end);
}

std::size_t disk_mix::count_near(const std::vector<mix_frame>& frames, int left, int right)
{
    std::size_t n = 0;
    for (const mix_frame& f : frames)
        n += std::abs(f.left - left) <= 40 && std::abs(f.right - right) <= 40;
    return n;
}

bool disk_mix::silent(const std::vector<mix_frame>& frames)
{
    // An empty list counts as silent, so a caller has to make sure that frames were read at all.
    return std::all_of(frames.begin(), frames.end(), [](const mix_frame& f) { return f.left == 0 && f.right == 0; });
}

std::optional<int> disk_mix::plateau(const std::vector<mix_frame>& frames)
{
    if (frames.empty())
        return std::nullopt;
    // The first frame's left side is the yardstick for both sides of every frame. Frames at 1000
    // and 1040 give 1000, while 1041 anywhere gives none.
    const int level = frames.front().left;
    if (count_near(frames, level, level) != frames.size())
        return std::nullopt;
    return level;
}

} // namespace zorl::test
