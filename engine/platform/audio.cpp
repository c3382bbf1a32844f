#include "engine/platform/audio.h"

#include "engine/console.h"
#include "engine/files.h"
#include "engine/platform/sound_file.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>

namespace zorl {

// The music streams from its file's bytes through its stream, so both live as long
// as it does. The stream is the record's, not the mixer's: this system's mixer does not
// close a stream it was asked to free on every path where its loader gives up.
struct audio::music_record {
    std::string bytes;
    SDL_RWops* stream = nullptr;
    Mix_Music* music = nullptr;
    ~music_record()
    {
        if (music)
            Mix_FreeMusic(music);
        if (stream)
            SDL_RWclose(stream);
    }
};

// Fully decoded; the file's bytes are gone once it is loaded.
struct audio::sound_record {
    Mix_Chunk* chunk = nullptr;
    ~sound_record()
    {
        if (chunk)
            Mix_FreeChunk(chunk);
    }
};

namespace {

constexpr int frequency = 44100;
constexpr int mixing_channels = 32;
constexpr int frames_per_chunk = 2048;
// Generations fill the 24 bits above the channel byte of a handle.
constexpr uint32_t generation_mask = 0xFFFFFF;

float fade_speed_for(float seconds)
{
    return seconds > 0.01f ? 1.0f / seconds : 100.0f; // below 10 ms: all but immediate
}

} // namespace

audio::audio()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        console_red({"audio: no audio subsystem:", SDL_GetError()});
        return;
    }
    if ((Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        console_red({"audio: no mp3 decoder:", SDL_GetError()});
    }
    if (Mix_OpenAudio(frequency, AUDIO_S16LSB, 2, frames_per_chunk) != 0) {
        console_red({"audio: could not open a device:", SDL_GetError()});
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    ready_ = true;
    const int channels = std::max(0, Mix_AllocateChannels(mixing_channels));
    generations_.assign(size_t(channels), 0);
    channel_volumes_.assign(size_t(channels), 1.0f);
    console_green({"audio: ready"});
}

audio::audio(no_device) {}

audio::~audio()
{
    if (!ready_)
        return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    sound_cache_.clear();
    music_cache_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool audio::music_playing() const { return ready_ && Mix_PlayingMusic() != 0; }

void audio::play_music(const std::string& name, float fade_seconds)
{
    if (!ready_ || name == wanted_music_)
        return;
    wanted_music_ = name;
    fade_speed_ = fade_speed_for(fade_seconds);
    if (!Mix_PlayingMusic()) {
        // Nothing to fade out: the next update starts the new track at once.
        playing_music_.clear();
        fade_level_ = 0.0f;
    }
    // The track asked for is the one still sounding (asked for again while it fades
    // out after stop_music, or A to B to A): the fade turns back towards full volume.
    // Fading on to 0 would leave it there for good, since at 0 nothing differs from
    // what is wanted and no switch starts the fade in.
    fade_target_ = (!playing_music_.empty() && playing_music_ == name) ? 1.0f : 0.0f;
}

void audio::stop_music(float fade_seconds)
{
    if (!ready_)
        return;
    wanted_music_.clear();
    fade_target_ = 0.0f;
    fade_speed_ = fade_speed_for(fade_seconds);
}

void audio::set_music_volume(float volume)
{
    music_volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (ready_)
        apply_music_volume();
}

void audio::set_sound_volume(float volume)
{
    sound_volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (!ready_)
        return;
    for (size_t channel = 0; channel < channel_volumes_.size(); ++channel) {
        Mix_Volume(int(channel), int(sound_volume_ * channel_volumes_[channel] * MIX_MAX_VOLUME));
    }
}

void audio::update(float dt)
{
    if (!ready_)
        return;
    const float step = dt * fade_speed_;
    if (fade_level_ < fade_target_)
        fade_level_ = std::min(fade_level_ + step, fade_target_);
    else if (fade_level_ > fade_target_)
        fade_level_ = std::max(fade_level_ - step, fade_target_);

    if (fade_level_ > 0.0f)
        return apply_music_volume();

    if (playing_music_ != wanted_music_) {
        if (Mix_PlayingMusic())
            Mix_HaltMusic();
        playing_music_ = wanted_music_;
        if (!playing_music_.empty()) {
            if (music_record* record = music_for(playing_music_)) {
                Mix_VolumeMusic(0);
                if (Mix_PlayMusic(record->music, -1) == 0) {
                    fade_target_ = 1.0f;
                    return apply_music_volume();
                }
                console_red({"audio: could not play", playing_music_, ":", SDL_GetError()});
            }
        }
        playing_music_.clear();
        wanted_music_.clear();
    }
    apply_music_volume();
}

void audio::apply_music_volume()
{
    const float f = fade_level_ < 0.0f ? 0.0f : fade_level_ > 1.0f ? 1.0f : fade_level_;
    const float gain = std::clamp(music_volume_, 0.0f, 1.0f) * f;
    Mix_VolumeMusic(int(gain * MIX_MAX_VOLUME));
}

audio::music_record* audio::music_for(const std::string& name)
{
    if (auto found = music_cache_.find(name); found != music_cache_.end())
        return found->second.get();
    auto bytes = files::read(name);
    if (!bytes) {
        console_red({"audio: could not load", name, ":", "no such file"});
        music_cache_.emplace(name, nullptr);
        return nullptr;
    }
    if (const std::string problem = sound_file_problem(*bytes, sound_use::music); !problem.empty()) {
        console_red({"audio: could not load", name, ":", problem});
        music_cache_.emplace(name, nullptr);
        return nullptr;
    }
    auto record = std::make_unique<music_record>();
    record->bytes = mixer_bytes(std::move(*bytes));
    record->stream = SDL_RWFromConstMem(record->bytes.data(), int(record->bytes.size()));
    if (record->stream)
        record->music = Mix_LoadMUS_RW(record->stream, 0);
    if (!record->music) {
        console_red({"audio: could not load", name, ":", SDL_GetError()});
        music_cache_.emplace(name, nullptr);
        return nullptr;
    }
    return music_cache_.emplace(name, std::move(record)).first->second.get();
}

audio::sound_record* audio::sound_for(const std::string& name)
{
    if (auto found = sound_cache_.find(name); found != sound_cache_.end())
        return found->second.get();
    const auto bytes = files::read(name);
    if (!bytes) {
        console_red({"audio: could not load", name, ":", "no such file"});
        sound_cache_.emplace(name, nullptr);
        return nullptr;
    }
    if (const std::string problem = sound_file_problem(*bytes, sound_use::effect); !problem.empty()) {
        console_red({"audio: could not load", name, ":", problem});
        sound_cache_.emplace(name, nullptr);
        return nullptr;
    }
    auto record = std::make_unique<sound_record>();
    const std::string handed = mixer_bytes(std::move(*bytes));
    if (SDL_RWops* stream = SDL_RWFromConstMem(handed.data(), int(handed.size()))) {
        // The stream is closed here, whatever the loader did: asked to free it, this
        // system's mixer leaks it when the loader refuses the file.
        record->chunk = Mix_LoadWAV_RW(stream, 0);
        SDL_RWclose(stream);
    }
    if (!record->chunk) {
        console_red({"audio: could not load", name, ":", SDL_GetError()});
        sound_cache_.emplace(name, nullptr);
        return nullptr;
    }
    return sound_cache_.emplace(name, std::move(record)).first->second.get();
}

void audio::set_channel(int channel, float volume, float pan)
{
    const float v = std::clamp(volume, 0.0f, 1.0f);
    channel_volumes_[size_t(channel)] = v;
    Mix_Volume(channel, int(v * sound_volume_ * MIX_MAX_VOLUME));
    // The far side is lowered linearly; the near side stays full.
    int left = 255, right = 255;
    if (pan < -1.0f) {
        right = 0;
    } else if (pan > 1.0f) {
        left = 0;
    } else {
        if (1.0f - pan < 1.0f)
            left = int((1.0f - pan) * 255.0f);
        if (1.0f + pan < 1.0f)
            right = int((1.0f + pan) * 255.0f);
    }
    Mix_SetPanning(channel, Uint8(left), Uint8(right));
}

audio::handle audio::play_sound(const std::string& name, bool loop, float volume, float pan)
{
    if (!ready_ || generations_.empty())
        return 0;
    sound_record* record = sound_for(name);
    if (!record)
        return 0;
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0 || size_t(channel) >= generations_.size())
        return 0; // all busy: dropped
    set_channel(channel, volume, pan);
    if (Mix_PlayChannel(channel, record->chunk, loop ? -1 : 0) < 0)
        return 0;
    const uint32_t generation = ++generations_[size_t(channel)] & generation_mask;
    return uint32_t(channel + 1) | (generation << 8);
}

int audio::current_channel(handle sound) const
{
    if (!ready_ || sound == 0)
        return -1;
    const int channel = int(sound & 255) - 1;
    if (channel < 0 || size_t(channel) >= generations_.size())
        return -1;
    if ((generations_[size_t(channel)] & generation_mask) != sound >> 8)
        return -1;
    if (!Mix_Playing(channel))
        return -1;
    return channel;
}

void audio::adjust_sound(handle sound, float volume, float pan)
{
    if (const int channel = current_channel(sound); channel >= 0)
        set_channel(channel, volume, pan);
}

void audio::stop_sound(handle sound, float fade_seconds)
{
    const int channel = current_channel(sound);
    if (channel < 0)
        return;
    if (fade_seconds > 0.0f)
        Mix_FadeOutChannel(channel, int(fade_seconds * 1000.0f));
    else
        Mix_HaltChannel(channel);
}

} // namespace zorl
