// The hero's numbers that the per-frame interface gathers every frame for the skills
// and stats window and the HUD action bar. A plain copy; nothing here is live state.
#pragma once

#include "game/world/attributes.h"
#include "game/world/skill_bar.h"

#include <cstdint>
#include <string>

namespace vessarine {

struct character_sheet {
    std::string name;
    std::string class_name; // "warrior", "rogue", "priest", "magician"
    std::int32_t level = 1; // 1..40
    std::int64_t experience = 0;
    std::int64_t experience_needed = 0; // 0: no figure, or the last level
    std::int32_t stat_points = 0;
    std::int32_t skill_points = 0;
    std::int64_t honour = 0;
    attributes spent; // points put into each attribute
    vessarine::school_points school_points;
    bool at_mentor = false;        // a townsperson offering "respec" is near
    float attack = 0, defence = 0; // of the worn gear
    float mana = 0, max_mana = 0;
    skill_bar bar;              // the server's copy of the bar
    std::uint64_t bar_page = 0; // the page the HUD shows, 0..3
};

} // namespace vessarine
