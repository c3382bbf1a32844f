// The palisade style of the horizon wall: a fence of pointed stakes of uneven
// height with two rails on its inner side, wooden watchtowers (platform, corner
// spikes, a lantern on a pole, three watch fires, a red banner on every second one)
// and a gate of two larger watchtowers, a dark opening and a spiked beam. The watch
// fires go to the glow buffer, everything else to the lit one; every position is
// written relative to the side's origin.
#pragma once

#include "game/level/level.h"
#include "game/level/scenery_geometry.h"

#include <glm/vec3.hpp>

namespace vessarine {

// What one side of the palisade is built on: read-only but for the two buffers.
struct palisade_side {
    const struct level::horizon_wall& settings; // height and tower_every are read
    const ground_height& height_at;
    const wall_edge& side; // with its gate_at
    glm::vec3 origin;
    scenery_geometry& lit;
    scenery_geometry& glow;
};

// The side's stakes, rails, watchtowers and gate, in that order.
void build_palisade_side(const struct level::horizon_wall& settings, const ground_height& height_at,
                         const wall_edge& side, const glm::vec3& origin, scenery_geometry& lit, scenery_geometry& glow);

// One watchtower at distance t along the side, scaled by u (1 along the side, 1.3 at
// the gate), with a banner when asked. Appends 15 triangles of fire to the glow
// buffer.
void add_watchtower(const palisade_side& on, float t, float u, bool banner);

} // namespace vessarine
