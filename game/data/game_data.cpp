/*
 * Hands one data folder to the start-up loaders in a fixed sequence, with the catalogue last, and
 * returns no result.
 */
#include "game/data/game_data.h"

#include "game/data/catalogue.h"
#include "game/data/quests.h"
#include "game/items/item_defs.h"
#include "game/world/skills.h"

namespace vessarine {

void load_game_data(const std::filesystem::path& data_folder)
{
    load_item_defs(data_folder);
    load_skills(data_folder);
    load_quests(data_folder);
    rebuild_catalogue(data_folder);
}

} // namespace vessarine
