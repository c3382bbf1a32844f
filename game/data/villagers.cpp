/*
 * Builds a table of four models once and hands it out by reference. The lookup scans the same
 * table and returns the address of a row in it, so callers share the rows and own nothing.
 */
#include "game/data/villagers.h"

namespace vessarine {

const std::vector<villager_model>& villager_models()
{
    // A static local is initialised once even when several threads make the first call together,
    // and the const vector cannot move its rows afterwards.
    static const std::vector<villager_model> rows = [] {
        const struct {
            const char* name;
            const char* display_name;
            const char* file;
        } kinds[] = {
            {"villager_wizard", "Wizard", "Wizard.gltf"},
            {"villager_cleric", "Cleric", "Cleric.gltf"},
            {"villager_rogue", "Rogue", "Rogue.gltf"},
            {"villager_warrior", "Warrior", "Warrior.gltf"},
        };
        std::vector<villager_model> built;
        for (const auto& kind : kinds) {
            built.push_back({kind.name, kind.display_name, std::string("characters/") + kind.file, 0.62f, "Idle"});
        }
        return built;
    }();
    return rows;
}

const villager_model* find_villager_model(const std::string& name)
{
    for (const villager_model& row : villager_models()) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

} // namespace vessarine
