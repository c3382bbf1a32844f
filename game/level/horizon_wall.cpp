/*
 * Generates the wall in stages: the layout places the edges and marks the gate, each edge is
 * filled with parts, and the parts become meshes. An edge's gate_at carries the gate from layout
 * to building, where a negative value means a side without one. The ground comes in as a height
 * function, so the geometry can be built without a terrain object; build_horizon_wall wraps the
 * real terrain in one and runs all the stages.
 */
#include "game/level/horizon_wall.h"

#include "engine/terrain/terrain_3d.h"
#include "game/level/palisade.h"
#include "game/level/wall_parts.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace vessarine {

namespace {

using namespace wall_parts;

const glm::vec3 stone(0.46f, 0.45f, 0.47f);
const glm::vec3 stone_odd(0.4324f, 0.423f, 0.4418f);
const glm::vec3 stone_cap(0.483f, 0.4725f, 0.4935f);
const glm::vec3 dark_stone(0.36f, 0.35f, 0.38f);
const glm::vec3 dark_stone_odd(0.3384f, 0.329f, 0.3572f);
const glm::vec3 dark_stone_cap(0.378f, 0.3675f, 0.399f);
const glm::vec3 roof_blue(0.12f, 0.2f, 0.48f);
const glm::vec3 roof_blue_odd(0.108f, 0.18f, 0.432f);
const glm::vec3 gold(0.86f, 0.68f, 0.3f);
const glm::vec3 pole_wood(0.16f, 0.15f, 0.14f);
const glm::vec3 opening_dark(0.09f, 0.07f, 0.06f);

// A point along the side with its ground height and inward normal.
struct spot {
    glm::vec3 p; // on the line, y 0
    glm::vec3 d; // along the side
    glm::vec3 n; // towards the middle of the level
    float h;     // ground height there
};

spot spot_at(const wall_edge& side, const ground_height& height_at, float t)
{
    const auto [p, d] = point_along(side, t);
    return {p, d, inward_normal(p, d), height_at(p.x, p.z)};
}

// A pennant of cloth hanging from the pole top P0 along the side.
void pennant(scenery_geometry& g, const glm::vec3& p0, const glm::vec3& d, float fly, float tip, float drop, float foot,
             const glm::vec3& colour)
{
    // The corners run in order around the outline: pole top, far top, far bottom, then back to the
    // pole foot below the start.
    const glm::vec3 cloth[4] = {p0, p0 + d * fly, p0 + d * tip - glm::vec3(0.0f, drop, 0.0f),
                                p0 - glm::vec3(0.0f, foot, 0.0f)};
    both_sides(g, cloth, colour);
}

void stone_tower(scenery_geometry& g, const spot& at, float wall_height, int i)
{
    const float k = 0.95f + 0.1f * scenery_hash(at.p.z, at.p.x);
    const glm::vec3 axis(at.p.x, 0.0f, at.p.z);
    const float y0 = at.h - 8.0f;
    // The 8 cancels the sunken base, so the top stands 1.6 wall heights above the ground: 32 for a
    // wall of 20.
    const float y1 = y0 + 1.6f * wall_height + 8.0f;
    ring(g, axis, 12, 9.0f, 0.0f, y0, y1, k * dark_stone, k * dark_stone * 0.94f, true, k * dark_stone_cap,
         (y0 + y1) * 0.5f);
    ring(g, axis, 12, 10.0f, 0.0f, y1, y1 + 2.5f, stone, stone_odd, true, stone_cap, y1 + 1.25f);
    cone(g, axis, 12, 10.6f, 15.0f, y1 + 2.5f, y1 + 15.5f, roof_blue, roof_blue_odd, y1 + 6.4f);
    // Even towers fly a pennant, gold when i divides by 4 and blue otherwise. The pole starts 0.5
    // below the roof's tip and ends at y1 + 21, where the cloth hangs.
    if (i % 2 == 0) {
        g.add_box({at.p.x, y1 + 15.0f, at.p.z}, pole_wood, across(at.d), 0.5f, 0.5f, 6.0f);
        pennant(g, {at.p.x, y1 + 21.0f, at.p.z}, at.d, 5.0f, 4.0f, 1.5f, 2.75f, i % 4 == 0 ? gold : roof_blue);
    }
}

void stone_gate_tower(scenery_geometry& g, const spot& at, float wall_height)
{
    const glm::vec3 axis(at.p.x, 0.0f, at.p.z);
    const float y0 = at.h - 8.0f;
    const float y1 = y0 + 1.9f * wall_height + 8.0f;
    // One facet of the 14-sided tower in degrees; the roof takes half of it, as the 12-sided
    // stone_tower roof takes 15 of its 30.
    const float step = 360.0f / 14.0f;
    ring(g, axis, 14, 9.0f, 0.0f, y0, y1, stone, stone_odd, true, stone_cap, (y0 + y1) * 0.5f);
    ring(g, axis, 14, 10.0f, 0.0f, y1, y1 + 3.0f, dark_stone, dark_stone_odd, true, dark_stone_cap, y1 + 1.5f);
    cone(g, axis, 14, 11.0f, 0.5f * step, y1 + 3.0f, y1 + 20.0f, roof_blue, roof_blue_odd, y1 + 8.1f);
    g.add_box({at.p.x, y1 + 20.0f, at.p.z}, pole_wood, across(at.d), 0.5f, 0.5f, 8.0f);
    pennant(g, {at.p.x, y1 + 28.0f, at.p.z}, at.d, 7.0f, 5.6f, 2.1f, 3.85f, gold);
}

} // namespace

std::vector<wall_edge> horizon_wall_layout(const struct level::horizon_wall& settings, float terrain_size)
{
    if (!settings.present)
        return {};
    const float half = terrain_size * 0.5f - settings.inset;
    // Written as negated comparisons so that a size that is not a number is refused too.
    if (!(half > 10.0f) || !(half * 2.0f <= max_wall_side))
        return {};
    std::vector<wall_edge> edges = square_ring(half);

    glm::vec3 g(0.0f);
    if (settings.gate == "north")
        g = {0.0f, 0.0f, -1.0f};
    else if (settings.gate == "south")
        g = {0.0f, 0.0f, 1.0f};
    else if (settings.gate == "east")
        g = {1.0f, 0.0f, 0.0f};
    else if (settings.gate == "west")
        g = {-1.0f, 0.0f, 0.0f};
    else
        return edges;

    // Below any possible score, so the first sample is always taken.
    float best = -2.0f;
    wall_edge* gate_edge = nullptr;
    float gate_t = -1.0f;
    for (wall_edge& edge : edges) {
        const float length = edge_length(edge);
        for (int i = 0; static_cast<float>(i) * 4.0f <= length; ++i) {
            const float t = static_cast<float>(i) * 4.0f;
            const glm::vec3 q = point_along(edge, t).first;
            // Scaled to length 1, the score depends only on direction from the centre: 1 in the
            // middle of the facing side, about 0.71 at its corners. With half 480 the sample at t
            // = 480 wins. On equal scores the earlier sample stays.
            const float score = glm::dot(q / glm::length(q), g);
            if (score > best) {
                best = score;
                gate_edge = &edge;
                gate_t = t;
            }
        }
    }
    if (gate_edge)
        gate_edge->gate_at = gate_t;
    return edges;
}

void build_stone_side(const struct level::horizon_wall& settings, const ground_height& height_at, const wall_edge& side,
                      const glm::vec3& origin, scenery_geometry& lit)
{
    // Parts are added in world positions; this marks where the side's own begin, so that
    // relative_to leaves earlier content of lit alone.
    const std::size_t first = lit.vertices.size();
    const float length = edge_length(side);
    const float wall_height = settings.height;
    const bool has_gate = side.gate_at >= 0.0f;

    // Wall blocks, each with two merlons on its inner half.
    for (int i = 0; static_cast<float>(i) * 8.0f < length; ++i) {
        // The clamp keeps the last centre on the side: at length 98 it is 98, not 100.
        const float c = std::min(static_cast<float>(i) * 8.0f + 4.0f, length);
        if (has_gate && std::abs(c - side.gate_at) < 14.0f)
            continue;
        const spot at = spot_at(side, height_at, c);
        const float k = 0.95f + 0.1f * scenery_hash(at.p.x, at.p.z);
        // Blocks are 8.6 long at a spacing of 8, so neighbours overlap. Each stands at one ground
        // height, and the 8 units below ground cover gaps on a slope.
        lit.add_box({at.p.x, at.h - 8.0f, at.p.z}, k * stone, at.d, 8.6f, 5.0f, wall_height + 8.0f);
        for (const float a : {-2.9f, 1.5f}) {
            glm::vec3 base = at.p + at.d * a + at.n * 1.9f;
            base.y = at.h + wall_height;
            lit.add_box(base, stone, at.d, 2.2f, 1.2f, 2.42f);
        }
    }

    // Towers from the side's start to its end, so each corner carries one of each side.
    const int count = tower_count(length, settings.tower_every);
    for (int i = 0; i <= count; ++i) {
        const float t = static_cast<float>(i) * length / static_cast<float>(count);
        // Wider than the 14 for blocks because the gate towers stand 17 to either side. A skipped
        // tower still uses up its i, so the pennant pattern does not shift.
        if (has_gate && std::abs(t - side.gate_at) < 24.0f)
            continue;
        stone_tower(lit, spot_at(side, height_at, t), wall_height, i);
    }

    if (has_gate) {
        stone_gate_tower(lit, spot_at(side, height_at, side.gate_at - 17.0f), wall_height);
        stone_gate_tower(lit, spot_at(side, height_at, side.gate_at + 17.0f), wall_height);
        const spot at = spot_at(side, height_at, side.gate_at);
        // The gateway is a solid dark box, not a hole. For a wall of 20 it ends 12.4 above the
        // ground, where the stone box over it begins and rises to 25, a quarter above the wall.
        lit.add_box(glm::vec3(at.p.x, at.h - 8.0f, at.p.z) + at.n * 0.5f, opening_dark, at.d, 28.0f, 4.0f,
                    8.0f + 0.62f * wall_height);
        lit.add_box({at.p.x, at.h + 0.62f * wall_height, at.p.z}, stone, at.d, 30.0f, 7.0f,
                    1.25f * wall_height - 0.62f * wall_height);
    }
    relative_to(lit, first, origin);
}

std::vector<horizon_wall_side> build_horizon_wall_geometry(const struct level::horizon_wall& settings,
                                                           const ground_height& height_at, float terrain_size)
{
    const std::vector<wall_edge> edges = horizon_wall_layout(settings, terrain_size);
    std::vector<horizon_wall_side> sides(edges.size());
    const bool palisade = settings.style == "palisade";
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const wall_edge& edge = edges[i];
        const glm::vec3 m = point_along(edge, edge_length(edge) * 0.5f).first;
        horizon_wall_side& side = sides[i];
        // The origin uses the ground height at the side's middle, and the same value is passed to
        // the builder, so placing the mesh there restores the world positions.
        side.origin = {m.x, height_at(m.x, m.z), m.z};
        if (palisade)
            build_palisade_side(settings, height_at, edge, side.origin, side.lit, side.glow);
        else
            build_stone_side(settings, height_at, edge, side.origin, side.lit);
    }
    return sides;
}

horizon_wall_meshes build_horizon_wall(const struct level::horizon_wall& settings, const zorl::terrain_3d& terrain,
                                       float terrain_size)
{
    horizon_wall_meshes result;
    const ground_height height_at = [&terrain](float x, float z) { return terrain.height_at(x, z); };
    for (const horizon_wall_side& side : build_horizon_wall_geometry(settings, height_at, terrain_size)) {
        // A null mesh adds no entry, which keeps the promise that a placed_mesh holds one. The
        // stone style leaves glow untouched.
        if (auto mesh = make_scenery_mesh(side.lit, true, settings.haze))
            result.lit.push_back({std::move(mesh), side.origin});
        if (auto mesh = make_scenery_mesh(side.glow, false, settings.haze * 0.5f))
            result.glow.push_back({std::move(mesh), side.origin});
    }
    return result;
}

} // namespace vessarine
