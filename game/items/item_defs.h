// The process-wide table of item definitions, read at start-up from items/items.json
// (or, when that yields nothing, made from the item models in the items folder),
// kept in display order, and looked up by id. Main thread only; no lock. A load
// empties and refills the table, so pointers into it last only until the next load.
#pragma once

#include "game/items/item_def.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace vessarine {

std::vector<item_def>& item_defs();

// The first record, in table order, with exactly this id; null when none.
const item_def* find_item_def(const std::string& id);

// find_item_def, or for an id no record has one shared default record (stacks to 1,
// not bound, not upgradeable, kind misc, grants and defence nothing).
const item_def& item_def_or_empty(const std::string& id);

// Rebuilds the table from <data folder>/items/items.json, read through the data pack
// first. A document that is missing, does not parse, holds no item list or no usable
// item gives the item models instead; then sorts the table.
void load_item_defs(const std::filesystem::path& data_folder);

// Appends one record for each usable element of the item list. Elements that are not
// objects or have no id are skipped; a text or number key of another type reads as
// its default; an element whose flag key is not true or false is left out with a red
// console line.
void parse_item_defs(const nlohmann::json& list, std::vector<item_def>& out);

// The four attributes of a "requires" or "grants" object; all zero for a non-object.
attributes attributes_from_json(const nlohmann::json& value);

// Appends a record for each ".glb" file lying directly in <data folder>/items.
void items_from_models(const std::filesystem::path& data_folder);

void sort_item_defs();

// Display order: by the kind's worn slot (none first), then higher rarity first,
// then by name, byte-wise.
bool item_display_before(const item_def& a, const item_def& b);

// The icon picture to load for the item: its icon (or the placeholder) from the
// "small" folder beside it when that file exists, else the icon itself; prefixed by
// the data folder.
std::string item_icon_path(const std::string& data_folder, const item_def& item);

} // namespace vessarine
