// Guilds: founding one for 100,000 coins, asking heroes and figures in, answering,
// leaving (the leader's seat passes to the most honoured officer), removing, promoting
// and demoting, the roll every member about gets, and the news lines. Two guilds stand
// from the start: the Lanterns of the humans (Aldric leads, Hild is an officer) and the
// Wolves of the smorcs (Urzog leads, Gorm is an officer).
#include "tests/support/world/world.h"

#include <algorithm>
#include <cctype>

namespace zorl::test::world {

namespace {

// Charged by guild_create through the founder's bag, and only once every other check has passed.
constexpr std::int64_t founding_price = 100'000;

// Takes 3 to 24 characters, with a letter or digit first and letters, digits, spaces or dashes
// after it. "Ab-" passes and "-Ab" does not. The size test stands first so that front() is never
// called on an empty string.
bool is_guild_name(const std::string& name)
{
    return name.size() >= 3 && name.size() <= 24 && std::isalnum(static_cast<unsigned char>(name.front())) &&
        std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == ' ' || c == '-'; });
}

// Compares without regard to case, so "wolves" counts as taken while "Wolves" stands. The
// characters are read as unsigned char because tolower is undefined for negative values.
bool same_guild_name(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Matches the exact spelling, which is enough for guild_answer: the invitation holds a copy of the
// guild's own name. Null means the guild has gone since the asking.
guild* guild_named(world_state& w, const std::string& name)
{
    for (guild& g : w.guilds) {
        if (g.name == name)
            return &g;
    }
    return nullptr;
}

// Everybody near the one whose guild changed sees the new name over its head.
void show_guild_name(world_state& w, const std::string& member, const std::string& guild_name)
{
    // Unit 0 stands for nobody to show. An unseen visitor leaves it at 0, as does a figure that is
    // not about, and then nothing is sent.
    std::uint32_t unit = 0;
    std::string level;
    if (const visitor* v = visitor_of_name(w, member); v && !v->unseen)
        unit = v->unit, level = v->in_world->level_name;
    else if (const figure* f = figure_of_name(w, member); f && f->unit != 0)
        unit = f->unit, level = f->level_name;
    if (unit == 0 || level.empty())
        return;
    message_writer m(message_kind::player_guild);
    m.put_u32(unit);
    m.put_string(guild_name);
    send_level(w, level, m.bytes());
}

// Only visitors get a roll; for a figure or a hero who is away this does nothing.
void tell_member(world_state& w, const std::string& member)
{
    if (visitor* v = visitor_of_name(w, member))
        send(*v, guild_info_body(w, member));
}

// Takes the member out; the leader's place passes on, and a guild left empty is gone.
void remove_member(world_state& w, guild& g, const std::string& name)
{
    // The rank has to be read before the erase, since the member's entry is gone afterwards.
    const bool was_leader = member_of(g, name) && member_of(g, name)->rank == 2;
    std::erase_if(g.members, [&](const guild_member& m) { return m.name == name; });
    if (g.members.empty()) {
        // The name is copied first because g itself is among the guilds being erased, and
        // comparing against g.name would read a string that is being moved or destroyed. For the
        // same reason the function returns at once and sends no roll.
        const std::string gone = g.name;
        std::erase_if(w.guilds, [&](const guild& other) { return other.name == gone; });
        return;
    }
    if (was_leader) {
        // The most honoured officer, or failing one the most honoured member.
        guild_member* heir = nullptr;
        // Starting at -1 lets somebody with no honour at all inherit. The comparison is strict, so
        // on equal honour the one earlier in the list wins.
        std::int64_t heir_honour = -1;
        // Officers are tried before plain members, whatever their honour: with officers at 50 and
        // 200 and a member at 900, the officer with 200 leads.
        for (const std::uint8_t rank : {std::uint8_t(1), std::uint8_t(0)}) {
            for (guild_member& m : g.members) {
                const std::int64_t honour = someone_or_name(w, m.name).honour;
                if (m.rank == rank && honour > heir_honour)
                    heir = &m, heir_honour = honour;
            }
            if (heir)
                break;
        }
        heir->rank = 2;
    }
    // The one removed is no longer in the list and gets nothing from this, so guild_leave and
    // guild_kick send that player the empty roll themselves.
    send_guild(w, g);
}

void join(world_state& w, guild& g, const std::string& name)
{
    if (guild* old = guild_of(w, name)) {
        // Told before the removal, so that the one leaving still counts as a member and reads the
        // line too.
        guild_news(w, *old, name + " left the guild.");
        remove_member(w, *old, name);
    }
    // Newcomers start at rank 0 and are added before the roll and the news go out, so both reach
    // them as well.
    g.members.push_back({name, 0});
    w.dirty = true;
    send_guild(w, g);
    guild_news(w, g, name + " joined the guild.");
    show_guild_name(w, name, g.name);
}

} // namespace

// Ranks are plain numbers throughout: 2 is the leader, 1 an officer and 0 a member.
void starting_guilds(world_state& w)
{
    w.guilds.push_back({"Lanterns", "humans", {{"Aldric", 2}, {"Hild", 1}, {"Wren", 0}}});
    w.guilds.push_back({"Wolves", "smorcs", {{"Urzog", 2}, {world_chat_sender, 1}}});
}

// The first match is enough, because join takes a member out of the old guild first and
// guild_create turns away anyone who has one.
guild* guild_of(world_state& w, const std::string& member)
{
    for (guild& g : w.guilds) {
        if (member_of(g, member))
            return &g;
    }
    return nullptr;
}

guild_member* member_of(guild& g, const std::string& name)
{
    for (guild_member& m : g.members) {
        if (m.name == name)
            return &m;
    }
    return nullptr;
}

// The body is made for one receiver, as it carries that member's own rank ahead of the roll.
// Without a guild the same three leading fields are written with an empty name and zeros, so the
// reader's steps stay the same.
bytes guild_info_body(world_state& w, const std::string& member)
{
    message_writer m(message_kind::guild_info);
    guild* g = guild_of(w, member);
    if (!g) {
        m.put_string("");
        m.put_u8(0);
        m.put_u16(0);
        return m.bytes();
    }
    m.put_string(g->name);
    m.put_u8(member_of(*g, member)->rank);
    m.put_u16(std::uint16_t(g->members.size()));
    for (const guild_member& one : g->members) {
        const someone who = someone_or_name(w, one.name);
        m.put_string(one.name);
        m.put_string(who.class_name);
        m.put_u16(std::uint16_t(who.level));
        // Negative honour is raised to 0 before the cast; -1 would otherwise go out as
        // 18446744073709551615.
        m.put_u64(std::uint64_t(std::max<std::int64_t>(who.honour, 0)));
        m.put_u8(one.rank);
        m.put_u8(who.online ? 1 : 0);
    }
    return m.bytes();
}

// Each member's body is built separately, because the receiver's own rank differs from one to the
// next.
void send_guild(world_state& w, const guild& g)
{
    for (const guild_member& m : g.members)
        tell_member(w, m.name);
}

void guild_news(world_state& w, const guild& g, const std::string& line)
{
    message_writer m(message_kind::guild_news);
    m.put_string(line);
    for (const guild_member& member : g.members) {
        if (visitor* v = visitor_of_name(w, member.name))
            send(*v, m);
    }
}

void guild_create(world_state& w, visitor& v, const std::string& name)
{
    if (!v.in_world)
        return;
    hero& h = *v.in_world;
    if (guild_of(w, h.name)) {
        notice(v, "Leave your guild before you found one.");
        return;
    }
    if (!is_guild_name(name)) {
        notice(v, "A guild's name is 3 to 24 letters, numbers, spaces or dashes.");
        return;
    }
    if (std::any_of(w.guilds.begin(), w.guilds.end(), [&](const guild& g) { return same_guild_name(g.name, name); })) {
        notice(v, "There is a guild of that name already.");
        return;
    }
    // Spending is both the test and the payment, so it comes after the other checks: a refused
    // name costs nothing.
    if (!h.bag.spend_coins(founding_price)) {
        notice(v, "Founding a guild takes 100,000 coins.");
        return;
    }
    // The guild takes its founder's side, and later invitations and answers are held against it.
    w.guilds.push_back({name, h.side, {{h.name, 2}}});
    w.dirty = true;
    w.say(h.name + " founded " + name);
    send(v, inventory_body(h.bag));
    send_guild(w, w.guilds.back());
    guild_news(w, w.guilds.back(), h.name + " founded " + name + ".");
    show_guild_name(w, h.name, name);
}

void guild_invite(world_state& w, visitor& v, const std::string& name)
{
    if (!v.in_world)
        return;
    guild* g = guild_of(w, v.in_world->name);
    if (!g || member_of(*g, v.in_world->name)->rank == 0) {
        notice(v, "Only a guild's officers and leader ask people in.");
        return;
    }
    if (member_of(*g, name)) {
        notice(v, name + " is in your guild already.");
        return;
    }
    // A figure that stands about and does not wander joins at once, without an invitation to
    // answer, and leaves any guild it had. A wandering one falls through to the search among
    // visitors.
    if (figure* f = figure_of_name(w, name); f && f->unit != 0 && !f->wanders) {
        if (f->side != g->side) {
            notice(v, name + " is not of your side.");
            return;
        }
        figure_says(v, *f, "The " + g->name + "? Gladly.");
        join(w, *g, f->name);
        return;
    }
    visitor* other = visitor_of_name(w, name);
    if (!other) {
        notice(v, "Nobody called " + name + " is in the world.");
        return;
    }
    if (other->in_world->side != g->side) {
        notice(v, name + " is not of your side.");
        return;
    }
    // One invitation is kept per visitor, so a later one replaces it. The name is stored rather
    // than a pointer, as the guild may be gone by the time of the answer.
    other->guild_invite = g->name;
    message_writer m(message_kind::guild_invited);
    m.put_string(g->name);
    m.put_string(v.in_world->name);
    send(*other, m);
}

void guild_answer(world_state& w, visitor& v, bool accept)
{
    // Copied and cleared before anything is decided, so an invitation serves for one answer,
    // whether yes or no.
    const std::string asked = v.guild_invite;
    v.guild_invite.clear();
    guild* g = guild_named(w, asked);
    if (!accept || !g || !v.in_world || g->side != v.in_world->side)
        return;
    join(w, *g, v.in_world->name);
}

void guild_leave(world_state& w, visitor& v)
{
    if (!v.in_world)
        return;
    const std::string name = v.in_world->name;
    guild* g = guild_of(w, name);
    if (!g)
        return;
    guild_news(w, *g, name + " left the guild.");
    // The guild may vanish here if this was its last member, so the lines below use only the
    // copied name.
    remove_member(w, *g, name);
    w.dirty = true;
    send(v, guild_info_body(w, name));
    show_guild_name(w, name, "");
}

void guild_kick(world_state& w, visitor& v, const std::string& name)
{
    if (!v.in_world)
        return;
    guild* g = guild_of(w, v.in_world->name);
    guild_member* target = g ? member_of(*g, name) : nullptr;
    const std::uint8_t own = g ? member_of(*g, v.in_world->name)->rank : 0;
    // The sender must outrank the target: the leader can send away officers and members, an
    // officer only members, and a member nobody.
    if (!target || name == v.in_world->name || own == 0 || target->rank >= own) {
        notice(v, "You cannot send " + name + " from the guild.");
        return;
    }
    guild_news(w, *g, name + " was sent from the guild.");
    remove_member(w, *g, name);
    w.dirty = true;
    tell_member(w, name);
    show_guild_name(w, name, "");
}

void guild_promote(world_state& w, visitor& v, const std::string& name, std::uint8_t rank)
{
    if (!v.in_world)
        return;
    guild* g = guild_of(w, v.in_world->name);
    guild_member* target = g ? member_of(*g, name) : nullptr;
    // Ranks 0 and 1 are all that can be given, so the lead is never handed over here, and the
    // leader cannot step down and leave the guild without one. A missing guild leaves target null,
    // which stops the test before g is used.
    if (!target || member_of(*g, v.in_world->name)->rank != 2 || target->rank == 2 || rank > 1) {
        notice(v, "Only the leader makes officers.");
        return;
    }
    target->rank = rank;
    w.dirty = true;
    send_guild(w, *g);
    guild_news(w, *g, rank == 1 ? name + " is an officer now." : name + " is a member again.");
}

void figure_asks_guild(world_state& w, visitor& v, figure& f)
{
    guild* g = guild_of(w, f.name);
    if (guild_of(w, v.in_world->name)) {
        figure_says(v, f, "You have a guild already.");
    } else if (!g || member_of(*g, f.name)->rank == 0) {
        figure_says(v, f, "I cannot ask anyone in.");
    } else {
        // Leaves the same invitation as guild_invite does, so guild_answer settles both in one
        // way.
        v.guild_invite = g->name;
        message_writer m(message_kind::guild_invited);
        m.put_string(g->name);
        m.put_string(f.name);
        send(v, m);
        figure_says(v, f, "The " + g->name + " could use you.");
    }
}

} // namespace zorl::test::world
