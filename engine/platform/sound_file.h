// What a sound file must be before the mixer library sees it. The library's own
// loaders trust the header of a WAV file (zero channels divide by zero, an absurd
// rate or size overflows an allocation) and take formats the client never ships, so
// the audio layer hands over only WAV (checked here), Ogg Vorbis and MP3.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zorl {

// Sound effects are decoded whole into the device's format; music streams.
enum class sound_use { effect, music };

// WAV headers passed: channels, rate and sizes.
inline constexpr int max_wav_channels = 8;
inline constexpr int min_wav_rate = 1000;   // Hz
inline constexpr int max_wav_rate = 384000; // Hz
// A sound effect decoded into 44,100 Hz 16-bit stereo takes at most this many bytes.
inline constexpr std::uint64_t max_decoded_effect_bytes = 256ull * 1024 * 1024;

// Empty when the bytes may go to the mixer; otherwise why not, as a short phrase.
std::string sound_file_problem(std::string_view bytes, sound_use use);

// What to hand the mixer of a file that passed: a WAV file rebuilt from its format
// and data chunks alone (the mixer's reader of the other chunks, the text of a LIST
// chunk among them, reads past their ends), anything else unchanged.
std::string mixer_bytes(std::string bytes);

} // namespace zorl
