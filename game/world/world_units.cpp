/*
 * Keeps the list of units and answers questions by walking it in order, so where distances tie,
 * list order and the choice of < or <= decide. The relation rules combine faction, party and the
 * two switches, and both the target search here and spell resolution rely on them. Each frame
 * update ticks the effects and sends what fell due through strike, so ticks meet the same defences
 * and post the same events as blows. update itself drops no dead units; remove and remove_gone do
 * that.
 */
#include "game/world/world_units.h"

#include "game/world/remote_avatar.h"
#include "game/world/world_event_queue.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vessarine {

void world_units::add(const std::shared_ptr<unit>& member)
{
    if (!member || std::find(units_.begin(), units_.end(), member) != units_.end())
        return;
    units_.push_back(member);
    if (events_) {
        world_event event;
        event.kind = world_event_kind::spawned;
        event.subject = member->id();
        event.position = member->position();
        events_->post(event);
    }
}

void world_units::remove(const std::shared_ptr<unit>& member)
{
    // A copy: the argument may be an entry of the list itself (remove(all()[0])),
    // which the erase below would shift under it.
    const std::shared_ptr<unit> leaving = member;
    const auto before = units_.size();
    units_.erase(std::remove(units_.begin(), units_.end(), leaving), units_.end());
    if (leaving && events_ && units_.size() != before) {
        events_->post_kind(world_event_kind::despawned, 0, leaving->id());
    }
}

void world_units::remove_gone()
{
    // Posting comes before the erase, while the entries still hold the units whose ids are needed.
    if (events_) {
        for (const auto& member : units_) {
            if (member && member->is_gone())
                events_->post_kind(world_event_kind::despawned, 0, member->id());
        }
    }
    units_.erase(std::remove_if(units_.begin(), units_.end(),
                                [](const std::shared_ptr<unit>& member) { return !member || member->is_gone(); }),
                 units_.end());
}

std::shared_ptr<unit> world_units::find(std::uint32_t id) const
{
    for (const auto& member : units_) {
        if (member && member->id() == id)
            return member;
    }
    return {};
}

std::shared_ptr<unit> world_units::find_near(std::uint32_t id, std::size_t& hint) const
{
    // Ids are unique to a unit, so any entry with the id is the one find would give;
    // 0 never names a unit.
    if (id == 0)
        return {};
    // The list may have changed since the hint was stored, so its bounds and the id are both
    // checked before it is used. When the full walk below finds nothing, the hint stays as it was.
    if (hint < units_.size() && units_[hint] && units_[hint]->id() == id)
        return units_[hint];
    for (std::size_t i = 0; i < units_.size(); ++i) {
        if (units_[i] && units_[i]->id() == id) {
            hint = i;
            return units_[i];
        }
    }
    return {};
}

bool world_units::is_party_member(const unit& member) const
{
    // Most of the time there is no party: the type test is skipped then.
    if (party_.empty())
        return false;
    // The party holds server player ids, not unit ids, and only a remote avatar is asked for one
    // here. The local player is thus never a party member by this test.
    const auto* avatar = dynamic_cast<const remote_avatar*>(&member);
    return avatar && std::find(party_.begin(), party_.end(), avatar->player_id()) != party_.end();
}

// Not the exact opposite of may_attack: with both switches off, two people of different factions
// outside the party are neither friends nor foes, so they can neither heal nor hurt each other
// with spells.
bool world_units::are_friends(const unit& a, const unit& b) const
{
    if (parties_across_sides_ && is_people(a.faction()) && is_people(b.faction()))
        return true;
    if (a.faction() == b.faction())
        return true;
    return is_party_member(a) || is_party_member(b);
}

bool world_units::may_attack(const unit& a, const unit& b) const
{
    if (a.faction() == b.faction())
        return false;
    if (is_party_member(a) || is_party_member(b))
        return false;
    const bool people = is_people(a.faction()) && is_people(b.faction());
    // Tested before the PvP switch, so parties across sides keep people from attacking each other
    // even with PvP on.
    if (parties_across_sides_ && people)
        return false;
    if (people)
        return pvp_;
    return true;
}

// Tests the ray against one sphere per unit and keeps the nearest entry point. The ray's direction
// must have unit length, since the dot product below is taken as a distance in metres.
std::shared_ptr<unit> world_units::pick(const zorl::ray& ray, float max_distance) const
{
    float best = max_distance;
    std::shared_ptr<unit> result;
    for (const auto& member : units_) {
        if (!member)
            continue;
        glm::vec3 centre;
        float radius;
        const float half = member->height() * 0.5f;
        if (member->is_alive()) {
            centre = member->position() + glm::vec3(0, half, 0);
            // The sphere sits at mid-height and covers the larger of half the height and the
            // radius: a unit 1.8 m tall and 0.5 m in radius gets 0.9 m.
            radius = std::max(half, member->radius());
        } else if (is_people(member->faction())) {
            // A fallen player character lies low and stays targetable.
            centre = member->position() + glm::vec3(0, 0.4f, 0);
            radius = std::max(half, 1.0f);
        } else {
            continue;
        }
        const glm::vec3 to_centre = centre - ray.origin;
        const float t_ca = glm::dot(to_centre, ray.direction);
        // A centre behind the ray's origin is skipped, even if its sphere reaches past the origin.
        if (t_ca < 0)
            continue;
        // The squared distance from the centre to the ray, by Pythagoras. With the centre 10 m
        // along the ray, 0.6 m off it and a radius of 1 m, d2 is 0.36 and the entry point lies at
        // 10 - 0.8 = 9.2 m.
        const float d2 = glm::dot(to_centre, to_centre) - t_ca * t_ca;
        const float r2 = radius * radius;
        if (d2 > r2)
            continue;
        const float t = t_ca - std::sqrt(r2 - d2);
        // A negative t means that the ray starts inside the sphere.
        if (t >= 0 && t < best) {
            best = t;
            result = member;
        }
    }
    return result;
}

// One walk tracks two candidates, the nearest foe in front and the nearest in any direction. The
// one in front wins even when it is farther: a foe 8 m ahead is chosen over one 2 m behind.
std::shared_ptr<unit> world_units::target_ahead(const unit& caster, float facing_degrees, float range) const
{
    const float f = facing_degrees * 0.017453292f;
    const float sin_f = std::sin(f);
    const float cos_f = std::cos(f);
    const glm::vec3 from = caster.position();
    // Entries of the list itself, which nothing changes during this walk.
    const std::shared_ptr<unit>* nearest = nullptr;
    const std::shared_ptr<unit>* ahead = nullptr;
    float nearest_distance = range;
    float ahead_distance = range;
    for (const auto& member : units_) {
        if (!member || member.get() == &caster || !member->is_alive() || !may_attack(caster, *member))
            continue;
        const glm::vec3 to = member->position();
        const float dx = to.x - from.x;
        const float dz = to.z - from.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d > range)
            continue;
        if (d <= nearest_distance) {
            nearest_distance = d;
            nearest = &member;
        }
        // Compares the cosine of the angle off the facing with a bound just under 0.5, the cosine
        // of 60 degrees, so rounding does not lose a foe right at the edge. At facing 0, a foe at
        // dx 3 and dz 4 gives 0.8 and passes. The 0.5 m test comes first and so keeps d = 0 out of
        // the division.
        const bool in_front = d < 0.5f || (dx / d) * sin_f + (dz / d) * cos_f >= 0.49999997f;
        if (in_front && d <= ahead_distance) {
            ahead_distance = d;
            ahead = &member;
        }
    }
    if (ahead)
        return *ahead;
    if (nearest)
        return *nearest;
    return {};
}

std::shared_ptr<unit> world_units::nearest_of_faction(vessarine::faction side, const glm::vec3& point,
                                                      float max_distance) const
{
    std::shared_ptr<unit> result;
    float best = max_distance;
    for (const auto& member : units_) {
        if (!member || !member->is_alive() || member->faction() != side)
            continue;
        // Height counts here, unlike in target_ahead, which measures on the ground only.
        const float d = glm::distance(member->position(), point);
        if (d <= best) {
            best = d;
            result = member;
        }
    }
    return result;
}

void world_units::update(float dt)
{
    // The walk holds its own references; a nested update (from a hook) gets a fresh
    // vector rather than the one being walked.
    std::vector<std::shared_ptr<unit>> walk;
    walk.swap(walk_);
    walk.assign(units_.begin(), units_.end());
    std::vector<status_tick> ticks;
    ticks.swap(ticks_);
    std::size_t hint = 0; // where the last tick's source was found
    for (const auto& member : walk) {
        if (!member)
            continue;
        if (!member->is_alive()) {
            member->effects().clear();
            continue;
        }
        member->effects().tick(ticks, dt);
        for (const status_tick& tick : ticks) {
            // Written as a negation so that an amount that is not a number is skipped as well.
            if (!(tick.amount > 0))
                continue;
            const std::shared_ptr<unit> source = find_near(static_cast<std::uint32_t>(tick.source), hint);
            // When the source has left the list, the unit stands in as its own striker: its own
            // damage factor applies and the event names it as the source.
            unit& striker = source ? *source : *member;
            // Calls strike rather than attack, so an effect keeps ticking even if the two have
            // since become friends or its source has died.
            strike(*member, striker, tick.effect_id, tick.kind == status_kind::renewal, tick.amount);
            // What is left of this frame's ticks is dropped with the unit's life.
            if (!member->is_alive())
                break;
        }
    }
    // Emptied before going back, so the kept buffer holds no unit alive between frames while its
    // capacity stays for the next one.
    walk.clear();
    ticks.clear();
    walk_.swap(walk);
    ticks_.swap(ticks);
}

void sort_units_by_distance(std::vector<std::shared_ptr<unit>>& units, const unit& reference)
{
    // Squared distances sort in the same order as true ones, so no root is needed: units 3 m and 4
    // m away compare as 9 and 16. Null entries share the key infinity with unusable positions, so
    // these end up last in any order among themselves.
    const glm::vec3 from = reference.position();
    const auto key = [&from](const std::shared_ptr<unit>& member) {
        const float infinity = std::numeric_limits<float>::infinity();
        if (!member)
            return infinity;
        const glm::vec3 offset = member->position() - from;
        const float d2 = glm::dot(offset, offset);
        // A position that is not a number sorts last rather than breaking the order.
        return d2 == d2 ? d2 : infinity;
    };
    std::sort(units.begin(), units.end(),
              [&key](const std::shared_ptr<unit>& a, const std::shared_ptr<unit>& b) { return key(a) < key(b); });
}

} // namespace vessarine
