/*
 * Answers for a unit by testing its concrete type: a monster or the local player is asked
 * directly, while a remote avatar is looked up through the caller's finder on every call, so a
 * changed record shows at once. Cast points build on the same split, first finding the weapon and
 * then its grip or tip. make_unit_lookups binds copies of the finders into function objects, so
 * whatever the finders refer to must outlive them.
 */
#include "game/world/unit_lookups.h"

#include "game/items/held_item.h"
#include "game/world/monster.h"
#include "game/world/player.h"
#include "game/world/remote_avatar.h"

#include <glm/geometric.hpp>

namespace vessarine {

namespace {

// Farther than this from the aim point, a held item's point belongs to a model that
// is not where its unit stands, and the aim point is used instead.
constexpr float casting_point_reach = 3.0f; // metres, 3D

// The result is a borrowed pointer, used within one lookup and not kept. A monster reaches the
// last return, so its casts leave from the aim point.
const held_item* weapon_of(const std::shared_ptr<unit>& who, const unit_lookup_sources& sources)
{
    if (dynamic_cast<const player*>(who.get()) != nullptr)
        return sources.player_weapon ? sources.player_weapon() : nullptr;
    if (const auto avatar = as_remote_avatar(who)) {
        if (!sources.avatar)
            return nullptr;
        const std::optional<avatar_visuals> record = sources.avatar(avatar->player_id());
        // A hidden avatar counts as unarmed here, though instance_of_unit_with_avatars still
        // returns its instance.
        if (!record || record->hidden)
            return nullptr;
        return record->weapon;
    }
    return nullptr;
}

} // namespace

std::shared_ptr<zorl::gltf_instance_3d> instance_of_unit(const std::shared_ptr<unit>& who)
{
    // A dynamic_cast of a null pointer gives null, so an empty unit falls through both tests to
    // the null result.
    if (const auto* beast = dynamic_cast<const monster*>(who.get()))
        return beast->instance();
    if (const auto* user = dynamic_cast<const player*>(who.get()))
        return user->instance();
    return nullptr;
}

std::shared_ptr<zorl::gltf_instance_3d> instance_of_unit_with_avatars(const std::shared_ptr<unit>& who,
                                                                      const unit_lookup_sources& sources)
{
    if (const auto avatar = as_remote_avatar(who)) {
        if (!sources.avatar)
            return nullptr;
        const std::optional<avatar_visuals> record = sources.avatar(avatar->player_id());
        return record ? record->instance : nullptr;
    }
    return instance_of_unit(who);
}

glm::vec3 casting_point_of_unit(const std::shared_ptr<unit>& who, const unit_lookup_sources& sources)
{
    if (!who)
        return glm::vec3(0.0f);
    const glm::vec3 aim = who->aim_point();
    const held_item* item = weapon_of(who, sources);
    if (item == nullptr)
        return aim;
    const std::optional<glm::vec3> point = item->is_bow() ? item->grip_position() : item->tip_position();
    // A tip 2.4 m from the aim point is used, one 3.5 m away is not. A distance that is not a
    // number fails the comparison too and gives the aim point.
    if (point && glm::distance(*point, aim) <= casting_point_reach)
        return *point;
    return aim;
}

unit_lookups make_unit_lookups(unit_lookup_sources sources)
{
    unit_lookups out;
    out.instance_of_unit = [](const std::shared_ptr<unit>& who) { return instance_of_unit(who); };
    out.instance_of_unit_with_avatars = [sources](const std::shared_ptr<unit>& who) {
        return instance_of_unit_with_avatars(who, sources);
    };
    out.casting_point_of_unit = [sources](const std::shared_ptr<unit>& who) {
        return casting_point_of_unit(who, sources);
    };
    return out;
}

} // namespace vessarine
