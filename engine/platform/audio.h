// The engine's sound: one music track at a time (fade-out, switch, fade-in, driven
// by update once a frame) and short effects on 32 mixing channels, addressed by
// handles that stay valid only while the sound they started plays. On SDL2's
// audio subsystem and SDL_mixer at 44,100 Hz stereo; files come through the file
// layer and every decoded file is cached by name for the run, failures included
// (each is reported once). Main thread only; SDL mixes on its own thread.
// Without a device every operation does nothing and play_sound returns 0.
// The requests the game makes are virtual so that a test can stand a recorder in.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zorl {

class audio {
public:
    // Bits 0-7: channel + 1; bits 8-31: the channel's generation when it started.
    // 0 is no sound.
    using handle = uint32_t;

    audio();
    virtual ~audio();
    audio(const audio&) = delete;
    audio& operator=(const audio&) = delete;

    // Asks for a track; the current one fades out over the seconds given, then the
    // new one fades in at the same speed. Asking for the wanted track changes nothing.
    virtual void play_music(const std::string& name, float fade_seconds);
    virtual void stop_music(float fade_seconds);
    virtual void set_music_volume(float volume); // 0..1
    void set_sound_volume(float volume);         // 0..1
    // Advances the music fade and switches tracks; once a frame, dt in seconds.
    void update(float dt);

    // volume 0..1; pan -1 (left) .. +1 (right). 0 when the sound cannot start
    // (no device, a file that failed, all channels busy).
    virtual handle play_sound(const std::string& name, bool loop, float volume, float pan);
    // Both do nothing unless the handle's sound is still playing.
    virtual void adjust_sound(handle sound, float volume, float pan);
    virtual void stop_sound(handle sound, float fade_seconds);

    bool ready() const { return ready_; }
    bool music_playing() const;
    const std::string& wanted_music() const { return wanted_music_; }
    float music_volume() const { return music_volume_; }
    float sound_volume() const { return sound_volume_; }

protected:
    struct no_device {};
    // Opens nothing: for a stand-in whose overrides record what they are asked.
    explicit audio(no_device);

private:
    struct music_record;
    struct sound_record;

    music_record* music_for(const std::string& name);
    sound_record* sound_for(const std::string& name);
    void apply_music_volume();
    void set_channel(int channel, float volume, float pan);
    int current_channel(handle sound) const; // -1 unless the handle is current

    bool ready_ = false;
    std::string wanted_music_;
    std::string playing_music_;
    float fade_level_ = 0.0f;
    float fade_target_ = 0.0f; // 0 while fading out, 1 while fading in
    float fade_speed_ = 0.5f;  // level per second
    float music_volume_ = 1.0f;
    std::map<std::string, std::unique_ptr<music_record>> music_cache_; // null: the name failed
    std::map<std::string, std::unique_ptr<sound_record>> sound_cache_; // likewise
    float sound_volume_ = 1.0f;
    std::vector<uint32_t> generations_;  // sounds each channel has started
    std::vector<float> channel_volumes_; // the volume each channel's sound was given
};

} // namespace zorl
