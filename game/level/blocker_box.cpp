/*
 * Keeps a circle on the ground out of blockers and tests rays against them. Both functions turn
 * positions by the box's yaw into its own axes, where the sides are straight limits. They read
 * different fields: pushing uses the footprint or trunk radius in x and z, while the ray uses the
 * half extents, offset, bottom and height, so one blocker can have two different shapes.
 */
#include "game/level/blocker_box.h"

#include "engine/scene/camera.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vessarine {

namespace {

constexpr float radians_per_degree = 0.017453292f;

// Narrows [tmin, tmax] by the slab |origin + t * direction| <= half; false on a miss.
bool slab(float origin, float direction, float half, float& tmin, float& tmax)
{
    // A ray almost parallel to the slab would divide by nearly zero; it can pass only if it
    // already starts between the two planes.
    if (std::abs(direction) < 0.000001f)
        return std::abs(origin) <= half;
    float t1 = (-half - origin) / direction;
    float t2 = (half - origin) / direction;
    if (t1 > t2)
        std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    return tmin <= tmax;
}

} // namespace

glm::vec3 push_out_of_blockers(const std::vector<blocker_box>& list, glm::vec3 p, float r)
{
    // Each pass resolves the deepest overlap alone, since leaving one blocker can mean entering
    // another, and then looks again. Eight passes bound the work where neighbours push back and
    // forth.
    for (int pass = 0; pass < 8; ++pass) {
        const blocker_box* deepest = nullptr;
        float depth = 0.0f;
        float best_lx = 0.0f, best_lz = 0.0f, best_ex = 0.0f, best_ez = 0.0f, best_s = 0.0f, best_c = 1.0f;
        for (const blocker_box& b : list) {
            // A blocker without a positive footprint does not push, even if it has a trunk radius.
            if (b.footprint_x <= 0.0f || b.footprint_z <= 0.0f)
                continue;
            const float dx = p.x - b.position.x;
            const float dz = p.z - b.position.z;
            // A positive trunk radius replaces the rectangle with a circle, so yaw does not
            // matter.
            if (b.trunk_radius > 0.0f) {
                const float d = std::sqrt(dx * dx + dz * dz);
                if (r + b.trunk_radius > d && r + b.trunk_radius - d > depth) {
                    depth = r + b.trunk_radius - d;
                    deepest = &b;
                }
                continue;
            }
            const float a = b.yaw * radians_per_degree;
            const float s = std::sin(a), c = std::cos(a);
            const float lx = c * dx - s * dz;
            const float lz = s * dx + c * dz;
            // Growing the box by the radius lets the circle be treated as a point; the grown
            // corners stay square.
            const float ex = b.footprint_x + r;
            const float ez = b.footprint_z + r;
            if (std::abs(lx) < ex && std::abs(lz) < ez) {
                const float penetration = std::min(ez - std::abs(lz), ex - std::abs(lx));
                if (penetration > depth) {
                    depth = penetration;
                    deepest = &b;
                    best_lx = lx, best_lz = lz, best_ex = ex, best_ez = ez, best_s = s, best_c = c;
                }
            }
        }
        if (!deepest)
            break;

        const blocker_box& b = *deepest;
        if (b.trunk_radius > 0.0f) {
            const float dx = p.x - b.position.x;
            const float dz = p.z - b.position.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            // At the very centre there is no direction to divide out, so the push goes along +x.
            float ux = 1.0f, uz = 0.0f;
            if (d > 0.0001f) {
                ux = dx / d;
                uz = dz / d;
            }
            p.x = b.position.x + ux * (b.trunk_radius + r);
            p.z = b.position.z + uz * (b.trunk_radius + r);
            continue;
        }
        float lx = best_lx, lz = best_lz;
        // With extents 2 and 3 and a local point at x 1.5, z 1, the gaps are 0.5 and 2, so x moves
        // to 2 and z stays.
        if (best_ez - std::abs(lz) > best_ex - std::abs(lx))
            lx = lx < 0.0f ? -best_ex : best_ex; // out along the box's x is shorter
        else
            lz = lz < 0.0f ? -best_ez : best_ez; // a tie goes to z
        // The inverse of the rotation above, back to world axes; p.y is left as it came.
        p.x = b.position.x + best_c * lx + best_s * lz;
        p.z = b.position.z - best_s * lx + best_c * lz;
    }
    return p;
}

// best carries the nearest hit so far in and out, in multiples of the ray direction's length, so
// testing boxes in turn with one variable leaves the closest.
bool ray_hits_blocker(const blocker_box& box, const zorl::ray& ray, float& best)
{
    if (box.half_x <= 0.0f || box.half_z <= 0.0f || box.height <= 0.0f)
        return false;
    // The offset is added in world axes, not turned by yaw, and the height comes from bottom, not
    // position.y.
    const glm::vec3 centre(box.position.x + box.offset_x, box.bottom + box.height * 0.5f,
                           box.position.z + box.offset_z);
    const float a = box.yaw * radians_per_degree;
    const float s = std::sin(a), c = std::cos(a);
    const glm::vec3 q = ray.origin - centre;
    const glm::vec3 v = ray.direction;
    const glm::vec3 o_local(c * q.x - s * q.z, q.y, s * q.x + c * q.z);
    const glm::vec3 v_local(c * v.x - s * v.z, v.y, s * v.x + c * v.z);
    float tmin = 0.0f, tmax = best;
    if (!slab(o_local.x, v_local.x, box.half_x, tmin, tmax) ||
        !slab(o_local.y, v_local.y, box.height * 0.5f, tmin, tmax) ||
        !slab(o_local.z, v_local.z, box.half_z, tmin, tmax))
        return false;
    // A ray that starts inside the box keeps tmin at 0 and counts as no hit.
    if (tmin > 0.0f && tmin < best) {
        best = tmin;
        return true;
    }
    return false;
}

} // namespace vessarine
