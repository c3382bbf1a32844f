/*
 * Builds one side of a wooden wall as triangles: stakes, two rails, watchtowers and, where the
 * side has one, a gate with its own pair of towers. Distances along the side are turned by spot_at
 * into a point, the directions along and inwards, and the ground height there, and each part is
 * placed from those. Solid parts go to one geometry and the towers' fires to another. Everything
 * is made at world positions and then moved to the origin by group, so each vertex must belong to
 * exactly one group.
 */
#include "game/level/palisade.h"

#include "game/level/wall_parts.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

using namespace wall_parts;

const glm::vec3 iron_wood(0.16f, 0.15f, 0.14f);
// The odd colours are darker copies of their partners, 0.9 times here and 0.94 times for the
// lantern; the lantern's cap is 1.05 times brighter.
const glm::vec3 iron_wood_odd(0.144f, 0.135f, 0.126f);
const glm::vec3 trunk_wood(0.2f, 0.14f, 0.1f);
const glm::vec3 pole_wood(0.3f, 0.21f, 0.14f);
const glm::vec3 light_stake(0.3f, 0.21f, 0.14f);
const glm::vec3 dark_stake(0.2f, 0.14f, 0.1f);
const glm::vec3 lantern(0.84f, 0.8f, 0.68f);
const glm::vec3 lantern_odd(0.7896f, 0.752f, 0.6392f);
const glm::vec3 lantern_cap(0.882f, 0.84f, 0.714f);
const glm::vec3 middle_fire(1.0f, 0.85f, 0.45f);
const glm::vec3 outer_fire(1.0f, 0.55f, 0.18f);
const glm::vec3 banner_red(0.62f, 0.1f, 0.07f);
const glm::vec3 opening_dark(0.09f, 0.07f, 0.06f);

// The height is kept apart from the point: the parts below take x and z from p and set their own y
// from h.
struct spot {
    glm::vec3 p, d, n;
    float h;
};

spot spot_at(const palisade_side& on, float t)
{
    const auto [p, d] = point_along(on.side, t);
    return {p, d, inward_normal(p, d), on.height_at(p.x, p.z)};
}

// A four-sided spike standing on foot: corners at 45, 135, 225 and 315 degrees.
void spike(scenery_geometry& g, const glm::vec3& foot, float radius, float rise, float inside_rise)
{
    cone(g, foot, 4, radius, 45.0f, foot.y, foot.y + rise, iron_wood, iron_wood_odd, foot.y + inside_rise);
}

} // namespace

// The factor u scales most of the tower, with 1 for those along the wall and 1.3 at the gate. The
// distance t is measured along the side.
void add_watchtower(const palisade_side& on, float t, float u, bool banner)
{
    // The vertex counts on entry mark where this tower begins, so that the closing move leaves
    // earlier geometry alone.
    const std::size_t first_lit = on.lit.vertices.size();
    const std::size_t first_glow = on.glow.vertices.size();
    const spot at = spot_at(on, t);
    const float wall_height = on.settings.height;
    const glm::vec3 axis(at.p.x, 0.0f, at.p.z);
    // The foot is sunk 8 below the ground at the centre so that sloping ground shows no gap. The
    // trunk's length adds those 8 back: a wall height of 20 at u = 1 gives a trunk of 40, with its
    // top 32 above the ground.
    const float y0 = at.h - 8.0f;
    const float trunk = 8.0f + 1.6f * wall_height * u;
    const float y1 = y0 + trunk;
    const float y2 = y1 + 1.8f;
    scenery_geometry& lit = on.lit;

    lit.add_box({at.p.x, y0, at.p.z}, trunk_wood, at.d, 9.0f * u, 9.0f * u, trunk);
    lit.add_box({at.p.x, y1, at.p.z}, iron_wood, at.d, 9.0f * u + 3.0f, 9.0f * u + 3.0f, 1.8f);

    // The platform's half width is 4.5 u + 1.5, so the corner spikes stand half a unit in from its
    // edges.
    const float reach = (9.0f * u + 2.0f) * 0.5f;
    const float signs[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};
    for (const auto& sign : signs) {
        glm::vec3 foot = at.p + at.d * (sign[0] * reach) + at.n * (sign[1] * reach);
        foot.y = y2;
        spike(lit, foot, 0.8f * u, 6.0f * u, 1.8f * u);
    }

    // The stack goes on upwards from the platform's top at y2: a pole of 7 u, then the six-sided
    // lantern on its end.
    lit.add_box({at.p.x, y2, at.p.z}, pole_wood, at.d, 0.6f, 0.6f, 7.0f * u);
    const float y3 = y2 + 7.0f * u;
    ring(lit, axis, 6, 1.2f * u, 0.0f, y3, y3 + 1.6f * u, lantern, lantern_odd, true, lantern_cap, y3 + 0.8f * u);

    for (int k = 0; k < 3; ++k) {
        // Three fires stand 2.2 u apart along the wall, moved 1.5 u inwards from the pole. The
        // rise below gives the middle one 7 u and the outer two 5 u.
        const glm::vec3 centre = axis + at.d * (static_cast<float>(k - 1) * 2.2f * u) + at.n * (1.5f * u);
        const float rise = static_cast<float>(5 + 2 * (k % 2)) * u;
        const glm::vec3 colour = k == 1 ? middle_fire : outer_fire;
        cone(on.glow, centre, 5, 1.6f * u, 36.0f, y2, y2 + rise, colour, colour * 0.9f, y2 + 0.3f * rise);
    }

    if (banner) {
        // The trunk's inner face is 4.5 u from the axis, and the extra 0.2 keeps the cloth clear
        // of it. The banner starts 2 below the platform.
        glm::vec3 c = axis + at.n * (4.5f * u + 0.2f);
        const float top = y1 - 2.0f;
        const float bottom = top - 0.72f * wall_height * u;
        const glm::vec3 half = at.d * (2.7f * u);
        const glm::vec3 cloth[4] = {{c.x - half.x, top, c.z - half.z},
                                    {c.x + half.x, top, c.z + half.z},
                                    {c.x + half.x, bottom, c.z + half.z},
                                    {c.x - half.x, bottom, c.z - half.z}};
        both_sides(lit, cloth, banner_red);
    }
    // Each geometry has its own start index, as the two grow at different rates.
    relative_to(lit, first_lit, on.origin);
    relative_to(on.glow, first_glow, on.origin);
}

void build_palisade_side(const struct level::horizon_wall& settings, const ground_height& height_at,
                         const wall_edge& side, const glm::vec3& origin, scenery_geometry& lit, scenery_geometry& glow)
{
    const palisade_side on{settings, height_at, side, origin, lit, glow};
    // Parts are made at world positions and moved to the origin once each group is
    // done; the watchtowers move their own.
    std::size_t first_lit = lit.vertices.size();
    const float length = edge_length(side);
    const float wall_height = settings.height;
    // A negative gate_at means the side has no gate.
    const bool has_gate = side.gate_at >= 0.0f;

    // Stakes 1.35 apart, counted rather than summed so that a long side keeps its
    // spacing exact.
    if (length > 0.0f) {
        for (int i = 0; static_cast<float>(i) * 1.35f < length; ++i) {
            const float s = static_cast<float>(i) * 1.35f;
            // Leaves out 12 on either side of the gate's middle, the width of the 24 wide opening
            // made below.
            if (has_gate && std::abs(s - side.gate_at) < 12.0f)
                continue;
            const spot at = spot_at(on, s);
            const float r1 = scenery_hash(at.p.x, at.p.z);
            // Swapping the coordinates gives a second value from the same spot. The first sets
            // height, wood and point together; the second only varies the tint.
            const float r2 = scenery_hash(at.p.z, at.p.x);
            const float tint = 0.9f + 0.2f * r2;
            const glm::vec3 colour = tint * (r1 > 0.5f ? light_stake : dark_stake);
            // With a wall height of 20 and r1 = 0.5 the stake is 17.8 + 8 = 25.8 long and ends
            // 17.8 above the ground, before its point is added.
            const float stake = (0.78f + 0.22f * r1) * wall_height + 8.0f;
            const float y0 = at.h - 8.0f;
            const float y1 = y0 + stake;
            const glm::vec3 axis(at.p.x, 0.0f, at.p.z);
            ring(lit, axis, 4, 0.7f, 0.0f, y0, y1, colour, colour * 0.94f, false, colour, y0 + stake * 0.5f);
            const float point = 2.4f + 1.4f * r1;
            cone(lit, axis, 4, 0.72f, 45.0f, y1, y1 + point, colour, colour * 0.9f, y1 + 0.3f * point);
        }
    }

    // Two rails 0.9 inside the stake line.
    for (int i = 0; static_cast<float>(i) * 8.0f < length; ++i) {
        // Rails are centred every 8 but are 8.4 long, so neighbours overlap by 0.4. The last
        // centre is held to the side's end: a length of 18 gives 4, 12 and 18.
        const float c = std::min(static_cast<float>(i) * 8.0f + 4.0f, length);
        if (has_gate && std::abs(c - side.gate_at) < 14.0f)
            continue;
        const spot at = spot_at(on, c);
        glm::vec3 base = at.p + at.n * 0.9f;
        for (const float rise : {0.28f, 0.62f}) {
            base.y = at.h + rise * wall_height;
            lit.add_box(base, iron_wood, at.d, 8.4f, 0.8f, 1.2f);
        }
    }

    relative_to(lit, first_lit, origin);

    const int count = tower_count(length, settings.tower_every);
    // Both ends are included, so count gaps make count + 1 towers. A length of 300 with count 3
    // puts them at 0, 100, 200 and 300, with banners on the second and fourth.
    for (int i = 0; i <= count; ++i) {
        const float t = static_cast<float>(i) * length / static_cast<float>(count);
        // The gate's own towers stand 18 from its middle, so a regular one this close would crowd
        // them.
        if (has_gate && std::abs(t - side.gate_at) < 24.0f)
            continue;
        add_watchtower(on, t, 1.0f, i % 2 == 1);
    }

    if (has_gate) {
        // At 1.3 the trunk is 11.7 wide, so its inner face lies 12.15 from the gate's middle, just
        // outside the opening.
        add_watchtower(on, side.gate_at - 18.0f, 1.3f, true);
        add_watchtower(on, side.gate_at + 18.0f, 1.3f, true);
        // The start is taken again here because the towers have added vertices and moved them
        // already; the old index would move the whole side a second time.
        first_lit = lit.vertices.size();
        const spot at = spot_at(on, side.gate_at);
        // The opening is a dark box standing in the gap, not a hole. It is sunk 8 like the stakes
        // and shows 0.7 of the wall height.
        lit.add_box(glm::vec3(at.p.x, at.h - 8.0f, at.p.z) + at.n * 0.5f, opening_dark, at.d, 24.0f, 3.0f,
                    8.0f + 0.7f * wall_height);
        const float beam_y = at.h + 0.95f * wall_height;
        lit.add_box({at.p.x, beam_y, at.p.z}, iron_wood, at.d, 28.0f, 2.5f, 2.5f);
        // Nine spikes 3 apart stand on the beam's top, 2.5 above its base, and end 2 short of each
        // end of the 28 long beam.
        for (int a = -12; a <= 12; a += 3) {
            glm::vec3 foot = at.p + at.d * static_cast<float>(a);
            foot.y = beam_y + 2.5f;
            spike(lit, foot, 0.7f, 4.5f, 1.35f);
        }
        relative_to(lit, first_lit, origin);
    }
}

} // namespace vessarine
