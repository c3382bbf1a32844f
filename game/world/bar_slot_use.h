// vessarine::use_bar_slot: a press of an action-bar slot (its key, a click on it, or
// the per-frame update) becomes a drink or a cast request, after the requirements the
// caster does not know about: arrows, the weapon in hand, friend or foe, and the party
// rule of the fetch spells. A ground-area spell with a reach waits for a point on the
// ground instead. Refusals go to the log panel and the refusal logger; an empty slot
// says nothing. Main thread only.
#pragma once

#include "game/world/caster.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vessarine {

class player;
class world_units;

// What the bar works with; play keeps every part for the whole run. An empty function
// answers as a bag with nothing in it: no drink, no arrows, empty hands, no party.
struct bar_slot_context {
    vessarine::player* user = nullptr;
    world_units* units = nullptr;
    const std::vector<std::string>* bar_items = nullptr;          // item id by slot; empty: none
    int* pending_ground_slot = nullptr;                           // -1 while no ground spell waits
    std::function<void(const std::string&)> drink;                // drinks one of that item from the bag
    std::function<std::int32_t(const std::string&)> count_in_bag; // level-0 items of an id
    std::function<bool()> dual_wields;
    std::function<bool(const std::string&)> wields_kind; // a weapon of that kind in hand
    std::function<bool(std::uint32_t)> in_party;         // a server player id in the party
    std::function<void(const std::string&)> log;         // a line of the log panel
    std::function<void(std::size_t, cast_result)> log_refusal;
};

void use_bar_slot(const bar_slot_context& context, std::size_t n);

} // namespace vessarine
