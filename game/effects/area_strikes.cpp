/*
 * Works out where and when the parts of an area spell appear, and hands them to the effect
 * manager, the particles and the flights, which play them. Most timing is settled up front: a call
 * queues its beams and bursts with delays and returns, and nothing here runs per frame. Only the
 * falling projectile comes back later, through a callback at its landing. The two random states
 * are static, so what one call draws shifts the results of later calls on any instance.
 */
#include "game/effects/area_strikes.h"

#include "game/effects/beam_look.h"
#include "game/effects/effect_manager.h"
#include "game/effects/flight_look.h"
#include "game/effects/flights.h"
#include "game/effects/spell_particles.h"
#include "game/effects/spell_visuals.h"
#include "game/world/skills.h"
#include "game/world/unit.h"
#include "game/world/world_units.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vessarine {

using glm::vec3;

float distance(const vec3& a, const vec3& b) { return glm::length(a - b); }

vec3 normalised(const vec3& v) { return v / glm::length(v); }

area_strikes::area_strikes(const world_units& units, effect_manager& effects, spell_particles& particles,
                           flights& flying)
    : units_(units)
    , effects_(effects)
    , particles_(particles)
    , flights_(flying)
{
}

// Keeps x and z and takes the height from the effect manager, which is also given the point's own
// height.
vec3 area_strikes::on_ground(const vec3& point) const
{
    return {point.x, effects_.ground_height_at(point.x, point.z, point.y), point.z};
}

void area_strikes::area_launch(const std::string& spell_id, const vec3& target, float radius, const vec3& from,
                               float lifetime)
{
    const skill* found = find_skill(spell_id);
    const float falls = found && found->spell.lands_after > 0 ? found->spell.lands_after : 0.6f;
    const vec3 h{target.x - from.x, 0, target.z - from.z};
    const float across = glm::length(h);
    // Starts 16 m back towards the caster and 36 m up, a path of about 39.4 m; over 0.6 s that
    // makes a speed of about 66 m/s. When the caster is within 0.5 m horizontally there is no
    // useful direction, and dividing by across could fail at 0, so a fixed side is used.
    const vec3 start = across > 0.5f ? vec3(target.x - 16 * h.x / across, target.y + 36, target.z - 16 * h.z / across)
                                     : vec3(target.x, target.y + 36, target.z - 16);
    const float speed = distance(start, target) / falls;
    // Local references let the callback capture the two objects and not this, so it stays usable
    // if this object goes first. Both must still exist when the projectile lands.
    effect_manager& effects = effects_;
    spell_particles& particles = particles_;
    // The explosion plays at the point given now, not where the flight arrives.
    flights_.launch(
        start, [target]() -> std::optional<vec3> { return target; }, flight_look_for(spell_id), speed, falls + 1,
        [target, radius, lifetime, &effects, &particles](const vec3&, const vec3&) {
            spell_visuals::fire_impact(target, effects, particles, radius, lifetime);
        });
}

// Targets are gathered once and their positions copied, so later waves strike where the units
// stood at the time of the call, even if they have moved or died since.
void area_strikes::strike_with_lightning(const vec3& point, const std::shared_ptr<unit>& caster,
                                         const std::string& spell_id, int waves, float radius)
{
    const beam_look beam = beam_look_for(spell_id);
    const particle_look burst = particle_look_for(spell_id, 0.0f);

    std::vector<vec3> targets;
    for (const std::shared_ptr<unit>& member : units_.all()) {
        // The limit keeps the first 30 matches in the order of the unit list, not the nearest
        // ones.
        if (targets.size() >= lightning_target_limit)
            break;
        if (!member || !member->is_alive())
            continue;
        // Without a caster no side is checked, and any living unit in the circle is a target.
        if (caster && (member == caster || !caster->other_side(*member)))
            continue;
        const vec3 at = member->position();
        const float dx = at.x - point.x;
        const float dz = at.z - point.z;
        // Height is ignored, and a unit exactly on the edge counts.
        if (std::sqrt(dx * dx + dz * dz) <= radius)
            targets.push_back(at);
    }
    // Also keeps n above 0 for the division below.
    if (targets.empty())
        targets.push_back(point);

    const int wave_count = std::max(1, waves);
    const float n = static_cast<float>(targets.size());
    for (int i = 0; i < wave_count; ++i) {
        const float s = i % 2 == 0 ? 1.0f : -1.0f;
        for (std::size_t j = 0; j < targets.size(); ++j) {
            const vec3& t = targets[j];
            // Example with 3 targets: the last one of the second wave is struck at 0.9 + 0.6 * 2 /
            // 3 = 1.3 s. The burst shares the delay, so it appears with its beam.
            const float delay = 0.9f * static_cast<float>(i) + 0.6f * static_cast<float>(j) / n;
            effects_.add_beam({t.x + 2 * s, t.y + 24, t.z - s}, t, beam, delay);
            particles_.spawn_later(t + vec3(0, 1, 0), burst, delay);
        }
    }
}

void area_strikes::plasma_arcs(const vec3& centre, float radius, float duration)
{
    beam_look look;
    look.core_colour = {0.97f, 0.92f, 1.0f};
    look.glow_colour = {0.62f, 0.35f, 1.0f};
    look.core_width = 0.08f;
    look.glow_width = 0.7f;
    look.core_strength = 1.0f;
    look.glow_strength = 0.5f;
    look.jitter = 0.2f;
    look.branches = 2;
    look.lifetime = 0.35f;
    look.flicker = true;
    look.light_intensity = 3.5f;
    look.light_range = 7;

    // This is 0.2 times the radius squared: a radius of 15 gives 45 arcs, 5 gives 5 and is raised
    // to 12, and 25 gives 125 and is cut to 110.
    const long n = std::clamp(std::lround(45.0f * radius * radius / 225.0f), 12L, 110L); // halves away from zero
    const float spread = std::clamp(duration, 1.0f, 4.0f);
    const float edge = 0.95f * radius;
    for (long i = 0; i < n; ++i) {
        // Drawn in separate statements because C++ does not fix the order in which operands are
        // evaluated; this way each arc uses its five draws in the same order.
        const float d1 = plasma_random.draw();
        const float d2 = plasma_random.draw();
        const float d3 = plasma_random.draw();
        const float d4 = plasma_random.draw();
        const float d5 = plasma_random.draw();
        const float a = glm::two_pi<float>() * d1;
        // The square root spreads the starts evenly over the area; without it they would crowd at
        // the centre. A draw of 0.25 gives half of the greatest distance.
        const float r = 0.9f * radius * std::sqrt(d2);
        const vec3 from = centre + vec3(r * std::cos(a), 0, r * std::sin(a));
        const float b = glm::two_pi<float>() * d3;
        const float length = 3 + 4 * d4;
        vec3 to = from + vec3(length * std::cos(b), 0, length * std::sin(b));
        const float ox = to.x - centre.x;
        const float oz = to.z - centre.z;
        const float out = std::sqrt(ox * ox + oz * oz);
        // An end outside the circle is pulled in along its line to the centre, which shortens or
        // turns the arc. The heights are set later by on_ground.
        if (out > edge)
            to = vec3(centre.x + ox * edge / out, to.y, centre.z + oz * edge / out);
        const vec3 lift{0, 0.25f, 0};
        // Each arc has its own slot of spread / n seconds, and d5 shifts it within that slot. For
        // 40 arcs over 4 seconds a slot is 0.1 s.
        effects_.add_beam(on_ground(from) + lift, on_ground(to) + lift, look,
                          (d5 + static_cast<float>(i)) * spread / static_cast<float>(n));
    }
}

void area_strikes::void_tendril_ring(const vec3& centre, const particle_look& look)
{
    for (int k = 0; k < 7; ++k) {
        // One number serves twice: its value modulo 100 turns the thorn, and the bits from the
        // ninth up set its distance.
        const std::uint32_t r = tendril_random.next(); // the whole state, not a fraction
        // The shift is at most 99 / 160 of a seventh of the circle, about 32 of 51 degrees, so the
        // thorns keep their order and cannot meet.
        const float angle =
            (static_cast<float>(r % 100) / 160.0f + static_cast<float>(k)) * glm::two_pi<float>() / 7.0f;
        // Gives 0.9 to 1.494 m from the centre.
        const float away = static_cast<float>((r >> 8) % 100) / 100.0f * 0.6f + 0.9f;
        const vec3 point = centre + vec3(away * std::cos(angle), 0, away * std::sin(angle));
        // The direction from the thorn back to the centre, in degrees, with z negated.
        const float heading = glm::degrees(std::atan2(-(centre.z - point.z), centre.x - point.x));
        effects_.add_spikes(on_ground(point), {0.42f, 0.1f, 0.62f}, 1, heading, 2, 2.6f, 0.07f * static_cast<float>(k));
    }
    particles_.spawn(centre, look);
}

} // namespace vessarine
