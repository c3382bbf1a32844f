// Sound files through the engine's audio layer as the game plays them, on SDL's dummy
// driver: the file as a sound effect (started, moved, stopped) and as music (asked
// for, switched to by the fade, stopped). A fresh audio object for each input, since
// one caches every file it loaded by name for its whole life. The device is opened
// once here, with the audio layer's settings, and stays open: the mixer counts its
// openings, so each object's opening and closing only count, where closing the device
// would wait for the driver's thread (about a tenth of a second an input).
#include "engine/files.h"
#include "engine/platform/audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

const std::string name = "fuzz/sound";

// Serves the input as the one file there is.
class input_file : public zorl::files::source {
public:
    std::string bytes;
    std::optional<std::string> read(const std::string& path) override
    {
        return path == name ? std::optional<std::string>(bytes) : std::nullopt;
    }
    bool exists(const std::string& path) override { return path == name; }
};

std::shared_ptr<input_file> file = std::make_shared<input_file>();

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    zorl::files::set_source(file);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    file->bytes.assign(reinterpret_cast<const char*>(data), size);
    zorl::audio audio;
    if (!audio.ready())
        std::abort();
    const zorl::audio::handle effect = audio.play_sound(name, false, 0.8f, -0.25f);
    audio.adjust_sound(effect, 0.5f, 0.5f);
    audio.play_music(name, 0.005f);
    audio.update(0.02f); // the switch: the music loads and starts
    audio.update(0.02f); // fading in
    audio.stop_sound(effect, 0.0f);
    audio.stop_music(0.005f);
    audio.update(0.02f); // faded out
    audio.update(0.02f);
    return 0;
}
