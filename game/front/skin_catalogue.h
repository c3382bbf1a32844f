// vessarine::skin_catalogue: the skins of skins/catalog.json, read once at start-up into
// two process-wide tables (the skins in file order, and each skin as worn on each side:
// its shared effects followed by that side's own), and the lookups by skin id that the
// hero's effects, the player models, the previews and the appearance panel make.
//
// The tables are filled by the first load only and never change afterwards, so the
// pointers the lookups return stay valid for the whole run. Main thread only.
#pragma once

#include "game/front/skin.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vessarine::skin_catalogue {

// What one catalogue document gives: the skins in file order, and the side records
// keyed by the skin's id, "/" and the side name ("humans", "smorcs").
struct tables {
    std::vector<skin> skins;
    std::map<std::string, skin> sides;
};

// Reads a catalogue document. Effect model paths get the assets folder and "/" in front.
// On a malformed document answers false with the reason in error, and out is empty.
bool read(std::string_view text, const std::string& assets_folder, tables& out, std::string& error);

// Reads <assets folder>/skins/catalog.json on the first call only (a missing file gives
// an empty catalogue, a malformed one an empty catalogue and one red line); every later
// call returns the same table at once, whatever the folder.
const std::vector<skin>& load(const std::string& assets_folder);

// The first skin with exactly that id; null for an empty id or none.
const skin* find(const std::string& id);
// find, when the skin's class is empty or equals class_name exactly; else null.
const skin* find_for_class(const std::string& id, const std::string& class_name);
// The skin's body model for the side (a relative asset path); empty when there is none.
std::string body_model(const std::string& id, const std::string& class_name, const std::string& side_name);
// The skin as worn on that side (shared effects, then the side's); the skin itself for
// a side without a record; null when find_for_class finds nothing.
const skin* find_for_side(const std::string& id, const std::string& class_name, const std::string& side_name);

} // namespace vessarine::skin_catalogue
