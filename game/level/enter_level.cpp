#include "game/level/enter_level.h"

#include "engine/console.h"
#include "engine/gpu/texture.h"
#include "engine/render/renderer_3d.h"
#include "engine/scene/third_person_camera.h"
#include "engine/terrain/grass.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/catalogue.h"
#include "game/data/level_name.h"
#include "game/effects/music_controller.h"
#include "game/items/chest_field.h"
#include "game/level/level_reader.h"
#include "game/level/level_scene.h"
#include "game/level/level_validation.h"
#include "game/level/loading_screen.h"
#include "game/level/monster_slots.h"
#include "game/main/remove_monsters.h"
#include "game/net/client.h"
#include "game/ui/minimap.h"
#include "game/ui/world_map_panel.h"
#include "game/world/faction.h"
#include "game/world/player.h"
#include "game/world/world_units.h"

#include <algorithm>
#include <exception>

namespace vessarine {

namespace {

constexpr int map_picture_size = 1024;

void show_loading(const level_entry& game, const std::string& title, const std::string& text, bool force,
                  float fraction)
{
    if (game.loading)
        game.loading->draw(title, text, force, fraction);
}

// Both maps get the one picture of the ground; without a terrain both are emptied.
void set_maps(const level_entry& game, const level& current, const std::shared_ptr<zorl::terrain_3d>& terrain,
              const std::string& title)
{
    std::shared_ptr<zorl::texture> picture;
    glm::vec3 centre(0.0f);
    float size = 0;
    std::string map_title;
    float bounds = 0;
    if (terrain) {
        const std::vector<std::uint8_t> bytes = game.scene->map_picture(map_picture_size, current.water);
        if (bytes.size() == std::size_t(map_picture_size) * map_picture_size * 4)
            picture = std::make_shared<zorl::texture>(bytes.data(), map_picture_size, map_picture_size, 4, false, 0);
        centre = terrain->position();
        size = terrain->size();
        map_title = title;
        bounds = current.terrain.bounds_radius;
    }
    if (game.mini_map)
        game.mini_map->set_map(picture, centre, size);
    if (game.world_map)
        game.world_map->set_map(picture, centre, map_title, size, bounds);
}

} // namespace

float level_far_plane(const level& of)
{
    float far_plane = 500.0f;
    if (of.fog.enabled && of.fog.far + 50.0f > far_plane)
        far_plane = of.fog.far + 50.0f;
    if (of.horizon_wall.present)
        far_plane = std::max(far_plane, 1.15f * of.terrain.size);
    return std::min(far_plane, 4000.0f);
}

std::vector<world_map_mark> level_map_marks(const level& of)
{
    std::vector<world_map_mark> marks;
    marks.reserve(of.monster_slots.size() + of.npcs.size() + of.portals.size());
    for (const auto& slot : of.monster_slots) {
        const catalogue_entry* entry = find_in_catalogue(slot.kind);
        world_map_mark mark;
        mark.position = slot.position;
        if (!slot.name.empty())
            mark.label = slot.name;
        else if (entry && !entry->display_name.empty())
            mark.label = entry->display_name;
        else
            mark.label = slot.kind;
        const std::int32_t shown_level = slot.level > 0 ? slot.level : (entry ? entry->level : 0);
        if (shown_level > 0)
            mark.label += "  (level " + std::to_string(shown_level) + ")";
        mark.kind = !slot.boss ? 0 : (slot.hover_height > 0.0f ? 2 : 1);
        marks.push_back(std::move(mark));
    }
    for (const auto& npc : of.npcs)
        marks.push_back({npc.position, 3, npc.name});
    for (const auto& portal : of.portals)
        marks.push_back({portal.position, 4, portal.label.empty() ? portal.target_level : portal.label});
    return marks;
}

const std::string& level_title(const level& of) { return of.display_name.empty() ? of.name : of.display_name; }

bool enter_level(const level_entry& game, const std::string& name, const std::string& spawn_id)
{
    // The name comes from the server or from level data: it makes a file path only
    // once it is known to be a plain relative level name.
    if (!is_valid_level_name(name)) {
        zorl::console_red({"vessarine-vevoze: not a level name:", name});
        return false;
    }

    // 1. Read. Nothing has changed when this fails.
    level loaded;
    try {
        loaded = load_level(game.levels_folder + "/" + name + ".json");
    } catch (const std::exception& error) {
        zorl::console_red({"vessarine-vevoze: could not load the level:", error.what()});
        return false;
    }

    // 2. Problems are reported and never stop the entry.
    for (const std::string& problem : validate_level(loaded, game.asset_folder))
        zorl::console_red({"vessarine-vevoze:", name, "--", problem});

    // 3. The loading screen in the level's colours.
    const std::string title = level_title(loaded);
    if (game.loading) {
        game.loading->set_background_colour(loaded.sky.horizon);
        game.loading->choose_picture(name);
    }
    show_loading(game, title, "Loading level data", true, 0.0f);

    // 4. The side check comes before anything of the current level is torn down.
    const std::shared_ptr<player> user = game.user ? *game.user : nullptr;
    const std::string side = user ? faction_name(user->faction()) : "";
    if (user && !loaded.admits_side(side)) {
        zorl::console_red({"vessarine-vevoze:", name, "does not admit", side});
        return false;
    }

    // 5. From here the previous level is replaced.
    remove_monsters(*game.units, *game.world_scene, user.get());
    if (game.chests)
        game.chests->clear();
    if (game.id_table)
        game.id_table->clear();

    // 6. The game's copy and the level's rules.
    level& current = *game.current;
    current = loaded;
    game.units->set_pvp(current.pvp);
    game.units->set_parties_across_sides(current.parties_across_sides);
    if (game.music)
        game.music->set_regions(current, game.asset_folder);

    // 7. The scene, behind the loading screen.
    game.scene->apply_level(
        current, [&](float fraction, const std::string& text) { show_loading(game, title, text, false, fraction); });

    // 8. The new ground for everything that stands on it.
    std::shared_ptr<zorl::terrain_3d>& terrain = *game.terrain;
    terrain = game.scene->terrain();
    if (game.chests)
        game.chests->set_terrain(terrain);
    if (game.place_warchief_statues)
        game.place_warchief_statues();

    // 9-11. Far plane, maps and marks.
    if (game.camera)
        game.camera->set_far_plane(level_far_plane(current));
    set_maps(game, current, terrain, title);
    if (game.world_map) {
        game.world_map->set_marks(level_map_marks(current));
        game.world_map->set_open(false);
    }

    // 12-13. The spawn point, and the player on it.
    const struct level::spawn_point* spawn = spawn_id.empty() ? nullptr : current.find_spawn_by_id(spawn_id);
    if (!spawn)
        spawn = current.find_spawn(side);
    if (user) {
        user->set_terrain(terrain);
        user->move_to(spawn ? spawn->position : glm::vec3(0.0f));
        user->turn_to(spawn ? spawn->facing : 180.0f);
        // The server's start position counts only where there is ground to put it on.
        float x = 0, y = 0, z = 0;
        if (game.vevoze && game.client && game.client->take_spawn_position(x, y, z) && terrain)
            user->move_to(terrain->on_ground(glm::vec3(x, y, z)));
    }

    // 14-15. Camera, grass and the clear colour.
    if (game.camera) {
        game.camera->set_terrain(terrain);
        game.camera->set_target(user ? user->position() : glm::vec3(0.0f));
    }
    if (game.grass)
        game.grass->set_terrain(terrain);
    if (game.camera)
        game.camera->snap();
    if (game.renderer)
        game.renderer->set_clear_colour(current.sky.horizon);

    // 16-18. Without a server the level's monsters are made here.
    show_loading(game, title, "Loading monsters", true, 0.97f);
    if (!game.vevoze) {
        const monster_slot_context spawning{*game.scene, terrain, game.world_scene, *game.units};
        for (const auto& slot : current.monster_slots)
            spawn_slot_monsters(spawning, slot);
    }
    show_loading(game, title, "Entering the world", true, 1.0f);

    // 19.
    zorl::console_green({"vessarine-vevoze: entered", title, current.pvp ? "(pvp)" : "(peaceful)"});
    return true;
}

} // namespace vessarine
