// Parties of up to eight, of heroes and figures of one side: invitations between
// heroes, figures who join when asked and ask when asked to, and the roster every
// member gets whenever the party changes.
#include "tests/support/world/world.h"

#include "game/world/stats.h"

#include <algorithm>

namespace zorl::test::world {

namespace {

// The count includes the host, so a party takes seven others. party_invite tests it to tell the
// inviter, and party_for tests it again because the party may fill up between an invitation and
// its answer.
constexpr std::size_t party_most = 8;

// A roster of zero members is how a client learns that it is in no party. party_leave sends it to
// the hero who left and to any hero left behind in a party that ends.
bytes empty_roster()
{
    message_writer m(message_kind::party_roster);
    m.put_u8(0);
    return m.bytes();
}

// A unit that is neither a hero in the world nor a figure gives an empty side, so party_invite
// turns it away as being of another side than a hero who has one.
std::string side_of_unit(world_state& w, std::uint32_t unit)
{
    if (const visitor* v = visitor_of_unit(w, unit))
        return v->in_world->side;
    if (const figure* f = figure_of_unit(w, unit))
        return f->side;
    return {};
}

// The party the unit is in, made with the other when it is in none; null when full.
party* party_for(world_state& w, std::uint32_t host, std::uint32_t guest)
{
    party* p = party_of(w, host);
    if (!p) {
        // Adding a party can move the whole vector, so party pointers taken earlier are stale
        // after this; the new one is read back from the end.
        w.parties.push_back({{host}});
        p = &w.parties.back();
    }
    // The size is tested before the guest is looked for, so a full party gives null even for a
    // guest already in it. Both callers have ruled that case out beforehand.
    if (p->members.size() >= party_most)
        return nullptr;
    if (std::find(p->members.begin(), p->members.end(), guest) == p->members.end())
        p->members.push_back(guest);
    return p;
}

void name_of_unit(world_state& w, std::uint32_t unit, std::string& name)
{
    if (const visitor* v = visitor_of_unit(w, unit))
        name = v->in_world->name;
    else if (const figure* f = figure_of_unit(w, unit))
        name = f->name;
}

} // namespace

// The pointer goes into w.parties and holds until a party is added or erased. The first match is
// enough, because a unit is in one party at most: figures with a party decline, and heroes leave
// theirs before joining another.
party* party_of(world_state& w, std::uint32_t unit)
{
    for (party& p : w.parties) {
        if (std::find(p.members.begin(), p.members.end(), unit) != p.members.end())
            return &p;
    }
    return nullptr;
}

void send_roster(world_state& w, const party& p)
{
    message_writer m(message_kind::party_roster);
    // The count goes out before the members are looked up, so each of them must still be a hero in
    // the world or a figure, or fewer entries would follow than the count promises.
    m.put_u8(std::uint8_t(p.members.size()));
    for (const std::uint32_t unit : p.members) {
        if (const visitor* v = visitor_of_unit(w, unit)) {
            m.put_u32(unit);
            m.put_string(v->in_world->name);
            m.put_string(v->in_world->class_name);
            m.put_f32(v->health);
            m.put_f32(max_health_of(*v->in_world));
            m.put_vec3(v->x, v->y, v->z);
            m.put_string(v->in_world->level_name);
        } else if (const figure* f = figure_of_unit(w, unit)) {
            // A figure keeps no health of its own, so its level's maximum is sent both as what it
            // has and as the most it can have.
            const float health = vessarine::max_health_at_level(f->class_name, f->level);
            m.put_u32(unit);
            m.put_string(f->name);
            m.put_string(f->class_name);
            m.put_f32(health);
            m.put_f32(health);
            m.put_vec3(f->x, 0, f->z);
            m.put_string(f->level_name);
        }
    }
    for (const std::uint32_t unit : p.members) {
        if (visitor* v = visitor_of_unit(w, unit))
            send(*v, m);
    }
}

void party_invite(world_state& w, visitor& v, std::uint32_t unit)
{
    if (unit == v.unit)
        return;
    party* mine = party_of(w, v.unit);
    if (mine && std::find(mine->members.begin(), mine->members.end(), unit) != mine->members.end())
        return;
    if (mine && mine->members.size() >= party_most) {
        notice(v, "Your party is full.");
        return;
    }
    if (side_of_unit(w, unit) != v.in_world->side) {
        notice(v, "They are not of your side.");
        return;
    }
    // A figure joins at once, with no pending invitation; a hero is sent the question and joins
    // through party_answer.
    if (figure* f = figure_of_unit(w, unit)) {
        if (party_of(w, unit)) {
            figure_says(v, *f, "I am with a party already.");
            return;
        }
        if (party* p = party_for(w, v.unit, unit)) {
            figure_says(v, *f, "Gladly! Lead on.");
            send_roster(w, *p);
        }
        return;
    }
    visitor* other = visitor_of_unit(w, unit);
    if (!other)
        return;
    if (party_of(w, unit)) {
        notice(v, other->in_world->name + " is in a party already.");
        return;
    }
    // There is room for one pending invitation, so a newer one replaces an older one that was not
    // answered.
    other->party_invite_from = v.unit;
    message_writer m(message_kind::party_invited);
    m.put_u32(v.unit);
    m.put_string(v.in_world->name);
    send(*other, m);
}

void party_answer(world_state& w, visitor& v, bool join)
{
    const std::uint32_t from = v.party_invite_from;
    // The invitation is used up before anything else is decided, so a second answer finds 0 and
    // does nothing.
    v.party_invite_from = 0;
    if (from == 0)
        return;
    visitor* host = visitor_of_unit(w, from);
    if (!join) {
        if (host)
            notice(*host, v.in_world->name + " would rather not.");
        return;
    }
    if (!host && !figure_of_unit(w, from))
        return;
    // The test for a party of one's own comes first: two units without a party both give null,
    // which must not count as being together.
    if (party* own = party_of(w, v.unit); own && own == party_of(w, from))
        return;
    party_leave(w, v);
    // The host's party is looked up after party_leave, which may erase a party and shift the
    // others in the vector.
    party* p = party_for(w, from, v.unit);
    if (!p) {
        notice(v, "That party is full.");
        return;
    }
    std::string name;
    name_of_unit(w, from, name);
    w.say(v.in_world->name + " joined " + name + "'s party");
    send_roster(w, *p);
}

void party_leave(world_state& w, visitor& v)
{
    party* p = party_of(w, v.unit);
    if (!p)
        return;
    std::erase(p->members, v.unit);
    send(v, empty_roster());
    const bool hero_left =
        std::any_of(p->members.begin(), p->members.end(), [&](std::uint32_t unit) { return visitor_of_unit(w, unit); });
    // With heroes A and B and figure F, A leaving keeps B and F together; when B leaves too, F
    // alone remains and the party ends.
    if (p->members.size() >= 2 && hero_left) {
        send_roster(w, *p);
        return;
    }
    // One member, or figures alone, is no party.
    for (const std::uint32_t unit : p->members) {
        if (visitor* other = visitor_of_unit(w, unit))
            send(*other, empty_roster());
    }
    // The vector has not changed since party_of, so the pointer's distance from its start is still
    // the party's index.
    w.parties.erase(w.parties.begin() + (p - w.parties.data()));
}

void figure_asks_party(world_state& w, visitor& v, figure& f)
{
    const party* theirs = party_of(w, f.unit);
    if (theirs && theirs == party_of(w, v.unit)) {
        figure_says(v, f, "We are together already.");
        return;
    }
    if (theirs) {
        figure_says(v, f, "I am with a party already.");
        return;
    }
    // This is the same field a hero's invitation uses, so party_answer serves both. No party is
    // made until the hero says yes, and then the figure is the host.
    v.party_invite_from = f.unit;
    message_writer m(message_kind::party_invited);
    m.put_u32(f.unit);
    m.put_string(f.name);
    send(v, m);
    figure_says(v, f, "Come along, then.");
}

} // namespace zorl::test::world
