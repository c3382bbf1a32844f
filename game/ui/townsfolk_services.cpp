/*
 * Finds the townsperson a player means and opens what that person offers. A click goes through
 * pick_service_npc and a reach test, the interact action through the chests and then
 * nearest_service_npc, and both end in open_npc_service, which chooses by role and returns what it
 * dealt with. offers_service decides who can be found at all, so a new role needs an entry there
 * as well as a branch in open_npc_service. Reach is measured on the ground, ignoring height.
 */
#include "game/ui/townsfolk_services.h"

#include "engine/console.h"
#include "engine/scene/camera.h"
#include "engine/terrain/terrain_3d.h"
#include "game/data/quests.h"
#include "game/items/chest_field.h"
#include "game/items/traders.h"
#include "game/net/client.h"
#include "game/ui/altar_panel.h"
#include "game/ui/bag_panel.h"
#include "game/ui/interface_frame.h"
#include "game/ui/interface_frame_pending.h"
#include "game/ui/log_panel.h"
#include "game/ui/market_counter.h"
#include "game/ui/marketplace_panel.h"
#include "game/ui/skills_panel.h"
#include "game/world/player.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace vessarine {

namespace {

constexpr float pick_radius = 1.1f; // metres from the pointer ray

// Stays squared so that callers compare it with reach * reach and need no square root.
float ground_distance_squared(const glm::vec3& a, const glm::vec3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

} // namespace

bool offers_service(const level::npc& n)
{
    static const char* const roles[] = {"market", "upgrade", "respec", "guild", "bulletin", "quest", "appearance"};
    for (const char* role : roles)
        if (n.role == role)
            return true;
    // Any role outside the list still counts when a trader is known by it, so new traders need no
    // change here.
    return find_trader(n.role) != nullptr;
}

const level::npc* pick_service_npc(const level& current, const zorl::terrain_3d* terrain, const zorl::ray& ray)
{
    const level::npc* best = nullptr;
    float best_t = 0;
    for (const level::npc& n : current.npcs) {
        if (!offers_service(n))
            continue;
        const float ground = terrain ? terrain->height_at(n.position.x, n.position.z) : n.position.y;
        const glm::vec3 aim(n.position.x, ground + 1.0f, n.position.z);
        const glm::vec3 to_aim = aim - ray.origin;
        // The distance along the ray to the point nearest the aim point. This and the radius test
        // below hold only for a ray direction of length 1.
        const float t = glm::dot(ray.direction, to_aim);
        if (t < 0)
            continue; // behind the eye
        // Subtracting the part along the ray leaves the sideways offset. With direction (0, 0, 1)
        // and to_aim (0.5, 0.6, 8), t is 8 and the offset about 0.78, which is within the radius.
        if (glm::length(to_aim - t * ray.direction) > pick_radius)
            continue;
        // The smallest t wins, so the person nearest the eye is chosen even if another stands
        // closer to the ray. On a tie the earlier one in the list stays.
        if (!best || t < best_t) {
            best = &n;
            best_t = t;
        }
    }
    return best;
}

const level::npc* nearest_service_npc(const level& current, const unit* hero)
{
    if (!hero)
        return nullptr;
    const glm::vec3 at = hero->position();
    const level::npc* best = nullptr;
    float best_d2 = 0;
    for (const level::npc& n : current.npcs) {
        if (!offers_service(n))
            continue;
        const float d2 = ground_distance_squared(at, n.position);
        // Each townsperson has a reach of their own, and standing exactly at its edge still
        // counts.
        if (d2 > n.reach * n.reach)
            continue;
        if (!best || d2 < best_d2) {
            best = &n;
            best_d2 = d2;
        }
    }
    return best;
}

npc_service click_service_npc(interface_frame_context& c, const zorl::ray& ray)
{
    const level::npc* n = pick_service_npc(c.current_level, c.terrain.get(), ray);
    // Picking ignores the hero's distance, so someone too far away can still be named in the log
    // line below.
    if (!n || !c.hero)
        return npc_service::none;
    if (ground_distance_squared(c.hero->position(), n->position) <= n->reach * n->reach)
        return open_npc_service(c, n);
    c.log.add("Come closer to " + n->name, ImVec4(0.85f, 0.82f, 0.72f, 1));
    return npc_service::none;
}

npc_service talk_to_nearest_npc(interface_frame_context& c)
{
    if (c.hero) {
        if (const nearest_chest chest = c.chests.nearest_closed(c.hero->position()); chest.found) {
            // Only the request is sent here; the chest itself is not changed. Returning at once
            // keeps the same key press from also opening a service.
            c.client.send_take_loot(chest.found->id());
            return npc_service::loot;
        }
    }
    // Both the missing hero and the empty neighbourhood arrive as null, which open_npc_service
    // answers with none.
    return open_npc_service(c, nearest_service_npc(c.current_level, c.hero.get()));
}

npc_service open_npc_service(interface_frame_context& c, const level::npc* n)
{
    if (!n)
        return npc_service::none;
    const glm::vec3 ground_spot(n->position.x, 0.0f, n->position.z);
    if (n->role == "quest") {
        const quest* q = find_quest(n->quest);
        // An unknown quest ends here, before the stored spot and reach are touched.
        if (!q)
            return npc_service::none;
        c.quest_spot = ground_spot;
        c.quest_reach = n->reach;
        pending::open_quest_dialog(c, n->name, *q, quest_state(c.quests, *q));
        return npc_service::quest;
    }
    if (n->role == "appearance") {
        pending::open_appearance_window(c, n->name);
        c.appearance_spot = ground_spot;
        c.appearance_reach = n->reach;
        return npc_service::appearance;
    }
    if (n->role == "guild") {
        const net::warchief_state leaders = c.client.warchiefs();
        // The election needs a received state, a countdown at or below 0 and the flag unset: 0
        // seconds left qualifies, 1 second left gives the ordinary guild window.
        const bool election_day = leaders.received && leaders.seconds_to_election_day <= 0 && !leaders.flag;
        pending::open_guild_window(c, election_day);
        return election_day ? npc_service::guild_election : npc_service::guild;
    }
    if (n->role == "bulletin") {
        pending::open_board(c);
        return npc_service::bulletin;
    }
    if (n->role == "market") {
        if (!c.client.level_has_market()) {
            zorl::console_green({n->name, "does not deal here"});
            return npc_service::none;
        }
        c.marketplace.toggle();
        return npc_service::market;
    }
    // Tested ahead of "upgrade" and "respec", so a trader known by either of those names would
    // take the role over.
    if (const trader* t = find_trader(n->role)) {
        zorl::console_green({n->name, ":", t->name});
        // The counter is toggled first and then asked whether it is open, so the bag follows its
        // actual state.
        c.counter.toggle(t);
        // The bag opens and closes with the counter, whose right column sells from it.
        c.bag_window.set_open(c.counter.is_open());
        return npc_service::trader;
    }
    if (n->role == "upgrade") {
        zorl::console_green({n->name, ": three of a kind, and I will make it one"});
        std::string title = n->name;
        // Drops the brackets but keeps the words between them: "Smith (altar)" becomes "Smith
        // altar".
        std::erase_if(title, [](char ch) { return ch == '(' || ch == ')'; });
        c.altar.set_title(title);
        c.altar.toggle();
        return npc_service::altar;
    }
    if (n->role == "respec") {
        zorl::console_green({n->name, ": think again, and I will reset what you chose"});
        // Opened and not toggled, so talking to the mentor again does not close the panel.
        c.skills.set_open(true);
        return npc_service::mentor;
    }
    return npc_service::none;
}

} // namespace vessarine
