// The game master's commands, for the account world_options names and nobody else:
// unseen, kick, ban and unban, closing and opening a level, making things, calling a
// boss up where the game master stands and sending the called-up bosses away. Each
// is answered with a line for the game-master window.
#include "tests/support/world/world.h"

#include "game/items/item_colours.h"
#include "game/items/item_defs.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace zorl::test::world {

namespace {

// The kind is also the word the game master gives to call the boss up (action 8), so no two
// entries should share one. The origin is used only in the list sent to the client.
struct boss_entry {
    const char* kind;
    const char* name;
    std::uint16_t level;
    const char* origin;
};

constexpr boss_entry bosses[] = {
    {"goblinscavenger", "Grubnash the Hoarder", 12, "The Wildmark"},
    {"wasp", "Queen of the Hives", 10, "The Wildmark"},
};

bytes gm_reply(const std::string& text)
{
    message_writer m(message_kind::gm_reply);
    m.put_string(text);
    return m.bytes();
}

void send_away(world_state& w, visitor& target)
{
    // The notice goes out first, while the target is still connected.
    notice(target, "A game master sent you away.");
    disconnect(w, target);
    target.kicked = true;
}

// Reads an id, a level and a count, such as "sword_iron 2 5", and returns the line to show. Levels
// run from 0 to 3.
std::string make_things(world_state& w, visitor& v, const std::string& text)
{
    std::istringstream in(text);
    std::string id;
    int level = 0, count = 0;
    if (!(in >> id >> level >> count) || level < 0 || level > 3 || count < 1)
        return "Make what? Give an id, a level and a count.";
    const vessarine::item_def* def = vessarine::find_item_def(id);
    // With no item definitions loaded any id is accepted, as there is nothing to check it against.
    if (!def && !vessarine::item_defs().empty())
        return "There is no such thing as " + id + ".";
    // At most four full stacks of a thing that stacks, so 80 for stacks of 20, and otherwise 12.
    // The reply gives the number the bag's add returned, not the number asked for.
    const int most = def && def->stack_max > 1 ? 4 * def->stack_max : 12;
    const std::int32_t made = v.in_world->bag.add(id, std::min(count, most), std::uint8_t(level));
    w.dirty = true;
    send(v, inventory_body(v.in_world->bag));
    // By the name the bag shows, "+level" included.
    return "Made " + std::to_string(made) + " x " + vessarine::item_display_name({id, 1, std::uint8_t(level), 0}) + ".";
}

} // namespace

bytes gm_bosses_body()
{
    message_writer m(message_kind::gm_bosses);
    m.put_u16(std::uint16_t(std::size(bosses)));
    for (const boss_entry& b : bosses) {
        m.put_string(b.kind);
        m.put_string(b.name);
        m.put_u16(b.level);
        m.put_string(b.origin);
    }
    return m.bytes();
}

void gm_command(world_state& w, visitor& v, std::uint8_t action, const std::string& text)
{
    // Anyone else is ignored without an answer.
    if (!v.game_master)
        return;
    const std::string level = v.in_world->level_name;
    std::string reply;
    switch (action) {
    case 0:
    case 1: {
        const bool unseen = action == 0;
        // Asking for the state already held sends nothing, so others never see the same hero join
        // twice. Going unseen looks to them like leaving, and being seen again like joining.
        if (unseen != v.unseen) {
            message_writer left(message_kind::player_left);
            left.put_u32(v.unit);
            send_level(w, level, unseen ? left.bytes() : hero_joined_body(w, v), &v);
            v.unseen = unseen;
        }
        reply = unseen ? "You are unseen." : "You are seen again.";
        break;
    }
    case 2:
    case 3:
    case 4: {
        // The hero is looked up apart from the visitor, because a hero who is not in the world can
        // still be banned or let back.
        hero* h = hero_of_name(w, text);
        visitor* target = visitor_of_name(w, text);
        if (!h) {
            reply = "Nobody is called " + text + ".";
        } else if (action == 2) {
            if (target && target != &v)
                send_away(w, *target);
            reply = target ? text + " is sent away." : text + " is not in the world.";
        } else {
            // The ban lies on the account, so it covers every hero of that account and not just
            // the one named.
            w.accounts[h->account].banned = action == 3;
            w.dirty = true;
            if (action == 3 && target && target != &v)
                send_away(w, *target);
            reply = action == 3 ? text + "'s account is banned." : text + "'s account may come back.";
        }
        break;
    }
    case 5:
    case 6:
        if (!is_known_level(text)) {
            reply = "There is no level called " + text + ".";
        } else if (action == 5) {
            w.closed_levels.insert(text);
            reply = "The way to " + level_display_name(text) + " is shut.";
        } else {
            w.closed_levels.erase(text);
            reply = "The way to " + level_display_name(text) + " is open.";
        }
        send_level_access_to_all(w);
        break;
    case 7:
        reply = make_things(w, v, text);
        break;
    case 8: {
        const auto b =
            std::find_if(std::begin(bosses), std::end(bosses), [&](const boss_entry& e) { return text == e.kind; });
        if (b == std::end(bosses)) {
            reply = "There is no boss called " + text + ".";
            break;
        }
        // Facing is in degrees. The boss appears 4 in front of the game master: facing 0 puts it
        // at z + 4, facing 90 at x + 4.
        const float a = v.facing * 0.0174533f;
        spawn_boss(w, level, b->kind, b->name, b->level, v.x + 4 * std::sin(a), v.z + 4 * std::cos(a));
        send_all(w,
                 chat_line(3, "", std::string(b->name) + " has been called up in " + level_display_name(level) + "!",
                           false));
        reply = "Called up " + std::string(b->name) + ".";
        break;
    }
    case 9: {
        std::vector<monster>& here = w.monsters[level];
        int gone = 0;
        // The level is told of each departure before the erase, while the ids are still there to
        // send. Bosses called up in other levels stay.
        for (const monster& m : here) {
            if (!m.called_up)
                continue;
            message_writer departed(message_kind::monster_departed);
            departed.put_u32(m.id);
            send_level(w, level, departed.bytes());
            ++gone;
        }
        std::erase_if(here, [](const monster& m) { return m.called_up; });
        reply = "Sent away " + std::to_string(gone) + (gone == 1 ? " boss." : " bosses.");
        break;
    }
    // An unknown action gets neither a reply nor a line in the log.
    default:
        return;
    }
    w.say("game master: " + reply);
    send(v, gm_reply(reply));
}

} // namespace zorl::test::world
