// vessarine::music_controller: the background music of the world. Each level names
// music regions (circles on the ground, or the whole level) with a track; entering a
// level hands the controller that level's regions and the assets folder the tracks are
// relative to. play holds one for the whole run. Main thread only.
//
// So far it keeps the regions and the track last asked for; choosing and fading the
// track each frame joins it with the per-frame update.
#pragma once

#include "game/level/level.h"

#include <string>
#include <vector>

namespace vessarine {

class music_controller {
public:
    // Copies the level's music regions and keeps the folder; the current track and the
    // calm factor stay, so a track the next level names under the same path plays on.
    void set_regions(const level& from, const std::string& track_folder);
    // The track is forgotten; nothing is sent to the music player.
    void forget_track() { current.clear(); }
    // No regions, no track, calm 1.
    void clear();

    const std::string& current_track() const { return current; }
    float calm_factor() const { return calm; }

    std::vector<struct level::music_region> regions; // the current level's, in its order
    std::string folder;                              // the tracks are relative to it
    std::string current;                             // full path of the track last asked for
    float calm = 1.0f;                               // 0.5..1
};

} // namespace vessarine
