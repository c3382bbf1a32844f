/*
 * Draws what a skill looks like where it lands, by building beam, swing and particle looks and
 * handing them to the effect manager and to spell_particles, which own them from then on.
 * play_skill is the main path: it runs the hook, looks up the skill and its element colours, tries
 * a row written for that spell id, and falls back to an impact chosen by element when there is
 * none. The area effects at the end take a point and a radius instead of a hit and run neither the
 * hook nor the lookup. The only state kept between calls is the hook and the random stream that
 * varies the crackles and whirlwinds.
 */
#include "game/effects/spell_visuals.h"

#include "game/effects/beam_look.h"
#include "game/effects/effect_manager.h"
#include "game/effects/particle_look.h"
#include "game/effects/spell_elements.h"
#include "game/effects/spell_particles.h"
#include "game/world/skills.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace vessarine::spell_visuals {

namespace {

using glm::vec3;

// Returns a reference so that set_hook can assign through it and play_skill can test and call the
// same object. It starts empty, which means no hook.
hook_function& the_hook()
{
    // A function-local static is built on first use, so a hook may be set from another file's
    // static initialiser without depending on the order in which files are initialised.
    static hook_function hook;
    return hook;
}

// A once look born within 0.04 s at intensity 2, as every look of the skill visuals.
particle_look burst(int style, vec3 born, vec3 dying, std::uint64_t count, float size, float speed, float radius,
                    float lifetime, float intensity = 2.0f, bool dark = false)
{
    particle_look look;
    look.style = style;
    look.born = born;
    look.dying = dying;
    look.count = count;
    look.size = size;
    look.speed = speed;
    look.radius = radius;
    look.lifetime = lifetime;
    look.intensity = intensity;
    look.once = true;
    // Births and height are the fields callers change afterwards: fire_impact lengthens the births
    // and lifts the look. Fields not set here keep the defaults of particle_look.
    look.births = 0.04f;
    look.dark = dark;
    return look;
}

// These numbers go straight into look.style, so they must agree with how the emitter reads that
// field. Changing one here alone would select a different motion.
constexpr int flame = 0;
constexpr int cloud = 1;
constexpr int spark = 2;
constexpr int swirl = 4;
constexpr int converge = 10;
constexpr int wave = 12;

// Sets colours, widths, strengths and lifetime only. Jitter, branches, flicker and light stay at
// their defaults until the caller sets them, as crackle and the fire pillars do.
beam_look straight_beam(vec3 core, vec3 glow, float core_width, float glow_width, float core_strength,
                        float glow_strength, float lifetime)
{
    beam_look look;
    look.core_colour = core;
    look.glow_colour = glow;
    look.core_width = core_width;
    look.glow_width = glow_width;
    look.core_strength = core_strength;
    look.glow_strength = glow_strength;
    look.lifetime = lifetime;
    return look;
}

// The result is not normalised, and it is zero when from and at coincide, so callers check its
// length before dividing by it.
vec3 blow_of(const skill_hit& hit) { return hit.has_from ? hit.at - hit.from : hit.direction; }

// Reach is left unset on purpose: swing works it out from the distance of the hit and overwrites
// whatever the look holds.
swing_look swing_of(vec3 edge, vec3 inner, float width, float arc, float tilt, float sweep, float lifetime)
{
    swing_look look;
    look.edge_colour = edge;
    look.inner_colour = inner;
    look.width = width;
    look.arc_degrees = arc;
    look.tilt_degrees = tilt;
    look.sweep_degrees = sweep;
    look.lifetime = lifetime;
    look.strength = 0.85f;
    return look;
}

// The swings of the table of visuals by id; the staffs take their element's colours.
struct swing_row {
    const char* id;
    vec3 edge;
    vec3 inner;
    float width, arc, tilt, sweep, lifetime;
};

// Each id appears once, so the order of the rows does not matter. An id that play_by_id passes to
// swing_for needs a row here, or its swing is silently left out while the rest of its effects
// still play.
constexpr swing_row swing_rows[] = {
    {"cleave", {1, 0.66f, 0.42f}, {0.95f, 0.1f, 0.03f}, 1.05f, 165, -42, 55, 0.38f},
    {"basic_slash", {1, 0.97f, 0.9f}, {0.55f, 0.62f, 0.8f}, 0.75f, 140, 35, 45, 0.3f},
    {"execute", {1, 0.85f, 0.7f}, {0.85f, 0.02f, 0.02f}, 1.2f, 150, 68, 70, 0.42f},
    {"heroic_leap", {1, 0.9f, 0.78f}, {0.85f, 0.15f, 0.05f}, 0.8f, 150, 70, 60, 0.36f},
    {"charge", {1, 0.9f, 0.78f}, {0.85f, 0.15f, 0.05f}, 0.8f, 150, 70, 60, 0.36f},
    {"shield_bash", {0.95f, 0.96f, 1}, {0.45f, 0.5f, 0.62f}, 0.6f, 120, 10, 40, 0.3f},
    {"sunder_armour", {0.95f, 0.96f, 1}, {0.45f, 0.5f, 0.62f}, 0.6f, 120, 60, 40, 0.3f},
    {"backstab", {1, 0.88f, 0.86f}, {0.7f, 0.02f, 0.08f}, 0.6f, 140, -60, 55, 0.32f},
    {"vampiric_strike", {1, 0.55f, 0.55f}, {0.55f, 0, 0.06f}, 0.55f, 140, 25, 45, 0.32f},
    {"poison_blade", {0.85f, 1, 0.7f}, {0.2f, 0.65f, 0.1f}, 0.5f, 130, 20, 45, 0.3f},
};

void swing_for(effect_manager& effects, const skill_hit& hit, const std::string& id)
{
    // The row's look goes through swing with no delay, so the arc starts together with the impact
    // that the caller adds next.
    for (const swing_row& row : swing_rows) {
        if (id == row.id) {
            swing(effects, hit, 0.0f,
                  swing_of(row.edge, row.inner, row.width, row.arc, row.tilt, row.sweep, row.lifetime));
            return;
        }
    }
}

particle_look flash(const vec3& colour, float size, float lifetime) { return flash_burst_look(colour, size, lifetime); }

// The id's own row, when it has one; false sends play_skill on to the element impact.
bool play_by_id(const std::string& id, const skill_hit& hit, effect_manager& effects, spell_particles& particles,
                const skill* found, const element_colour_set& c, const std::string& element)
{
    const vec3 at = hit.at;
    // Only one branch runs, and reaching the end of it returns true, which keeps the element
    // impact from being drawn on top. The last argument of strike_impact picks how heavy the hit
    // looks: 0 gives a single ring, 0.5 and above gives everything it has.
    if (id == "cleave") {
        swing_for(effects, hit, id);
        strike_impact(effects, hit, {1, 0.35f, 0.12f}, 0.5f);
        effects.add_ground_flash(hit.ground, {0.9f, 0.15f, 0.05f}, 1.6f, 0.4f);
    } else if (id == "basic_slash") {
        swing_for(effects, hit, id);
        strike_impact(effects, hit, {0.7f, 0.74f, 0.88f}, 0.0f);
    } else if (id == "execute") {
        swing_for(effects, hit, id);
        strike_impact(effects, hit, {0.95f, 0.18f, 0.06f}, 1.0f);
        effects.add_ground_flash(hit.ground, {0.9f, 0.1f, 0.05f}, 3.0f, 0.6f);
    } else if (id == "heroic_leap" || id == "charge") {
        swing_for(effects, hit, id);
        strike_impact(effects, hit, {1, 0.55f, 0.2f}, 0.8f);
        effects.add_ground_flash(hit.ground, {0.9f, 0.3f, 0.1f}, 3.0f, 0.55f);
    } else if (id == "shield_bash" || id == "sunder_armour") {
        swing_for(effects, hit, id);
        // The two strengths fall on either side of the 0.4 threshold in strike_impact: shield_bash
        // at 0.3 gets one ring, while sunder_armour at 0.45 also cracks the ground but stays below
        // the 0.5 needed for the second ring.
        strike_impact(effects, hit, {0.75f, 0.8f, 0.95f}, id == "shield_bash" ? 0.3f : 0.45f);
    } else if (id == "stab" || id == "basic_stab") {
        vec3 u = blow_of(hit);
        // A hit whose from equals its at gives a blow of no length, so the hit's own direction is
        // tried before the fixed axis below.
        if (glm::length(u) < 0.001f)
            u = hit.direction;
        // A hit without any direction stabs along +z rather than along a vector of NaNs.
        u = glm::length(u) < 0.001f ? vec3(0, 0, 1) : glm::normalize(u);
        // With u of unit length the beam is 1.6 long however far away the attacker stood: 1.1
        // before the point and 0.5 beyond it.
        effects.add_beam(at - 1.1f * u, at + 0.5f * u,
                         straight_beam({1, 0.9f, 0.88f}, {0.75f, 0.05f, 0.1f}, 0.06f, 0.3f, 1.0f, 0.4f, 0.2f), 0.0f);
        particles.spawn(at, burst(spark, {0.95f, 0.2f, 0.2f}, {0.35f, 0, 0.03f}, 26, 0.15f, 3.6f, 0.12f, 0.35f));
        particles.spawn(at, flash({0.85f, 0.12f, 0.16f}, 0.8f, 0.15f));
    } else if (id == "dual_strike") {
        const vec3 edge{1, 0.9f, 0.88f};
        const vec3 inner{0.8f, 0.06f, 0.12f};
        swing(effects, hit, 0.0f, swing_of(edge, inner, 0.45f, 130, 40, 50, 0.26f));
        // The second cut mirrors the tilt and sweep of the first and starts 0.09 later, so the two
        // read as a cross and not as one wide arc.
        swing(effects, hit, 0.09f, swing_of(edge, inner, 0.45f, 130, -40, -50, 0.26f));
        particles.spawn(at, burst(spark, {0.95f, 0.2f, 0.2f}, {0.35f, 0, 0.03f}, 36, 0.15f, 4, 0.15f, 0.38f));
    } else if (id == "backstab") {
        swing_for(effects, hit, id);
        particles.spawn(at, flash({0.8f, 0.06f, 0.1f}, 1.4f, 0.2f));
        particles.spawn(at, burst(spark, {0.95f, 0.2f, 0.2f}, {0.35f, 0, 0.03f}, 40, 0.17f, 4.5f, 0.15f, 0.4f));
    } else if (id == "vampiric_strike") {
        swing_for(effects, hit, id);
        particles.spawn(at, burst(converge, {1, 0.25f, 0.3f}, {0.5f, 0, 0.05f}, 40, 0.2f, 3, 1.2f, 0.45f));
    } else if (id == "poison_blade") {
        swing_for(effects, hit, id);
        particles.spawn(at, burst(cloud, {0.45f, 0.85f, 0.25f}, {0.1f, 0.3f, 0.05f}, 14, 0.5f, 0.9f, 0.3f, 0.7f, 1.2f));
    } else if (id == "stun") {
        particles.spawn(at, flash({1, 0.85f, 0.45f}, 1.4f, 0.2f));
        particles.spawn(at, burst(spark, {1, 0.9f, 0.55f}, {0.6f, 0.35f, 0.08f}, 34, 0.16f, 4.2f, 0.15f, 0.35f));
    } else if (id == "fire_staff" || id == "ice_staff" || id == "lightning_staff") {
        // The staffs have no row in swing_rows because their colours come from the element set,
        // which play_skill has already looked up for this id.
        swing(effects, hit, 0.0f, swing_of(c.bright, c.mid, 0.7f, 150, 15, 50, 0.32f));
        particles.spawn(at, flash(c.mid, 1.2f, 0.18f));
        if (element == "lightning") {
            crackle(effects, hit, c, 3, 1.2f);
        } else {
            // The test is on the element and not the id, so whatever is neither lightning nor fire
            // gets the small sparks.
            const bool fire = element == "fire";
            particles.spawn(at, burst(fire ? flame : spark, c.bright, c.deep, 30, fire ? 0.35f : 0.15f, 3, 0.2f, 0.4f));
        }
    } else if (id == "shot" || id == "basic_shot") {
        thrust_line(effects, hit, {1, 0.95f, 0.85f}, {1, 0.7f, 0.3f}, 1.2f, 0.06f);
    } else if (id == "critical_strike") {
        thrust_line(effects, hit, {1, 0.8f, 0.7f}, {0.95f, 0.15f, 0.05f}, 3.0f, 0.1f);
        effects.add_ground_flash(hit.ground, {1, 0.25f, 0.1f}, 1.8f, 0.4f);
    } else if (id == "ice_shot") {
        // Asks for the ice colours by name, so this shot looks the same whatever element the id
        // itself maps to.
        const element_colour_set ice = element_colours("ice");
        thrust_line(effects, hit, ice.bright, ice.mid, 1.2f, 0.07f);
        effects.add_spikes(hit.ground, {0.55f, 0.85f, 1.0f}, 0, std::nullopt, 0.85f, 1.0f, 0.0f);
        effects.add_ground_flash(hit.ground, ice.mid, 1.4f, 0.5f);
    } else if (id == "lightning_shot") {
        const element_colour_set bolt = element_colours("lightning");
        thrust_line(effects, hit, bolt.bright, bolt.mid, 1.2f, 0.07f);
        crackle(effects, hit, bolt, 4, 1.9f);
    } else if (id == "ice_cube") {
        // The block grows with the target but is never smaller than 2: a height of 2 gives 2.5,
        // and heights up to 1.6 give 2.
        const float size = std::max(1.25f * hit.height, 2.0f);
        // The block lasts as long as the skill's status, so the ice and the status run for the
        // same time; an unknown skill, or one without a spell, falls back to 6.
        const float seconds = found && found->spell.has_spell ? found->spell.status_seconds : 6.0f;
        // Raised by half its size, so a block centred on this point rests on the ground.
        effects.add_ice_block(hit.ground + vec3(0, 0.5f * size, 0), {0.62f, 0.88f, 1.0f}, size, seconds);
        particles.spawn(at, flash(c.mid, 2.0f, 0.25f));
    } else {
        return false;
    }
    return true;
}

// Reached only when the id has no row of its own. Every branch draws something, and the last one
// uses the skill's own look and colour, so an element without a branch still shows a hit.
void play_by_element(const std::string& id, const skill_hit& hit, effect_manager& effects, spell_particles& particles,
                     const skill* found, const element_colour_set& c, const std::string& element,
                     const vec3& skill_colour)
{
    const vec3 at = hit.at;
    // A cast of one second or longer earns the larger sizes and counts. An unknown skill counts as
    // small.
    const bool big = found && found->spell.has_spell && found->spell.cast_time >= 1.0f;
    // A lambda, so the look is built only in the branches that use it. It holds id by reference
    // and must not outlive this call.
    auto own_look = [&] { return particle_look_for(id, 0.0f); };
    if (element == "fire") {
        particle_look first = flash(c.mid, big ? 2.4f : 1.5f, big ? 0.28f : 0.2f);
        first.intensity = 0.9f;
        particles.spawn(at, first);
        particles.spawn(
            at, burst(flame, c.bright, c.deep, big ? 80 : 40, big ? 0.6f : 0.45f, big ? 2.6f : 2.0f, 0.3f, 0.5f));
        particles.spawn(at, burst(spark, c.bright, c.deep, big ? 48 : 24, 0.12f, 4.5f, 0.2f, 0.45f));
        effects.add_ground_flash(hit.ground, c.mid, big ? 3.0f : 1.6f, big ? 0.6f : 0.45f);
        if (id == "incineration") {
            // The pillar is added on top of the ordinary fire impact. For a height of 2 the core
            // is 1.6 wide and the glow 3.52, while the top uses the 4.5 minimum because 2.2 times
            // 2 is only 4.4.
            const float w = std::max(0.8f * hit.height, 1.5f);
            beam_look pillar = straight_beam(c.bright, c.mid, w, 2.2f * w, 0.5f, 0.25f, 0.6f);
            pillar.light_intensity = 7;
            pillar.light_range = 12;
            effects.add_beam(hit.ground, hit.ground + vec3(0, std::max(2.2f * hit.height, 4.5f), 0), pillar, 0.0f);
            effects.add_ground_disc(hit.ground, 0.8f * c.mid, 2.4f, 1.6f, 0.3f);
            particles.spawn(hit.ground, own_look());
        }
    } else if (element == "ice") {
        particles.spawn(at, flash(c.mid, big ? 2.0f : 1.3f, 0.2f));
        particles.spawn(at, burst(spark, c.bright, c.mid, big ? 50 : 30, 0.14f, 3.6f, 0.2f, 0.45f));
        particles.spawn(at, burst(cloud, c.mid, c.deep, 10, 0.5f, 0.8f, 0.3f, 0.6f, 0.9f));
        effects.add_spikes(hit.ground, {0.55f, 0.85f, 1.0f}, 0, std::nullopt, big ? 1.5f : 1.0f, big ? 1.3f : 0.9f,
                           0.0f);
        effects.add_ground_flash(hit.ground, c.mid, big ? 2.4f : 1.5f, 0.5f);
    } else if (element == "lightning") {
        crackle(effects, hit, c, big ? 6 : 4, big ? 2.4f : 1.9f);
        particles.spawn(at, flash(c.mid, big ? 1.8f : 1.3f, 0.2f));
        particles.spawn(at, burst(spark, c.bright, c.deep, big ? 22 : 14, 0.11f, 3.2f, 0.15f, 0.3f, 1.6f));
        effects.add_ground_flash(hit.ground, c.mid, big ? 2.4f : 1.5f, 0.45f);
    } else if (element == "shadow") {
        particles.spawn(at, flash(c.mid, 1.4f, 0.22f));
        particles.spawn(at, burst(converge, c.bright, c.mid, 40, 0.2f, 3, 1.3f, 0.45f));
        // The last argument marks this look as dark, unlike the two bright looks spawned before
        // it.
        particles.spawn(at, burst(cloud, {0.1f, 0, 0.16f}, {0.04f, 0, 0.06f}, 8, 0.7f, 0.7f, 0.2f, 0.6f, 0.5f, true));
        if (id != "shadow_bolt")
            particles.spawn(at, own_look());
        // The smites must be tested before the general holy branch, which would otherwise take
        // them and leave out their flash.
        effects.add_ground_flash(hit.ground, c.mid, 1.6f, 0.45f);
    } else if (element == "holy" && (id == "holy_smite" || id == "basic_smite")) {
        particles.spawn(at, flash(c.mid, 1.6f, 0.22f));
        particles.spawn(at, own_look());
        effects.add_ground_flash(hit.ground, c.mid, 2.0f, 0.5f);
    } else if (element == "holy") {
        particles.spawn(at, own_look());
        effects.add_ground_flash(hit.ground, 0.8f * c.mid, 1.6f, 0.8f);
    } else if (element == "arcane") {
        particles.spawn(at, flash(c.mid, 1.5f, 0.2f));
        particles.spawn(at, burst(swirl, c.bright, c.mid, 40, 0.22f, 0, 1.1f, 0.4f));
        particles.spawn(at, burst(spark, c.bright, c.deep, 14, 0.12f, 3, 0.15f, 0.35f));
        effects.add_ground_flash(hit.ground, c.mid, 1.4f, 0.4f);
    } else {
        particles.spawn(at, own_look());
        particles.spawn(at, flash(skill_colour, 1.0f, 0.18f));
    }
}

} // namespace

// Replaces the earlier hook, so there is one at a time. Passing an empty one turns it off, since
// play_skill tests it before calling.
void set_hook(hook_function hook) { the_hook() = std::move(hook); }

// Takes the look by value because it fills in the reach. Without a from, the swing is assumed to
// start 1.8 back along the hit's direction.
void swing(effect_manager& effects, const skill_hit& hit, float delay, swing_look look)
{
    const vec3 origin = hit.has_from ? hit.from : hit.at - 1.8f * hit.direction;
    const vec3 d = hit.at - origin;
    // Measured on the ground plane, so a height difference does not lengthen the arc. With a level
    // unit direction and no from, the distance is 1.8 and the reach 2.1; the clamp holds the reach
    // at 1.7 for distances under 1.4 and at 3.5 beyond 3.2.
    const float distance = std::sqrt(d.x * d.x + d.z * d.z);
    look.reach = std::clamp(distance + 0.3f, 1.7f, 3.5f);
    // When attacker and target stand almost on the same spot, or one above the other, d says
    // nothing useful about the heading, so the hit's direction is used.
    const vec3 facing = distance > 0.05f ? d : hit.direction;
    effects.add_swing_arc(origin, facing, look, delay);
}

// Builds the impact in steps by strength s: one ring always, ground cracks with a ground ring from
// 0.4, and a second ring at the hit from 0.5.
void strike_impact(effect_manager& effects, const skill_hit& hit, const vec3& colour, float s)
{
    const vec3 blow = blow_of(hit);
    const vec3 flat{blow.x, 0, blow.z};
    const float length = glm::length(flat);
    // The blow is flattened so the ring stands upright. A vertical or empty blow has no flat part,
    // and dividing by its length would give NaNs, so +z stands in.
    const vec3 u = length > 0.001f ? flat / length : vec3(0, 0, 1);
    effects.add_shock_ring(hit.at, u, colour, 0.2f, 1.4f * s + 0.9f, 0.12f * s + 0.2f, 0.0f);
    if (s >= 0.5f) {
        // Sits 0.3 further along the blow and starts 0.05 later. Its colour is 40 per cent of the
        // hit's colour plus a fixed warm white, so it looks paler than the first ring.
        effects.add_shock_ring(hit.at + 0.3f * u, u, 0.4f * colour + vec3(0.6f, 0.552f, 0.48f), 0.15f, 0.8f * s + 0.6f,
                               0.18f, 0.05f);
    }
    if (s >= 0.4f) {
        // Strength 0.5 gives 4 cracks, 0.8 gives 5 and 1 gives 6.
        const int count = static_cast<int>(std::round(4.0f * s)) + 2; // halves away from zero
        effects.add_ground_cracks(hit.ground, count, {1, 0.62f, 0.25f}, {0.55f, 0.08f, 0.02f}, 1.8f * s + 1.0f,
                                  0.6f * s + 0.8f);
        effects.add_shock_ring(hit.ground + vec3(0, 0.12f, 0), {0, 1, 0}, {0.55f, 0.38f, 0.2f}, 0.4f, 2.4f * s + 1.6f,
                               0.4f, 0.0f);
    }
}

// Follows hit.direction as given and does not normalise it, so the lengths hold for a unit
// direction: a reach of 3 makes a beam 3.4 long, starting 0.4 before the point. The glow is four
// times as wide as the core.
void thrust_line(effect_manager& effects, const skill_hit& hit, const vec3& core, const vec3& glow, float reach,
                 float width)
{
    effects.add_beam(hit.at - 0.4f * hit.direction, hit.at + reach * hit.direction,
                     straight_beam(core, glow, width, 4.0f * width, 1.0f, 0.45f, 0.22f), 0.0f);
}

// Throws n short bolts outwards from the hit in random directions; an n of 0 or less draws
// nothing.
void crackle(effect_manager& effects, const skill_hit& hit, const element_colour_set& colours, int n, float length)
{
    for (int i = 0; i < n; ++i) {
        // Drawn in separate statements because C++ leaves the order of evaluation within one
        // expression largely open; this way each number keeps its role.
        const float r1 = random.draw();
        const float r2 = random.draw();
        const float r3 = random.draw();
        const float angle = r1 * glm::two_pi<float>();
        // The flat part has length 1 before normalising, so the vector is never zero. For draws
        // from 0 to 1 the height runs from -0.42 to 0.78, which leans the bolts upwards, away from
        // the ground.
        const vec3 v = glm::normalize(vec3(std::cos(angle), (r2 - 0.35f) * 1.2f, std::sin(angle)));
        const float reach = (r3 * 0.4f + 0.6f) * length;
        beam_look look = straight_beam(colours.bright, colours.mid, 0.1f, 0.26f, 1.0f, 0.6f, 0.38f);
        look.jitter = 0.14f;
        look.branches = 2;
        look.flicker = true;
        // Only the first bolt carries a light, so a crackle costs one light however many bolts it
        // has.
        look.light_intensity = i == 0 ? 3.0f : 0.0f;
        look.light_range = 8;
        effects.add_beam(hit.at + 0.15f * v, hit.at + reach * v, look, 0.04f * static_cast<float>(i));
    }
}

void play_skill(const std::string& spell_id, const skill_hit& hit, effect_manager& effects, spell_particles& particles)
{
    // The hook runs before anything is looked up or drawn, so it also hears of ids that no skill
    // matches.
    if (the_hook())
        the_hook()(spell_id, hit.at);
    const skill* found = find_skill(spell_id);
    // White stands in for an unknown skill. The colour is used only by the last branch of
    // play_by_element.
    const vec3 skill_colour =
        found ? vec3(found->spell.colour[0], found->spell.colour[1], found->spell.colour[2]) : vec3(1.0f);
    const std::string element = visual_element_of(spell_id);
    const element_colour_set colours = element_colours(element);
    if (play_by_id(spell_id, hit, effects, particles, found, colours, element))
        return;
    play_by_element(spell_id, hit, effects, particles, found, colours, element, skill_colour);
}

// The ground marks, flames, smoke and light range scale with radius; the pillar, flash, sparks and
// central fire keep a fixed size. Lifetime reaches only the ground disc. Each call spawns five
// emitters, so six calls close together exceed the 28 entries spell_particles keeps and push out
// the oldest.
void fire_impact(const vec3& point, effect_manager& effects, spell_particles& particles, float radius, float lifetime)
{
    const float r = radius;
    const element_colour_set c = element_colours("fire");
    effects.add_ground_flash(point, c.mid, r, 0.8f);
    effects.add_ground_disc(point, 0.8f * c.mid, r, lifetime, 0.3f);
    effects.add_ground_flash(point, c.bright, 0.3f * r, 0.6f);
    beam_look pillar = straight_beam(c.bright, c.mid, 1.6f, 4.0f, 0.55f, 0.25f, 0.7f);
    pillar.light_intensity = 12;
    pillar.light_range = 1.4f * r;
    effects.add_beam(point, point + vec3(0, 7, 0), pillar, 0.0f);
    particles.spawn(point + vec3(0, 0.8f, 0), flash(c.mid, 6.0f, 0.4f));

    // The count grows with the radius within limits: radius 5 would give 130 and is raised to 200,
    // radius 10 gives 260, and from about 35 it stays at 900. Clamping before the cast also keeps
    // a negative product from being converted to an unsigned type.
    particle_look flames =
        burst(wave, {1, 0.42f, 0.08f}, c.deep, static_cast<std::uint64_t>(std::clamp(26.0f * r, 200.0f, 900.0f)), 1.3f,
              1.6f, r, 0.95f, 1.5f);
    flames.height = 0.4f;
    flames.births = 0.06f;
    particles.spawn(point, flames);
    particle_look smoke = burst(wave, {0.1f, 0.06f, 0.04f}, {0.04f, 0.03f, 0.03f},
                                static_cast<std::uint64_t>(std::clamp(8.0f * r, 60.0f, 260.0f)), 2.2f, 0.8f, 0.92f * r,
                                1.15f, 0.45f, true);
    smoke.height = 0.6f;
    // Smoke is born over a longer time than the flames, 0.15 against 0.06, so it thickens after
    // the fire has appeared.
    smoke.births = 0.15f;
    particles.spawn(point, smoke);
    particles.spawn(point + vec3(0, 0.5f, 0), burst(spark, c.bright, c.deep, 140, 0.35f, 9, 0.6f, 0.9f, 2.2f));
    particles.spawn(point, burst(flame, {1, 0.6f, 0.16f}, c.deep, 160, 1.6f, 4.5f, 1.4f, 1.0f));
}

void whirlwind(const vec3& point, effect_manager& effects, float radius)
{
    const float base = random.draw() * glm::two_pi<float>();
    for (int i = 0; i < 3; ++i) {
        const float a = base + glm::two_pi<float>() * static_cast<float>(i) / 3.0f;
        swing_look look;
        look.edge_colour = {1, 0.88f, 0.78f};
        look.inner_colour = {0.9f, 0.12f, 0.05f};
        // Calls add_swing_arc directly because there is no hit to measure and swing would cap the
        // reach at 3.5. Here it follows the radius: 5 gives 3, and 3 or less gives 1.8.
        look.reach = std::max(1.8f, 0.6f * radius);
        look.width = 0.6f;
        look.arc_degrees = 120;
        look.tilt_degrees = i == 1 ? -14.0f : 18.0f;
        look.sweep_degrees = 90;
        look.lifetime = 0.3f;
        look.strength = 0.7f;
        effects.add_swing_arc(point + vec3(0, 1, 0), {std::cos(a), 0, std::sin(a)}, look,
                              0.09f * static_cast<float>(i));
    }
    effects.add_shock_ring(point + vec3(0, 0.15f, 0), {0, 1, 0}, {0.75f, 0.2f, 0.1f}, 0.8f, std::max(2.0f, radius),
                           0.35f, 0.0f);
}

void thunder_clap(const vec3& point, effect_manager& effects, float radius)
{
    effects.add_ground_cracks(point, 7, {1, 0.75f, 0.4f}, {0.45f, 0.25f, 0.05f}, 0.55f * radius, 1.4f);
    effects.add_shock_ring(point + vec3(0, 0.15f, 0), {0, 1, 0}, {0.9f, 0.7f, 0.35f}, 0.6f, radius, 0.45f, 0.0f);
    effects.add_shock_ring(point + vec3(0, 0.15f, 0), {0, 1, 0}, {0.6f, 0.45f, 0.22f}, 0.4f, 0.7f * radius, 0.4f,
                           0.08f);
    effects.add_ground_flash(point, {0.9f, 0.65f, 0.3f}, 0.5f * radius, 0.5f);
}

} // namespace vessarine::spell_visuals
