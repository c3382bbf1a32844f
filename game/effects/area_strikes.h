// vessarine::area_strikes: the visuals of spells that strike an area, shared by the
// world-event handler and the casting visuals: the projectile of a ground-area spell
// that falls onto its point and explodes in fire, waves of lightning onto the enemies
// inside a circle, flickering plasma arcs over a circle, and the ring of thorns that
// void tendrils raise. Play builds one over the world's units, the effect manager
// (whose ground height is the terrain's), the spell particles and the flights, all of
// which outlive it. It keeps no state of its own beyond the two random states below.
// Main thread only.
#pragma once

#include "game/effects/particle_look.h"
#include "game/effects/visual_random.h"

#include <glm/vec3.hpp>

#include <memory>
#include <string>

namespace vessarine {

class effect_manager;
class flights;
class spell_particles;
class unit;
class world_units;

class area_strikes {
public:
    // At most this many units are struck by one wave of lightning.
    static constexpr std::size_t lightning_target_limit = 30;

    area_strikes(const world_units& units, effect_manager& effects, spell_particles& particles, flights& flying);

    // A projectile falls from 36 m up, from the caster's side, onto target over the
    // skill's lands_after seconds (0.6 when it has none) and a fire explosion of radius
    // metres plays at target when it lands; its burning disc lasts lifetime seconds.
    void area_launch(const std::string& spell_id, const glm::vec3& target, float radius, const glm::vec3& from,
                     float lifetime);
    // waves (at least 1) of lightning beams from the sky onto the living units within
    // radius metres of point on the ground (the caster's enemies when a caster is
    // given; at most 30), or onto point itself when there are none. Waves come 0.9 s
    // apart from alternating sides; the targets of a wave follow each other over 0.6 s.
    void strike_with_lightning(const glm::vec3& point, const std::shared_ptr<unit>& caster, const std::string& spell_id,
                               int waves, float radius);
    // 0.2 R^2 arcs (12..110) flickering over the circle, spread over duration seconds
    // (1..4), each laid 0.25 m above the ground.
    void plasma_arcs(const glm::vec3& centre, float radius, float duration);
    // Seven violet thorns leaning in around the centre and a burst of the look at it.
    void void_tendril_ring(const glm::vec3& centre, const particle_look& look);

    // Process-wide, never reseeded.
    static inline visual_random plasma_random{90210};
    static inline visual_random tendril_random{7331};

private:
    glm::vec3 on_ground(const glm::vec3& point) const;

    const world_units& units_;
    effect_manager& effects_;
    spell_particles& particles_;
    flights& flights_;
};

// The straight-line distance between two points (metres).
float distance(const glm::vec3& a, const glm::vec3& b);
// The vector divided by its length; callers pass vectors longer than 0.05.
glm::vec3 normalised(const glm::vec3& v);

} // namespace vessarine
