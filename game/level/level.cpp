/*
 * Answers the game's questions about a level record: whether a point is under water, whether a
 * side may enter, which spawn point to use and which id is still free. The calls read the record's
 * lists and change nothing in it, so a returned spawn pointer lasts only while the spawns vector
 * stays as it is.
 */
#include "game/level/level.h"

#include "engine/console.h"

#include <cmath>
#include <set>

namespace vessarine {

bool level::water_area::contains(float x, float z, float y, float* depth) const
{
    // The surface lies at the area's height; a point at or above it is dry.
    const float below = position.y - y;
    // Written as a negated test so that a NaN height counts as dry too.
    if (!(below > 0))
        return false;
    const float dx = x - position.x;
    const float dz = z - position.z;
    bool inside = false;
    if (shape != area_shape::circle) {
        // The offset is turned into the rectangle's own axes. At facing 90, c is 0 and s is 1, so
        // size.x is measured along world z.
        const float a = facing * 0.017453292f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        inside = std::fabs(dx * c - dz * s) <= 0.5f * size.x && std::fabs(dx * s + dz * c) <= 0.5f * size.y;
    } else {
        inside = dx * dx + dz * dz <= radius * radius;
    }
    if (inside && depth)
        *depth = below;
    return inside;
}

bool level::admits_side(const std::string& side) const
{
    if (factions.empty())
        return true;
    for (const std::string& entry : factions) {
        if (entry == side)
            return true;
    }
    return false;
}

const level::spawn_point* level::find_spawn_by_id(const std::string& id) const
{
    for (const spawn_point& spawn : spawns) {
        if (spawn.id == id)
            return &spawn;
    }
    return nullptr;
}

const level::spawn_point* level::find_spawn(const std::string& side) const
{
    if (spawns.empty())
        return nullptr;
    for (const spawn_point& spawn : spawns) {
        // An empty side must not match a neutral spawn here; it gets one from the second pass.
        if (!spawn.faction.empty() && spawn.faction == side)
            return &spawn;
    }
    for (const spawn_point& spawn : spawns) {
        if (spawn.faction.empty())
            return &spawn;
    }
    zorl::console_red(
        {"level:", name, "has no spawn for", side.empty() ? "nobody" : side, "-- falling back to", spawns.front().id});
    return &spawns.front();
}

std::string level::make_unique_id(const std::string& prefix) const
{
    std::set<std::string> taken;
    const auto collect = [&taken](const auto& things) {
        for (const auto& thing : things)
            taken.insert(thing.id);
    };
    collect(spawns);
    collect(props);
    collect(monster_slots);
    collect(npcs);
    collect(statues);
    collect(water);
    collect(lights);
    collect(portals);
    collect(music);
    collect(blockers);
    // The taken set is finite, so the loop ends. With gate_1 and gate_3 taken, the prefix gate
    // gives gate_2.
    for (unsigned long long n = 1;; ++n) {
        std::string candidate = prefix + "_" + std::to_string(n);
        if (!taken.count(candidate))
            return candidate;
    }
}

} // namespace vessarine
