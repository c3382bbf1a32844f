// The client's received state as text: one "name: value" line per member, lists one
// entry a line beneath their name. Texts from the server are quoted with every byte
// outside printable ASCII written as \xNN, so a dump is safe to print on a terminal.
// The warchiefs' and election's durations are the stored ones, not aged, so two dumps
// of the same state are the same text.
#include "game/net/client.h"

#include <cstdio>

namespace vessarine::net {

namespace {

// Builds the dump as one growing string. A line is key, then any number of value calls, then end:
// only key writes the indentation and only end writes the newline, so a chain may be split over
// several statements and still fill one line. Every value puts its own space in front. For example
// key("points").num(3).num(0).end() gives "points: 3 0".
class dump {
public:
    std::string text;

    // The name goes in unescaped, so it has to be a plain literal from this code; text that came
    // from the server belongs in str.
    dump& key(const char* name)
    {
        text += indent_;
        text += name;
        text += ':';
        return *this;
    }
    // Quotes and backslashes are escaped too, as \x22 and \x5c, so a bare quote in the output can
    // only open or close a text. A newline becomes \x0a, which keeps one entry on one line
    // whatever a player typed. An empty text still shows as "", so the values after it keep their
    // places.
    dump& str(const std::string& s)
    {
        text += " \"";
        for (const char ch : s) {
            // Plain char may be signed: without this cast a byte such as 0xc3 would be negative
            // and print as ffffffc3 cut to the buffer, instead of \xc3.
            const auto byte = static_cast<unsigned char>(ch);
            if (byte < 0x20 || byte >= 0x7f || ch == '"' || ch == '\\') {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
                text += escaped;
            } else {
                text += ch;
            }
        }
        text += '"';
        return *this;
    }
    // For unsigned values; narrower fields are widened by the parameter, so a one-byte level of 65
    // prints as 65 and not as a letter. A negative value passed here would wrap to a huge number,
    // which is what sig is for.
    dump& num(std::uint64_t n)
    {
        text += ' ';
        text += std::to_string(n);
        return *this;
    }
    // Keeps the sign: a clock offset of -1500 prints as -1500, where num would give
    // 18446744073709550116.
    dump& sig(std::int64_t n)
    {
        text += ' ';
        text += std::to_string(n);
        return *this;
    }
    dump& real(double f)
    {
        char number[40];
        // Nine significant digits are enough to tell any two different floats apart, so a change
        // in the last bit shows up when dumps are compared; 0.1f prints as 0.100000001. The
        // longest result, with sign and exponent, fits well inside the buffer.
        std::snprintf(number, sizeof number, " %.9g", f);
        text += number;
        return *this;
    }
    dump& flag(bool b)
    {
        text += b ? " true" : " false";
        return *this;
    }
    dump& end()
    {
        text += '\n';
        return *this;
    }
    void in() { indent_ += "  "; }
    // Must pair with an earlier in. With no indentation left the subtraction wraps round and
    // resize throws.
    void out() { indent_.resize(indent_.size() - 2); }

    // Writes the count and running total at the current indentation and the entries one step
    // deeper, then restores the indentation, so the caller only has to step in when the block
    // belongs under an entry of its own.
    void statuses(const status_effects& list)
    {
        key("statuses").num(list.list().size()).real(list.running_total()).end();
        in();
        for (const status_effect& e : list.list()) {
            key("status").num(std::uint8_t(e.kind)).real(e.power).real(e.seconds_left).real(e.pending).str(e.id);
            str(e.label).str(e.cause).flag(e.by_id_only).sig(e.source).end();
        }
        out();
    }

private:
    std::string indent_;
};

} // namespace

// Must run on the main thread, since most members are read without a lock. The order and number of
// values on each line are fixed by this code, so a new member needs its own value here or a change
// to it will not show.
std::string client::dump_state() const
{
    dump d;
    d.key("state").str(connection_state_name(state())).end();
    // Read through the accessor, which takes the mutex itself, so this has to stay ahead of the
    // lock further down: the mutex is not recursive. The connection thread may change the state or
    // the error between these two lines.
    d.key("last error").str(last_error()).end();
    d.key("welcomed").flag(welcomed_).end();
    d.key("refusal").str(refusal_).end();
    d.key("server time").flag(server_time_known_).sig(server_time_offset_ms_).num(server_clock_shift_minutes_).end();
    d.key("game master").flag(game_master_).end();
    d.key("heroes").num(heroes_.size()).end();
    // Writes the values and ends the line but leaves the key to the caller, so the listed heroes
    // and the own hero share one layout and can be compared value by value.
    auto hero = [&d](const character_entry& h) {
        d.num(h.id).str(h.name).str(h.side).str(h.class_name).str(h.level_name).num(h.level).num(h.coins);
        d.str(h.weapon).num(h.weapon_level).str(h.offhand).num(h.offhand_level).str(h.armour).end();
    };
    d.in();
    for (const character_entry& h : heroes_) {
        d.key("hero");
        hero(h);
    }
    d.out();
    d.key("own unit id").num(own_unit_id_).end();
    d.key("own hero");
    hero(own_hero_);
    d.key("level name").str(level_name_).end();
    d.key("level flags").flag(first_level_flag_).flag(level_has_market_).end();
    d.key("entered world").flag(entered_world_).end();
    d.key("spawn").flag(spawn_set_).real(spawn_x_).real(spawn_y_).real(spawn_z_).end();
    d.key("moved to level").str(moved_to_level_).end();
    d.key("placements").num(placements_.size()).end();
    d.in();
    for (const placement& p : placements_)
        d.key("placement").real(p.x).real(p.y).real(p.z).real(p.facing).end();
    d.out();
    d.key("respawn costs experience").flag(respawn_costs_experience_).end();
    {
        // The block ends this lock before the rest of the function goes on. Without it the second
        // lock below would try to take a mutex this thread already holds.
        std::lock_guard lock(mutex_);
        d.key("raise offer").str(raiser_name_).real(raise_time_left_).end();
    }
    d.key("players").num(players_.size()).end();
    d.in();
    for (const player_entry& p : players_) {
        d.key("player").num(p.id).str(p.name).str(p.side).str(p.class_name).str(p.weapon).num(p.weapon_level);
        d.str(p.offhand).num(p.offhand_level).str(p.armour).num(p.armour_level).str(p.guild).str(p.skin);
        d.num(p.movement_mode).flag(p.look_changed).real(p.health).real(p.max_health).num(p.level);
        // The shown position is moved by advance and the reported one is set by messages, so both
        // are written: two dumps with an advance between them may differ here although nothing was
        // received.
        d.real(p.shown_x).real(p.shown_y).real(p.shown_z).real(p.shown_facing);
        d.real(p.reported_x).real(p.reported_y).real(p.reported_z).real(p.reported_facing).end();
        // The player's statuses sit under the player: the player line is indented by 2 spaces, its
        // "statuses" line by 4 and each status by 6.
        d.in();
        d.statuses(p.statuses);
        d.out();
    }
    d.out();
    d.key("health").real(health_).real(max_health_).end();
    // A bare "own:" line serves as the parent, so the own statuses nest in the same way as those
    // of a player.
    d.key("own");
    d.end();
    d.in();
    d.statuses(own_statuses_);
    d.out();
    // Reading the queues here takes nothing out of them. What shows is only what the take
    // operations have not yet handed over.
    d.key("monster events").num(monster_events_.size()).end();
    d.in();
    for (const monster_event& e : monster_events_) {
        d.key("monster event").num(std::uint32_t(e.event)).num(e.monster_id).str(e.kind_name).str(e.name);
        d.num(e.level).flag(e.boss).real(e.x).real(e.y).real(e.z).real(e.facing).real(e.health).real(e.max_health);
        d.real(e.amount).num(e.attacker_id).flag(e.own_look).real(e.look_size);
        // The texts follow on the event's own line without a count, so they come last, where a
        // varying number of them cannot shift another value.
        for (const std::string& t : e.look_texts)
            d.str(t);
        d.end();
        d.in();
        d.statuses(e.statuses);
        d.out();
    }
    d.out();
    d.key("world events").num(world_events_.size()).end();
    d.in();
    for (const world_event_message& e : world_events_) {
        d.key("world event").num(e.kind).num(e.source_id).num(e.subject_id).real(e.amount).str(e.text);
        d.real(e.x).real(e.y).real(e.z).real(e.second_amount).end();
    }
    d.out();
    d.key("bag").sig(bag_.coins()).str(bag_.wearer_class()).str(format_attributes(bag_.wearer_attributes())).end();
    d.in();
    for (const bag_slot& s : bag_.slots())
        d.key("slot").str(s.id).sig(s.count).num(s.level).num(s.bound).end();
    // Worn slots are printed by position, 0 to 6, empty ones included, so the line's place tells
    // the slot. The bound is written by hand: a slot numbered 7 or above would not appear.
    for (int w = 0; w < 7; ++w) {
        const bag_slot& s = bag_.worn(worn_slot(w));
        d.key("worn").str(s.id).sig(s.count).num(s.level).num(s.bound).end();
    }
    d.out();
    d.key("bag received").flag(bag_received_).end();
    d.key("loot events").num(loot_events_.size()).end();
    d.in();
    for (const loot_event& e : loot_events_) {
        d.key("loot event").num(std::uint8_t(e.event)).num(e.loot_id).num(e.unit_id).real(e.x).real(e.y).real(e.z);
        d.str(e.item).num(e.count).num(e.item_level).num(e.coins).end();
    }
    d.out();
    d.key("experience gained").num(experience_gained_).num(experience_second_).end();
    d.key("level").num(level_).num(experience_).num(experience_needed_).end();
    d.key("points").num(stat_points_).num(skill_points_).end();
    d.key("attributes").str(format_attributes(attributes_)).end();
    d.key("school points").str(school_points_text(school_points_)).end();
    d.key("action bar").str(action_bar_.to_text()).flag(action_bar_received_).end();
    d.key("honour").num(honour_).end();
    d.key("market offers").num(market_offers_.size()).flag(market_page_is_own_).flag(market_page_received_).end();
    d.in();
    for (const market_offer& o : market_offers_) {
        d.key("offer").num(o.id).str(o.item).str(o.seller).num(o.item_level).num(o.count).num(o.price);
        d.num(o.listed_value).flag(o.sold).flag(o.own).end();
    }
    d.out();
    d.key("market result").str(market_result_).end();
    d.key("party").num(party_.size()).flag(party_changed_).end();
    d.in();
    for (const party_member& m : party_) {
        d.key("member").num(m.unit_id).str(m.name).str(m.class_name).real(m.health).real(m.max_health);
        d.real(m.x).real(m.y).real(m.z).str(m.level_name).end();
    }
    d.out();
    d.key("party invitation").num(party_invitation_.inviter_id).str(party_invitation_.inviter_name);
    d.flag(party_invitation_.pending).real(party_invitation_.seconds_left).end();
    d.key("letters").num(letters_.size()).num(letters_version_).end();
    d.in();
    for (const letter& l : letters_) {
        d.key("letter").num(l.id).str(l.sender).str(l.subject).str(l.text).num(l.sent_at).flag(l.read).end();
        d.in();
        for (const letter_item& i : l.items)
            d.key("item").str(i.item).num(i.item_level).num(i.count).end();
        d.out();
    }
    d.out();
    d.key("letter result").str(letter_result_).flag(letter_result_ok_).end();
    d.key("chat lines").num(chat_lines_.size()).end();
    d.in();
    for (const chat_line& l : chat_lines_)
        d.key("chat").num(l.channel).str(l.sender).str(l.text).flag(l.game_master).end();
    d.out();
    d.key("gm replies").num(gm_replies_.size()).end();
    d.in();
    for (const std::string& line : gm_replies_)
        d.key("reply").str(line).end();
    d.out();

    // Held until the return, because what follows reads members the mutex guards. Read those
    // members directly from here on: an accessor that copies under the mutex, such as guild or
    // warchiefs, would lock it a second time.
    std::lock_guard lock(mutex_);
    d.key("drink result").str(drink_item_).real(drink_health_).end();
    // Puts a whole list on one line after its count: two entries give "skins owned: 2 "a" "b"", an
    // empty list just 0. It takes no lock and relies on the one already held.
    auto texts = [&d](const char* name, const std::vector<std::string>& list) {
        d.key(name).num(list.size());
        for (const std::string& t : list)
            d.str(t);
        d.end();
    };
    texts("skins owned", skins_owned_);
    d.key("skin worn").str(skin_worn_).end();
    // Name and target level alternate on the one line, so the count is the number of pairs, not of
    // values.
    d.key("boosts owned").num(boosts_owned_.size());
    for (const boost& b : boosts_owned_)
        d.str(b.name).num(b.target_level);
    d.end();
    texts("level access", level_access_);
    d.key("guild").str(guild_.name).num(guild_.own_rank).num(guild_.members.size()).end();
    d.in();
    for (const guild_member& m : guild_.members) {
        d.key("member").str(m.name).str(m.class_name).num(m.level).num(m.honour).num(m.rank).flag(m.online).end();
    }
    d.out();
    d.key("guild invitation").str(guild_invitation_.guild_name).str(guild_invitation_.inviter_name).end();
    texts("guild news", guild_news_);
    d.key("election").flag(election_.received).real(election_.first_seconds).real(election_.second_seconds);
    d.flag(election_.may_vote).flag(election_.standing).num(election_.voted_for).num(election_.candidates.size()).end();
    d.in();
    for (const election_candidate& e : election_.candidates) {
        d.key("candidate").num(e.id).str(e.name).str(e.guild).str(e.class_name).num(e.level).num(e.listed_value);
        d.num(e.votes).end();
    }
    d.out();
    const warchief_state& w = warchiefs_;
    d.key("warchiefs").flag(w.received).real(w.seconds_to_election_day).real(w.seconds_to_voting_close);
    d.num(w.term_days).flag(w.flag).num(w.message_count).num(w.leaders.size()).end();
    d.in();
    for (const warchief& l : w.leaders) {
        d.key("leader").str(l.side).str(l.name).str(l.guild).str(l.class_name).str(l.armour).str(l.weapon);
        d.num(l.weapon_level).str(l.offhand).num(l.offhand_level).flag(l.in_world).end();
    }
    d.out();
    const vessarine::net::honour_board& b = honour_board_;
    d.key("honour board").num(b.players.size()).num(b.own_place).num(b.guilds.size()).str(b.own_guild);
    d.num(b.own_guild_place).num(b.own_guild_honour).end();
    d.in();
    for (const honour_row& r : b.players)
        d.key("row").str(r.name).str(r.side).str(r.class_name).num(r.level).num(r.honour).end();
    // Both ladders share one indentation level; the differing keys, and the two counts on the
    // heading line, tell where the players end and the guilds begin.
    for (const guild_honour_row& r : b.guilds)
        d.key("guild row").str(r.guild).str(r.side).num(r.members).num(r.honour).end();
    d.out();
    d.key("gm bosses").num(gm_bosses_.size()).end();
    d.in();
    for (const gm_boss& g : gm_bosses_)
        d.key("boss").str(g.id).str(g.name).num(g.level).str(g.origin).end();
    d.out();
    // The text is a member of a local object, which a plain return would copy; the explicit move
    // hands over its storage instead.
    return std::move(d.text);
}

} // namespace vessarine::net
