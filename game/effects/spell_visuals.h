// vessarine::spell_visuals: what a skill looks like where it lands (the swing of a
// sword, a stab, an arrow's hit, a staff bolt, a shield's blow, the element-coloured
// impact of every other spell), the fire explosion of a dropped ground-area
// projectile, the whirlwind and the thunder clap. Free functions with no object of
// their own: every visual is a set of calls into the effect manager (flashes, discs,
// rings, ice, spikes, beams, swing arcs, cracks) and the spell particles. Called by
// the world-event handler, the casting visuals and the arrival callbacks of flights.
// Main thread only; the hook is read and called without a lock.
#pragma once

#include "game/effects/swing_look.h"
#include "game/effects/visual_random.h"

#include <glm/vec3.hpp>

#include <functional>
#include <string>

namespace vessarine {

class effect_manager;
class spell_particles;
struct element_colour_set;

namespace spell_visuals {

// Where a skill visual plays; built by the caller for one call.
struct skill_hit {
    glm::vec3 at{0.0f};     // where it lands: the target's body point, the arrival point, or ground + 1 m
    glm::vec3 ground{0.0f}; // the target's point on the ground: flashes, rings, cracks and ice go here
    float height = 1.8f;    // metres, the target's height; 1.8 for a ground point
    glm::vec3 from{0.0f};   // the caster's point, when has_from
    bool has_from = false;
    glm::vec3 direction{0.0f}; // unit, caster towards target; may be zero
};

// Called first by play_skill with the spell id and the hit's `at` (play installs one
// that plays the spell's land sound).
using hook_function = std::function<void(const std::string& spell_id, const glm::vec3& point)>;

// Replaces the process-wide hook; an empty function removes it.
void set_hook(hook_function hook);

// The skill visuals' own random state, shared by play_skill, crackle and whirlwind.
inline visual_random random{13579};

// Calls the hook, then shows the skill's visual: the row of its id when one matches
// exactly, else the impact of its element (big when its cast time is 1 s or more).
void play_skill(const std::string& spell_id, const skill_hit& hit, effect_manager& effects, spell_particles& particles);
// A fire explosion on the ground at point over radius metres; the burning disc lasts
// lifetime seconds.
void fire_impact(const glm::vec3& point, effect_manager& effects, spell_particles& particles, float radius,
                 float lifetime);
// Three spinning blade arcs about the point and a ring on the ground.
void whirlwind(const glm::vec3& point, effect_manager& effects, float radius);
// Seven cracks, two rings and a flash: a ground slam at the point.
void thunder_clap(const glm::vec3& point, effect_manager& effects, float radius);

// The building blocks of play_skill.
// One swing arc from the caster (or 1.8 m back along the direction) towards `at`,
// reaching the horizontal distance + 0.3 within 1.7..3.5 m.
void swing(effect_manager& effects, const skill_hit& hit, float delay, swing_look look);
// The shock of a blow scaled by strength s: a ring across the blow, a second ring from
// s = 0.5, cracks and a ground ring from s = 0.4.
void strike_impact(effect_manager& effects, const skill_hit& hit, const glm::vec3& colour, float s);
// A straight beam along the hit's direction, reach metres past `at`.
void thrust_line(effect_manager& effects, const skill_hit& hit, const glm::vec3& core, const glm::vec3& glow,
                 float reach, float width);
// n short lightning beams bursting out of `at`; only the first carries a light.
void crackle(effect_manager& effects, const skill_hit& hit, const element_colour_set& colours, int n, float length);

} // namespace spell_visuals
} // namespace vessarine
