/*
 * Turns a spell's id and numbers into effects, particles, lightning, beams and flights, and ties
 * the player's listeners to sound, glow, server and log. show_cast_from looks the skill up and
 * takes either the area path or the single-target path. The casting listener is called once with a
 * time above 0 to start the show and again with 0 to end it, both under the key from own_cast_key.
 * The listeners keep copies of casting_show, whose references must outlive the player.
 */
#include "game/main/casting_callbacks.h"

#include "game/effects/area_strikes.h"
#include "game/effects/beam_look.h"
#include "game/effects/cast_glow.h"
#include "game/effects/effect_manager.h"
#include "game/effects/fight_sounds.h"
#include "game/effects/flight_look.h"
#include "game/effects/flights.h"
#include "game/effects/particle_look.h"
#include "game/effects/spell_particles.h"
#include "game/effects/spell_visuals.h"
#include "game/ui/log_panel.h"
#include "game/world/player.h"
#include "game/world/skills.h"
#include "game/world/spell.h"
#include "game/world/world_units.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vessarine {

namespace {

constexpr float cast_circle_size = 1.6f;
const ImVec4 rest_line_colour{0.85f, 0.82f, 0.72f, 1.0f};

glm::vec3 on_ground_of(const cast_from_parts& parts, const glm::vec3& point)
{
    return parts.on_ground ? parts.on_ground(point) : point;
}

// The unit standing at the point a cast leaves from: the nearest to it, measured to
// the unit's chest (1.3 m up), when nearer than 2 m.
std::shared_ptr<unit> caster_at(const world_units& units, const glm::vec3& from)
{
    std::shared_ptr<unit> best;
    float best_distance = std::numeric_limits<float>::max();
    for (const std::shared_ptr<unit>& member : units.all()) {
        if (!member)
            continue;
        const float d = distance(member->position() + glm::vec3(0.0f, 1.3f, 0.0f), from);
        if (d < best_distance) {
            best_distance = d;
            best = member;
        }
    }
    // With no units best_distance is still the largest float, so this gives null. At equal
    // distances the unit listed first wins.
    return best_distance < 2.0f ? best : nullptr;
}

void area_from(const cast_from_parts& parts, const skill& found, const glm::vec3& from, const glm::vec3& to)
{
    const std::string& id = found.id;
    const float radius = found.spell.radius;
    const glm::vec3 colour(found.spell.colour[0], found.spell.colour[1], found.spell.colour[2]);
    const particle_look look = particle_look_for(id, radius);
    // A spell that lands later is handed over whole to the strikes with its start point and
    // duration; returning here keeps the ground flash, disc and particles from showing before it
    // lands.
    if (found.spell.lands_after > 0.0f) {
        parts.strikes.area_launch(id, to, radius, from, look.duration);
        return;
    }
    parts.effects.add_ground_flash(to, colour, radius, 0.7f);
    parts.effects.add_ground_disc(to, colour, radius, look.duration, 0.3f);
    parts.particles.spawn(to, look);

    if (id == "thunderstorm") {
        parts.strikes.strike_with_lightning(to, caster_at(parts.units, from), "lightning_strike", 1, radius);
    } else if (id == "plasma_field") {
        const std::shared_ptr<unit> caster = caster_at(parts.units, from);
        parts.strikes.plasma_arcs(to, radius, look.duration);
        parts.strikes.strike_with_lightning(to, caster, "synapse_surge", 2, radius);
    } else if (id == "void_eruption") {
        // Thorns in a sunflower spiral: even over the disc, the same every time.
        const int n = std::max(8, static_cast<int>(std::lround(14.0f * radius * radius / 81.0f)));
        for (int k = 0; k < n; ++k) {
            // The square root gives every thorn an equal share of area; a linear reach would crowd
            // them at the centre. The last one stands at 0.85 of the radius. Turning by 2.4
            // radians, close to the golden angle, keeps them from lining up in spokes.
            const float reach = 0.85f * radius * std::sqrt(static_cast<float>(k + 1) / static_cast<float>(n));
            const float angle = 2.4f * static_cast<float>(k);
            const glm::vec3 at =
                on_ground_of(parts, to + glm::vec3(reach * std::cos(angle), 0.0f, reach * std::sin(angle)));
            // The last argument grows with k, from the centre outwards: 0 for the first thorn,
            // 0.455 for the fourteenth.
            parts.effects.add_spikes(at, {0.42f, 0.1f, 0.62f}, 1, std::nullopt, 3.2f, 1.6f,
                                     0.035f * static_cast<float>(k));
        }
    } else if (id == "ice_age") {
        // Each spike takes its point and time from a bolt that scatter_bolts returns, so the ice
        // rises where and when that bolt strikes.
        for (const auto& bolt : parts.particles.scatter_bolts(to, look, radius, 0.8f * look.duration))
            parts.effects.add_spikes(on_ground_of(parts, bolt.point), {0.55f, 0.85f, 1.0f}, 0, std::nullopt, 3.4f, 2.2f,
                                     bolt.strikes_at);
    }
}

// Works from the id alone, so it also serves ids that find_skill doesn't know. The id's impact
// kind picks the beams or the flight; play_skill then shows the hit at once, unless a launched
// flight shows it on arrival.
void single_from(const cast_from_parts& parts, const std::string& id, const glm::vec3& from, const glm::vec3& to)
{
    const particle_look look = particle_look_for(id, 0.0f);
    const glm::vec3 at = to + glm::vec3(0.0f, 1.0f, 0.0f);
    if (id == "void_tendrils") {
        parts.strikes.void_tendril_ring(to, look);
        return;
    }
    const beam_look beam = beam_look_for(id);
    spell_visuals::skill_hit hit;
    hit.at = at;
    hit.ground = to;
    hit.height = 1.8f;
    hit.from = from;
    hit.has_from = true;
    // Points closer than 0.05 have no usable direction, and normalising a zero vector would divide
    // by zero, so a fixed one along z stands in.
    hit.direction = distance(at, from) > 0.05f ? normalised(at - from) : glm::vec3(0.0f, 0.0f, 1.0f);

    for (const particle_look& impact : impact_particles_for(id))
        parts.particles.spawn(from, impact);

    effect_manager& effects = parts.effects;
    spell_particles& particles = parts.particles;
    auto play_skill = [&] { spell_visuals::play_skill(id, hit, effects, particles); };
    switch (impact_kind_of(id)) {
    case 0:
    case 7: {
        const float speed = flight_speed_of(id);
        // Needs a flight speed and more than 2.5 m to cover; otherwise the break leads to
        // play_skill and the hit shows immediately.
        if (speed > 0.0f && distance(from, at) > 2.5f) {
            parts.flying.launch(
                from, [at]() -> std::optional<glm::vec3> { return at; }, flight_look_for(id), speed,
                flight_stretch_of(id).first,
                [&effects, &particles, id, hit](const glm::vec3& point, const glm::vec3& direction) {
                    // Runs after single_from has returned, which is why id and hit are captured by
                    // copy. Effects and particles are captured by reference and have to outlive
                    // the flight. Only the point and direction are replaced; the hit keeps its
                    // original start.
                    spell_visuals::skill_hit arrival = hit;
                    arrival.at = point;
                    arrival.direction = direction;
                    spell_visuals::play_skill(id, arrival, effects, particles);
                });
            return;
        }
        break;
    }
    case 1:
        // Fixed offsets: the same strike every time it is shown.
        effects.add_beam(to + glm::vec3(2.0f, 24.0f, -1.0f), to, beam, 0.0f);
        if (id != "synapse_surge")
            effects.add_beam(to + glm::vec3(-2.5f, 24.0f, 1.5f), to, beam, 0.12f);
        break;
    case 2:
    case 3:
        effects.add_beam(to + glm::vec3(0.0f, 26.0f, 0.0f), to, beam, 0.0f);
        break;
    case 5:
        effects.add_beam(from, at, beam, 0.0f);
        break;
    case 6:
        // The reverse of case 5: the beam runs from the target back to the caster's point, and the
        // particles travel the same way.
        effects.add_beam(at, from, beam, 0.0f);
        particles.send(at, from, look, false, 0.45f);
        break;
    default:
        break;
    }
    play_skill();
}

} // namespace

std::uint32_t own_cast_key(const casting_link& link)
{
    const std::uint32_t id = link.own_unit_id ? link.own_unit_id() : 0;
    // 0 means there is no id from the server, as when the link's function is empty; 1 then serves
    // as the key.
    return id != 0 ? id : 1;
}

void on_player_casting(const casting_show& show, const player& user, const spell& cast, float seconds)
{
    // Sound, glow and circle share this key, and the ending call has to arrive at the same key for
    // its stops to find what the start began.
    const std::uint32_t key = own_cast_key(show.link);
    const int glow_key = static_cast<int>(key);
    if (seconds <= 0.0f) {
        show.sounds.stop_cast_loop(key);
        show.particles.stop(glow_key);
        show.effects.remove(glow_key);
    } else {
        show.sounds.start_cast(key, cast.id, user.position(), seconds);
        // A spell without a look still gets its cast sound, but neither glow nor circle.
        if (const std::optional<cast_particles_look> look = cast_particles_look_for(cast.id)) {
            show.particles.start_cast(glow_key, user.position(), user.aim_point(), *look, seconds);
            // The look's circle colour is what says whether a circle shows.
            if (look->circle_colour != glm::vec3(0.0f))
                show.effects.show_cast_circle(glow_key, user.position(), look->circle_colour, cast_circle_size,
                                              seconds);
        }
    }
    // Last, so the server hears of the cast after everything here was set up.
    if (show.link.send_casting)
        show.link.send_casting(cast.id, seconds);
}

void on_player_resting(const casting_show& show, bool resting)
{
    // vevoze is a reference, so a listener's copy of show reads the flag as it is at this moment,
    // not as it was at installation.
    if (show.vevoze && show.link.send_rest)
        show.link.send_rest(resting);
    if (show.log != nullptr)
        show.log->add(resting ? "you sit down to rest" : "you get up", rest_line_colour);
}

void install_casting_listeners(const std::shared_ptr<player>& user, const casting_show& show,
                               cast_release_context release)
{
    if (!user)
        return;
    // Weak: the listeners live inside the player they would otherwise keep alive.
    const std::weak_ptr<player> weak = user;
    user->casting_listener = [show, weak](const spell& cast, float seconds) {
        if (const std::shared_ptr<player> self = weak.lock())
            on_player_casting(show, *self, cast, seconds);
    };
    // release is this function's own copy, so the caller's context keeps its caster. It must be
    // set before the lambda below copies the context.
    release.caster = user.get();
    user->release_listener = [release](const spell& cast, const spell_target& target) {
        release_cast(release, cast, target);
    };
    user->resting_listener = [show](bool resting) { on_player_resting(show, resting); };
}

void show_cast_from(const cast_from_parts& parts, const std::string& spell_id, const glm::vec3& from,
                    const glm::vec3& to)
{
    const skill* found = find_skill(spell_id);
    // A ground-area skill with radius 0 has no disc to fill and is shown as a single-target one.
    if (found != nullptr && found->spell.targeting == "ground_area" && found->spell.radius > 0.0f)
        area_from(parts, *found, from, to);
    else
        single_from(parts, spell_id, from, to);
}

} // namespace vessarine
