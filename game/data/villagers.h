// The villager models that townsfolk of a level wear when the level gives them no
// model of their own. Built on first use, never changed; pointers into the table
// stay valid for the whole run.
#pragma once

#include <string>
#include <vector>

namespace vessarine {

struct villager_model {
    std::string name; // the townsperson kind a level names, such as "villager_wizard"
    std::string display_name;
    std::string model_path; // relative to the data folder
    float scale = 0;
    std::string idle_clip; // played while the townsperson stands
};

const std::vector<villager_model>& villager_models();

// The first row whose name equals the argument byte for byte; null when none.
const villager_model* find_villager_model(const std::string& name);

} // namespace vessarine
