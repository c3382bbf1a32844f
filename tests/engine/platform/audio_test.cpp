#include "engine/platform/audio.h"

#include "tests/support/console_capture.h"
#include "tests/support/paths.h"

#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

constexpr int rate = 44100;
constexpr size_t chunk_frames = 2048; // the mixer's buffer
constexpr size_t chunk_bytes = chunk_frames * 4;
constexpr float chunk_seconds = float(chunk_frames) / rate;

// A WAV of 16-bit stereo PCM holding one constant level (a DC signal), which comes
// out of the mixer as plateaus that are easy to measure.
std::string constant_wav(int16_t level, int frames)
{
    auto put32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += char((v >> (8 * i)) & 255);
    };
    auto put16 = [](std::string& s, uint16_t v) {
        s += char(v & 255);
        s += char(v >> 8);
    };
    const uint32_t data_size = uint32_t(frames) * 4;
    std::string wav = "RIFF";
    put32(wav, 36 + data_size);
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1); // PCM
    put16(wav, 2);
    put32(wav, rate);
    put32(wav, rate * 4);
    put16(wav, 4);
    put16(wav, 16);
    wav += "data";
    put32(wav, data_size);
    for (int i = 0; i < frames * 2; ++i)
        put16(wav, uint16_t(level));
    return wav;
}

struct frame {
    int16_t left, right;
};

// The sound goes through SDL's real mixer into a file ("disk" driver), paced like a
// real device; the tests read the mixed PCM back.
class audio_disk : public ::testing::Test {
protected:
    void SetUp() override
    {
        mix_file_ = (dir_ / "mix.raw").string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mix_file_.c_str(), 1);
        unsetenv("SDL_DISKAUDIODELAY");
    }

    std::string fixture(const std::string& name, int16_t level, int frames)
    {
        return dir_.write(name, constant_wav(level, frames)).string();
    }

    size_t mixed_bytes() const
    {
        std::error_code ignored;
        const auto size = std::filesystem::file_size(mix_file_, ignored);
        return ignored ? 0 : size_t(size);
    }

    // Waits until the mixer has written n more buffers.
    void wait_chunks(size_t n) const
    {
        const size_t goal = mixed_bytes() + n * chunk_bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (mixed_bytes() < goal && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_GE(mixed_bytes(), goal) << "the disk driver stopped writing";
    }

    std::vector<frame> mixed() const
    {
        std::ifstream in(mix_file_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<frame> frames(bytes.size() / 4);
        std::memcpy(frames.data(), bytes.data(), frames.size() * 4);
        return frames;
    }

    zorl::test::temp_dir dir_;
    std::string mix_file_;
};

// The longest run of frames within tolerance of (left, right).
size_t longest_run(const std::vector<frame>& frames, int left, int right, int tolerance = 2)
{
    size_t best = 0, run = 0;
    for (const frame& f : frames) {
        run = (std::abs(f.left - left) <= tolerance && std::abs(f.right - right) <= tolerance) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// Maximal runs of one left-channel value, in order, as (value, frames).
std::vector<std::pair<int, size_t>> plateaus(const std::vector<frame>& frames)
{
    std::vector<std::pair<int, size_t>> out;
    for (const frame& f : frames) {
        if (!out.empty() && out.back().first == f.left)
            ++out.back().second;
        else
            out.emplace_back(f.left, 1);
    }
    return out;
}

TEST_F(audio_disk, pan_and_volume_shape_the_mix)
{
    const auto tone = fixture("tone.wav", 8000, 441); // 10 ms, looped
    zorl::audio player;
    ASSERT_TRUE(player.ready());

    const zorl::audio::handle sound = player.play_sound(tone, true, 1.0f, 0.0f);
    ASSERT_NE(sound, 0u);
    struct step {
        float volume, pan;
        int left, right;
    };
    // Pan lowers the far side linearly (0.5: 127 of 255; -0.25: 191), beyond +-1 it is
    // one side only; the volume scales both.
    const step steps[] = {
        {1.0f, 0.0f, 8000, 8000}, {1.0f, 0.5f, 3984, 8000}, {1.0f, -0.25f, 8000, 5992},
        {1.0f, -3.0f, 8000, 0},   {1.0f, 3.0f, 0, 8000},    {0.5f, 0.0f, 4000, 4000},
    };
    for (const step& s : steps) {
        player.adjust_sound(sound, s.volume, s.pan);
        wait_chunks(3);
    }
    player.set_sound_volume(0.5f); // on top of the channel's own 0.5
    wait_chunks(3);
    player.stop_sound(sound, 0.0f);
    wait_chunks(2);

    const auto frames = mixed();
    for (const step& s : steps) {
        SCOPED_TRACE(testing::Message() << "volume " << s.volume << " pan " << s.pan);
        EXPECT_GE(longest_run(frames, s.left, s.right), chunk_frames);
    }
    EXPECT_GE(longest_run(frames, 2000, 2000), chunk_frames) << "sound volume 0.5 x channel volume 0.5";
    EXPECT_EQ(frames.back().left, 0) << "stopped";
    EXPECT_EQ(player.sound_volume(), 0.5f);
}

TEST_F(audio_disk, music_fades_out_switches_and_fades_in)
{
    constexpr int level = 12000;
    const auto a = fixture("a.wav", level, 11025);
    const auto b = fixture("b.wav", -level, 11025);
    zorl::audio player;
    ASSERT_TRUE(player.ready());

    player.play_music(a, 0.005f); // nothing plays yet: "a" starts on the next update
    player.update(0.05f);
    EXPECT_TRUE(player.music_playing());
    EXPECT_EQ(Mix_VolumeMusic(-1), 0) << "a new track starts silent";
    player.update(0.05f); // speed 100: full within a frame
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    player.set_music_volume(0.5f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64) << "applied at once";
    player.set_music_volume(1.0f);
    wait_chunks(3);

    player.play_music(b, 0.5f); // 2 per second
    player.play_music(b, 7.0f); // already wanted: not even the speed changes
    EXPECT_EQ(player.wanted_music(), b);
    // One update every two mixer buffers (as if a frame took that long), so every
    // step of the fade reaches the mix even when this process is slow to wake.
    for (int i = 0; i < 28; ++i) {
        player.update(2.0f * chunk_seconds);
        wait_chunks(2);
    }
    wait_chunks(2);

    // Plateaus of a (positive) falling to nothing, then b (negative) rising. Each
    // lies on the fade's grid: level 1 - k x speed 2 x dt, sent as (int)(level x 128).
    const float step = 2.0f * 2.0f * chunk_seconds;
    std::vector<int> falling, rising;
    for (const auto& [value, frames] : plateaus(mixed())) {
        if (value == 0 || value == level || value == -level)
            continue;
        const float volume = std::abs(value) * 128.0f / level;
        const float k = (value > 0 ? 1.0f - volume / 128.0f : volume / 128.0f) / step;
        const int nearest = int(std::lround(k));
        EXPECT_NEAR(std::abs(value),
                    level * int((value > 0 ? 1.0f - nearest * step : nearest * step) * 128.0f) / 128.0f, 60.0f)
            << "off the fade's grid: " << value;
        (value > 0 ? falling : rising).push_back(nearest);
        EXPECT_TRUE(rising.empty() || value < 0) << "a came back after b started";
    }
    // 1 / step = 5.4 steps each way: five levels between full and nothing.
    EXPECT_EQ(falling, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rising, (std::vector<int>{1, 2, 3, 4, 5}));
    const auto end = mixed();
    EXPECT_EQ(end.back().left, -level) << "b at full level";

    player.stop_music(0.005f);
    player.update(0.05f);
    EXPECT_FALSE(player.music_playing());
    EXPECT_EQ(player.wanted_music(), "");
}

// A track asked for again while it fades out (after stop_music, or A to B to A)
// turns back towards full volume instead of staying silent.
TEST_F(audio_disk, music_asked_for_again_while_fading_out_comes_back)
{
    constexpr int level = 12000;
    const auto a = fixture("a.wav", level, 11025);
    const auto b = fixture("b.wav", -level, 11025);
    const struct {
        const char* name;
        bool via_stop; // else via a request for b
    } cases[] = {{"after stop_music", true}, {"a to b to a", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zorl::audio player;
        ASSERT_TRUE(player.ready());
        player.play_music(a, 0.005f);
        player.update(0.05f);
        player.update(0.05f);
        ASSERT_EQ(Mix_VolumeMusic(-1), 128);

        if (c.via_stop) {
            player.stop_music(1.0f);
        } else {
            player.play_music(b, 1.0f);
        }
        player.update(0.5f); // half way down
        EXPECT_EQ(Mix_VolumeMusic(-1), 64);
        player.play_music(a, 1.0f);
        for (int i = 0; i < 4; ++i)
            player.update(0.25f);
        EXPECT_EQ(Mix_VolumeMusic(-1), 128) << "back at full volume";
        EXPECT_EQ(player.wanted_music(), a);
        wait_chunks(3);
        EXPECT_EQ(mixed().back().left, level) << "a is what sounds";
    }
}

TEST_F(audio_disk, handles_name_a_channel_and_its_generation)
{
    const auto tone = fixture("tone.wav", 1000, 441);
    const auto blip = fixture("blip.wav", 1000, 44); // 1 ms
    zorl::audio player;
    ASSERT_TRUE(player.ready());

    std::vector<zorl::audio::handle> handles;
    for (int i = 0; i < 32; ++i)
        handles.push_back(player.play_sound(tone, true, 1.0f, 0.0f));
    EXPECT_EQ(handles.front(), 0x101u) << "channel 0 + 1, generation 1";
    EXPECT_EQ(handles.back(), 0x120u);
    EXPECT_EQ(player.play_sound(tone, true, 1.0f, 0.0f), 0u) << "a 33rd sound is dropped";

    player.stop_sound(handles[0], 0.2f);
    EXPECT_EQ(Mix_FadingChannel(0), MIX_FADING_OUT);
    for (const auto h : handles)
        player.stop_sound(h, 0.0f);
    EXPECT_EQ(Mix_Playing(-1), 0);

    // A handle outlives its sound: once the channel is reused it touches nothing.
    const zorl::audio::handle old_blip = player.play_sound(blip, false, 1.0f, 0.0f);
    EXPECT_EQ(old_blip, 0x201u);
    wait_chunks(2);
    EXPECT_EQ(Mix_Playing(0), 0);
    const zorl::audio::handle now = player.play_sound(tone, true, 1.0f, 0.0f);
    EXPECT_EQ(now, 0x301u);
    player.adjust_sound(old_blip, 0.1f, 0.0f);
    player.stop_sound(old_blip, 0.0f);
    EXPECT_EQ(Mix_Volume(0, -1), 128);
    EXPECT_EQ(Mix_Playing(0), 1);

    // Handles that name no channel.
    for (const zorl::audio::handle bad : {0u, 0x300u, 0x321u, 0x3FFu, 0x401u}) {
        player.adjust_sound(bad, 0.0f, 0.0f);
        player.stop_sound(bad, 0.0f);
    }
    EXPECT_EQ(Mix_Playing(0), 1);
}

TEST_F(audio_disk, missing_and_broken_files_are_reported_once)
{
    const auto missing = (dir_ / "missing.wav").string();
    const auto junk = dir_.write("junk.ogg", "no sound in here").string();
    const auto empty = dir_.write("empty.wav", "").string();
    zorl::audio player;
    ASSERT_TRUE(player.ready());
    const std::string red = "\x1b[31m";

    zorl::test::console_capture capture;
    EXPECT_EQ(player.play_sound(missing, false, 1.0f, 0.0f), 0u);
    EXPECT_EQ(player.play_sound(missing, false, 1.0f, 0.0f), 0u);
    EXPECT_EQ(capture.text(), red + "audio: could not load," + missing + ",:,no such file\x1b[0m\n");

    for (const auto& bad : {junk, empty}) {
        zorl::test::console_capture capture_2;
        EXPECT_EQ(player.play_sound(bad, false, 1.0f, 0.0f), 0u);
        EXPECT_EQ(player.play_sound(bad, true, 1.0f, 0.0f), 0u);
        const std::string out = capture_2.text();
        EXPECT_EQ(out.rfind(red + "audio: could not load," + bad + ",:,", 0), 0u) << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
    }

    zorl::test::console_capture capture_2;
    player.play_music(missing, 0.005f);
    player.update(0.05f);
    EXPECT_FALSE(player.music_playing());
    EXPECT_EQ(player.wanted_music(), "") << "a track that cannot load is forgotten";
    player.play_music(missing, 0.005f);
    player.update(0.05f);
    player.play_music(junk, 0.005f);
    player.update(0.05f);
    player.play_music(junk, 0.005f);
    player.update(0.05f);
    const std::string out = capture_2.text();
    EXPECT_EQ(out.find(red + "audio: could not load," + missing + ",:,no such file"), 0u) << out;
    EXPECT_NE(out.find(red + "audio: could not load," + junk + ",:,"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_EQ(player.wanted_music(), "");
}

TEST_F(audio_disk, a_device_that_cannot_open_is_reported_and_the_next_player_starts)
{
    setenv("SDL_DISKAUDIOFILE", (dir_ / "no_such_folder" / "mix.raw").string().c_str(), 1);
    zorl::test::console_capture capture;
    {
        zorl::audio player;
        EXPECT_FALSE(player.ready());
        EXPECT_EQ(player.play_sound(fixture("tone.wav", 1000, 441), false, 1.0f, 0.0f), 0u);
    }
    const std::string out = capture.text();
    EXPECT_EQ(out.rfind("\x1b[31maudio: could not open a device:,", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;

    // A later player with a device it can open starts and says so.
    setenv("SDL_DISKAUDIOFILE", mix_file_.c_str(), 1);
    zorl::test::console_capture capture_2;
    zorl::audio player;
    EXPECT_EQ(capture_2.text(), "\x1b[32maudio: ready\x1b[0m\n");
    EXPECT_TRUE(player.ready());
}

TEST_F(audio_disk, without_a_device_everything_is_silent)
{
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    const auto tone = fixture("tone.wav", 1000, 441);
    zorl::test::console_capture capture;
    zorl::audio player;
    const std::string out = capture.text();
    EXPECT_EQ(out.rfind("\x1b[31maudio: no audio subsystem:,", 0), 0u) << out;
    EXPECT_FALSE(player.ready());
    EXPECT_EQ(player.play_sound(tone, true, 1.0f, 0.0f), 0u);
    player.play_music(tone, 1.0f);
    player.update(1.0f);
    player.stop_sound(0x101, 0.0f);
    player.set_sound_volume(3.0f);
    EXPECT_EQ(player.sound_volume(), 1.0f);
    EXPECT_EQ(player.wanted_music(), "");
    EXPECT_FALSE(player.music_playing());
}

} // namespace
