/*
 * Walks through a loaded level and turns what it finds wrong into sentences in one list.
 * validate_level starts the list with the problems the reader left, then runs a checker group by
 * group; the checker holds references to the level, the asset folder and that list, so its methods
 * need no arguments. Tests on a file path go from cheap to costly: empty, wrong form, then a look
 * for the file. A failed test adds its sentence and the walk goes on.
 */
#include "game/level/level_validation.h"

#include "game/data/asset_path.h"
#include "game/data/asset_source.h"
#include "game/data/catalogue.h"
#include "game/data/level_name.h"
#include "game/data/villagers.h"
#include "game/items/item_defs.h"
#include "game/world/faction.h"

#include <cmath>

namespace vessarine {

void validation_ids::check(const std::string& id, const char* what)
{
    // An empty id is kept out of seen, so two things without ids are reported as two missing ids
    // and not as a duplicate.
    if (id.empty()) {
        problems.push_back(std::string(what) + " has no id");
        return;
    }
    if (!seen.insert(id).second)
        problems.push_back("duplicate id '" + id + "' on " + what);
}

namespace {

const char* const outside_data = ", which is not a relative path inside the data folder";

struct checker {
    const level& l;
    const std::string& folder;
    std::vector<std::string>& problems;

    void add(std::string text) { problems.push_back(std::move(text)); }

    // A file named by the level exists; false, without looking, for an empty folder.
    bool missing(const std::string& file) const
    {
        return !folder.empty() && !asset_exists(asset_file_path(folder, file));
    }

    void ids()
    {
        // One record serves all the loops below, so their order decides which thing is blamed: a
        // prop and a portal that are both "gate" give one problem, on the portal.
        validation_ids ids{problems, {}};
        for (const auto& x : l.spawns)
            ids.check(x.id, "a spawn point");
        for (const auto& x : l.props)
            ids.check(x.id, "a prop");
        for (const auto& x : l.monster_slots)
            ids.check(x.id, "a monster slot");
        for (const auto& x : l.npcs)
            ids.check(x.id, "an npc");
        for (const auto& x : l.statues)
            ids.check(x.id, "a statue");
        for (const auto& x : l.lights)
            ids.check(x.id, "a light");
        for (const auto& x : l.portals)
            ids.check(x.id, "a portal");
        for (const auto& x : l.music)
            ids.check(x.id, "a music region");
        for (const auto& x : l.blockers)
            ids.check(x.id, "a blocker");
    }

    void monster_slots()
    {
        for (const level::monster_slot& slot : l.monster_slots) {
            const std::string who = "monster slot '" + slot.id + "'";
            if (!find_in_catalogue(slot.kind))
                add(who + " wants unknown kind '" + slot.kind + "'");
            if (slot.count < 1)
                add(who + " spawns nothing");
            if (slot.count > max_slot_monsters) {
                add(who + " wants " + std::to_string(slot.count) + " monsters, more than the " +
                    std::to_string(max_slot_monsters) + " a slot may hold");
            }
            for (const drop_entry& drop : slot.drops) {
                vessarine::rarity r = vessarine::rarity::common;
                // drop.rarity answers whether the item is known and puts its rarity into r, so the
                // legendary rule below may read r only when this call succeeded.
                if (!drop.rarity(r)) {
                    add(who + " drops unknown item '" + drop.item + "'");
                } else if (r == vessarine::rarity::legendary && !slot.boss) {
                    add(who + " drops a legendary ('" + drop.item + "') but is not a boss");
                }
            }
        }
    }

    void music()
    {
        for (const level::music_region& region : l.music) {
            const std::string who = "music region '" + region.id + "'";
            if (region.track.empty()) {
                add(who + " names no track");
            } else if (!is_safe_asset_path(region.track)) {
                // The path is judged before missing() joins it to the folder, so a track refused
                // here is not looked up on disk.
                add(who + " wants the track '" + region.track + "'" + outside_data);
            } else if (missing(region.track)) {
                add(who + " wants missing track '" + region.track + "'");
            }
        }
    }

    void statues()
    {
        for (const level::statue& statue : l.statues) {
            for (const std::string* item : {&statue.armour, &statue.weapon, &statue.offhand}) {
                // An empty name means the statue has nothing in that place, which is no problem.
                // The pointers let one loop serve the three fields without copying them.
                if (!item->empty() && !find_item_def(*item)) {
                    add("statue '" + statue.id + "' wants unknown item '" + *item + "'");
                }
            }
        }
    }

    void npcs()
    {
        for (const level::npc& npc : l.npcs) {
            const std::string who = "npc '" + npc.id + "'";
            // A model of its own takes the place of the kind's: the kind is looked up only when
            // the model is empty, so an unknown kind beside a model is not reported.
            if (npc.model.empty()) {
                if (!find_villager_model(npc.kind))
                    add(who + " wants unknown kind '" + npc.kind + "'");
            } else if (!is_safe_asset_path(npc.model)) {
                add(who + " wants the model '" + npc.model + "'" + outside_data);
            } else if (missing(npc.model)) {
                add(who + " wants missing model '" + npc.model + "'");
            }
        }
    }

    void portals()
    {
        for (const level::portal& portal : l.portals) {
            const std::string who = "portal '" + portal.id + "'";
            if (portal.target_level.empty()) {
                add(who + " leads nowhere");
            } else if (!is_valid_level_name(portal.target_level)) {
                add(who + " leads to '" + portal.target_level + "', which is not a level name");
            } else if (portal.target_level == l.name && !portal.target_spawn.empty() &&
                       !l.find_spawn_by_id(portal.target_spawn)) {
                // Reached only for a portal within this level. The spawns of another level are not
                // at hand here, so its target_spawn goes unchecked, and an empty target_spawn is
                // accepted.
                add(who + " targets spawn '" + portal.target_spawn + "', which this level does not have");
            }
            // A ring of no size can never be stepped into.
            if (!(portal.radius > 0))
                add(who + " has no radius, so nobody can step into it");
        }
    }

    void props()
    {
        for (const level::prop& prop : l.props) {
            const std::string who = "prop '" + prop.id + "'";
            if (prop.model.empty()) {
                add(who + " has no model");
            } else if (!is_model_file(prop.model)) {
                add(who + " uses '" + prop.model + "', which is not a .gltf or .glb");
            } else if (!is_safe_asset_path(prop.model)) {
                add(who + " uses '" + prop.model + "'" + outside_data);
            } else if (missing(prop.model)) {
                add(who + " refers to a missing model '" + prop.model + "'");
            }
        }
    }

    void factions()
    {
        for (const std::string& entry : l.factions) {
            faction side = faction::monsters;
            // side is read only after parse_faction succeeded. A name may parse and still be
            // refused by is_people.
            if (!parse_faction(entry, side) || !is_people(side)) {
                add("'" + entry + "' is not a faction a player can be");
            }
        }
    }

    void terrain()
    {
        // The struct keyword is needed because level has both a nested type and a member called
        // terrain, and the member's name hides the type's.
        const struct level::terrain& t = l.terrain;
        // Negating size > 0 also catches a NaN, for which size > 0 and size <= 0 are both false.
        if (!(t.size > 0) || t.resolution < 1)
            add("the terrain has no area");
        if (t.resolution > max_terrain_resolution) {
            add("the terrain's resolution of " + std::to_string(t.resolution) + " is more than the " +
                std::to_string(max_terrain_resolution) + " this client builds");
        }
        if (!t.base_texture.empty() && !is_safe_asset_path(t.base_texture)) {
            add("the terrain's base texture '" + t.base_texture + "' is not a relative path inside the data folder");
        }
        for (const level::paint_layer& layer : t.paint_layers) {
            if (!layer.texture.empty() && !is_safe_asset_path(layer.texture)) {
                add("paint layer '" + layer.name + "' uses the texture '" + layer.texture + "'" + outside_data);
            }
        }
    }

    void water()
    {
        for (const level::water_area& w : l.water) {
            // Only the measures of the area's own shape count: a circle of radius 3 with a size of
            // 0 by 0 is accepted, a rectangle of 5 by 0 is not.
            const bool area = w.shape == area_shape::circle ? w.radius > 0 : (w.size.x > 0 && w.size.y > 0);
            if (!area)
                add("water '" + w.id + "' has no area");
        }
    }
};

} // namespace

std::vector<std::string> validate_level(const level& l, const std::string& asset_folder)
{
    // A copy, so the level keeps its own list. The checker writes into this same vector, and
    // returning it hands over the reader's problems and the new ones together.
    std::vector<std::string> problems = l.load_problems;
    checker c{l, asset_folder, problems};
    if (l.name.empty())
        c.add("the level has no name");
    if (l.spawns.empty())
        c.add("the level has no spawn point, so the player has nowhere to arrive");
    c.ids();
    c.monster_slots();
    c.music();
    c.statues();
    c.npcs();
    c.portals();
    c.props();
    c.factions();
    c.terrain();
    c.water();
    return problems;
}

} // namespace vessarine
