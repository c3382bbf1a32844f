// A stand-in for the engine's audio player that opens no device and records every
// request the game makes of it, for the tests of the fight sounds and the music.
// play_sound hands out handles 1, 2, 3, ... unless told to fail.
#pragma once

#include "engine/platform/audio.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorl::test {

class recording_audio : public ::zorl::audio {
public:
    struct sound {
        std::string name;
        bool loop = false;
        float volume = 0;
        float pan = 0;
        handle id = 0;
    };
    struct adjustment {
        handle id = 0;
        float volume = 0;
        float pan = 0;
    };
    struct stop {
        handle id = 0;
        float fade = 0;
    };
    struct music_request {
        std::string name; // empty for stop_music
        float fade = 0;
    };

    recording_audio() : ::zorl::audio(no_device{}) {}

    handle play_sound(const std::string& name, bool loop, float volume, float pan) override
    {
        const handle id = fail_sounds ? 0 : ++next_handle;
        played.push_back({name, loop, volume, pan, id});
        return id;
    }
    void adjust_sound(handle id, float volume, float pan) override { adjusted.push_back({id, volume, pan}); }
    void stop_sound(handle id, float fade_seconds) override { stopped.push_back({id, fade_seconds}); }
    void play_music(const std::string& name, float fade_seconds) override { music.push_back({name, fade_seconds}); }
    void stop_music(float fade_seconds) override { music.push_back({"", fade_seconds}); }
    void set_music_volume(float volume) override { music_volumes.push_back(volume); }

    bool fail_sounds = false; // play_sound answers 0, as for a missing file
    std::vector<sound> played;
    std::vector<adjustment> adjusted;
    std::vector<stop> stopped;
    std::vector<music_request> music;
    std::vector<float> music_volumes;

private:
    handle next_handle = 0;
};

} // namespace zorl::test
