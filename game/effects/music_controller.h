// vessarine::music_controller: the background music of the world. Each level names
// music regions (circles on the ground, or the whole level) with a track; the
// controller plays the track of the region the player stands in, fades it over the
// region's outer quarter where no other region takes over, and lowers it while an
// enemy is near (the calm factor). The engine's music player does the cross-fading.
//
// play holds one for the whole run: entering a level hands it the level's regions and
// the assets folder (tracks name their file under it, "music/forest.ogg"); the front
// screen calls forget_track every frame while it plays the title music; the world
// calls update every frame. Main thread only.
#pragma once

#include "game/level/level.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace zorl {
class audio;
}

namespace vessarine {

class music_controller {
public:
    // Copies the level's music regions and keeps the folder; the current track and the
    // calm factor stay, so a track the next level names under the same path plays on.
    void set_regions(const level& from, const std::string& track_folder);
    // The track is forgotten (the front screen plays its own); nothing is sent to the
    // music player.
    void forget_track()
    {
        current.clear();
        silenced = false;
    }
    // No regions, no track, calm 1.
    void clear();

    // One frame in the world: the calm factor follows the nearest enemy's distance
    // (metres; 1e9 for none), the region holding the position picks the track, and the
    // music volume is set from the edge fade, the region's volume, the calm factor and
    // the music volume setting. dt in seconds.
    void update(zorl::audio& player, const glm::vec3& position, float nearest_enemy, float music_volume, float dt);

    // The holding region of smallest radius (a level-wide one counts as 1e9), the
    // earlier on a tie; only regions with a usable track take part. Null for none.
    const struct level::music_region* find_region(const glm::vec3& position) const;
    // 1 inside, falling to 0 over the outer quarter of the radius, but only where no
    // other region would take over.
    float edge_fade(const struct level::music_region& region, const glm::vec3& position) const;

    const std::string& current_track() const { return current; }
    float calm_factor() const { return calm; }

    std::vector<struct level::music_region> regions; // the current level's, in its order
    std::string folder;                              // the tracks are relative to it
    std::string current;                             // full path of the track last asked for
    float calm = 1.0f;                               // 0.5..1

private:
    // The music was faded out since the track was last forgotten or chosen: music the
    // front screen started does not play on in the world where no region holds the
    // player.
    bool silenced = false;
};

} // namespace vessarine
