/*
 * Runs spell particles as timed entries, each holding an emitter that hangs in the scene until the
 * entry ends. The starting methods build emitters through make_emitter and file them in entries_
 * or in the separate pool bursts_, while delayed ones wait in pending_ without an emitter. update,
 * given the elapsed seconds, then starts, ages, moves, fades and removes them. Casts, placed
 * effects and level-up glows carry a unit's key, by which follow moves them. Stun orbits do not
 * age: they last as long as sync_auras is given their key.
 */
#include "game/effects/spell_particles.h"

#include "engine/scene/light.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene_3d.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vessarine {

namespace {

constexpr glm::vec3 up_by(float y) { return {0.0f, y, 0.0f}; }

// Seconds a spawned emitter lasts.
float spawned_duration(const particle_look& look)
{
    // With once set, the last particle is born after births seconds and still has its lifetime to
    // live, so the emitter must outlast both: births 0.1 and lifetime 0.5 give 0.62 seconds.
    return look.once ? look.births + look.lifetime + 0.02f : look.duration;
}

// Fade in over the first 8 %, full until 60 %, then a square fade to the end.
float envelope(float p)
{
    if (p < 0.08f)
        return p / 0.08f;
    if (p < 0.6f)
        return 1.0f;
    // Falls from 1 at p = 0.6 to 0 at p = 1; at p = 0.8, f is 0.5 and the strength 0.25.
    const float f = (1.0f - p) / 0.4f;
    return f * f;
}

// The level-up glow's golden colour and its pale counterpart.
constexpr glm::vec3 level_gold{1.0f, 0.82f, 0.3f};
constexpr glm::vec3 level_pale{1.0f, 0.98f, 0.86f};
constexpr float level_light_seconds = 2.8f;
constexpr float level_light_height = 1.6f;

struct level_emitter {
    particle_look look;
    float entry_duration;
};

// Fields without a parameter keep their defaults. As once stays false and rise 0, these glows fade
// through envelope and keep their height.
level_emitter level_look(std::int32_t style, glm::vec3 born, glm::vec3 dying, std::uint64_t count, float size,
                         float speed, float radius, float lifetime, float height, float intensity, float duration)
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
    look.duration = duration;
    look.height = height;
    look.intensity = intensity;
    return {look, duration};
}

} // namespace

// The generator is one function-local static, shared by all spell_particles objects. The seed is
// fixed, so a run that scatters the same bolts in the same order gets the same points.
visual_random& spell_particles::bolt_random()
{
    static visual_random random{987654321u};
    return random;
}

spell_particles::spell_particles(std::shared_ptr<zorl::scene_3d> scene) : scene_(std::move(scene)) {}

// The scene is shared and may live on, so what this object added to it is taken out here. Pending
// bursts have no emitter yet and need nothing.
spell_particles::~spell_particles()
{
    for (entry& e : entries_)
        detach(e);
    for (entry& e : bursts_)
        detach(e);
    for (auto& [key, orbit] : stun_orbits_)
        scene_->remove_child(orbit);
    // A level light left behind would stay lit in the scene for good.
    for (level_light& l : lights_)
        scene_->remove_point_light(l.light);
}

// duration, rise and height are not passed on: the entry lists apply them, and the caller has
// already worked the height into the position where it counts. The emitter joins the scene last,
// fully set up.
std::shared_ptr<zorl::particle_emitter> spell_particles::make_emitter(const particle_look& look, const glm::vec3& at)
{
    auto emitter = std::make_shared<zorl::particle_emitter>();
    emitter->set_style(look.style);
    emitter->set_colours(look.born, look.dying);
    emitter->set_count(look.count);
    emitter->set_size(look.size);
    emitter->set_speed(look.speed);
    emitter->set_radius(look.radius);
    emitter->set_lifetime(look.lifetime);
    emitter->set_intensity(look.intensity);
    emitter->set_once(look.once, look.births);
    emitter->set_dark(look.dark);
    emitter->set_position(at);
    scene_->add_child(emitter);
    return emitter;
}

// Destroying an entry does not take its emitter out of the scene, so this must run before an entry
// is dropped. The reset makes a second call harmless.
void spell_particles::detach(entry& e)
{
    if (e.emitter)
        scene_->remove_child(e.emitter);
    e.emitter.reset();
}

// Closes the gaps in place and keeps the order, on which drop_oldest relies: from A, B, C with B
// matching, C moves to slot 1 and kept ends at 2.
template <class Pred>
void spell_particles::remove_where(std::vector<entry>& list, Pred matches)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (matches(list[i])) {
            detach(list[i]);
            continue;
        }
        if (kept != i)
            list[kept] = std::move(list[i]);
        ++kept;
    }
    // The slots cut off here were either detached or moved from, so no emitter stays behind in the
    // scene.
    list.resize(kept);
}

// Called before an entry is added, so a list at its limit stays there. It removes one entry at
// most, and limit must be at least 1. A travelling entry dropped this way leaves no burst at its
// target. place, start_cast and level_up add entries without calling it.
void spell_particles::drop_oldest(std::vector<entry>& list, std::size_t limit)
{
    if (list.size() < limit)
        return;
    detach(list.front());
    list.erase(list.begin());
}

void spell_particles::spawn(const glm::vec3& point, const particle_look& look)
{
    drop_oldest(entries_, entry_limit);
    entry e;
    e.from = point + up_by(look.height);
    e.to = e.from;
    e.look = look;
    e.duration = spawned_duration(look);
    e.emitter = make_emitter(look, e.from);
    entries_.push_back(std::move(e));
}

void spell_particles::spawn_later(const glm::vec3& point, const particle_look& look, float delay)
{
    if (delay <= 0) {
        spawn(point, look);
        return;
    }
    // A waiting burst has no emitter and takes no room in entries_ until update spawns it.
    pending_.push_back({point, look, delay});
}

// The pool has its own limit, so a stream of trail puffs cannot push casts or flights out of
// entries_. The point is used as given, without look.height.
void spell_particles::add_burst(const glm::vec3& point, const particle_look& look, float duration)
{
    drop_oldest(bursts_, burst_limit);
    entry e;
    e.from = point;
    e.to = point;
    e.look = look;
    e.duration = duration;
    e.emitter = make_emitter(look, point);
    bursts_.push_back(std::move(e));
}

void spell_particles::burst(const glm::vec3& point, const particle_look& look)
{
    add_burst(point, look, spawned_duration(look));
}

// Two looks are in play: made shapes the emitter in flight, while the entry keeps the caller's
// look, which update spawns in full at the target on arrival and from which it derives the trail
// puffs.
void spell_particles::send(const glm::vec3& from, const glm::vec3& to, const particle_look& look, bool trail,
                           float duration)
{
    drop_oldest(entries_, entry_limit);
    particle_look made = look;
    made.radius = std::min(look.radius, 0.7f);
    made.lifetime = 0.25f;
    made.rise = 0;
    made.height = 0;
    // At least 70 particles: a count of 100 gives 70, a count of 200 gives 100.
    made.count = std::max<std::uint64_t>(70, look.count / 2);
    made.size = 1.15f * look.size;
    made.speed = 0.4f * look.speed;
    made.intensity = 1.2f * look.intensity;
    if (trail) {
        made.radius = 0.22f;
        made.count = 60;
        made.size = std::min(0.6f * look.size, 0.35f);
        made.intensity = 0.7f * look.intensity;
        // A cloud look (style 1) flies as a few small sparks when it leaves a trail; update
        // switches its puffs to sparks in the same way.
        if (look.style == 1) {
            made.style = 2;
            made.count = 40;
            made.size = 0.16f;
            made.intensity = 0.35f * look.intensity;
        }
    }
    entry e;
    e.look = look;
    e.travels = true;
    e.trail = trail;
    e.duration = duration > 0 ? duration : 0.22f;
    e.from = from;
    e.to = to;
    e.emitter = make_emitter(made, from);
    entries_.push_back(std::move(e));
}

void spell_particles::place(int unit_key, const std::string& spell_id, const glm::vec3& point,
                            const particle_look& look, float duration)
{
    // Key 0 marks an entry as not placed, so update would treat such an effect as an ordinary one
    // and follow could not find it.
    if (unit_key == 0 || duration <= 0)
        return;
    // Placing the same spell again for the same unit replaces the old effect instead of stacking a
    // second one; the unit's other spells stay.
    remove_where(entries_, [&](const entry& e) { return e.place_key == unit_key && e.name == spell_id; });
    entry e;
    e.place_key = unit_key;
    e.name = spell_id;
    e.look = look;
    e.duration = duration;
    e.from = point + up_by(look.height);
    e.to = e.from;
    e.emitter = make_emitter(look, e.from);
    entries_.push_back(std::move(e));
}

void spell_particles::start_cast(int unit_key, const glm::vec3& unit_point, const glm::vec3& hand_point,
                                 const cast_particles_look& look, float cast_time)
{
    if (unit_key == 0 || cast_time <= 0)
        return;
    // A unit has one cast at a time, so the glows of the previous one go first. The check above
    // returns before this, so a cast time of 0 leaves a running cast alone.
    stop(unit_key);
    for (const cast_emitter& glow : look.emitters) {
        const particle_look& part = glow;
        entry e;
        e.cast_key = unit_key;
        e.at_hand = glow.at_hand;
        e.look = part;
        e.duration = cast_time;
        e.from = (glow.at_hand ? hand_point : unit_point) + up_by(part.height);
        e.to = e.from;
        e.emitter = make_emitter(part, e.from);
        entries_.push_back(std::move(e));
    }
}

void spell_particles::stop(int unit_key)
{
    // Entries that are no cast have cast_key 0, so without this check a key of 0 would remove all
    // of them.
    if (unit_key == 0)
        return;
    remove_where(entries_, [&](const entry& e) { return e.cast_key == unit_key; });
}

void spell_particles::follow(int unit_key, const glm::vec3& unit_point, const glm::vec3& hand_point)
{
    if (unit_key == 0)
        return;
    for (entry& e : entries_) {
        glm::vec3 anchor;
        if (e.cast_key == unit_key)
            anchor = e.at_hand ? hand_point : unit_point;
        else if (e.follow_key == unit_key || e.place_key == unit_key)
            anchor = unit_point;
        else
            continue;
        // from has to move along with the emitter, because update sets the position from it again
        // in the next frame.
        e.from = anchor + up_by(e.look.height);
        e.to = e.from;
        if (e.emitter)
            e.emitter->set_position(e.from);
    }
    for (level_light& l : lights_)
        if (l.key == unit_key)
            l.point = unit_point;
}

// Adds three glows and a light without replacing earlier ones, so two level-ups in a row overlap.
// With key 0 they stay where they started, since follow ignores that key.
void spell_particles::level_up(int unit_key, const glm::vec3& unit_point)
{
    const level_emitter glows[] = {
        level_look(4, level_gold, level_pale, 520, 0.34f, 2.4f, 1.1f, 1.1f, 0.1f, 3.6f, 2.8f),
        level_look(3, level_pale, level_gold, 300, 0.16f, 2.2f * 1.5f / 1.6f, 2.2f, 1.6f, 0.0f, 3.0f, 2.38f),
        level_look(2, level_pale, level_gold, 180, 0.14f, 1.8f, 0.55f, 0.5f, 2.3f, 4.0f, 2.8f),
    };
    for (const level_emitter& glow : glows) {
        entry e;
        e.follow_key = unit_key;
        e.look = glow.look;
        e.duration = glow.entry_duration;
        e.from = unit_point + up_by(glow.look.height);
        e.to = e.from;
        e.emitter = make_emitter(glow.look, e.from);
        entries_.push_back(std::move(e));
    }
    auto light = std::make_shared<zorl::point_light>(level_gold, 16.0f);
    // Starts dark, because update fades the light in; a full start would flash before the first
    // update.
    light->set_intensity(0);
    light->set_position(unit_point + up_by(level_light_height));
    scene_->add_point_light(light);
    lights_.push_back({std::move(light), unit_key, unit_point, 0.0f});
}

void spell_particles::sync_auras(const std::map<int, glm::vec3>& heads)
{
    // heads is the complete set of units to mark, so an orbit whose key is missing is removed.
    // erase returns the next iterator, which is why the loop header does not advance.
    for (auto it = stun_orbits_.begin(); it != stun_orbits_.end();) {
        if (heads.contains(it->first)) {
            ++it;
            continue;
        }
        scene_->remove_child(it->second);
        it = stun_orbits_.erase(it);
    }
    for (const auto& [key, head] : heads) {
        // For a new key the map inserts an empty pointer, and the block below fills it through
        // this reference. An existing orbit is just moved.
        std::shared_ptr<zorl::particle_emitter>& orbit = stun_orbits_[key];
        if (!orbit) {
            orbit = std::make_shared<zorl::particle_emitter>();
            orbit->set_style(7);
            orbit->set_colours({1.0f, 0.95f, 0.55f}, {1.0f, 0.8f, 0.25f});
            orbit->set_count(6);
            orbit->set_size(0.2f);
            orbit->set_speed(5.5f);
            orbit->set_radius(0.32f);
            orbit->set_lifetime(1.0f);
            orbit->set_intensity(3.2f);
            scene_->add_child(orbit);
        }
        orbit->set_position(head + up_by(0.22f));
    }
}

std::vector<spell_particles::bolt_strike>
spell_particles::scatter_bolts(const glm::vec3& centre, const particle_look& look, float radius, float spread)
{
    // The number of bolts grows with the area: radius 10 gives 11, radius 5 rounds to 3 and is
    // raised to 6, radius 25 rounds to 69 and is cut to 56.
    const long n = std::clamp(std::lround(11.0f * radius * radius / 100.0f), 6L, 56L);
    particle_look bolt;
    bolt.style = 5;
    bolt.born = {0.72f, 0.92f, 1.0f};
    bolt.dying = {0.95f, 0.99f, 1.0f};
    bolt.count = 120;
    bolt.size = 0.55f;
    bolt.speed = 32;
    bolt.radius = 6;
    bolt.lifetime = 0.3f;
    bolt.duration = 0.36f;
    bolt.intensity = 3.4f;
    // The caller's look decides these three fields; the rest of the bolt is fixed above.
    bolt.once = look.once;
    bolt.births = look.births;
    bolt.dark = look.dark;

    std::vector<bolt_strike> strikes;
    strikes.reserve(static_cast<std::size_t>(n));
    visual_random& random = bolt_random();
    for (long i = 0; i < n; ++i) {
        // Whole-number draws: the distance from the upper bits, the angle in tenths of
        // a degree from the lower ones.
        const std::uint32_t s = random.next();
        const float f = static_cast<float>((s >> 8) % 1000u) / 1000.0f;
        const float angle = static_cast<float>(s % 3600u) * 0.0017453f;
        // The square root spreads the points evenly over the disc; without it they would crowd the
        // centre. For s = 64000, f is 0.25 and the angle 280 degrees, so with radius 10 the bolt
        // lands 4.25 from the centre.
        const float r = std::sqrt(f) * radius * 0.85f;
        const glm::vec3 point = centre + glm::vec3(r * std::cos(angle), 0.0f, r * std::sin(angle));
        // Starts are spaced evenly and the last comes before spread is over: 11 bolts over 1.1
        // seconds start at 0, 0.1 and so on up to 1.0.
        const float delay = static_cast<float>(i) / static_cast<float>(n) * spread;
        // Queued even with a delay of 0, so the first bolt appears in the next update. The strike
        // handed back is timed 0.198 seconds after its bolt's start.
        pending_.push_back({point, bolt, delay});
        strikes.push_back({point, delay + 0.198f});
    }
    return strikes;
}

void spell_particles::update(float elapsed)
{
    // 1. Pending bursts; what spawns now ages in step 2 of this same frame.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        pending_burst& p = pending_[i];
        p.delay -= elapsed;
        if (p.delay <= 0) {
            // spawn changes entries_ and not pending_, so p and the loop index stay valid.
            spawn(p.point, p.look);
            continue;
        }
        if (kept != i)
            pending_[kept] = std::move(p);
        ++kept;
    }
    pending_.resize(kept);

    // 2. Entries.
    arrivals_.clear();
    kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        entry& e = entries_[i];
        e.age += elapsed;
        // The duration is tested first, so an entry without one ends at once instead of dividing
        // by zero.
        if (e.duration <= 0 || e.age / e.duration >= 1.0f) {
            if (e.travels)
                arrivals_.emplace_back(e.to, e.look);
            detach(e);
            continue;
        }
        const float p = e.age / e.duration;
        zorl::particle_emitter& emitter = *e.emitter;
        if (e.cast_key != 0) {
            emitter.set_position(e.from);
            // A cast glow grows as the cast nears its end: 0.35 of its intensity at the start,
            // about 0.51 halfway, all of it at the end.
            emitter.set_intensity((0.65f * p * p + 0.35f) * e.look.intensity);
        } else if (e.place_key != 0) {
            emitter.set_position(e.from);
            // The fade-in is in seconds and the fade-out in shares of the duration: full after
            // 0.12 seconds, then falling over the last fifth, to half at p = 0.9.
            const float fade_in = std::min(e.age / 0.12f, 1.0f);
            const float fade_out = std::clamp((1.0f - p) / 0.2f, 0.0f, 1.0f);
            emitter.set_intensity(fade_in * fade_out * e.look.intensity);
        } else if (e.travels) {
            const glm::vec3 at = e.from + (e.to - e.from) * p;
            emitter.set_position(at);
            e.trail_clock += elapsed;
            if (e.trail && e.trail_clock >= 0.03f) {
                // The clock goes back to 0: at most one puff a frame.
                e.trail_clock = 0;
                // Starts from the caller's look and not from the emitter's reduced one, so size,
                // speed and intensity are scaled from the original values. Flame puffs (style 0)
                // rise a little, others sink.
                particle_look puff = e.look;
                puff.count = 40;
                puff.size = std::min(0.7f * e.look.size, 0.4f);
                puff.speed = 0.25f * e.look.speed;
                puff.radius = 0.16f;
                puff.lifetime = 0.45f;
                puff.duration = 0.45f;
                puff.height = 0;
                puff.intensity = 0.8f * e.look.intensity;
                puff.rise = e.look.style == 0 ? 0.35f : -0.15f;
                if (e.look.style == 1) {
                    puff.style = 2;
                    puff.count = 30;
                    puff.size = 0.14f;
                    puff.speed = 0.6f;
                    puff.intensity = 0.45f * e.look.intensity;
                }
                add_burst(at, puff, 0.45f);
            }
        } else {
            emitter.set_position(e.from + up_by(p * e.look.rise));
            // A once look keeps full strength, since its particles end by themselves; a continuous
            // one would stop abruptly without the envelope.
            emitter.set_intensity(e.look.intensity * (e.look.once ? 1.0f : envelope(p)));
        }
        if (kept != i)
            entries_[kept] = std::move(e);
        ++kept;
    }
    entries_.resize(kept);
    // Arrivals first age in the next frame.
    for (const auto& [point, look] : arrivals_)
        spawn(point, look);

    // 3. The burst pool, trail puffs of this frame included.
    kept = 0;
    for (std::size_t i = 0; i < bursts_.size(); ++i) {
        entry& e = bursts_[i];
        // A puff added above is aged by the whole frame here, so a frame of 0.45 seconds or more
        // removes it straight away.
        e.age += elapsed;
        const float p = e.duration > 0 ? e.age / e.duration : 1.0f;
        if (e.duration <= 0 || p >= 1.0f) {
            detach(e);
            continue;
        }
        e.emitter->set_position(e.from + up_by(p * e.look.rise));
        e.emitter->set_intensity(e.look.intensity * (e.look.once ? 1.0f : 1.0f - p));
        if (kept != i)
            bursts_[kept] = std::move(e);
        ++kept;
    }
    bursts_.resize(kept);

    // 4. Level lights.
    kept = 0;
    for (std::size_t i = 0; i < lights_.size(); ++i) {
        level_light& l = lights_[i];
        l.age += elapsed;
        const float p = l.age / level_light_seconds;
        if (p >= 1.0f) {
            scene_->remove_point_light(l.light);
            continue;
        }
        l.light->set_position(l.point + up_by(level_light_height));
        // The peak is 6; at p = 0.8 the envelope gives 0.25, hence 1.5.
        l.light->set_intensity(6.0f * envelope(p));
        if (kept != i)
            lights_[kept] = std::move(l);
        ++kept;
    }
    lights_.resize(kept);
}

} // namespace vessarine
