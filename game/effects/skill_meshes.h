// The geometry of the effects that are built anew for every use: the polylines of a
// beam (a zig-zag main line with side branches) and one colour layer of it, the
// crescent of a swing arc, and glowing cracks over the ground. Random shapes draw
// from the generator they are given, in a fixed order, so that a run is
// reproducible. vessarine::effect_manager uploads and animates them (add_beam,
// add_swing_arc, add_ground_cracks). Every triangle here is present in both
// windings, each followed by its reverse.
#pragma once

#include "game/effects/effect_meshes.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <span>
#include <vector>

namespace vessarine {

struct beam_look;
struct swing_look;
struct visual_random;

using polyline = std::vector<glm::vec3>;

// Puts between every two neighbours p, q the point (p + q) / 2 + (r1 v + r2 u) *
// amplitude, r1 and r2 two signed draws in that order, `halvings` times, halving the
// amplitude after each pass: 2 points become 2^halvings + 1. The finer line of each
// pass is built in `finer` (left holding some earlier pass), whose storage a caller
// that keeps it reuses.
void zig_zag(polyline& line, const glm::vec3& u, const glm::vec3& v, float amplitude, int halvings,
             visual_random& random, polyline& finer);

// Room for a beam's polylines kept from one beam to the next: the first `count` of
// lines are the beam's, the rest keep their storage for a later beam.
struct beam_lines {
    std::vector<polyline> lines;
    std::size_t count = 0;
    polyline finer; // zig_zag's scratch
    std::span<const polyline> view() const { return {lines.data(), count}; }
};

// The beam's main polyline first, then its branches, into the kept room out. None
// (and nothing drawn) when the points are closer than 0.05. Without jitter the main
// line is [from, to] and has no branches; with jitter it has 33 points and every
// branch 9.
void beam_polylines(const glm::vec3& from, const glm::vec3& to, const beam_look& look, visual_random& random,
                    beam_lines& out);

// One colour layer over all polylines: along each a cross of four soft fins, bright
// on the line and black at their edges, tapering towards the end (0.3 on the main
// line, 0.9 and 0.55 of the width on branches). Five vertices a point and sixteen
// triangles a segment; polylines of fewer than 2 points add nothing. World space.
effect_geometry beam_layer_geometry(std::span<const polyline> lines, const glm::vec3& colour, float width);

// The swing arc's frame: x the rolled side, y the rolled up, z the horizontal
// facing ((0, 0, 1) when facing has no horizontal part), translation origin.
glm::mat4 swing_arc_frame(const glm::vec3& origin, const glm::vec3& facing, float tilt_degrees);
// The crescent in that frame: 29 samples of 6 vertices (174) and 560 triangles, zero
// width at both ends, brightest at the end towards +x.
effect_geometry swing_arc_geometry(const swing_look& look);

// One crack of six points into geometry, in a frame at centre (x and z across the
// ground): from start at angle (radians) over length, half-width from width + 0.01
// down to 0.01; each vertex 0.03 above the ground under it. Two draws after every
// point turn the crack. 30 vertices and 80 triangles.
void append_crack(effect_geometry& geometry, glm::vec2 start, float angle, float length, float width,
                  const glm::vec3& glow, const glm::vec3& seam, const glm::vec3& centre, const ground_height& ground,
                  visual_random& random);
// count cracks radiating from the centre, most with a side branch.
effect_geometry ground_cracks_geometry(const glm::vec3& centre, int count, const glm::vec3& glow, const glm::vec3& seam,
                                       float length, const ground_height& ground, visual_random& random);

} // namespace vessarine
