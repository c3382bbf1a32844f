/*
 * Chooses the look of a projectile from its spell id. flight_look_for resolves the element and its
 * colours once, then hands a default-constructed look to one helper, which writes just the fields
 * that should differ. A part is absent when its optional stays empty or its colour stays all zero,
 * so a helper leaves out a streak or a light by not setting it. The small builders at the top take
 * their values by position, and the last two flags of layer are dark and then oriented.
 */
#include "game/effects/flight_look.h"

#include "game/effects/spell_elements.h"
#include "game/world/skills.h"
#include "game/world/spell.h"

#include <glm/common.hpp>

namespace vessarine {

namespace {

using glm::vec3;

// An emitter flying with the projectile: it stays for 0.7 s at a time and is never once.
flight_layer layer(int style, vec3 born, vec3 dying, std::uint64_t count, float size, float speed, float radius,
                   float lifetime, float intensity, bool dark, bool oriented)
{
    flight_layer l;
    l.style = style;
    l.born = born;
    l.dying = dying;
    l.count = count;
    l.size = size;
    l.speed = speed;
    l.radius = radius;
    l.lifetime = lifetime;
    l.duration = 0.7f;
    l.intensity = intensity;
    l.dark = dark;
    l.oriented = oriented;
    return l;
}

// A trail puff: born at once, gone after its lifetime.
particle_look puff(int style, vec3 born, vec3 dying, std::uint64_t count, float size, float speed, float radius,
                   float lifetime, float intensity, bool dark = false)
{
    particle_look p;
    p.style = style;
    p.born = born;
    p.dying = dying;
    p.count = count;
    p.size = size;
    p.speed = speed;
    p.radius = radius;
    p.lifetime = lifetime;
    p.duration = lifetime;
    p.intensity = intensity;
    p.once = true;
    p.dark = dark;
    return p;
}

// Fills flight_core as an aggregate, in the order its fields are declared. Five neighbouring
// arguments are plain floats, so reordering those fields in the struct would still compile and
// silently swap sizes and opacities.
flight_core core(vec3 colour, vec3 glow, float length, float width, float opacity, float halo_size,
                 float halo_intensity, bool evenly_lit)
{
    return {colour, glow, length, width, opacity, halo_size, halo_intensity, evenly_lit};
}

// The colour is what switches the light on: flights::launch tests it against zero. The range and
// intensity have non-zero defaults, so without this call they are set but have no effect.
void light(flight_look& look, vec3 colour, float range, float intensity)
{
    look.light_colour = colour;
    look.light_range = range;
    look.light_intensity = intensity;
}

// The length also sets the growth in flights::place: a streak of 7 m is drawn at half its length
// after 3.5 m of flight.
void streak(flight_look& look, vec3 colour, float length, float width, float opacity)
{
    look.streak_colour = colour;
    look.streak_length = length;
    look.streak_width = width;
    look.streak_opacity = opacity;
}

// The three named shots add a light and a puff to the arrow, and the ice and lightning ones an
// emitter too. The last branch takes every other bow skill and gives it the arrow and streak
// alone.
void bow_look(flight_look& look, const std::string& id)
{
    if (id == "critical_strike") {
        look.arrow_colour = vec3(1, 0.38f, 0.26f);
        look.arrow_length = 1.1f;
        streak(look, {1, 0.3f, 0.12f}, 7, 0.08f, 0.85f);
        light(look, {1, 0.3f, 0.12f}, 5, 1.6f);
        look.puff = puff(2, {1, 0.5f, 0.25f}, {0.5f, 0.02f, 0}, 3, 0.06f, 1.0f, 0.06f, 0.3f, 2.0f);
    } else if (id == "ice_shot") {
        // Asked for by name, so this shot has the ice colours whatever element the caller resolved
        // for the id.
        const element_colour_set ice = element_colours("ice");
        look.arrow_colour = vec3(0.6f, 0.88f, 1);
        look.arrow_length = 1.1f;
        streak(look, 0.8f * ice.mid, 5, 0.05f, 0.7f);
        light(look, ice.mid, 5, 1.4f);
        look.layers.push_back(layer(11, ice.bright, ice.mid, 40, 0.07f, 11, 0.08f, 0.24f, 2.4f, false, true));
        look.puff = puff(2, ice.bright, ice.mid, 4, 0.06f, 0.5f, 0.06f, 0.45f, 1.8f);
    } else if (id == "lightning_shot") {
        const element_colour_set bolt = element_colours("lightning");
        look.arrow_colour = vec3(0.62f, 0.75f, 1);
        look.arrow_length = 1.1f;
        streak(look, bolt.mid, 5, 0.05f, 0.7f);
        light(look, bolt.mid, 5, 1.6f);
        look.layers.push_back(layer(11, bolt.bright, bolt.mid, 40, 0.06f, 24, 0.08f, 0.24f, 2.4f, false, true));
        look.puff = puff(2, bolt.bright, bolt.deep, 3, 0.05f, 1.5f, 0.06f, 0.2f, 2.2f);
    } else {
        look.arrow_colour = vec3(0.95f, 0.9f, 0.8f);
        look.arrow_length = 1.1f;
        streak(look, {1, 0.8f, 0.45f}, 5, 0.05f, 0.7f);
    }
}

// The one core look that also has a streak, so its flights carry two meshes, the core first and
// the streak second.
void meteor_look(flight_look& look, const element_colour_set& c)
{
    look.core = core({1, 0.62f, 0.26f}, {1, 0.26f, 0.03f}, 1.5f, 1.3f, 1, 2.4f, 0.5f, true);
    streak(look, {1, 0.36f, 0.06f}, 10, 1.6f, 0.7f);
    look.spin = 120;
    // At 60 updates a second the timer passes 0.03 on every second update (0.033 s); the default
    // 0.035 would be passed on every third (0.05 s).
    look.puff_interval = 0.03f;
    light(look, c.mid, 24, 5);
    look.layers.push_back(layer(0, {1, 0.6f, 0.16f}, c.deep, 110, 1.3f, 3, 0.6f, 0.35f, 2.2f, false, false));
    look.layers.push_back(layer(11, c.mid, c.deep, 60, 0.7f, 5, 0.7f, 0.3f, 1.8f, false, true));
    look.puff = puff(1, {0.12f, 0.08f, 0.06f}, {0.04f, 0.03f, 0.03f}, 4, 1.4f, 0.8f, 0.5f, 1.1f, 0.55f, true);
}

// Ignition is the same fire built smaller: both variants share their colours, halo factors and
// emitter styles, and differ in sizes, counts and light. A change to one set of numbers usually
// needs its twin below.
void fire_look(flight_look& look, const element_colour_set& c, bool ignition)
{
    look.core = core({1, 0.78f, 0.4f}, {1, 0.32f, 0.04f}, ignition ? 0.3f : 0.44f, ignition ? 0.27f : 0.4f, 1, 2.4f,
                     0.4f, true);
    if (ignition) {
        light(look, c.mid, 6, 2);
        look.layers.push_back(layer(0, {1, 0.62f, 0.18f}, c.deep, 44, 0.42f, 1.8f, 0.13f, 0.3f, 2.0f, false, false));
        look.layers.push_back(layer(11, c.mid, c.deep, 26, 0.22f, 6, 0.1f, 0.28f, 1.6f, false, true));
        look.puff = puff(0, c.mid, c.deep, 5, 0.26f, 0.8f, 0.06f, 0.4f, 1.8f);
    } else {
        light(look, c.mid, 9, 3);
        look.layers.push_back(layer(0, {1, 0.62f, 0.18f}, c.deep, 70, 0.6f, 1.8f, 0.2f, 0.3f, 2.0f, false, false));
        look.layers.push_back(layer(11, c.mid, c.deep, 40, 0.3f, 6, 0.16f, 0.28f, 1.6f, false, true));
        look.puff = puff(0, c.mid, c.deep, 7, 0.34f, 0.8f, 0.06f, 0.4f, 1.8f);
    }
}

// One look in three proportions: the shard is long (1.1 by 0.22 m), the cube nearly as wide as
// long (0.55 by 0.5 m), and every other ice spell a thin 0.75 by 0.16 m.
void ice_look(flight_look& look, const element_colour_set& c, const std::string& id)
{
    const bool shard = id == "ice_shard";
    const bool cube = id == "ice_cube";
    const float length = shard ? 1.1f : cube ? 0.55f : 0.75f;
    const float width = shard ? 0.22f : cube ? 0.5f : 0.16f;
    // The opacity of 0.85 makes launch give each instance a translucent material, and the final
    // false has the body shaded by its normals instead of evenly lit.
    look.core = core({0.78f, 0.94f, 1}, {0.35f, 0.65f, 1}, length, width, 0.85f, 1.8f, 0.3f, false);
    // One and a half turns a second. The body is round across the flight, so the turning shows
    // through the shading baked into its vertices.
    look.spin = 540;
    light(look, c.mid, 5, 1.5f);
    look.layers.push_back(
        layer(11, c.bright, c.mid, 40, 0.12f, 9, (shard || cube) ? 0.18f : 0.13f, 0.24f, 2.4f, false, true));
    look.puff = puff(2, c.bright, c.mid, 4, 0.11f, 0.5f, 0.06f, 0.45f, 1.8f);
}

void lightning_look(flight_look& look, const element_colour_set& c)
{
    look.core = core({0.62f, 0.74f, 1}, {0.2f, 0.34f, 1}, 0.28f, 0.28f, 1, 2.8f, 0.55f, true);
    light(look, c.mid, 6, 2);
    look.layers.push_back(layer(11, c.bright, c.mid, 40, 0.1f, 24, 0.16f, 0.24f, 2.4f, false, true));
    look.layers.push_back(layer(2, c.bright, c.deep, 26, 0.09f, 2.2f, 0.1f, 0.12f, 2.6f, false, false));
    look.puff = puff(2, c.bright, c.deep, 3, 0.1f, 1.4f, 0.06f, 0.2f, 2.2f);
}

// The flag changes just the core, violet and larger for the bolt, pink and smaller for other
// shadow spells. Both get the same light, smoke and sparks.
void shadow_look(flight_look& look, const element_colour_set& c, bool bolt)
{
    look.core = bolt ? core({0.58f, 0.28f, 0.95f}, {0.3f, 0.04f, 0.55f}, 0.46f, 0.42f, 1, 2.2f, 0.4f, true)
                     : core({0.8f, 0.25f, 0.65f}, {0.4f, 0.02f, 0.28f}, 0.36f, 0.34f, 1, 2.2f, 0.4f, true);
    light(look, c.mid, 5, 1.4f);
    // Shared by the smoke emitter and the trail puff, so the smoke left behind matches the smoke
    // around the core.
    const vec3 smoke_born{0.1f, 0, 0.16f};
    const vec3 smoke_dying{0.04f, 0, 0.06f};
    look.layers.push_back(layer(1, smoke_born, smoke_dying, 14, 0.45f, 0.4f, 0.15f, 0.4f, 0.5f, true, false));
    look.layers.push_back(layer(11, c.bright, c.mid, 36, 0.14f, 10, 0.2f, 0.24f, 2.4f, false, true));
    look.puff = puff(1, smoke_born, smoke_dying, 3, 0.42f, 0.4f, 0.06f, 0.55f, 0.4f, true);
}

void arcane_look(flight_look& look, const element_colour_set& c)
{
    look.core = core({0.74f, 0.6f, 1}, {0.46f, 0.26f, 1}, 0.4f, 0.4f, 1, 2.3f, 0.45f, true);
    light(look, c.mid, 6, 1.8f);
    look.layers.push_back(layer(11, c.bright, c.mid, 40, 0.13f, 14, 0.2f, 0.24f, 2.4f, false, true));
    look.puff = puff(4, c.bright, c.mid, 5, 0.14f, 0, 0.25f, 0.4f, 1.8f);
}

// Two emitters and puffs in one colour, no meshes and no light.
void plain_look(flight_look& look, const vec3& p)
{
    // The brightened colour is capped per channel: (1, 0.5, 0.2) becomes (1.3, 0.65, 0.26) and
    // then (1, 0.65, 0.26), a little paler than the original.
    look.layers.push_back(
        layer(11, glm::min(vec3(1.0f), 1.3f * p), 0.5f * p, 44, 0.13f, 12, 0.15f, 0.24f, 2.4f, false, true));
    look.layers.push_back(layer(4, p, 0.4f * p, 16, 0.22f, 0, 0.12f, 0.2f, 2.0f, false, false));
    look.puff = puff(4, p, 0.4f * p, 4, 0.14f, 0, 0.2f, 0.35f, 1.6f);
}

} // namespace

// The order of the tests matters. The bow test comes first, so a bow skill with an element still
// gets an arrow, and the meteor is tested before the elements, so it never falls into an ordinary
// elemental core.
flight_look flight_look_for(const std::string& spell_id)
{
    flight_look look;
    // Must be set before the look is launched: the flights build their mesh cache keys from it,
    // and looks with the same id share meshes.
    look.spell_id = spell_id;
    const std::string element = visual_element_of(spell_id);
    const element_colour_set colours = element_colours(element);

    if (impact_kind_of(spell_id) == 7) {
        bow_look(look, spell_id);
    } else if (spell_id == "abyssal_meteor") {
        meteor_look(look, colours);
    } else if (element == "fire") {
        fire_look(look, colours, spell_id == "ignition");
    } else if (element == "ice") {
        ice_look(look, colours, spell_id);
    } else if (element == "lightning") {
        lightning_look(look, colours);
    } else if (element == "shadow") {
        shadow_look(look, colours, spell_id == "shadow_bolt");
    } else if (element == "arcane") {
        arcane_look(look, colours);
    } else {
        // An id without a skill has no spell colour to read, so it takes the middle colour of its
        // element set.
        const skill* found = find_skill(spell_id);
        const vec3 p =
            found ? vec3(found->spell.colour[0], found->spell.colour[1], found->spell.colour[2]) : colours.mid;
        plain_look(look, p);
    }
    return look;
}

} // namespace vessarine
