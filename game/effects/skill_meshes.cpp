/*
 * Builds the vertices and indices of beams, swing arcs and ground cracks. A beam takes two stages:
 * beam_polylines lays out the main line and its branches, bending them with zig_zag, and
 * beam_layer_geometry wraps fins around those lines, so several layers can share one shape. A
 * swing arc is shaped in a frame of its own, which swing_arc_frame places in the world. Cracks are
 * appended one after another to a single geometry. The random shapes depend on the order of the
 * draws, so adding or moving one changes what is drawn after it.
 */
#include "game/effects/skill_meshes.h"

#include "game/effects/beam_look.h"
#include "game/effects/effect_shading.h"
#include "game/effects/swing_look.h"
#include "game/effects/visual_random.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

const glm::vec3 up(0.0f, 1.0f, 0.0f);
const glm::vec3 black(0.0f);

} // namespace

void zig_zag(polyline& line, const glm::vec3& u, const glm::vec3& v, float amplitude, int halvings,
             visual_random& random, polyline& finer)
{
    for (int pass = 0; pass < halvings && line.size() >= 2; ++pass) {
        finer.clear();
        // A line of n points becomes 2n - 1, so five passes take 2 points to 3, 5, 9, 17 and 33.
        // Old points are copied unmoved, hence both ends stay where the caller put them.
        finer.reserve(2 * line.size() - 1);
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            finer.push_back(line[i]);
            // Two statements fix which draw comes first; inside one expression the order of the
            // two calls would be unspecified.
            const float r1 = random.signed_draw();
            const float r2 = random.signed_draw();
            finer.push_back((line[i] + line[i + 1]) * 0.5f + (r1 * v + r2 * u) * amplitude);
        }
        finer.push_back(line.back());
        line.swap(finer);
        amplitude *= 0.5f;
    }
}

void beam_polylines(const glm::vec3& from, const glm::vec3& to, const beam_look& look, visual_random& random,
                    beam_lines& out)
{
    // Reset before the length test, so that a beam that is too short leaves no lines of an earlier
    // one in view().
    out.count = 0;
    const float length = glm::length(to - from);
    if (length < 0.05f)
        return;
    // The next line of the beam, emptied; adding one may move the lines before it.
    const auto next_line = [&out]() -> polyline& {
        if (out.count == out.lines.size())
            out.lines.emplace_back();
        polyline& line = out.lines[out.count++];
        line.clear();
        return line;
    };
    polyline& main = next_line();
    main.push_back(from);
    main.push_back(to);
    const glm::vec3 d = (to - from) / length;
    const direction_basis across = basis_from_direction(d);
    if (look.jitter > 0.0f)
        zig_zag(main, across.u, across.v, look.jitter * length, 5, random, out.finer);

    for (int b = 0; b < look.branches; ++b) {
        // The main line is looked up again in every pass, because next_line may have moved it; the
        // reference main must not be used once a branch has been added.
        const std::vector<polyline>& lines = out.lines;
        const std::size_t n = lines[0].size();
        // Without jitter the main line has 2 points, so the loop ends here before using a draw.
        if (n < 5)
            break;
        // Picks the point where the branch leaves: with 33 points a draw of 0 gives point 4 and a
        // draw of 0.5 gives 0.375 * 32 = 12.
        const auto k = static_cast<std::size_t>((random.draw() * 0.45f + 0.15f) * static_cast<float>(n - 1));
        const float r1 = random.signed_draw();
        const float r2 = random.signed_draw();
        // The 0.75 d part makes the branch lean forward. With u and v at right angles to d it also
        // keeps the sum from being zero, which normalize cannot handle.
        const glm::vec3 direction = glm::normalize(0.8f * (r1 * across.v + r2 * across.u) + 0.75f * d);
        const glm::vec3 start = lines[0][k];
        const glm::vec3 end = start + direction * (random.draw() * 0.2f + 0.15f) * length;
        polyline& branch = next_line();
        branch.push_back(start);
        branch.push_back(end);
        const float branch_length = glm::length(end - start);
        if (branch_length >= 0.0001f) {
            const direction_basis side = basis_from_direction((end - start) / branch_length);
            zig_zag(branch, side.u, side.v, look.jitter * 1.4f * branch_length, 3, random, out.finer);
        }
    }
}

effect_geometry beam_layer_geometry(std::span<const polyline> lines, const glm::vec3& colour, float width)
{
    effect_geometry g;
    std::size_t points = 0;
    for (const polyline& line : lines)
        points += line.size();
    g.vertices.reserve(5 * points);
    g.indices.reserve(3 * 16 * points);
    for (std::size_t s = 0; s < lines.size(); ++s) {
        const polyline& line = lines[s];
        const std::size_t n = line.size();
        if (n < 2)
            continue;
        // The first polyline is taken as the main line, so the order from beam_polylines matters.
        // With width 0.2 its half-width goes from 0.1 to 0.07, a branch's from 0.055 to 0.0055.
        const float taper = s == 0 ? 0.3f : 0.9f;
        const float w = s == 0 ? width : 0.55f * width;
        // One basis serves the whole line, so the fins do not twist at its bends. The two ends
        // must differ, or there is no direction to normalize.
        const direction_basis across = basis_from_direction(glm::normalize(line.back() - line.front()));
        const auto first = static_cast<std::uint32_t>(g.vertices.size());
        for (std::size_t i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n - 1);
            const float h = w * 0.5f * (1.0f - taper * t);
            const glm::vec3& p = line[i];
            g.add_vertex(p, up, colour, 0.5f, t);
            g.add_vertex(p + h * across.u, up, black, 0.0f, t);
            g.add_vertex(p - h * across.u, up, black, 1.0f, t);
            g.add_vertex(p + h * across.v, up, black, 0.0f, t);
            g.add_vertex(p - h * across.v, up, black, 1.0f, t);
            if (i == 0)
                continue;
            // A point takes five vertices, counted from where this line starts in the shared
            // buffer: c0 and c1 are the centres of two neighbouring points, and k picks one of the
            // four fin edges.
            const std::uint32_t c0 = first + 5 * static_cast<std::uint32_t>(i - 1);
            const std::uint32_t c1 = c0 + 5;
            for (std::uint32_t k = 1; k <= 4; ++k) {
                g.add_both_sides(c0, c0 + k, c1 + k);
                g.add_both_sides(c0, c1 + k, c1);
            }
        }
    }
    return g;
}

glm::mat4 swing_arc_frame(const glm::vec3& origin, const glm::vec3& facing, float tilt_degrees)
{
    glm::vec3 forward(facing.x, 0.0f, facing.z);
    const float length = glm::length(forward);
    forward = length < 0.0001f ? glm::vec3(0.0f, 0.0f, 1.0f) : forward / length;
    const glm::vec3 side = glm::cross(up, forward);
    const float tilt = glm::radians(tilt_degrees);
    // At a tilt of 0 the frame stays level; at 90 degrees rolled_side becomes -up, so the bright
    // +x end of the arc points straight down.
    const glm::vec3 rolled_up = std::cos(tilt) * up + std::sin(tilt) * side;
    const glm::vec3 rolled_side = std::cos(tilt) * side - std::sin(tilt) * up;
    glm::mat4 frame(1.0f);
    frame[0] = glm::vec4(rolled_side, 0.0f);
    frame[1] = glm::vec4(rolled_up, 0.0f);
    frame[2] = glm::vec4(forward, 0.0f);
    frame[3] = glm::vec4(origin, 1.0f);
    return frame;
}

effect_geometry swing_arc_geometry(const swing_look& look)
{
    constexpr int samples = 29;
    effect_geometry g;
    g.vertices.reserve(6 * samples);
    g.indices.reserve(3 * 20 * (samples - 1));
    const float arc = glm::radians(look.arc_degrees);
    const float reach = look.reach;
    for (int i = 0; i < samples; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(samples - 1);
        const float a = (t - 0.5f) * arc;
        const glm::vec3 direction(std::sin(a), 0.0f, std::cos(a));
        // sin(pi t) comes out a hair below 0 at t = 1 in floats; the ends have no width.
        const float w = look.width * std::pow(std::max(0.0f, std::sin(glm::pi<float>() * t)), 0.7f);
        const float c = 0.3f + 0.7f * t;
        const glm::vec3 edge = reach * direction;
        // The order of these six vertices is what the index table below relies on. With reach 2
        // and w = 1 they lie at 2, 2.18, 1.7 and 1 from the origin, the last two 0.35 above and
        // below the edge.
        g.add_vertex(edge, up, look.edge_colour * c, 0.0f, t);
        g.add_vertex((reach + 0.18f * w) * direction, up, black, 0.0f, t);
        g.add_vertex((reach - 0.3f * w) * direction, up, look.inner_colour * c, 0.5f, t);
        g.add_vertex((reach - w) * direction, up, black, 1.0f, t);
        g.add_vertex(edge + glm::vec3(0.0f, 0.35f * w, 0.0f), up, black, 0.0f, t);
        g.add_vertex(edge - glm::vec3(0.0f, 0.35f * w, 0.0f), up, black, 1.0f, t);
    }
    // Numbers 0 to 5 are one sample, 6 to 11 the next. Two triangles fill each of the strips 0-1,
    // 0-2, 2-3, 0-4 and 0-5 between them.
    static const std::uint32_t pairs[10][3] = {{0, 6, 7}, {0, 7, 1},  {0, 6, 8},  {0, 8, 2},  {2, 8, 9},
                                               {2, 9, 3}, {0, 6, 10}, {0, 10, 4}, {0, 6, 11}, {0, 11, 5}};
    for (std::uint32_t i = 0; i + 1 < samples; ++i) {
        const std::uint32_t o = 6 * i;
        for (const auto& t : pairs)
            g.add_both_sides(o + t[0], o + t[1], o + t[2]);
    }
    return g;
}

void append_crack(effect_geometry& geometry, glm::vec2 start, float angle, float length, float width,
                  const glm::vec3& glow, const glm::vec3& seam, const glm::vec3& centre, const ground_height& ground,
                  visual_random& random)
{
    constexpr int points = 6;
    // Indices count from here, since the geometry may already hold other cracks.
    const auto first = static_cast<std::uint32_t>(geometry.vertices.size());
    const auto at = [&](glm::vec2 p) {
        // The ground is asked at the world position, then centre.y is taken off because the
        // vertices are relative to centre. Without a ground function the crack lies flat.
        const float y = ground ? ground(centre.x + p.x, centre.z + p.y) - centre.y + 0.03f : 0.03f;
        return glm::vec3(p.x, y, p.y);
    };
    glm::vec2 p = start;
    for (int i = 0; i < points; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(points - 1);
        // With width 0.07 this is 0.08 at the first point, 0.052 at the third and 0.01 at the
        // last, so the tip keeps some width.
        const float half_width = (1.0f - t) * width + 0.01f;
        const float b = 1.0f - 0.6f * t;
        const glm::vec2 n = glm::vec2(-std::sin(angle), std::cos(angle)) * half_width;
        geometry.add_vertex(at(p + 2.4f * n), up, black, 0.0f, t);
        geometry.add_vertex(at(p + 0.5f * n), up, glow * b, 0.25f, t);
        geometry.add_vertex(at(p), up, seam * b, 0.5f, t);
        geometry.add_vertex(at(p - 0.5f * n), up, glow * b, 0.75f, t);
        geometry.add_vertex(at(p - 2.4f * n), up, black, 1.0f, t);
        // Five steps join six points. The last point is followed by a step and two draws as well;
        // leaving those out would shift the draws of the next crack.
        p += glm::vec2(std::cos(angle), std::sin(angle)) * (length / 5.0f);
        const float r1 = random.draw();
        const float r2 = random.draw();
        const float turn = r2 * 0.35f + 0.25f;
        angle += r1 < 0.5f ? -turn : turn;
    }
    for (std::uint32_t i = 0; i + 1 < points; ++i) {
        const std::uint32_t o = first + 5 * i;
        for (std::uint32_t k = 0; k < 4; ++k) {
            geometry.add_both_sides(o + k, o + k + 5, o + k + 6);
            geometry.add_both_sides(o + k, o + k + 6, o + k + 1);
        }
    }
}

effect_geometry ground_cracks_geometry(const glm::vec3& centre, int count, const glm::vec3& glow, const glm::vec3& seam,
                                       float length, const ground_height& ground, visual_random& random)
{
    effect_geometry g;
    // One draw turns the whole star. It is used up even when count is 0 and the result is empty.
    const float base = random.draw() * glm::two_pi<float>();
    for (int i = 0; i < count; ++i) {
        // The cracks share the circle in equal slices, each shifted a little within its own: with
        // 6 cracks a slice is 60 degrees, and a draw of 0.5 shifts by 9.
        const float a =
            (static_cast<float>(i) + random.draw() * 0.3f) * glm::two_pi<float>() / static_cast<float>(count) + base;
        const float l = length * (random.draw() * 0.4f + 0.6f);
        const glm::vec2 start = 0.25f * glm::vec2(std::cos(a), std::sin(a));
        append_crack(g, start, a, l, 0.07f, glow, seam, centre, ground, random);
        if (random.draw() < 0.7f) {
            const float f = random.draw() * 0.3f + 0.35f;
            const float side = random.draw() < 0.5f ? -1.0f : 1.0f;
            const float branch_angle = a + side * (random.draw() * 0.4f + 0.5f);
            append_crack(g, start + glm::vec2(std::cos(a), std::sin(a)) * l * f, branch_angle, 0.45f * l, 0.04f, glow,
                         seam, centre, ground, random);
        }
    }
    return g;
}

} // namespace vessarine
