// Loading the game's data at start-up: the item, skill and quest tables, then the
// content catalogue. Main thread only, before anything reads the tables.
#pragma once

#include <filesystem>

namespace vessarine {

// Items, then skills, then quests, each from the data folder, then rebuilds the
// catalogue. A data file in error is reported by its own loader; nothing here stops
// the rest from loading.
void load_game_data(const std::filesystem::path& data_folder);

} // namespace vessarine
