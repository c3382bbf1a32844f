/*
 * Turns the state of the world into the minimap's marks and texts. The marks go in as units, party
 * members, townsfolk, then portals, and the minimap paints them in that order, so the later kinds
 * lie on top. The texts are formatted by two helpers that need neither the map nor the client.
 */
#include "game/ui/minimap_marks.h"

#include "game/level/level.h"
#include "game/net/client.h"
#include "game/net/remote_players.h"
#include "game/ui/minimap.h"
#include "game/world/monster.h"
#include "game/world/remote_avatar.h"
#include "game/world/world_units.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>

namespace vessarine {

void fill_minimap_marks(minimap& map, const unit& hero, const world_units& units, const net::client& client,
                        const remote_players& avatars, const level& current)
{
    map.clear_marks();
    for (const std::shared_ptr<unit>& other : units.all()) {
        // The hero is recognised by address and left out, as the minimap draws an arrow for it.
        if (!other || other.get() == &hero || !other->is_alive())
            continue;
        const auto* beast = dynamic_cast<const monster*>(other.get());
        // Both conditions are needed: a boss on the ground gets the ordinary dot below.
        if (beast && beast->is_boss() && beast->is_flying()) {
            map.add_boss_mark(other->position());
            continue;
        }
        const bool friendly = units.are_friends(hero, *other);
        map.add_mark(other->position(), friendly ? IM_COL32(96, 176, 224, 255) : IM_COL32(192, 48, 48, 255), false,
                     3.0f);
    }
    const std::uint32_t own = client.own_unit_id();
    for (const net::party_member& member : client.party()) {
        if (member.unit_id == own)
            continue;
        const auto found = avatars.avatars.find(member.unit_id);
        // A party member may have no avatar, or an avatar without a unit; there is no position to
        // mark then.
        if (found == avatars.avatars.end() || !found->second || !found->second->unit)
            continue;
        // Added after the units, so this larger dot covers a unit's dot at the same spot.
        map.add_mark(found->second->unit->position(), IM_COL32(112, 224, 112, 255), true, 4.5f);
    }
    for (const level::npc& townsperson : current.npcs)
        map.add_mark(townsperson.position, IM_COL32(224, 208, 96, 255), false, 2.5f);
    for (const level::portal& portal : current.portals)
        map.add_mark(portal.position, IM_COL32(96, 224, 224, 255), true, 3.5f);
}

std::string minimap_clock_text(std::int64_t server_seconds)
{
    // Whole days off first, so a time before the epoch still reads as a time of day.
    constexpr std::int64_t day = 24 * 60 * 60;
    // The remainder takes the sign of the time: -60 stays -60, and adding a day gives 86340, which
    // reads 23:59.
    std::int64_t in_day = server_seconds % day;
    if (in_day < 0)
        in_day += day;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", int(in_day / 3600), int(in_day / 60 % 60));
    return text;
}

std::string minimap_place_text(float x, float z)
{
    // Room for two 64-bit numbers with signs, the comma and the end. lround takes halves away from
    // zero: 12.5 gives 13, -12.5 gives -13.
    char text[48];
    std::snprintf(text, sizeof text, "%ld,%ld", std::lround(x), std::lround(z));
    return text;
}

void set_minimap_texts(minimap& map, const unit& hero, const net::client& client)
{
    std::int64_t seconds = 0;
    const glm::vec3 at = hero.position();
    map.set_texts(client.server_time(seconds) ? minimap_clock_text(seconds) : std::string(),
                  minimap_place_text(at.x, at.z));
}

} // namespace vessarine
