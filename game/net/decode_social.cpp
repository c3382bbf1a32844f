// Decoders of the social side: the party and its invitations, the guild with its
// invitations and news, letters and letter results, chat, the election and its
// leaders, the honour board, and the game master's replies and bosses.
#include "game/net/decoding.h"
#include "game/net/protocol_texts.h"

#include <algorithm>

namespace vessarine::net {

namespace {

// Ranks run from 0 to 2 once decoded: 1 stays 1, while 7 from the wire becomes 2, so later code
// never meets a higher one.
std::uint8_t clamp_rank(std::uint8_t rank) { return std::min<std::uint8_t>(rank, 2); }

} // namespace

void decoding::party_invited(client& c, message_reader& r)
{
    const std::uint32_t id = r.get_u32();
    std::string name = r.get_string();
    if (!r.ok())
        return;
    // A new invitation replaces one still waiting and starts with the full
    // party_invitation_seconds, whatever time the old one had left.
    c.party_invitation_ = {id, std::move(name), true, party_invitation_seconds};
}

// Read through; stored only when the whole body was read.
void decoding::party_roster(client& c, message_reader& r)
{
    const std::uint8_t count = r.get_u8();
    std::vector<party_member> members;
    // The count is one byte, so at most 255 members are reserved however short the body proves to
    // be.
    members.reserve(count);
    for (std::uint8_t i = 0; i < count; ++i) {
        party_member& m = members.emplace_back();
        m.unit_id = r.get_u32();
        m.name = r.get_string();
        m.class_name = r.get_string();
        m.health = r.get_f32();
        m.max_health = r.get_f32();
        r.get_vec3(m.x, m.y, m.z);
        m.level_name = r.get_string();
        if (!r.ok())
            return; // no point reading on: nothing of a short roster is kept
    }
    // With a count of 0 the loop's own test never runs. This one catches a body too short to hold
    // even the count, which would otherwise empty the party; a whole body with count 0 does empty
    // it.
    if (!r.ok())
        return;
    c.party_.swap(members);
    c.party_changed_ = true;
}

void decoding::guild_info(client& c, message_reader& r)
{
    // The namespace is spelled out because the decoder of the same name hides the type here.
    vessarine::net::guild_info g;
    g.name = r.get_string();
    g.own_rank = clamp_rank(r.get_u8());
    const std::uint16_t count = r.get_u16();
    for (std::uint16_t i = 0; i < count && r.ok(); ++i) {
        // A member cut short is still appended, but only to the local guild, which is dropped
        // whole at the test after the loop.
        guild_member& m = g.members.emplace_back();
        m.name = r.get_string();
        m.class_name = r.get_string();
        m.level = r.get_u16();
        m.honour = r.get_u64();
        m.rank = clamp_rank(r.get_u8());
        m.online = r.get_u8() != 0;
    }
    if (!r.ok())
        return;
    // Locked only once reading is over, so the mutex covers just the swap. The lock is declared
    // after g and so released first, and the old guild is freed outside it.
    std::lock_guard lock(c.mutex_);
    std::swap(c.guild_, g);
}

void decoding::guild_invited(client& c, message_reader& r)
{
    vessarine::net::guild_invitation invitation;
    invitation.guild_name = r.get_string();
    invitation.inviter_name = r.get_string();
    if (!r.ok())
        return;
    std::lock_guard lock(c.mutex_);
    // The latest invitation takes the place of the earlier one; they do not queue.
    std::swap(c.guild_invitation_, invitation);
}

void decoding::guild_news(client& c, message_reader& r)
{
    std::string line = r.get_string();
    if (!r.ok())
        return;
    std::lock_guard lock(c.mutex_);
    c.guild_news_.push_back(std::move(line));
}

void decoding::letters(client& c, message_reader& r)
{
    const std::uint16_t count = r.get_u16();
    std::vector<letter> box;
    for (std::uint16_t i = 0; i < count; ++i) {
        letter& l = box.emplace_back();
        l.id = r.get_u64();
        l.sender = r.get_string();
        l.subject = r.get_string();
        l.text = r.get_string();
        l.sent_at = r.get_u64();
        l.read = r.get_u8() != 0;
        const std::uint8_t items = r.get_u8();
        for (std::uint8_t k = 0; k < items && r.ok(); ++k) {
            letter_item& item = l.items.emplace_back();
            item.item = r.get_string();
            item.item_level = r.get_u8();
            item.count = r.get_u32();
        }
        // Also catches a letter whose item loop stopped early, so a count of 65535 in a short body
        // ends at the first letter that fails.
        if (!r.ok())
            return;
    }
    if (!r.ok())
        return;
    c.letters_.swap(box);
    // Rises for an empty box too. The hero list sets it back to 0, so a box that came after that
    // list can be told from none at all.
    ++c.letters_version_;
}

void decoding::letter_result(client& c, message_reader& r)
{
    const std::uint8_t code = r.get_u8();
    // The value is not used, but reading it makes the test below cover the whole body.
    r.get_u64();
    // Codes 0 to 13 are accepted; 14 and above leave the previous result and its flag in place.
    if (!r.ok() || code > 13)
        return;
    c.letter_result_ = letter_result_text(code);
    c.letter_result_ok_ = code == 0;
}

void decoding::chat(client& c, message_reader& r)
{
    chat_line line;
    line.channel = r.get_u8();
    line.sender = r.get_string();
    line.text = r.get_string();
    line.game_master = r.get_u8() != 0;
    // Channels 0 to 4 pass. When the queue is full the new line is dropped and the waiting ones
    // stay, unlike refusals, where the oldest gives way.
    if (!r.ok() || line.channel > 4 || c.chat_lines_.size() >= chat_queue_max)
        return;
    c.chat_lines_.push_back(std::move(line));
}

void decoding::election_info(client& c, message_reader& r)
{
    vessarine::net::election_info e;
    e.first_seconds = double(r.get_u64());
    e.second_seconds = double(r.get_u64());
    e.may_vote = r.get_u8() != 0;
    e.standing = r.get_u8() != 0;
    e.voted_for = r.get_u64();
    const std::uint16_t count = r.get_u16();
    for (std::uint16_t i = 0; i < count && r.ok(); ++i) {
        election_candidate& candidate = e.candidates.emplace_back();
        candidate.id = r.get_u64();
        candidate.name = r.get_string();
        candidate.guild = r.get_string();
        candidate.class_name = r.get_string();
        candidate.level = r.get_u16();
        candidate.listed_value = r.get_u64();
        candidate.votes = r.get_u32();
    }
    if (!r.ok())
        return;
    e.received = true;
    // The two second counts hold as of this moment. The steady clock keeps time measured from it
    // unaffected by changes to the system time.
    e.receive_time = std::chrono::steady_clock::now();
    std::lock_guard lock(c.mutex_);
    // Replaces the whole election, including the received flag that entering a world clears.
    std::swap(c.election_, e);
}

void decoding::warchiefs(client& c, message_reader& r)
{
    const std::uint8_t count = r.get_u8();
    std::vector<warchief> leaders;
    for (std::uint8_t i = 0; i < count && r.ok(); ++i) {
        warchief& w = leaders.emplace_back();
        w.side = r.get_string();
        w.name = r.get_string();
        w.guild = r.get_string();
        w.class_name = r.get_string();
        w.armour = r.get_string();
        w.weapon = r.get_string();
        w.weapon_level = r.get_u8();
        w.offhand = r.get_string();
        w.offhand_level = r.get_u8();
        w.in_world = r.get_u8() != 0;
    }
    // These fields follow the list, so they are read even after the loop stops early; the reader
    // has then already failed and the test below discards them.
    const double to_election_day = double(r.get_u64());
    const double to_voting_close = double(r.get_u64());
    const std::uint16_t term_days = r.get_u16();
    const bool flag = r.get_u8() != 0;
    if (!r.ok())
        return;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(c.mutex_);
    // Filled field by field rather than swapped whole, because message_count must carry on from
    // its earlier value.
    warchief_state& s = c.warchiefs_;
    s.received = true;
    s.leaders.swap(leaders);
    s.seconds_to_election_day = to_election_day;
    s.seconds_to_voting_close = to_voting_close;
    s.term_days = term_days;
    s.flag = flag;
    ++s.message_count;
    s.receive_time = now;
}

void decoding::honour_board(client& c, message_reader& r)
{
    vessarine::net::honour_board board;
    const std::uint8_t players = r.get_u8();
    board.players.reserve(players);
    // Runs to the full count, at most 255 rows, without testing the reader; rows from a short body
    // go with the local board at the test below.
    for (std::uint8_t i = 0; i < players; ++i) {
        honour_row& row = board.players.emplace_back();
        row.name = r.get_string();
        row.side = r.get_string();
        row.class_name = r.get_string();
        row.level = r.get_u16();
        row.honour = r.get_u64();
    }
    board.own_place = r.get_u64();
    // Read only to step past it: the next byte is the guild count, which would otherwise be taken
    // from this value.
    r.get_u64();
    const std::uint8_t guilds = r.get_u8();
    for (std::uint8_t i = 0; i < guilds && r.ok(); ++i) {
        guild_honour_row& row = board.guilds.emplace_back();
        row.guild = r.get_string();
        row.side = r.get_string();
        row.members = r.get_u16();
        row.honour = r.get_u64();
    }
    board.own_guild = r.get_string();
    board.own_guild_place = r.get_u64();
    board.own_guild_honour = r.get_u64();
    if (!r.ok())
        return;
    std::lock_guard lock(c.mutex_);
    std::swap(c.honour_board_, board);
}

// Replies are queued in order of arrival, and an empty text from a whole body is queued as well.
void decoding::gm_reply(client& c, message_reader& r)
{
    std::string line = r.get_string();
    if (r.ok())
        c.gm_replies_.push_back(std::move(line));
}

void decoding::gm_bosses(client& c, message_reader& r)
{
    const std::uint16_t count = r.get_u16();
    std::vector<gm_boss> bosses;
    for (std::uint16_t i = 0; i < count && r.ok(); ++i) {
        gm_boss& b = bosses.emplace_back();
        b.id = r.get_string();
        b.name = r.get_string();
        b.level = r.get_u16();
        b.origin = r.get_string();
    }
    if (!r.ok())
        return;
    std::lock_guard lock(c.mutex_);
    // Each whole message replaces the list, so a count of 0 clears it, while a short body leaves
    // the earlier bosses.
    c.gm_bosses_.swap(bosses);
}

} // namespace vessarine::net
