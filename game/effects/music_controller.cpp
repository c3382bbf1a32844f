/*
 * Each frame, this finds the music region under the player, asks for its track when the path
 * differs from the last one asked for, and sets the volume from the place, the nearest enemy and
 * the settings. update calls find_region first and edge_fade only for the region found. The
 * remembered path and the silenced flag carry over between frames, so the player gets a play or
 * stop request on a change, while the volume goes out on each frame with a region.
 */
#include "game/effects/music_controller.h"

#include "engine/platform/audio.h"
#include "game/data/asset_path.h"

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

constexpr float level_wide_size = 1e9f;
constexpr float stop_fade_seconds = 3.0f;
constexpr float calm_near = 12.0f; // metres: fully calmed within
constexpr float calm_far = 30.0f;  // metres: not calmed beyond
// Per second: the way from 1 down to 0.5 takes about 0.3 s, the way back at the next rate about
// 1.4 s.
constexpr float calm_dip_rate = 1.6f;
constexpr float calm_recover_rate = 0.35f;
constexpr float music_level = 0.3f; // of the music volume setting

// A track from level data becomes a path only when it stays inside the folder.
bool usable(const level::music_region& region) { return is_safe_asset_path(region.track); }

// Whether path is the folder and the track joined, without building the joined text
// (the update runs every frame).
bool is_path_of(const std::string& path, const std::string& folder, const std::string& track)
{
    if (folder.empty())
        return path == track;
    // The size test comes first: it keeps path[folder.size()] in range and the two parts from
    // overlapping.
    return path.size() == folder.size() + 1 + track.size() && path.starts_with(folder) && path[folder.size()] == '/' &&
        path.ends_with(track);
}

bool holds(const level::music_region& region, const glm::vec3& position)
{
    if (region.radius <= 0.0f)
        return true;
    // Height plays no part, and the rim belongs to the circle.
    const float dx = position.x - region.position.x;
    const float dz = position.z - region.position.z;
    return dx * dx + dz * dz <= region.radius * region.radius;
}

} // namespace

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

// The result points into regions, so set_regions and clear invalidate it.
const level::music_region* music_controller::find_region(const glm::vec3& position) const
{
    const level::music_region* best = nullptr;
    float best_size = 0.0f;
    for (const level::music_region& region : regions) {
        if (!usable(region) || !holds(region, position))
            continue;
        const float size = region.radius > 0.0f ? region.radius : level_wide_size;
        if (best == nullptr || size < best_size) {
            best = &region;
            best_size = size;
        }
    }
    return best;
}

float music_controller::edge_fade(const level::music_region& region, const glm::vec3& position) const
{
    if (region.radius <= 0.0f)
        return 1.0f;
    for (const level::music_region& other : regions) {
        // The region is told apart by address: pass an element of regions, since a copy would meet
        // itself here and never fade.
        if (&other == &region || !usable(other))
            continue;
        if (other.radius <= 0.0f || holds(other, position))
            return 1.0f;
    }
    const float d = std::hypot(position.x - region.position.x, position.z - region.position.z);
    // With radius 20 the fade is 5 m wide: 17.5 m from the centre gives 2.5 / 5 = 0.5.
    return std::clamp((region.radius - d) / (0.25f * region.radius), 0.0f, 1.0f);
}

void music_controller::update(zorl::audio& player, const glm::vec3& position, float nearest_enemy, float music_volume,
                              float dt)
{
    float goal = 1.0f;
    if (nearest_enemy <= calm_near)
        goal = 0.5f;
    else if (nearest_enemy < calm_far)
        goal = 0.5f + 0.5f * (nearest_enemy - calm_near) / (calm_far - calm_near);
    // max and min stop the step at the goal, so a long frame cannot overshoot it.
    if (calm > goal)
        calm = std::max(calm - calm_dip_rate * dt, goal);
    else
        calm = std::min(calm + calm_recover_rate * dt, goal);

    const level::music_region* region = find_region(position);
    if (region == nullptr) {
        // Also when no track was chosen here yet: the title music fades out too.
        if (!current.empty() || !silenced) {
            current.clear();
            player.stop_music(stop_fade_seconds);
            silenced = true;
        }
        return;
    }
    if (!is_path_of(current, folder, region->track)) {
        current = folder.empty() ? region->track : folder + "/" + region->track;
        silenced = false;
        player.play_music(current, region->fade_seconds);
    }
    const float v = edge_fade(*region, position) * region->volume * calm * music_volume * music_level;
    player.set_music_volume(std::clamp(v, 0.0f, 1.0f));
}

} // namespace vessarine
