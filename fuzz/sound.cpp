// Sound files: the audio layer's header check, and for every file it lets through,
// the mixer library's loaders as the audio layer calls them (SDL's dummy driver).
#include "engine/platform/sound_file.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string handed = zorl::mixer_bytes(std::string(bytes));
    // The streams stay the caller's, as in the audio layer: the mixer leaks one it was
    // asked to free when its sound-effect loader refuses the file.
    if (zorl::sound_file_problem(bytes, zorl::sound_use::effect).empty()) {
        if (SDL_RWops* stream = SDL_RWFromConstMem(handed.data(), int(handed.size()))) {
            if (Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 0))
                Mix_FreeChunk(chunk);
            SDL_RWclose(stream);
        }
    }
    if (zorl::sound_file_problem(bytes, zorl::sound_use::music).empty()) {
        if (SDL_RWops* stream = SDL_RWFromConstMem(handed.data(), int(handed.size()))) {
            if (Mix_Music* music = Mix_LoadMUS_RW(stream, 0))
                Mix_FreeMusic(music);
            SDL_RWclose(stream);
        }
    }
    return 0;
}
