// The level scene's ground: the terrain built from the level's settings, its
// textures through the scene's texture cache, and the map picture of it.
#include "game/level/level_scene.h"

#include "engine/console.h"
#include "engine/gpu/texture.h"
#include "engine/scene/scene_3d.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/asset_path.h"
#include "game/level/horizon_wall.h"
#include "game/level/horizon_wall_ground.h"
#include "game/level/map_picture.h"
#include "game/level/print_warning.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace vessarine {

namespace {

constexpr int paint_texture_slots = 8; // the terrain draws at most eight painted textures

void report(const level_scene::progress_callback& progress, float fraction, const char* text)
{
    if (progress)
        progress(fraction, text);
}

} // namespace

void level_scene::apply_ground(const struct level::terrain& settings, const progress_callback& progress)
{
    report(progress, 0.03f, "Loading terrain data");
    // Levels past the largest resolution this client builds are reported by
    // validation; here they are built at that largest size rather than exhausting memory.
    const int resolution = std::min(settings.resolution, max_terrain_resolution);
    current_terrain = std::make_shared<zorl::terrain_3d>(resolution, settings.size);
    terrain_size = settings.size;
    zorl::terrain_3d& ground = *current_terrain;

    if (settings.generated)
        ground.set_noise(settings.noise);
    if (settings.layers.empty()) {
        ground.set_checker_colours(settings.checker_first, settings.checker_second);
    } else {
        std::vector<zorl::terrain_colour_band> bands;
        bands.reserve(settings.layers.size());
        for (const auto& layer : settings.layers)
            bands.push_back({layer.height, layer.color});
        ground.set_height_colours(std::move(bands));
    }
    ground.set_bounds_radius(settings.bounds_radius);
    if (settings.cliff.enabled)
        ground.set_cliff(settings.cliff.color, settings.cliff.angle, settings.cliff.blend);

    if (!settings.paint_layers.empty()) {
        report(progress, 0.06f, "Loading terrain paint");
        std::vector<zorl::terrain_paint_layer> layers;
        layers.reserve(settings.paint_layers.size());
        for (const auto& layer : settings.paint_layers)
            layers.push_back({layer.name, layer.color, layer.texture, layer.tiling});
        ground.set_paint_layers(std::move(layers));
        if (!settings.paintmap.empty() && !ground.set_paint_weights(settings.paintmap))
            zorl::console_red({"level: the painted ground does not fit this terrain, so it has been ignored"});
    }

    report(progress, 0.09f, "Loading terrain textures");
    apply_ground_textures(settings);

    report(progress, 0.13f, "Loading terrain heights");
    if (!settings.heightmap.empty() && !ground.set_heights(settings.heightmap))
        zorl::console_red({"level: the sculpted ground does not fit a terrain of", std::to_string(settings.resolution),
                           "tiles, so it has been ignored"});

    const bool sculpted_by_level = ground.sculpted();
    fit_ground_to_horizon_wall(horizon_wall, ground);
    // Only heights this scene baked itself are remembered: a level's own heightmap is not.
    if (!sculpted_by_level && ground.sculpted())
        baked_heights = ground.heights();
    else
        baked_heights.clear();

    if (scene)
        scene->add_child(current_terrain);
}

void level_scene::apply_ground_textures(const struct level::terrain& settings)
{
    if (!current_terrain)
        return;
    current_terrain->set_base_texture(load_texture(settings.base_texture), settings.base_tiling);
    for (int i = 0; i < paint_texture_slots; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const std::string path = index < settings.paint_layers.size() ? settings.paint_layers[index].texture : "";
        current_terrain->set_paint_texture(i, load_texture(path));
    }
}

std::shared_ptr<zorl::texture> level_scene::load_texture(const std::string& path)
{
    if (path.empty())
        return nullptr;
    if (auto found = texture_cache.find(path); found != texture_cache.end())
        return found->second;
    std::shared_ptr<zorl::texture> result;
    if (!is_safe_asset_path(path)) {
        // A path from a level file never leaves the asset folder.
        print_warning("level: could not load", path, ":", "not a relative path inside the data folder");
    } else {
        try {
            result = std::make_shared<zorl::texture>(asset_file_path(asset_folder, path), true, 1);
        } catch (const std::exception& error) {
            print_warning("level: could not load", path, ":", error.what());
        }
    }
    texture_cache.emplace(path, result);
    return result;
}

void level_scene::rebuild_ground(const struct level::terrain& settings)
{
    if (current_terrain) {
        current_terrain->clear_scatter();
        if (scene)
            scene->remove_child(current_terrain);
        current_terrain.reset();
    }
    apply_ground(settings, {});
    place_horizon_wall();
}

bool level_scene::heights_unchanged() const
{
    if (!current_terrain || baked_heights.empty())
        return false;
    const auto& now = current_terrain->heights();
    if (now.size() != baked_heights.size())
        return false;
    // == is false for a NaN on either side, which counts as changed.
    return std::equal(now.begin(), now.end(), baked_heights.begin(), [](float a, float b) { return a == b; });
}

std::vector<std::uint8_t> level_scene::map_picture(int size, const std::vector<struct level::water_area>& water) const
{
    if (!current_terrain)
        return {};
    // The terrain makes pictures of 16 to 1024 pixels a side; the picture is shaded at
    // the size it really has.
    const int real_size = std::clamp(size, 16, 1024);
    std::vector<std::uint8_t> image = current_terrain->map_image(real_size);
    if (image.empty())
        return image;
    zorl::terrain_3d& ground = *current_terrain;
    map_ground source{[&ground](float x, float z) { return ground.height_at(x, z); }, ground.size(),
                      ground.position().x, ground.position().z, ground.samples_per_side()};
    shade_map_picture(image, real_size, source, water);
    return image;
}

} // namespace vessarine
