// The arithmetic of the strip of status effects under the player frame: the kind
// colours (also used by the nameplates), an effect's display name and time text, and
// where each piece of the strip stands (curses from the right, blessings from the
// left, the "Pity" badge and the "+N" boxes taking a place each, twelve at most).
// Drawing is hud_panel::draw_effects; these are plain functions so the numbers can be
// checked without a frame. Main thread only (the names read the skill and item tables).
#pragma once

#include "game/world/status_kind.h"

#include <glm/vec4.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace vessarine {

struct status_effect;

// Alpha 1; kinds without their own colour are white.
glm::vec4 status_kind_colour(status_kind kind);

// The label; else the name of the skill of its cause (or, without a cause, of its
// id); else the name of the item of its id; else the kind's name.
std::string effect_display_name(const status_effect& effect);

// "%.0f minutes left" with the minutes rounded up from 60 seconds on, else
// "%.0f seconds left" with the seconds rounded up. Writes into out (cut to its size).
void effect_time_text(float seconds_left, char* out, std::size_t size);

struct strip_piece {
    enum class kind { badge, effect, box };
    kind what = kind::effect;
    float x = 0;            // pixels, the piece's left edge; every piece's top is at y 108
    bool curse = false;     // for effects and boxes: which side it belongs to
    std::size_t effect = 0; // an effect: its index in the unit's list
    // A box: the entries it stands for, as indices into the side's list (curses or
    // blessings in list order) from `first` to the side's end.
    std::size_t first = 0;
    std::size_t count = 0;
};

struct strip_layout {
    std::vector<std::size_t> curses;    // effect indices, list order
    std::vector<std::size_t> blessings; // effect indices, list order
    std::vector<strip_piece> pieces;    // drawing order: badge, curses, blessings
    void clear();
};

inline constexpr float strip_top = 108;         // pixels
inline constexpr float strip_curse_start = 325; // the badge's place, then curses leftwards
inline constexpr float strip_blessing_start = 27;
inline constexpr float strip_pitch = 27;

// Fills the layout (kept lists are reused); nothing at all when there are no
// effects and no badge.
void lay_out_strip(const std::vector<status_effect>& effects, bool pity, strip_layout& out);

} // namespace vessarine
