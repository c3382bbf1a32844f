// Every world frame the per-frame interface brings the hero's numbers together: the
// character sheet the skills window and the HUD bar read, the hero's attack, defence
// and mana following the worn gear, the HUD's entries of the bar page on show, and
// the hero's caster loaded with that page's spells. The bar is the server's: the
// caster and the HUD follow the net client's copy; the caster is refilled only when
// the bar's text or the page changes, so cooldowns and a running cast live on.
#pragma once

#include "game/ui/character_sheet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vessarine {

class player;
struct interface_frame_context;

// The page whose slots the bar keys cast and the HUD shows: at most 3.
inline std::uint64_t shown_page(std::uint64_t bar_page) { return bar_page < 3 ? bar_page : 3; }

// When "bar text|page" differs from synced, synced takes it and the eight caster
// slots are refilled from the page (an entry that names no skill with a spell, an
// item or an empty one leaves its slot clear). True when refilled.
bool refill_caster(player& hero, const skill_bar& bar, std::uint64_t bar_page, std::string& synced);

// The hero's attack and defence take the gear's; when the gear's maximum mana differs
// from the hero's by more than 0.01, the maximum changes and the mana keeps its share.
void follow_gear(player& hero, float attack, float defence, float max_mana);

// 32 empty entries, then the page's eight bar entries as far as the bar has them.
void fill_bar_entries(std::vector<std::string>& entries, const skill_bar& bar, std::uint64_t bar_page);

// The whole step: fills the sheet, refills the caster, follows the gear, asks whether
// a mentor is in reach, rebuilds the HUD's entries and draws the skills window.
void update_character_sheet(interface_frame_context& c, character_sheet& sheet);

} // namespace vessarine
