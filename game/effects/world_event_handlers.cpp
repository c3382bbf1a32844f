/*
 * Turns world events into what the player sees and hears: console lines, loot chests, bag changes
 * and, above all, the show of a finished cast. cast_finished gathers the cast into a context,
 * plays the release sound, then takes one of three ways: area_steps for a spell with a radius,
 * targeted_visual for one with a living subject to show it on, or fallback for plain particles or
 * a melee blow without a target. A struck model's sheen is handled by hit_flashes, which needs
 * update to run for the flash to fade and the old sheen to return.
 */
#include "game/effects/world_event_handlers.h"

#include "engine/console.h"
#include "engine/model/gltf_instance_3d.h"
#include "engine/scene/render_object_3d.h"
#include "game/effects/area_strikes.h"
#include "game/effects/beam_look.h"
#include "game/effects/effect_manager.h"
#include "game/effects/fight_sounds.h"
#include "game/effects/flight_look.h"
#include "game/effects/flights.h"
#include "game/effects/particle_look.h"
#include "game/effects/spell_particles.h"
#include "game/effects/spell_visuals.h"
#include "game/items/bag.h"
#include "game/items/chest_field.h"
#include "game/items/item_defs.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/remote_avatar.h"
#include "game/world/skills.h"
#include "game/world/spell.h"
#include "game/world/world_event.h"
#include "game/world/world_units.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace vessarine {

namespace {

using spell_visuals::skill_hit;

constexpr float default_area_radius = 1.2f; // metres, for a spell without an area
constexpr float melee_reach = 6.0f;         // metres
constexpr float flight_min_distance = 2.5f; // metres: nearer than this nothing flies
constexpr glm::vec3 flash_colour{1.0f, 0.62f, 0.42f};

// A missing unit gives the origin, so targeted_visual checks the caster before it uses this point
// for a beam or a flight.
glm::vec3 aim_of(const std::shared_ptr<unit>& u) { return u ? u->aim_point() : glm::vec3(0.0f); }

// A null unit fails both casts, as does a unit of another kind; the empty result makes flash do
// nothing.
std::shared_ptr<zorl::render_object_3d> model_of_unit(const std::shared_ptr<unit>& u)
{
    if (const auto* creature = dynamic_cast<const monster*>(u.get()))
        return creature->instance();
    if (const auto* hero = dynamic_cast<const player*>(u.get()))
        return hero->instance();
    return {};
}

// A skill visual's place with the handler's defaults: facing +z until a direction is known.
skill_hit new_hit()
{
    skill_hit hit;
    hit.direction = glm::vec3(0.0f, 0.0f, 1.0f);
    return hit;
}

} // namespace

// The named table wins over the general rule, which gives 0.1 to a physical, single-target damage
// spell with a range of up to 6 metres inclusive. No value means neither a model flash nor a
// camera kick in targeted_visual.
std::optional<float> hit_strength_of(const std::string& spell_id)
{
    static const std::pair<const char*, float> named[] = {{"execute", 1.0f},        {"heroic_leap", 0.8f},
                                                          {"charge", 0.8f},         {"cleave", 0.5f},
                                                          {"sunder_armour", 0.45f}, {"shield_bash", 0.3f}};
    for (const auto& [id, strength] : named) {
        if (spell_id == id)
            return strength;
    }
    const skill* found = find_skill(spell_id);
    if (found != nullptr && found->spell.has_spell && found->spell.school == "physical" &&
        found->spell.effect == "damage" && found->spell.targeting == "single_target" &&
        found->spell.range <= melee_reach)
        return 0.1f;
    return std::nullopt;
}

// hit_flashes ----------------------------------------------------------------------

hit_flashes::hit_flashes(model_function model) : model_of(model ? std::move(model) : model_of_unit) {}

void hit_flashes::flash(const std::shared_ptr<unit>& target, float strength)
{
    if (!target)
        return;
    const std::shared_ptr<zorl::render_object_3d> model = model_of(target);
    if (!model)
        return;
    // A model already flashing restarts its entry at the stronger of the two strengths. Adding a
    // second entry instead would save the flash's own sheen as the one to restore.
    for (entry& e : entries) {
        if (e.model.lock() == model) {
            e.age = 0;
            e.strength = std::max(e.strength, strength);
            return;
        }
    }
    entry e;
    e.model = model;
    e.strength = strength;
    // The sheen as it was before the flash; update blends from it and puts it back at the end.
    e.saved_strength = model->sheen_strength();
    e.saved_colour = model->sheen_colour();
    e.saved_tint = model->sheen_tint();
    entries.push_back(e);
}

// Ages the entries and compacts the vector in place: survivors move down to index kept and the
// resize cuts off the rest.
void hit_flashes::update(float dt)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entry& e = entries[i];
        e.age += dt;
        const std::shared_ptr<zorl::render_object_3d> model = e.model.lock();
        // The entry holds only a weak reference, so a model destroyed in mid-flash is dropped with
        // nothing to restore.
        if (!model)
            continue;
        if (e.age >= seconds) {
            model->set_sheen(e.saved_colour, e.saved_strength, e.saved_tint);
            continue;
        }
        const float u = 1.0f - e.age / seconds;
        // The flash fades with the square of the remaining time. Strength 1 starts at 1.8 and is
        // 0.45 at half time; strength 0.1 starts at 0.99. Values above 1 strengthen the sheen,
        // while the colour blend stops at 1.
        const float f = (0.9f * e.strength + 0.9f) * u * u;
        const float c = std::min(f, 1.0f);
        // The maxima keep a sheen the model already had from dropping below its own strength and
        // tint while the flash fades.
        model->set_sheen(e.saved_colour * (1.0f - c) + flash_colour * c, std::max(f, e.saved_strength),
                         std::max(0.6f * u, e.saved_tint));
        // Skips moving an entry onto itself, which could empty its weak reference.
        if (kept != i)
            entries[kept] = std::move(e);
        ++kept;
    }
    entries.resize(kept);
}

// world_event_handler --------------------------------------------------------------

// One finished cast as the steps see it.
struct world_event_handler::cast_context {
    explicit cast_context(const world_event& happened) : event(happened) {}

    // A reference, so the context must not outlive the handling of this event; the flight callback
    // in targeted_visual copies what it needs.
    const world_event& event;
    const skill* found = nullptr;
    std::shared_ptr<unit> caster;
    glm::vec3 colour{1.0f};
    float radius = default_area_radius; // R
    particle_look look;
    glm::vec3 p{0.0f}; // the ground point of an area, else the subject's aim point
    // From impact_kind_of, and set only after area_steps has run; targeted_visual switches on it.
    int kind = 0;
};

world_event_handler::world_event_handler(world_event_parts parts) : parts_(std::move(parts)) {}

// Without a ground function the point comes back unchanged.
glm::vec3 world_event_handler::ground(const glm::vec3& point) const
{
    return parts_.on_ground ? parts_.on_ground(point) : point;
}

// Never 0: a missing or zero id becomes 1. Key 0 is what cast_finished uses for casters that are
// neither the user nor an avatar.
std::uint32_t world_event_handler::player_key() const
{
    const std::uint32_t id = parts_.own_unit_id ? parts_.own_unit_id() : 0;
    return id != 0 ? id : 1;
}

void world_event_handler::operator()(const world_event& event)
{
    const std::shared_ptr<player>& user = parts_.user;
    switch (event.kind) {
    case world_event_kind::cast_finished:
        cast_finished(event);
        break;
    case world_event_kind::damaged:
        if (user && event.subject == user->id())
            zorl::console_yellow({"hit for", std::to_string(static_cast<long long>(event.amount))});
        break;
    case world_event_kind::died:
        // A unit no longer found by its id gets no message.
        if (const std::shared_ptr<unit> subject = parts_.units.find(event.subject))
            zorl::console_green({subject->name(), "died"});
        break;
    case world_event_kind::item_dropped:
        if (parts_.chests != nullptr) {
            loot contents;
            // A drop may be coins alone, so the item slot is added only for a named item with a
            // positive count; the chest is spawned either way.
            if (!event.item.empty() && event.count > 0)
                contents.items.push_back(bag_slot{event.item, event.count, 0, 0});
            contents.coins = event.coins;
            parts_.chests->spawn(event.position, contents);
        }
        break;
    case world_event_kind::item_taken:
        if (user && event.source == user->id())
            pickup(event);
        break;
    default:
        break;
    }
}

void world_event_handler::pickup(const world_event& event)
{
    // Set even when there is no bag to fill.
    loot_taken = true;
    if (parts_.pack == nullptr)
        return;
    if (!event.item.empty() && event.count > 0) {
        // The result is read as the number that fitted: of 5 with 3 added, the console reports 3
        // picked up and 2 left behind.
        const std::int32_t added = parts_.pack->add(event.item, event.count, 0, 0);
        const item_def* def = find_item_def(event.item);
        zorl::console_green({"picked up", std::to_string(added), "x", def != nullptr ? def->name : event.item});
        if (added < event.count)
            zorl::console_red({"bag is full --", std::to_string(event.count - added), "left behind"});
    }
    if (event.coins > 0) {
        parts_.pack->add_coins(event.coins);
        zorl::console_green({"found", std::to_string(event.coins), "coins"});
    }
}

// Order matters here: the caster, colour, radius and look are filled in first because the later
// steps read them from the context.
void world_event_handler::cast_finished(const world_event& event)
{
    cast_context cast{event};
    cast.found = find_skill(event.spell);
    cast.caster = parts_.units.find(event.source);
    // The user's own unit may not be found in the unit list, so it is matched by id; source 0
    // never counts as the user.
    if (!cast.caster && parts_.user && event.source != 0 && parts_.user->id() == event.source)
        cast.caster = parts_.user;

    parts_.sounds.play_release(event.spell, cast.caster ? cast.caster->position() : event.position);

    if (cast.found != nullptr) {
        const float* c = cast.found->spell.colour;
        cast.colour = glm::vec3(c[0], c[1], c[2]);
    }
    cast.radius = event.radius > 0.0f ? event.radius : default_area_radius;
    cast.look = particle_look_for(event.spell, event.radius);

    if (const std::optional<particle_look> lasting = lasting_look_for(event.spell); lasting && cast.caster) {
        // Another player's avatar is keyed by its player id on the server, as its cast
        // glow is and as play follows every avatar's looks each frame.
        int key = 0;
        if (cast.caster == parts_.user)
            key = static_cast<int>(player_key());
        else if (const auto* avatar = dynamic_cast<const remote_avatar*>(cast.caster.get()))
            key = static_cast<int>(avatar->player_id());
        // A status spell's look lasts as long as the status, any other lasting look 2 seconds.
        const float duration =
            cast.found != nullptr && cast.found->spell.effect == "status" ? cast.found->spell.status_seconds : 2.0f;
        parts_.particles.place(key, event.spell, cast.caster->position(), *lasting, duration);
    }

    // Tests the event's radius, since cast.radius has been given a default and is positive even
    // for a spell without an area.
    const bool area = event.radius > 0.0f;
    if (area) {
        // False means the spell still has to land; its particles and strikes are already arranged,
        // so the rest is skipped.
        if (!area_steps(cast))
            return;
    } else {
        const std::shared_ptr<unit> subject = parts_.units.find(event.subject);
        cast.p = subject ? subject->aim_point() : event.position;
    }

    if (cast.caster) {
        impact_particles_into(event.spell, impacts_);
        for (const particle_look& impact : impacts_)
            parts_.particles.spawn(cast.caster->aim_point(), impact);
    }
    // Chooses between the ways a targeted spell is shown; targeted_visual and the self-cast test
    // below both rely on it.
    cast.kind = impact_kind_of(event.spell);

    if (area) {
        fallback(cast, true);
        return;
    }
    const std::shared_ptr<unit> target = parts_.units.find(event.subject);
    // With two different units the hit knows where it came from. A self-cast skips kinds 0 and 7,
    // the ones that may fly, and shows plain particles for them. A target without a known caster
    // still gets its visual, but no origin.
    if (cast.caster && target && cast.caster != target) {
        targeted_visual(cast, target, true, false);
    } else if (cast.caster && target) {
        if (cast.kind != 0 && cast.kind != 7)
            targeted_visual(cast, target, false, true);
        else
            fallback(cast, false);
    } else if (target) {
        targeted_visual(cast, target, false, false);
    } else {
        fallback(cast, true);
    }
}

// Plays the landing sound and the ground effects of an area spell. Returns false when the spell
// lands later, in which case only the launch is started here.
bool world_event_handler::area_steps(cast_context& cast)
{
    const std::string& id = cast.event.spell;
    const float lands_after = cast.found != nullptr ? cast.found->spell.lands_after : 0.0f;
    const float radius = cast.radius;
    const particle_look& look = cast.look;
    const glm::vec3 p = ground(cast.event.position);
    cast.p = p;

    parts_.sounds.play_land(id, p, lands_after > 0.0f ? lands_after : 0.0f);
    if (lands_after > 0.0f) {
        // The ground lights come with the projectile's explosion.
        if (cast.caster) {
            // Done here because the false return keeps cast_finished from reaching its own spawn
            // of these particles.
            for (const particle_look& impact : impact_particles_for(id))
                parts_.particles.spawn(cast.caster->aim_point(), impact);
        }
        parts_.strikes.area_launch(id, p, radius, cast.caster ? cast.caster->position() : p, look.duration);
        return false;
    }

    effect_manager& effects = parts_.effects;
    // The whirlwind gets a dimmer, shorter flash and no lasting disc, as it draws its own ring and
    // blades.
    if (id == "whirlwind") {
        effects.add_ground_flash(p, 0.5f * cast.colour, radius, 0.5f);
    } else {
        effects.add_ground_flash(p, cast.colour, radius, 0.7f);
        effects.add_ground_disc(p, cast.colour, radius, look.duration, 0.3f);
    }

    // Thorns scattered over the disc, one draw each: the draw's low bits give the
    // angle in tenths of a degree, its middle bits the share of the area.
    auto thorns = [&](visual_random& random, int n, const glm::vec3& colour, float size, float lifetime, float spread) {
        for (int j = 0; j < n; ++j) {
            const std::uint32_t r = random.next();
            const float u = static_cast<float>((r >> 8) % 1000u) / 1000.0f;
            const float angle = static_cast<float>(r % 3600u) * 0.0017453f;
            // The square root spreads the points evenly over the area instead of crowding them at
            // the centre, and 0.85 keeps them inside the edge: u = 0.25 at radius 8 gives 3.4
            // metres.
            const float reach = 0.85f * radius * std::sqrt(u);
            const glm::vec3 at = ground(p + glm::vec3(reach * std::cos(angle), 0.0f, reach * std::sin(angle)));
            effects.add_spikes(at, colour, 1, std::nullopt, size, lifetime,
                               spread * static_cast<float>(j) / static_cast<float>(n));
        }
    };
    // The whirlwind and the thunder clap go out from the caster where one is known, not from the
    // event's point.
    const glm::vec3 centre = cast.caster ? cast.caster->position() : p;

    if (id == "thunderstorm") {
        // Each pair is a height share and a size share, so the layers narrow upwards: for a look
        // radius of 10 they sit at 4.5, 7 and 9.5 with radii 10, 8.2 and 6.
        constexpr std::pair<float, float> bursts[] = {{0.45f, 1.0f}, {0.7f, 0.82f}, {0.95f, 0.6f}};
        for (const auto& [a, b] : bursts) {
            particle_look burst = look;
            burst.height = a * look.radius;
            burst.radius = look.radius * b;
            burst.count = static_cast<std::uint64_t>(static_cast<float>(look.count) * b);
            burst.size = look.size * (0.4f * b + 0.8f);
            parts_.particles.spawn(p, burst);
        }
        parts_.strikes.strike_with_lightning(p, cast.caster, "lightning_strike", 1, radius);
    } else if (id == "plasma_field") {
        parts_.strikes.plasma_arcs(p, radius, look.duration);
        parts_.strikes.strike_with_lightning(p, cast.caster, "synapse_surge", 2, radius);
    } else if (id == "void_eruption") {
        // The count grows with the area, 14 at 9 metres, and does not fall below 8: a radius of 3
        // would give 2.
        const int n = std::max(8, static_cast<int>(std::lround(14.0f * radius * radius / 81.0f)));
        thorns(eruption_random, n, {0.42f, 0.1f, 0.62f}, 3.2f, 1.6f, 0.5f);
    } else if (id == "ice_age") {
        // The spikes use the points and strike times of the scattered bolts, so ice and bolts
        // belong together.
        for (const auto& bolt : parts_.particles.scatter_bolts(p, look, radius, 0.8f * look.duration))
            effects.add_spikes(ground(bolt.point), {0.55f, 0.85f, 1.0f}, 0, std::nullopt, 3.4f, 2.2f, bolt.strikes_at);
    } else if (id == "whirlwind") {
        spell_visuals::whirlwind(centre, effects, radius);
    } else if (id == "thunder_clap") {
        spell_visuals::thunder_clap(centre, effects, radius);
    } else if (id == "entangle") {
        // The same idea scaled to 12 at 8 metres; a radius of 4 works out at 3 and is raised to 8.
        const int n = std::max(8, static_cast<int>(std::lround(12.0f * radius * radius * 0.015625f)));
        thorns(entangle_random, n, {0.3f, 0.62f, 0.18f}, 1.8f, look.duration, 0.4f);
    }
    return true;
}

// Shows a cast on one unit: flash and camera kick first, then the beam, flight or stream of its
// kind, then the skill's impact. with_from requires a caster; self suppresses flash and kick.
void world_event_handler::targeted_visual(cast_context& cast, const std::shared_ptr<unit>& target, bool with_from,
                                          bool self)
{
    const std::string& id = cast.event.spell;
    const glm::vec3 tp = target->position();
    const beam_look beam = beam_look_for(id);
    skill_hit hit = new_hit();
    hit.at = target->aim_point();
    hit.ground = tp;
    hit.height = target->height();
    if (with_from) {
        hit.from = cast.caster->aim_point();
        hit.has_from = true;
        // Points closer than 5 centimetres give no usable direction, so the default +z stays and a
        // near-zero vector is not normalised.
        if (distance(hit.at, hit.from) > 0.05f)
            hit.direction = normalised(hit.at - hit.from);
    }

    // The ring replaces the whole visual, including the flash and the kick.
    if (id == "void_tendrils") {
        parts_.strikes.void_tendril_ring(tp, cast.look);
        return;
    }

    if (const std::optional<float> strength = hit_strength_of(id); strength && !self) {
        parts_.flashes.flash(target, *strength);
        const std::shared_ptr<player>& user = parts_.user;
        // Only the user's own blows of 0.3 or more move the camera: shield_bash just qualifies
        // with a kick of 0.08, execute gives 0.15.
        if (user && cast.caster == user && *strength >= 0.3f) {
            const glm::vec3 d{tp.x - user->position().x, 0.0f, tp.z - user->position().z};
            const float length = glm::length(d);
            // A target straight above or below the user has no horizontal direction, and dividing
            // by its length would fail.
            if (length > 0.001f)
                kick = camera_kick{d / length, 0.18f, 0.1f * *strength + 0.05f};
        }
    }

    effect_manager& effects = parts_.effects;
    spell_particles& particles = parts_.particles;
    auto play_skill = [&] { spell_visuals::play_skill(id, hit, effects, particles); };
    const glm::vec3 caster_aim = aim_of(cast.caster);

    switch (cast.kind) {
    case 0:
    case 7: {
        const float speed = flight_speed_of(id);
        // Without a caster, a flight speed or enough distance the impact plays at once.
        if (cast.caster && speed > 0.0f && distance(caster_aim, hit.at) > flight_min_distance) {
            const bool bow = cast.kind == 7;
            hit_flashes& flashes = parts_.flashes;
            const glm::vec3 from = hit.from;
            const bool has_from = hit.has_from;
            parts_.flying.launch(
                caster_aim, [target]() -> std::optional<glm::vec3> { return target->aim_point(); }, flight_look_for(id),
                speed, flight_stretch_of(id).first,
                [&effects, &particles, &flashes, id, target, from, has_from, bow](const glm::vec3& point,
                                                                                  const glm::vec3& direction) {
                    // Built anew on arrival, because the target may have moved since launch; only
                    // the caster's point is kept from the cast.
                    skill_hit arrival;
                    arrival.at = point;
                    arrival.ground = target->position();
                    arrival.height = target->height();
                    arrival.from = from;
                    arrival.has_from = has_from;
                    arrival.direction = direction;
                    spell_visuals::play_skill(id, arrival, effects, particles);
                    if (bow)
                        flashes.flash(target, id == "critical_strike" ? 0.7f : 0.15f);
                });
            return;
        }
        play_skill();
        return;
    }
    case 1: {
        visual_random& random = strike_offsets;
        // The first draw serves z and the second x. Their order, and the two extra draws for
        // spells other than synapse_surge, fix the sequence later strikes get. An offset lies
        // within 3 metres: a draw of 0.75 gives 1.5.
        const float d1 = random.draw();
        const float d2 = random.draw();
        effects.add_beam(tp + glm::vec3((d2 - 0.5f) * 6.0f, 24.0f, (d1 - 0.5f) * 6.0f), tp, beam, 0.0f);
        if (id != "synapse_surge") {
            const float d3 = random.draw(); // z
            const float d4 = random.draw(); // x
            effects.add_beam(tp + glm::vec3((d4 - 0.5f) * 6.0f, 24.0f, (d3 - 0.5f) * 6.0f), tp, beam, 0.12f);
        }
        play_skill();
        return;
    }
    case 2:
    case 3:
        effects.add_beam(tp + glm::vec3(0.0f, 26.0f, 0.0f), tp, beam, 0.0f);
        play_skill();
        return;
    case 5:
        if (cast.caster)
            effects.add_beam(caster_aim, hit.at, beam, 0.0f);
        play_skill();
        return;
    case 6:
        if (cast.caster) {
            // Runs from target to caster, the reverse of kind 5, and the particles below take the
            // same way.
            effects.add_beam(hit.at, caster_aim, beam, 0.0f);
            particle_look drained = cast.look;
            drained.once = false;
            // Half the look's count but at least 30: 100 becomes 50, 40 becomes 30.
            drained.count = std::max<std::uint64_t>(drained.count / 2, 30);
            particles.send(hit.at, caster_aim, drained, false, 0.45f);
        }
        play_skill();
        return;
    default:
        play_skill();
        return;
    }
}

// A melee spell that found no target still plays its blow at the cast's point, with an assumed
// height of 1.8 metres. This needs a caster and self set; area spells and the rest get only their
// particle look.
void world_event_handler::fallback(cast_context& cast, bool self)
{
    const bool area = cast.event.radius > 0.0f;
    const skill* found = cast.found;
    if (!area && cast.caster && self && found != nullptr && found->spell.has_spell &&
        found->spell.targeting == "single_target" && found->spell.range <= melee_reach) {
        skill_hit hit = new_hit();
        hit.at = cast.p;
        hit.ground = ground(cast.p);
        hit.height = 1.8f;
        hit.from = cast.caster->aim_point();
        hit.has_from = true;
        if (distance(hit.at, hit.from) > 0.05f)
            hit.direction = normalised(hit.at - hit.from);
        spell_visuals::play_skill(cast.event.spell, hit, parts_.effects, parts_.particles);
        return;
    }
    parts_.particles.spawn(cast.p, cast.look);
}

} // namespace vessarine
