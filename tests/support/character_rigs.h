// Two small skinned humanoid glTF rigs for dressing tests, written into an asset folder:
// a body whose joints carry the "mixamorig:" prefix and one clip of its own ("Idle"), and
// an animation rig with other names, other proportions and a twisted rest pose that lends
// three clips ("Idle", "Walk", "Spell1"). Also the looks.json text that dresses the
// warrior in them.
#pragma once

#include "tests/support/paths.h"

#include <string>

namespace zorl::test {

inline constexpr const char* body_path = "bodies/hero.glb";
inline constexpr const char* anim_rig_path = "rigs/anim.glb";
// The body's weapon and off-hand bones.
inline constexpr const char* body_weapon_bone = "mixamorig:hand.l";
inline constexpr const char* body_offhand_bone = "mixamorig:hand.h";

// Writes both rigs under the folder (at body_path and anim_rig_path).
void write_character_rigs(const temp_dir& assets);

} // namespace zorl::test
