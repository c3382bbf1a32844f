// Choosing, among the animation clips of a monster model, the clip to play for each
// of the five things a monster does on screen. Models come from many sources, so
// the choice tries known names exactly first and then loosely, as parts of names.
#pragma once

#include <string>
#include <vector>

namespace vessarine {

// Clip names as the model spells them; empty when no clip fits the role.
struct monster_clips {
    std::string idle;
    std::string hit;
    std::string death;
    std::string attack;
    std::string walk;
};

// The clip for one role: first a clip named exactly like a candidate (in candidate
// order), then the first clip, in the model's order, whose lower-cased name holds
// the earliest candidate that occurs anywhere. A clip whose lower-cased name holds
// an excluded word is never chosen. Empty when nothing fits.
std::string find_clip_for_role(const std::vector<std::string>& clips, const std::vector<std::string>& candidates,
                               const std::vector<std::string>& excluded);

// One find_clip_for_role per role, with the built-in candidate and excluded lists.
monster_clips pick_monster_clips(const std::vector<std::string>& clips);

} // namespace vessarine
