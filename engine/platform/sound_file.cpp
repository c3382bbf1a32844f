/*
 * Recognises sound files by their leading bytes and trims WAV files before they are decoded. A WAV
 * file has its chunks walked up to the first data chunk, with sizes and format fields checked on
 * the way, while Ogg Vorbis and MP3 are told by their opening header alone. The rebuilding step
 * runs the same WAV check first and relies on the bounds it proves, so both walks must pick the
 * same format and data chunks. Problems travel as phrases, an empty string meaning none.
 */
#include "engine/platform/sound_file.h"

#include <cstring>

namespace zorl {

namespace {

// Goes from the last byte down, so 0x44 0xac gives 0xac44, 44100. The caller must have checked
// that the bytes exist; more than four would push the high ones out.
std::uint32_t little_endian(const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The size test comes first because compare throws when the position lies past the end.
bool starts_with(std::string_view bytes, std::size_t at, const char* text)
{
    const std::size_t n = std::strlen(text);
    return bytes.size() >= at + n && bytes.compare(at, n, text) == 0;
}

// The tail of the format GUID of WAVE_FORMAT_EXTENSIBLE, after its two-byte format code.
constexpr unsigned char guid_tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                         0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

// Needs at least 12 bytes, which the callers' RIFF and WAVE tests ensure; otherwise the first size
// - at would wrap round.
std::string wav_problem(std::string_view bytes, sound_use use)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    bool have_format = false;
    int channels = 0, bits = 0, block_align = 0;
    std::uint32_t rate = 0;
    std::size_t at = 12;
    while (true) {
        if (size - at < 8)
            return have_format ? "a WAV file without data" : "a WAV file without a format";
        const std::uint64_t length = little_endian(data + at + 4, 4);
        const unsigned char* body = data + at + 8;
        if (length > size - at - 8)
            return "a WAV chunk runs past the end of the file";
        // Only the first format chunk counts; a later one is stepped over like an unknown chunk.
        if (std::memcmp(data + at, "fmt ", 4) == 0 && !have_format) {
            if (length < 16)
                return "a WAV format chunk that is too short";
            int tag = int(little_endian(body, 2));
            channels = int(little_endian(body + 2, 2));
            rate = little_endian(body + 4, 4);
            block_align = int(little_endian(body + 12, 2));
            bits = int(little_endian(body + 14, 2));
            if (tag == 0xfffe) {
                // The extensible form keeps its real format code at byte 24 and the rest of the
                // GUID from 26 to 39, hence the 40 bytes.
                if (length < 40 || std::memcmp(body + 26, guid_tail, sizeof guid_tail) != 0)
                    return "a WAV file of an unknown kind";
                tag = int(little_endian(body + 24, 2));
            }
            if (tag == 1) {
                if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
                    return "a WAV file with unusable sample bits";
            } else if (tag == 3) {
                if (bits != 32 && bits != 64)
                    return "a WAV file with unusable sample bits";
            } else {
                return "a WAV file neither PCM nor float";
            }
            if (channels < 1 || channels > max_wav_channels)
                return "a WAV file with unusable channels";
            if (rate < std::uint32_t(min_wav_rate) || rate > std::uint32_t(max_wav_rate))
                return "a WAV file with an unusable rate";
            // Two channels of 16 bits need 4. With channels and bits checked above, this also
            // keeps the block size from being zero in the division below.
            if (block_align != channels * bits / 8)
                return "a WAV file whose block size does not fit its samples";
            have_format = true;
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            if (!have_format)
                return "a WAV file whose data comes before its format";
            if (length < std::uint64_t(block_align))
                return "a WAV file without data";
            if (use == sound_use::effect) {
                // Frames at 44,100 Hz, four bytes each, once the mixer has converted them.
                const std::uint64_t frames = length / std::uint64_t(block_align);
                // One second at 48,000 Hz is 48000 * 44100 / 48000 * 4 = 176,400 bytes. A 32-bit
                // length keeps the 64-bit product from overflowing.
                if (frames * 44100 / rate * 4 > max_decoded_effect_bytes)
                    return "a WAV file too long for a sound";
            }
            return {};
        }
        at += 8 + std::size_t(length) + (length & 1); // chunks are padded to an even length
        // Keeps at within size, so that the subtraction at the top of the loop cannot wrap.
        if (at > size)
            return "a WAV chunk runs past the end of the file";
    }
}

bool is_ogg_vorbis(std::string_view bytes)
{
    // The first page's header, its segment table, then the Vorbis identification packet.
    if (!starts_with(bytes, 0, "OggS") || bytes.size() < 27 || bytes[4] != 0)
        return false;
    // Byte 26 counts the segment table's one-byte entries: with one entry the packet starts at 28.
    const std::size_t packet = 27 + static_cast<unsigned char>(bytes[26]);
    return bytes.size() > packet && bytes[packet] == 1 && starts_with(bytes, packet + 1, "vorbis");
}

bool is_mp3(std::string_view bytes)
{
    if (starts_with(bytes, 0, "ID3"))
        return bytes.size() >= 10;
    if (bytes.size() < 4)
        return false;
    // Plain char may be signed, and 0xff would then never compare equal.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // A frame header: sync, a known MPEG version, layer III, a bit rate and a sample rate.
    return b(0) == 0xff && (b(1) & 0xe0) == 0xe0 && ((b(1) >> 3) & 3) != 1 && ((b(1) >> 1) & 3) == 1 &&
        (b(2) >> 4) != 15 && ((b(2) >> 2) & 3) != 3;
}

void put32(std::string& out, std::uint64_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 255);
}

} // namespace

std::string mixer_bytes(std::string bytes)
{
    const bool wav = starts_with(bytes, 0, "RIFF") && starts_with(bytes, 8, "WAVE");
    // Checked as music, so the decoded-size limit for effects does not apply here.
    if (!wav || !wav_problem(bytes, sound_use::music).empty())
        return bytes;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string format, samples;
    for (std::size_t at = 12; at + 8 <= bytes.size() && samples.empty();) {
        const std::size_t length = little_endian(data + at + 4, 4);
        std::string* kept = nullptr; // every other chunk is left out
        if (std::memcmp(data + at, "fmt ", 4) == 0 && format.empty())
            kept = &format;
        if (std::memcmp(data + at, "data", 4) == 0)
            kept = &samples;
        if (kept) {
            kept->assign(bytes, at, 8 + length);
            // The check accepts an odd data chunk ending the file without its padding, so the byte
            // is written here rather than copied.
            if (length & 1)
                *kept += '\0';
        }
        at += 8 + length + (length & 1);
    }
    std::string out = "RIFF";
    // The RIFF size leaves out its own eight bytes: a 24-byte format chunk and a 108-byte data
    // chunk give 136.
    put32(out, 4 + format.size() + samples.size());
    return out + "WAVE" + format + samples;
}

std::string sound_file_problem(std::string_view bytes, sound_use use)
{
    if (starts_with(bytes, 0, "RIFF") && starts_with(bytes, 8, "WAVE"))
        return wav_problem(bytes, use);
    if (is_ogg_vorbis(bytes) || is_mp3(bytes))
        return {};
    return "not a WAV, Ogg Vorbis or MP3 file";
}

} // namespace zorl
