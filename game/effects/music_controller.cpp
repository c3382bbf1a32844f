#include "game/effects/music_controller.h"

namespace vessarine {

void music_controller::set_regions(const level& from, const std::string& track_folder)
{
    regions = from.music;
    folder = track_folder;
}

void music_controller::clear()
{
    regions.clear();
    current.clear();
    calm = 1.0f;
}

} // namespace vessarine
