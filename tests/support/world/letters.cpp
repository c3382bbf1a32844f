// Letterboxes, kept for the run (and in the save file): sending with up to six
// things from the bag, reading, taking what a letter carries and throwing it away,
// each answered with its result code. A new hero finds a letter from Elder Maren
// with three small mana draughts in it.
#include "tests/support/world/world.h"

#include <algorithm>

namespace zorl::test::world {

namespace {

// Checked in letter_send alone; deliver does not look at it, so a starter letter always arrives.
constexpr std::size_t letterbox_most = 50;

bytes letter_result(std::uint8_t code)
{
    message_writer m(message_kind::letter_result);
    m.put_u8(code);
    m.put_u64(0);
    return m.bytes();
}

// The pointer leads into the owner's vector and holds only until a letter is added or removed.
// Asking for an owner without a box creates an empty one.
letter* find_letter(world_state& w, const std::string& owner, std::uint64_t id)
{
    for (letter& l : w.letters[owner]) {
        if (l.id == id)
            return &l;
    }
    return nullptr;
}

// At most that many UTF-8 characters.
std::string cut_characters(const std::string& text, int most)
{
    int characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only the others are counted, and the
        // cut falls just before the first character too many. With most at 2, a text of one-byte,
        // two-byte and one-byte characters is cut at byte 3, never inside the middle one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++characters > most)
            return text.substr(0, i);
    }
    return text;
}

// Puts the newest letter at the front and, when the receiver is in the world, sends the whole box
// again so that it shows at once.
void deliver(world_state& w, const std::string& to, letter l)
{
    std::vector<letter>& box = w.letters[to];
    box.insert(box.begin(), std::move(l));
    w.dirty = true;
    if (visitor* there = visitor_of_name(w, to))
        send(*there, letters_body(w, to));
}

} // namespace

bytes letters_body(world_state& w, const std::string& hero_name)
{
    const std::vector<letter>& box = w.letters[hero_name];
    message_writer m(message_kind::letters);
    m.put_u16(std::uint16_t(box.size()));
    for (const letter& l : box) {
        m.put_u64(l.id);
        m.put_string(l.sender);
        m.put_string(l.subject);
        m.put_string(l.text);
        m.put_u64(l.sent_at);
        m.put_u8(l.read ? 1 : 0);
        m.put_u8(std::uint8_t(l.items.size()));
        for (const vessarine::bag_slot& item : l.items) {
            m.put_string(item.id);
            m.put_u8(item.level);
            m.put_u32(std::uint32_t(item.count));
        }
    }
    return m.bytes();
}

void starter_letter(world_state& w, const hero& h)
{
    letter l;
    // One counter serves every letterbox, so a letter's id is not used twice among them.
    l.id = w.next_letter++;
    l.sender = world_starter_sender;
    l.subject = "Welcome to Dorazid";
    l.text = "The Wildmark beyond the south gate is no place to be caught short. Take these, and come back whole.";
    l.sent_at = unix_seconds();
    l.items.push_back({world_starter_item, std::int32_t(world_starter_count), 0, 0});
    deliver(w, h.name, std::move(l));
}

// Reads the whole message before judging it; one that is cut short gets no answer. After that, the
// first failed check picks the result code, and nothing leaves the bag unless all of them pass.
void letter_send(world_state& w, visitor& v, message_reader& r)
{
    const std::string to = r.get_string(), subject = r.get_string(), text = r.get_string();
    const std::uint8_t n = r.get_u8();
    std::vector<vessarine::bag_slot> items;
    // Stops as soon as the reader fails, so a large n with little behind it does not fill the
    // list.
    for (int i = 0; i < n && r.ok(); ++i) {
        std::string id = r.get_string();
        const std::uint8_t level = r.get_u8();
        const std::uint32_t count = r.get_u32();
        // Capped before the change to a signed number: 4,000,000,000 would otherwise turn
        // negative.
        items.push_back({std::move(id), std::int32_t(std::min<std::uint32_t>(count, 1'000'000)), level, 0});
    }
    if (!r.ok())
        return;
    hero& h = *v.in_world;
    std::uint8_t code = 0;
    // The order decides the code: an empty letter to oneself gives 4, not 5. An unknown name is
    // turned away first, which also keeps the size check below from creating a box for nobody.
    if (!hero_of_name(w, to) && !figure_of_name(w, to))
        code = 3;
    else if (to == h.name)
        code = 4;
    else if (subject.empty() && text.empty() && items.empty())
        code = 5;
    else if (n > 6 || std::any_of(items.begin(), items.end(), [&](const vessarine::bag_slot& item) {
                 return item.id.empty() || item.count <= 0 || h.bag.count_unbound(item.id, item.level) < item.count;
             }))
        code = 6;
    else if (w.letters[to].size() >= letterbox_most)
        code = 7;
    if (code != 0) {
        send(v, letter_result(code));
        return;
    }
    letter l;
    l.id = w.next_letter++;
    l.sender = h.name;
    // Long subjects and texts are shortened, not refused.
    l.subject = cut_characters(subject, 40);
    l.text = cut_characters(text, 300);
    l.sent_at = unix_seconds();
    // Must run before the list is moved into the letter, which leaves nothing here to take from
    // the bag.
    for (const vessarine::bag_slot& item : items)
        h.bag.take_unbound(item.id, item.count, item.level);
    l.items = std::move(items);
    w.say(h.name + " wrote to " + to);
    deliver(w, to, std::move(l));
    send(v, letter_result(0));
    send(v, inventory_body(h.bag));
}

// Marks the world for saving only when the letter was unread. An unknown id changes nothing, and
// the box is sent in either case.
void letter_read(world_state& w, visitor& v, std::uint64_t id)
{
    if (letter* l = find_letter(w, v.in_world->name, id); l && !l->read) {
        l->read = true;
        w.dirty = true;
    }
    send(v, letters_body(w, v.in_world->name));
}

// Moves as much as the bag will hold and leaves the rest in the letter. With 3 draughts and room
// for 2, one stays behind and the answer is 10; it is 1 when nothing is left and 9 when nothing
// fitted.
void letter_take(world_state& w, visitor& v, std::uint64_t id)
{
    hero& h = *v.in_world;
    letter* l = find_letter(w, h.name, id);
    if (!l) {
        send(v, letter_result(12));
        return;
    }
    if (l->items.empty()) {
        send(v, letter_result(1));
        return;
    }
    bool some = false;
    for (vessarine::bag_slot& item : l->items) {
        const std::int32_t in = h.bag.add(item.id, item.count, item.level);
        item.count -= in;
        some = some || in > 0;
    }
    // Emptied entries are dropped after the loop, as erasing inside it would upset the iteration.
    std::erase_if(l->items, [](const vessarine::bag_slot& item) { return item.count <= 0; });
    l->read = true;
    w.dirty = true;
    send(v, letter_result(l->items.empty() ? 1 : some ? 10 : 9));
    send(v, letters_body(w, h.name));
    send(v, inventory_body(h.bag));
}

void letter_delete(world_state& w, visitor& v, std::uint64_t id)
{
    const std::string& owner = v.in_world->name;
    letter* l = find_letter(w, owner, id);
    if (!l) {
        send(v, letter_result(12));
        return;
    }
    // A letter that still carries things is kept, because deleting it would destroy them.
    if (!l->items.empty()) {
        send(v, letter_result(11));
        return;
    }
    std::erase_if(w.letters[owner], [id](const letter& gone) { return gone.id == id; });
    w.dirty = true;
    send(v, letter_result(2));
    send(v, letters_body(w, owner));
}

} // namespace zorl::test::world
