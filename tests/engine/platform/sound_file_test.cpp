/*
 * Checks which sound files are turned down before the mixer's loaders see them, and that the audio
 * layer reports a refusal and keeps working. The wav struct holds header fields that a case can
 * set wrong one at a time; bytes() turns them into a file image for sound_file_problem, which
 * answers with a reason or with an empty string for a file it takes. The later tests write such
 * images to disk, or read a stored file, and pass the paths to a zorl::audio player whose console
 * output is captured. Those tests choose the SDL audio driver before the player is made.
 */
#include "engine/platform/sound_file.h"
#include "engine/platform/audio.h"
#include "engine/files.h"

#include "tests/support/console_capture.h"
#include "tests/support/cuts.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using zorl::sound_file_problem;
using zorl::sound_use;

// Appends the low 16 bits, low byte first as RIFF wants: 0x1234 becomes 34 12. Higher bits are
// dropped.
void put16(std::string& s, std::uint32_t v)
{
    s += char(v & 255);
    s += char((v >> 8) & 255);
}

// Low half first, so the four bytes are little-endian too: 44100 (0xAC44) becomes 44 AC 00 00.
void put32(std::string& s, std::uint32_t v)
{
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}

// A WAV file as its header says; `frames` frames of silence unless the data size is given.
struct wav {
    std::uint32_t tag = 1, channels = 2, rate = 44100, bits = 16;
    std::uint32_t frames = 100;
    std::int64_t block = -1;     // -1: channels x bits / 8
    std::int64_t data_size = -1; // -1: what the frames take
    bool data_first = false;

    // With the defaults the format chunk takes 8 + 16 = 24 bytes and the data chunk 8 + 400 = 408;
    // with the 12 bytes of RIFF, size and WAVE the file has 444. The cuts at byte 36 in the tests
    // below rely on this layout.
    std::string bytes() const
    {
        // The defaults give 2 x 16 / 8 = 4 bytes a frame. With 0 channels this would be 0 and the
        // file would hold no samples, so such cases set block themselves.
        const std::uint32_t b = block < 0 ? channels * bits / 8 : std::uint32_t(block);
        std::string format = "fmt ";
        put32(format, 16);
        put16(format, tag);
        put16(format, channels);
        put32(format, rate);
        // Bytes per second, in unsigned 32-bit arithmetic: 576000000 x 4 = 2304000000 still fits.
        put32(format, rate * b);
        put16(format, b);
        put16(format, bits);
        const std::string samples(std::size_t(frames) * b, '\0');
        std::string data = "data";
        // A given data_size changes only the number in the header; the samples written stay the
        // same, which is how a chunk can claim more than the file holds.
        put32(data, data_size < 0 ? std::uint32_t(samples.size()) : std::uint32_t(data_size));
        data += samples;
        std::string out = "RIFF";
        // The RIFF size leaves out its own 8-byte header but counts the word WAVE, hence the 4: 4
        // + 24 + 408 = 436 for the defaults.
        put32(out, std::uint32_t(4 + format.size() + data.size()));
        return out + "WAVE" + (data_first ? data + format : format + data);
    }
};

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. The changed
// copy is returned by value, ready for bytes() in the same expression.
wav with(void (*change)(wav&))
{
    wav w;
    change(w);
    return w;
}

TEST(sound_file, wav_headers_the_mixer_would_trip_on_are_refused)
{
    const struct {
        const char* what;
        std::string bytes;
        const char* problem; // empty: taken
    } cases[] = {
        {"16-bit stereo PCM", wav{}.bytes(), ""},
        {"8-bit mono at 8 kHz", with([](wav& w) {
                                    w.channels = 1;
                                    w.bits = 8;
                                    w.rate = 8000;
                                }).bytes(),
         ""},
        {"32-bit float", with([](wav& w) {
                             w.tag = 3;
                             w.bits = 32;
                         }).bytes(),
         ""},
        {"0 channels", with([](wav& w) {
                           w.channels = 0;
                           // Keeps 400 bytes of samples in the file, so that the channel count is
                           // what is wrong with it.
                           w.block = 4;
                       }).bytes(),
         "a WAV file with unusable channels"},
        {"576 MHz", with([](wav& w) { w.rate = 576000000; }).bytes(), "a WAV file with an unusable rate"},
        {"5,898,274 Hz", with([](wav& w) { w.rate = 5898274; }).bytes(), "a WAV file with an unusable rate"},
        {"0 Hz", with([](wav& w) { w.rate = 0; }).bytes(), "a WAV file with an unusable rate"},
        {"12-bit samples", with([](wav& w) { w.bits = 12; }).bytes(), "a WAV file with unusable sample bits"},
        {"block size off", with([](wav& w) { w.block = 3; }).bytes(),
         "a WAV file whose block size does not fit its samples"},
        {"ADPCM", with([](wav& w) {
                      w.tag = 2;
                      // The block size follows to 2 x 4 / 8 = 1.
                      w.bits = 4;
                  }).bytes(),
         "a WAV file neither PCM nor float"},
        {"data past the end", with([](wav& w) { w.data_size = 1 << 30; }).bytes(),
         "a WAV chunk runs past the end of the file"},
        {"data before the format", with([](wav& w) { w.data_first = true; }).bytes(),
         "a WAV file whose data comes before its format"},
        {"no data", wav{}.bytes().substr(0, 36), "a WAV file without data"},
        {"AIFF of 0 channels",
         "FORM\0\0\0\x20"
         "AIFFCOMM" +
             std::string(26, '\0'),
         "not a WAV, Ogg Vorbis or MP3 file"},
        {"51-byte VOC", "Creative Voice File\x1a" + std::string(31, '\xff'), "not a WAV, Ogg Vorbis or MP3 file"},
        {"Ogg Opus", std::string("OggS\0\x02", 6) + std::string(20, '\0') + "\x01\x13OpusHead" + std::string(20, '\0'),
         "not a WAV, Ogg Vorbis or MP3 file"},
        {"Ogg Vorbis",
         std::string("OggS\0\x02", 6) + std::string(20, '\0') + "\x01\x1e\x01vorbis" + std::string(24, '\0'), ""},
        {"MP3 with a tag", "ID3\x04" + std::string(40, '\0'), ""},
        {"MP3 frame", std::string("\xff\xfb\x90\x64", 4) + std::string(400, '\0'), ""},
        {"MPEG layer II frame", std::string("\xff\xfd\x90\x64", 4) + std::string(400, '\0'),
         "not a WAV, Ogg Vorbis or MP3 file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sound_file_problem(c.bytes, sound_use::effect), c.problem) << c.what;

    // An hour at 1 kHz is music that streams, but as a sound it would decode to 635 MB.
    const std::string hour = with([](wav& w) {
                                 // One byte a frame makes this only 3.6 MB on disk, lasting
                                 // 3600000 / 1000 = 3600 seconds. At 44100 frames a second of 4
                                 // bytes each, that time takes 635040000 bytes.
                                 w.channels = 1;
                                 w.bits = 8;
                                 w.rate = 1000;
                                 w.frames = 3600000;
                             }).bytes();
    EXPECT_EQ(sound_file_problem(hour, sound_use::effect), "a WAV file too long for a sound");
    EXPECT_EQ(sound_file_problem(hour, sound_use::music), "");
}

TEST(sound_file, every_cut_of_a_wav_file_is_checked_without_reading_past_it)
{
    // A cut at 36 bytes has a whole format chunk but no data; one at 443 has a data chunk claiming
    // 400 bytes with 399 left.
    zorl::test::for_each_cut(wav{}.bytes(), [](std::string_view cut) {
        // Each cut ends in a chunk that runs past the end, or before the data.
        EXPECT_NE(sound_file_problem(cut, sound_use::music), "");
    });
}

TEST(sound_file, the_mixer_gets_a_wav_file_of_its_format_and_data_alone)
{
    // A LIST chunk of text whose last entry is not ended where the mixer's reader looks
    // for it: that reader runs past the chunk. The chunks the sound needs are kept.
    const std::string plain = wav{}.bytes();
    std::string list = "LIST";
    // 18 = 4 (INFO) + 4 (INAM) + 4 (entry size) + 5 (Pluck) + 1 (pad). The entry's own size of 5
    // leaves out the pad byte.
    put32(list, 18);
    list += "INFOINAM";
    put32(list, 5);
    list += "Pluck";
    list += '\0'; // pad to even
    // Byte 36 is where the format chunk ends and the data chunk starts, so the list lands between
    // them.
    std::string tagged = plain.substr(0, 36) + list + plain.substr(36);
    // The RIFF size must grow with the 26 bytes put in: 470 - 8 = 462, written as CE 01 00 00. Two
    // computed bytes are enough for a file this short.
    tagged.replace(4, 4, std::string{char((tagged.size() - 8) & 255), char((tagged.size() - 8) >> 8), 0, 0});
    ASSERT_EQ(sound_file_problem(tagged, sound_use::music), "");
    // Equality with plain also covers the RIFF size, which has to be back at 436 once the list is
    // gone.
    EXPECT_EQ(zorl::mixer_bytes(tagged), plain);
    const std::string odd = std::string("OggS\0\x02", 6) + std::string(20, '\0') + "\x01\x1e\x01vorbis";
    EXPECT_EQ(zorl::mixer_bytes(odd), odd) << "other formats go as they are";
}

TEST(sound_file, the_audio_layer_refuses_a_bad_file_with_its_red_line_and_plays_on)
{
    // Set before the player is made, because SDL looks at the variable when it opens audio; the
    // dummy driver needs no sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    zorl::test::temp_dir dir;
    const std::string silent = dir.write("silent.wav", with([](wav& w) {
                                                           w.channels = 0;
                                                           w.block = 4;
                                                       }).bytes())
                                   .string();
    const std::string fast = dir.write("fast.wav", with([](wav& w) { w.rate = 576000000; }).bytes()).string();
    const std::string good = dir.write("good.wav", wav{}.bytes()).string();
    zorl::audio player;
    ASSERT_TRUE(player.ready());
    // Capture starts after the player is ready, so the exact comparison below sees only what the
    // play calls and the update print.
    zorl::test::console_capture console;
    EXPECT_EQ(player.play_sound(silent, false, 1.0f, 0.0f), 0u);
    player.play_music(fast, 0.005f);
    player.update(0.05f);
    // A nonzero result is a sound that started; 0 is the answer for the refused file above.
    EXPECT_NE(player.play_sound(good, false, 1.0f, 0.0f), 0u);
    // The whole text is compared, so the order of the two lines counts and the good file must add
    // none.
    EXPECT_EQ(console.text(),
              "\x1b[31maudio: could not load," + silent +
                  ",:,a WAV file with unusable channels\x1b[0m\n"
                  "\x1b[31maudio: could not load," +
                  fast + ",:,a WAV file with an unusable rate\x1b[0m\n");
    EXPECT_FALSE(player.music_playing());
}

// Found by fuzzing: seven bytes that pass the sound-effect check as an MP3 frame and
// that the mixer's loaders refuse. The mixer leaked the stream it was asked to free,
// one for every such file: LeakSanitizer fails this test at exit if the audio layer
// leaves one open again.
TEST(sound_file, a_file_the_mixer_refuses_is_reported_and_its_stream_closed)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string path = (zorl::test::source_dir() / "tests/data/outside-input/mp3_refused_by_mixer.mp3").string();
    // An unreadable file becomes an empty string, which the size check then stops on.
    const std::string bytes = zorl::files::read(path).value_or("");
    ASSERT_EQ(bytes.size(), 7u);
    // Both checks must pass here, or the refusal would come before the mixer's loaders were
    // reached and the test would miss its case.
    ASSERT_EQ(sound_file_problem(bytes, sound_use::effect), "");
    ASSERT_EQ(sound_file_problem(bytes, sound_use::music), "");
    zorl::audio player;
    ASSERT_TRUE(player.ready());
    zorl::test::console_capture console;
    EXPECT_EQ(player.play_sound(path, false, 1.0f, 0.0f), 0u);
    player.play_music(path, 0.005f);
    player.update(0.05f);
    EXPECT_FALSE(player.music_playing());
    const std::string out = console.text();
    const std::string line = "\x1b[31maudio: could not load," + path + ",:,";
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // output begins with the line. The reason after the prefix is left open.
    EXPECT_EQ(out.rfind(line, 0), 0u) << out;
    // The search starts behind the first match, so it needs a second report of the same path.
    EXPECT_NE(out.find(line, line.size()), std::string::npos) << "the music too: " << out;
}

} // namespace
