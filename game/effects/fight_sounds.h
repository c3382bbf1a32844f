// vessarine::fight_sounds: the sounds of casting and fighting. A catalogue of named
// cues from <assets>/sounds/sounds.json; a spell's cue found by its id or by its
// sound family; one recorded variant picked at random; each placed in the world by
// volume and stereo pan from a listener; a looping cast sound held per casting unit;
// land sounds that wait for a delay. It plays only through the engine's audio player.
//
// play builds one right after the audio player, with that player and the assets
// folder, and keeps it for the run; each frame it sets the listener and calls update.
// Main thread only, like every call into zorl::audio.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zorl {
class audio;
}

namespace vessarine {

// One entry of sounds.json.
struct sound_cue {
    std::vector<std::string> files; // under the sounds folder; never empty in the catalogue
    float volume = 1.0f;            // 0..1
    bool loop = false;              // a cast sound that loops for the whole cast time
    float gap = 0.04f;              // seconds before the cue plays again under its name; at least 0
};

// The skills that sound like a heavy blow, when they have no element.
inline constexpr const char* heavy_hit_skills[] = {"execute",       "heroic_leap", "charge",       "cleave",
                                                   "sunder_armour", "whirlwind",   "thunder_clap", "shield_bash"};

// The cues of a sounds.json document. Strict: a document that does not parse, lacks
// "sounds", or holds one cue of the wrong shape gives no cues at all, after one red
// line; a cue whose files list comes out empty (file names must stay inside the
// sounds folder) is left out alone.
std::map<std::string, sound_cue> read_sound_catalogue(const std::string& document);

// The spell's sound family ("bow", an element, "heavy", "blade", "buff"); empty for none.
std::string sound_family_of(const std::string& spell_id);

class fight_sounds {
public:
    struct cast_loop {
        std::uint32_t handle = 0; // the audio player's handle
        glm::vec3 point{0.0f};    // where it stands; it does not follow the unit
        float volume = 1.0f;      // the cue's volume
        float remaining = -1.0f;  // seconds of cast left for a looping cue; -1 for a one-shot
    };
    struct delayed_sound {
        std::string key; // the full cue name
        glm::vec3 point{0.0f};
        float delay = 0; // seconds left
    };

    // Reads <assets_folder>/sounds/sounds.json through the file layer; without it (or
    // with a bad one) the catalogue stays empty and every play does nothing, after one
    // red line. The player must outlive this object.
    fight_sounds(zorl::audio& player, const std::string& assets_folder);

    // The ear axis keeps its value when the direction has no horizontal length.
    void set_listener(const glm::vec3& position, const glm::vec3& right);
    // Advances the sound clock, the cast loops and the delayed sounds; dt in seconds.
    void update(float dt);

    // Stops the unit's earlier cast sound, then starts the spell's "cast" cue.
    void start_cast(std::uint32_t unit_id, const std::string& spell_id, const glm::vec3& point, float cast_seconds);
    // Fades the unit's cast sound out over 0.1 s; nothing when it has none.
    void stop_cast_loop(std::uint32_t unit_id);
    void play_release(const std::string& spell_id, const glm::vec3& point);
    // At once when the delay is 0 or less, else after that many seconds.
    void play_land(const std::string& spell_id, const glm::vec3& point, float delay);
    // The cue of exactly that name, when the catalogue has it.
    void play_named(const std::string& full_name, const glm::vec3& point);

    // The cue of the spell's id, then of its family, for the event ("cast", "release",
    // "land"); the full name found goes to full_name.
    const sound_cue* find_cue(const std::string& spell_id, const std::string& event, std::string& full_name) const;
    // Plays one variant at the point; 0 when nothing plays (too quiet, within the
    // cue's gap, or the player could not start it). The gap counts from every attempt
    // that gets past the volume test.
    std::uint32_t play_cue(const std::string& full_name, const sound_cue& cue, const glm::vec3& point,
                           float* out_volume = nullptr);
    // (gain 0..1, pan -1..1): full within 4 m, silent past 45 m; pan at most 0.75.
    std::pair<float, float> gain_and_pan(const glm::vec3& point) const;

    const std::map<std::string, sound_cue>& catalogue() const { return cues; }
    const std::map<std::uint32_t, cast_loop>& casting() const { return cast_loops; }
    const std::vector<delayed_sound>& waiting() const { return delayed; }
    float sound_clock() const { return clock; }

private:
    zorl::audio& audio;
    std::string folder; // the assets folder + "/sounds/"
    std::map<std::string, sound_cue> cues;
    glm::vec3 listener{0.0f};
    glm::vec3 ear_axis{1.0f, 0.0f, 0.0f}; // horizontal unit vector to the listener's right
    std::map<std::uint32_t, cast_loop> cast_loops;
    std::vector<delayed_sound> delayed; // in the order queued
    std::map<std::string, float> last_played;
    float clock = 0; // seconds of update since construction
    std::mt19937 random_engine{7177};
    std::vector<delayed_sound> due_; // this update's delayed sounds, kept for its capacity
    // Kept for their storage: the cue name the plays found, find_cue's candidate and
    // play_cue's file path.
    std::string cue_name_;
    mutable std::string lookup_;
    std::string path_;
};

// The hook play gives the skill visuals: the spell's land sound at the point, at once.
// The sounds must outlive the hook.
std::function<void(const std::string& spell_id, const glm::vec3& point)> land_sound_hook(fight_sounds& sounds);

} // namespace vessarine
