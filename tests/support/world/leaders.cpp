// The honour board (heroes and figures, guilds by their members' honour), the side
// leaders (Aldric of the Lanterns is the humans' Warchief; the smorcs' seat is empty)
// and the election: a term of 14 days whose last is election day, the first election
// day when the options say (2 days and 5 hours after the world starts unless told),
// Aldric and Wren standing for the humans and Urzog for the smorcs.
#include "tests/support/world/world.h"

#include "game/world/stats.h"

#include <algorithm>

namespace zorl::test::world {

namespace {

constexpr std::int64_t term_seconds = 14 * 86400;
// The term is 1,209,600 seconds and this mark is at 1,123,200, which leaves the last 86,400 for
// voting.
constexpr std::int64_t election_day_starts = 13 * 86400; // into the term
// The refusal in election_stand spells this sum out in words and has to change with it.
constexpr std::int64_t standing_price = 500'000;
// The row counts go out as one byte, so this must not pass 255.
constexpr std::size_t ladder_rows = 20;

// Both in seconds. until_election is 0 throughout election day, which is how election_vote knows
// that votes are open; until_close runs to the end of the term.
struct election_clock {
    std::int64_t until_election = 0, until_close = 0;
};

// Places the present moment within a repeating term, shifted so that the first election day opens
// first_election after the start. With a wait of 190,800 seconds and none elapsed, t is 1,123,200
// - 190,800 = 932,400, giving 190,800 until the election and 277,200 until it closes. After
// 190,800 seconds t reaches 1,123,200 and the first figure is 0.
election_clock clock_of(const world_state& w)
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(world_clock::now() - w.started).count();
    const std::int64_t first_wait = w.options.first_election.count() % term_seconds;
    // first_wait can be larger than election_day_starts, and % keeps the sign of a negative
    // number, so one whole term is added before the remainder is taken.
    const std::int64_t t = (elapsed + election_day_starts - first_wait + term_seconds) % term_seconds;
    return {std::max<std::int64_t>(0, election_day_starts - t), term_seconds - t};
}

// Both bounds are inclusive, and election_vote repeats them in its notice.
bool may_vote(const hero& h) { return level_of(h) >= 35 && h.honour >= 1000; }

// Members are stored by name only, so each one's honour is looked up afresh; a guild without
// members has 0.
std::int64_t guild_honour(world_state& w, const guild& g)
{
    std::int64_t sum = 0;
    for (const guild_member& m : g.members)
        sum += someone_or_name(w, m.name).honour;
    return sum;
}

} // namespace

// Ids, names, sides and opening votes. These ids stay below 1000 because election_stand gives
// heroes 1000 plus their own id.
void starting_candidates(world_state& w)
{
    w.candidates.push_back({31, "Aldric", "humans", 12});
    w.candidates.push_back({32, "Wren", "humans", 3});
    w.candidates.push_back({33, "Urzog", "smorcs", 7});
}

// Ranks people first and guilds second, each cut to ladder_rows for the list. The asking hero's
// own place and guild are taken from the full ranking, so a hero in 37th place still learns that
// number though only 20 rows are sent.
bytes board_body(world_state& w, const hero& own)
{
    std::vector<someone> everyone;
    for (const auto& [id, h] : w.heroes)
        everyone.push_back({h.name, h.side, h.class_name, level_of(h), h.honour, false});
    for (const figure& f : w.figures) {
        // Figures that wander are left off the board.
        if (!f.wanders)
            everyone.push_back({f.name, f.side, f.class_name, f.level, f.honour, false});
    }
    // A stable sort keeps equals in the order they were added: heroes by id, then figures.
    std::stable_sort(everyone.begin(), everyone.end(),
                     [](const someone& a, const someone& b) { return a.honour > b.honour; });
    const auto own_row =
        std::find_if(everyone.begin(), everyone.end(), [&](const someone& s) { return s.name == own.name; });

    message_writer m(message_kind::honour_board);
    const std::size_t rows = std::min(everyone.size(), ladder_rows);
    m.put_u8(std::uint8_t(rows));
    for (std::size_t i = 0; i < rows; ++i) {
        m.put_string(everyone[i].name);
        m.put_string(everyone[i].side);
        m.put_string(everyone[i].class_name);
        m.put_u16(std::uint16_t(everyone[i].level));
        // The field is unsigned, so honour below zero is sent as 0 instead of wrapping to a huge
        // number.
        m.put_u64(std::uint64_t(std::max<std::int64_t>(everyone[i].honour, 0)));
    }
    // Places count from 1, which leaves 0 to say that the hero is not on the board.
    m.put_u64(own_row == everyone.end() ? 0 : std::uint64_t(own_row - everyone.begin() + 1));
    m.put_u64(0);

    // Holds pointers into w.guilds, so the list must not lose a guild while this body is being
    // built.
    std::vector<std::pair<const guild*, std::int64_t>> guilds;
    for (const guild& g : w.guilds)
        guilds.emplace_back(&g, guild_honour(w, g));
    std::stable_sort(guilds.begin(), guilds.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const std::size_t guild_rows = std::min(guilds.size(), ladder_rows);
    m.put_u8(std::uint8_t(guild_rows));
    for (std::size_t i = 0; i < guild_rows; ++i) {
        m.put_string(guilds[i].first->name);
        m.put_string(guilds[i].first->side);
        m.put_u16(std::uint16_t(guilds[i].first->members.size()));
        m.put_u64(std::uint64_t(guilds[i].second));
    }
    // Without a guild this is null and matches no row, so the name goes out empty and place and
    // honour stay 0.
    const guild* mine = guild_of(w, own.name);
    std::uint64_t place = 0, honour = 0;
    for (std::size_t i = 0; i < guilds.size(); ++i) {
        if (guilds[i].first == mine)
            place = i + 1, honour = std::uint64_t(guilds[i].second);
    }
    m.put_string(mine ? mine->name : "");
    m.put_u64(place);
    m.put_u64(honour);
    return m.bytes();
}

bytes warchiefs_body(world_state& w)
{
    message_writer m(message_kind::warchiefs);
    const figure* aldric = figure_of_name(w, "Aldric");
    // This byte tells the reader whether a leader's fields follow. The election times come after
    // it in either case.
    m.put_u8(aldric ? 1 : 0);
    if (aldric) {
        const guild* g = guild_of(w, aldric->name);
        m.put_string(aldric->side);
        m.put_string(aldric->name);
        m.put_string(g ? g->name : "");
        m.put_string(aldric->class_name);
        m.put_string(aldric->armour);
        m.put_string(aldric->weapon);
        m.put_u8(3);
        m.put_string(aldric->offhand);
        m.put_u8(2);
        m.put_u8(aldric->level_name.empty() ? 0 : 1);
    }
    const election_clock c = clock_of(w);
    m.put_u64(std::uint64_t(c.until_election));
    m.put_u64(std::uint64_t(c.until_close));
    m.put_u16(14);
    m.put_u8(0);
    return m.bytes();
}

// Shows the election as this hero sees it: only candidates of the hero's own side are listed. The
// visitor must have a hero in the world, as in_world is followed without a check.
bytes election_body(world_state& w, const visitor& v)
{
    const hero& h = *v.in_world;
    const election_clock c = clock_of(w);
    const auto voted = w.votes.find(h.account);
    message_writer m(message_kind::election_info);
    m.put_u64(std::uint64_t(c.until_election));
    m.put_u64(std::uint64_t(c.until_close));
    m.put_u8(may_vote(h) ? 1 : 0);
    m.put_u8(std::any_of(w.candidates.begin(), w.candidates.end(), [&](const candidate& s) { return s.name == h.name; })
                 ? 1
                 : 0);
    // The id of the candidate voted for, or 0 for none. Votes are filed by account, so another
    // hero of the same account sees the same vote.
    m.put_u64(voted == w.votes.end() ? 0 : voted->second);
    // Gathered first because the number of rows is written ahead of them.
    std::vector<const candidate*> ours;
    for (const candidate& s : w.candidates) {
        if (s.side == h.side)
            ours.push_back(&s);
    }
    m.put_u16(std::uint16_t(ours.size()));
    for (const candidate* s : ours) {
        const someone who = someone_or_name(w, s->name);
        const guild* g = guild_of(w, s->name);
        m.put_u64(s->id);
        m.put_string(s->name);
        m.put_string(g ? g->name : "");
        m.put_string(who.class_name);
        m.put_u16(std::uint16_t(who.level));
        m.put_u64(std::uint64_t(std::max<std::int64_t>(who.honour, 0)));
        m.put_u32(s->votes);
    }
    return m.bytes();
}

// The checks run from guild rank to standing already to coins, and the first that fails gives the
// notice. Paying comes last, so a refusal costs nothing. Whatever the outcome, the visitor gets
// the election as it now stands.
void election_stand(world_state& w, visitor& v)
{
    hero& h = *v.in_world;
    guild* g = guild_of(w, h.name);
    // The test for no guild must come first, since member_of is handed the guild itself. Rank 2 is
    // the leader.
    if (!g || member_of(*g, h.name)->rank != 2) {
        notice(v, "Only the leader of a guild may stand.");
    } else if (std::any_of(w.candidates.begin(), w.candidates.end(),
                           [&](const candidate& s) { return s.name == h.name; })) {
        notice(v, "You stand already.");
    } else if (!h.bag.spend_coins(standing_price)) {
        notice(v, "Standing takes 500,000 coins.");
    } else {
        // Hero 7 stands under id 1007, clear of the starting candidates.
        w.candidates.push_back({1000 + h.id, h.name, h.side, 0});
        w.dirty = true;
        w.say(h.name + " stands for Warchief");
        send(v, inventory_body(h.bag));
    }
    send(v, election_body(w, v));
}

// Refuses for the wrong day, too little standing, a vote already given or a candidate of another
// side, in that order, and sends the election back in each case.
void election_vote(world_state& w, visitor& v, std::uint64_t id)
{
    hero& h = *v.in_world;
    const auto it =
        std::find_if(w.candidates.begin(), w.candidates.end(), [&](const candidate& s) { return s.id == id; });
    if (clock_of(w).until_election > 0) {
        notice(v, "Votes are given on election day.");
    } else if (!may_vote(h)) {
        notice(v, "A vote takes level 35 and 1,000 honour.");
    } else if (w.votes.contains(h.account)) {
        // The key is the account, so one vote covers all of its heroes.
        notice(v, "Your vote is given.");
    } else if (it == w.candidates.end() || it->side != h.side) {
        notice(v, "Nobody of your side stands by that name.");
    } else {
        // The tally and the record of who voted change together; without the record the same
        // account could vote again.
        ++it->votes;
        w.votes[h.account] = id;
        w.dirty = true;
    }
    send(v, election_body(w, v));
}

} // namespace zorl::test::world
