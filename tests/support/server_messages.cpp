/*
 * Writes server messages by hand, field after field, so that tests can feed a client without a
 * server. The _body functions return the bytes of one message with values the caller picks; the
 * _message and _messages functions return fixed samples paired with their kind. Both go through
 * builder, which wraps message_writer for chained calls. Nothing checks a layout here: the order,
 * width and count of the fields must match what the reader of that kind expects.
 */
#include "tests/support/server_messages.h"

#include "game/items/bag.h"

namespace zorl::test {

namespace {

using bytes = std::vector<std::uint8_t>;

// Each put returns the builder itself, so a message reads as one chain in the order of its fields.
// The method's name fixes the width: u16(3) and u32(3) write different fields, though both accept
// the same literal.
struct builder {
    message_writer w;
    explicit builder(message_kind kind) : w(kind) {}
    builder& u8(std::uint8_t v)
    {
        w.put_u8(v);
        return *this;
    }
    builder& u16(std::uint16_t v)
    {
        w.put_u16(v);
        return *this;
    }
    builder& u32(std::uint32_t v)
    {
        w.put_u32(v);
        return *this;
    }
    builder& u64(std::uint64_t v)
    {
        w.put_u64(v);
        return *this;
    }
    builder& f32(float v)
    {
        w.put_f32(v);
        return *this;
    }
    builder& vec3(float x, float y, float z)
    {
        w.put_vec3(x, y, z);
        return *this;
    }
    builder& str(const std::string& s)
    {
        w.put_string(s);
        return *this;
    }
    // The kind is passed again because the writer is not asked for it; it has to be the one given
    // to the constructor. make takes care of that by using a single argument for both.
    server_message done(message_kind kind) const { return {kind, w.bytes()}; }
};

// fill is a plain function pointer, so only lambdas that capture nothing fit. Messages made this
// way therefore have fixed contents, and those that vary with arguments use a builder directly, as
// the _body functions do.
server_message make(message_kind kind, void (*fill)(builder&))
{
    builder b(kind);
    fill(b);
    return b.done(kind);
}

// One entry of the character list, without a count of its own: the caller writes the count first
// and then calls this that many times. The entries differ in id and name alone.
void hero(builder& b, std::uint64_t id, const std::string& name)
{
    b.u64(id).str(name).str("humans").str("town/square").u16(12).u64(340).str("rogue");
    b.str("dagger").u8(2).str("buckler").u8(1).str("leather_vest");
}

} // namespace

// Writes one status into a message already begun, so it takes the bare writer and not a builder.
// The caller first writes the unit and the number of statuses, and then calls this exactly that
// often.
void put_status(message_writer& w, std::uint8_t kind, const std::string& id, float seconds)
{
    w.put_u8(kind);
    // Fixed at 2.5 whatever the caller passes; the next field is the one that seconds sets.
    w.put_f32(2.5f);
    w.put_f32(seconds);
    w.put_u32(other_player);
    w.put_string(id);
    // Derived from the id so that a test can tell the two strings apart: "ward" gets "Label ward".
    w.put_string("Label " + id);
    w.put_string("caster");
}

// Everything but the id, name, x and z is fixed, the height being 1. The health of 80 out of 120
// and the guild Wolves agree with what world_setup_messages says of Gorm.
bytes player_joined_body(std::uint32_t id, const std::string& name, float x, float z)
{
    builder b(message_kind::player_joined);
    b.u32(id).str(name).str("smorcs").vec3(x, 1, z).f32(90).f32(80).f32(120).str("warrior");
    b.str("axe").u8(1).str("shield").u8(2).str("plate").u8(3).str("skin_red").u8(17).u8(0).str("Wolves");
    return b.w.bytes();
}

// Carries one player in the same field order as an entry of players_moved_body, but without a
// count. Height 2 and facing 45 are fixed.
bytes player_moved_body(std::uint32_t id, float x, float z, std::uint8_t mode)
{
    builder b(message_kind::player_moved);
    b.u32(id).vec3(x, 2, z).f32(45).u8(mode);
    return b.w.bytes();
}

bytes players_moved_body(const std::vector<unit_motion>& players)
{
    builder b(message_kind::players_moved);
    // The count goes ahead of the entries and has 16 bits, so the list may hold at most 65,535
    // players. An empty list gives a valid body with a count of 0 and nothing after it.
    b.u16(std::uint16_t(players.size()));
    for (const unit_motion& m : players)
        b.u32(m.id).vec3(m.x, m.y, m.z).f32(m.facing).u8(m.mode);
    return b.w.bytes();
}

// Like the players' list, except that an entry ends with the facing: the mode of a unit_motion is
// not written for monsters, and setting it has no effect here.
bytes monsters_moved_body(const std::vector<unit_motion>& monsters)
{
    builder b(message_kind::monsters_moved);
    b.u16(std::uint16_t(monsters.size()));
    for (const unit_motion& m : monsters)
        b.u32(m.id).vec3(m.x, m.y, m.z).f32(m.facing);
    return b.w.bytes();
}

bytes entered_world_body(std::uint32_t unit, const std::string& hero, const std::string& class_name,
                         const std::string& level)
{
    // The 101 is the hero's id, the one Ardo has in sign_in_messages, and is separate from the
    // unit id in front of it. It stays 101 whatever hero name is passed.
    builder b(message_kind::entered_world);
    b.u32(unit).u64(101).str(hero).str("humans").str(class_name).str(level).vec3(0, 0, 0).u8(1).u8(1);
    return b.w.bytes();
}

bytes monster_spawned_body(std::uint32_t id, const std::string& kind, float x, float z, const std::string& name,
                           float health, float max_health)
{
    builder b(message_kind::monster_spawned);
    // Both closing bytes are 0 and the body ends there. The sample in every_server_kind writes 1
    // for both and goes on with a float and five more strings, so the two cover the short and the
    // long form.
    b.u32(id).str(kind).vec3(x, 0, z).f32(0).f32(health).f32(max_health).str(name).u16(3).u8(0).u8(0);
    return b.w.bytes();
}

bytes monster_hurt_body(std::uint32_t id, float health, float damage, std::uint32_t attacker)
{
    builder b(message_kind::monster_hurt);
    // The health written is a value of its own and is not worked out from the damage, so the
    // caller must keep the two in step.
    b.u32(id).f32(health).f32(damage).u32(attacker);
    return b.w.bytes();
}

bytes monster_died_body(std::uint32_t id, std::uint32_t killer)
{
    builder b(message_kind::monster_died);
    b.u32(id).u32(killer);
    return b.w.bytes();
}

bytes world_event_body(std::uint8_t kind, std::uint32_t source, std::uint32_t subject, float amount,
                       const std::string& spell, float x, float y, float z, float radius)
{
    builder b(message_kind::world_event);
    b.u8(kind).u32(source).u32(subject).f32(amount).str(spell).vec3(x, y, z).f32(radius);
    return b.w.bytes();
}

bytes loot_dropped_body(std::uint32_t loot, float x, float z, const std::string& item, std::uint32_t count,
                        std::uint64_t coins, std::uint32_t owner)
{
    builder b(message_kind::loot_dropped);
    // Coins and item travel in one message, with a byte fixed at 0 between count and coins. The
    // owner comes last here, whereas loot_taken_body puts the taker right after the loot id.
    b.u32(loot).vec3(x, 0, z).str(item).u32(count).u8(0).u64(coins).u32(owner);
    return b.w.bytes();
}

bytes loot_taken_body(std::uint32_t loot, std::uint32_t taker, const std::string& item, std::uint32_t count,
                      std::uint64_t coins)
{
    builder b(message_kind::loot_taken);
    b.u32(loot).u32(taker).str(item).u32(count).u8(0).u64(coins);
    return b.w.bytes();
}

bytes chat_body(std::uint8_t channel, const std::string& sender, const std::string& text)
{
    builder b(message_kind::chat);
    b.u8(channel).str(sender).str(text).u8(0);
    return b.w.bytes();
}

// The three messages a client gets up to the choice of a hero, in the order they are sent. The
// list is a fresh copy, which every_server_kind extends.
std::vector<server_message> sign_in_messages()
{
    return {
        make(message_kind::welcome, [](builder& b) { b.u32(48).u64(1'000'000).u64(2); }),
        make(message_kind::logged_in, [](builder& b) { b.u64(77).str("account").u8(1); }),
        make(message_kind::character_list,
             [](builder& b) {
                 // Must equal the number of hero calls that follow, or the reader would stop early
                 // or run past the end.
                 b.u16(2);
                 hero(b, 101, "Ardo");
                 hero(b, 102, "Brisk");
             }),
    };
}

server_message entered_world_message()
{
    // The same layout as entered_world_body, but with the hero standing at (4, 0, 9) and not at
    // the origin, so a test can see that the position was read.
    return make(message_kind::entered_world, [](builder& b) {
        b.u32(own_unit).u64(101).str("Ardo").str("humans").str("rogue").str("town/square");
        b.vec3(4, 0, 9).u8(1).u8(1);
    });
}

// Fills the world around the player once it has been entered: two other players, a party, a
// letter, a guild, a skin and one market page. The players come first, since the party roster then
// refers to Gorm by unit id.
std::vector<server_message> world_setup_messages()
{
    std::vector<server_message> out;
    out.push_back({message_kind::player_joined, player_joined_body(other_player, "Gorm", 10, 20)});
    out.push_back({message_kind::player_joined, player_joined_body(second_player, "Hild", -3, 6)});
    out.push_back(make(message_kind::party_roster, [](builder& b) {
        // Repeats Gorm's health of 80 out of 120 and his place at (10, 1, 20) from the join
        // message, so both sources tell the same story.
        b.u8(1).u32(other_player).str("Gorm").str("warrior").f32(80).f32(120).vec3(10, 1, 20).str("town/square");
    }));
    out.push_back(make(message_kind::letters, [](builder& b) {
        // The leading 1 counts letters and the closing 1 counts this letter's attached items,
        // which follow as name, byte and amount.
        b.u16(1).u64(900).str("Mira").str("Hello").str("A word").u64(1'700'000'000).u8(0).u8(1);
        b.str("herb").u8(0).u32(3);
    }));
    out.push_back(make(message_kind::guild_info, [](builder& b) {
        b.str("Wolves").u8(1).u16(1).str("Gorm").str("warrior").u16(17).u64(500).u8(2).u8(1);
    }));
    out.push_back(make(message_kind::skins_owned, [](builder& b) { b.u8(1).str("skin_blue"); }));
    out.push_back(market_page_message(false));
    return out;
}

// Gives one of two fixed pages. The choice is made outside the lambdas because make takes only
// ones without captures, so own could not be used inside them.
server_message market_page_message(bool own)
{
    if (own)
        return make(message_kind::market_page, [](builder& b) {
            // The page's first byte is 1 for the player's own offers and 0 otherwise; after it
            // comes the number of offers, two here. Each of these offers also ends in 1, where
            // Gorm's offer below ends in 0.
            b.u8(1).u16(2);
            b.u64(61).str("bow").str("Ardo").u8(2).u32(1).u64(300).u64(250).u8(1).u8(1);
            b.u64(62).str("herb").str("Ardo").u8(0).u32(5).u64(10).u64(8).u8(0).u8(1);
        });
    return make(message_kind::market_page, [](builder& b) {
        b.u8(0).u16(1).u64(55).str("sword").str("Gorm").u8(1).u32(1).u64(120).u64(100).u8(0).u8(0);
    });
}

// A long run of samples over many kinds, starting with the sign-in. Only Ivo, unit 9, joins within
// it; Gorm and Hild are named by unit ids that world_setup_messages introduces, so a test that
// needs them known should apply those messages first.
std::vector<server_message> every_server_kind()
{
    std::vector<server_message> out = sign_in_messages();
    out.push_back(make(message_kind::refused, [](builder& b) { b.u8(2).str("That name is taken."); }));
    out.push_back(entered_world_message());
    out.push_back({message_kind::player_joined, player_joined_body(9, "Ivo", 1, 2)});
    out.push_back(make(message_kind::player_left, [](builder& b) { b.u32(second_player); }));
    out.push_back({message_kind::player_moved, player_moved_body(other_player, 11, 21, 2)});
    out.push_back(make(message_kind::world_event, [](builder& b) {
        b.u8(4).u32(other_player).u32(some_monster).f32(33).str("fireball").vec3(1, 2, 3).f32(4);
    }));
    {
        // The one body here whose fields are not spelled out: a real bag is filled and the writer
        // lays it out, so this sample follows the writer when the inventory's layout changes.
        vessarine::bag b;
        b.add("herb", 4);
        b.set_coins(777);
        message_writer w(message_kind::inventory);
        w.put_inventory(b);
        out.push_back({message_kind::inventory, w.bytes()});
    }
    out.push_back(market_page_message(true));
    out.push_back(make(message_kind::market_result, [](builder& b) { b.u8(0).u8(3).u64(0); }));
    out.push_back(make(message_kind::travelled, [](builder& b) { b.str("woods/edge").u8(0).u8(0).u8(1); }));
    out.push_back(make(message_kind::player_geared, [](builder& b) {
        b.u32(other_player).str("priest").str("mace").u8(3).str("tome").u8(1).str("robe").u8(2).str("skin_gold").u8(18);
    }));
    out.push_back(make(message_kind::monster_spawned, [](builder& b) {
        // Spawns with 50 of 60 health. The next messages move it, take 20 off to leave 30, and
        // then kill it, so their order and numbers belong together.
        b.u32(some_monster).str("wolf").vec3(5, 0, 6).f32(180).f32(50).f32(60).str("Grey Wolf").u16(9).u8(1).u8(1);
        b.f32(1.5f).str("model_a").str("skin_b").str("c").str("d").str("e");
    }));
    out.push_back(make(message_kind::monster_moved, [](builder& b) { b.u32(some_monster).vec3(6, 0, 7).f32(90); }));
    out.push_back(
        make(message_kind::monster_hurt, [](builder& b) { b.u32(some_monster).f32(30).f32(20).u32(own_unit); }));
    out.push_back(make(message_kind::monster_died, [](builder& b) { b.u32(some_monster).u32(own_unit); }));
    // Loot 400 is dropped here and taken in the next message with the same item, count, byte and
    // coins; change one and the other has to follow.
    out.push_back(make(message_kind::loot_dropped,
                       [](builder& b) { b.u32(400).vec3(5, 0, 6).str("fang").u32(2).u8(1).u64(15).u32(own_unit); }));
    out.push_back(
        make(message_kind::loot_taken, [](builder& b) { b.u32(400).u32(own_unit).str("fang").u32(2).u8(1).u64(15); }));
    out.push_back(make(message_kind::experience_gained, [](builder& b) {
        b.u64(25).u64(3).u8(13).u64(5000).u64(1200).u8(2).u8(1);
        // Lists packed into single strings, split by commas. The third has an empty middle entry,
        // so it stands for three places and not two, and a reader that skips empty pieces would
        // move heal up by one.
        b.str("health:3,strength:9").str("fire:12,frost:3").str("fireball,,heal").u64(640);
    }));
    out.push_back(make(message_kind::party_invited, [](builder& b) { b.u32(second_player).str("Hild"); }));
    out.push_back(make(message_kind::party_roster, [](builder& b) {
        // Two members, where the setup's roster has one. Gorm's health is now 70 and no longer 80,
        // so a reader that keeps the old entry can be caught.
        b.u8(2);
        b.u32(other_player).str("Gorm").str("warrior").f32(70).f32(120).vec3(10, 1, 20).str("town/square");
        b.u32(9).str("Ivo").str("priest").f32(60).f32(90).vec3(1, 1, 2).str("woods/edge");
    }));
    out.push_back(make(message_kind::player_health, [](builder& b) { b.u32(own_unit).f32(55).f32(140); }));
    out.push_back(make(message_kind::player_statuses, [](builder& b) {
        // The count of 2 matches the two put_status calls, which write into the builder's own
        // writer and so continue the same message.
        b.u32(own_unit).u8(2);
        put_status(b.w, 0, "ward", 8);
        put_status(b.w, 4, "poison", 5);
    }));
    out.push_back(make(message_kind::place_player, [](builder& b) { b.vec3(3, 1, 4).f32(270); }));
    out.push_back(make(message_kind::respawn_cost, [](builder& b) { b.u8(1); }));
    out.push_back(make(message_kind::gm_reply, [](builder& b) { b.str("kicked Gorm"); }));
    out.push_back(make(message_kind::drink_result, [](builder& b) { b.str("red_potion").f32(99); }));
    out.push_back(make(message_kind::raise_offer, [](builder& b) { b.str("Gorm").f32(10); }));
    out.push_back(make(message_kind::honour_board, [](builder& b) {
        b.u8(1).str("Gorm").str("smorcs").str("warrior").u16(17).u64(900).u64(4).u64(0);
        b.u8(1).str("Wolves").str("smorcs").u16(12).u64(4000).str("Wolves").u64(2).u64(4000);
    }));
    out.push_back(make(message_kind::players_moved, [](builder& b) {
        // Two entries, each ending in a mode byte: 1 for Gorm and 9 for Ivo.
        b.u16(2).u32(other_player).vec3(12, 0, 22).f32(10).u8(1).u32(9).vec3(2, 0, 3).f32(20).u8(9);
    }));
    out.push_back(make(message_kind::monsters_moved, [](builder& b) {
        // Comes after some_monster's death message and also names some_monster + 1, which no
        // message in this list spawns. A test that plays the list in order meets moves for units
        // the client may not know.
        b.u16(2).u32(some_monster).vec3(7, 0, 8).f32(1).u32(some_monster + 1).vec3(9, 0, 9).f32(2);
    }));
    // The count is one byte here, while level_access below uses two. The width belongs to the
    // message kind, and a wrong one shifts every field after it.
    out.push_back(make(message_kind::skins_owned, [](builder& b) { b.u8(2).str("skin_red").str("skin_gold"); }));
    out.push_back(make(message_kind::chat, [](builder& b) { b.u8(1).str("Gorm").str("well met").u8(0); }));
    out.push_back(make(message_kind::level_access, [](builder& b) { b.u16(2).str("town/square").str("woods/edge"); }));
    out.push_back(make(message_kind::boosts_owned, [](builder& b) { b.u8(1).str("boost_20").u8(20); }));
    out.push_back(make(message_kind::guild_info, [](builder& b) {
        b.str("Ravens").u8(2).u16(2);
        b.str("Ardo").str("rogue").u16(13).u64(640).u8(2).u8(1);
        b.str("Ivo").str("priest").u16(9).u64(20).u8(0).u8(0);
    }));
    out.push_back(make(message_kind::guild_invited, [](builder& b) { b.str("Bears").str("Hild"); }));
    out.push_back(make(message_kind::guild_news, [](builder& b) { b.str("Ivo joined the guild."); }));
    out.push_back(make(message_kind::skin_worn, [](builder& b) { b.str("skin_gold"); }));
    out.push_back(make(message_kind::player_guild, [](builder& b) { b.u32(other_player).str("Bears"); }));
    out.push_back(make(message_kind::monster_statuses, [](builder& b) {
        // One status for the monster, built by the same helper as the player's two, so both kinds
        // share the layout of an entry.
        b.u32(some_monster).u8(1);
        put_status(b.w, 5, "slow", 4);
    }));
    out.push_back(make(message_kind::monster_departed, [](builder& b) { b.u32(some_monster + 1); }));
    out.push_back(make(message_kind::letters, [](builder& b) {
        b.u16(2);
        // Ends with an item count of 2, and both items follow before the second letter starts.
        b.u64(901).str("Gorm").str("Gift").str("For you").u64(1'700'000'100).u8(0).u8(2);
        b.str("fang").u8(1).u32(2).str("herb").u8(0).u32(1);
        // The bare case: subject and text are empty strings, which still take their place in the
        // message, and the item count of 0 means the letter ends here.
        b.u64(902).str("Hild").str("").str("").u64(1'700'000'200).u8(1).u8(0);
    }));
    out.push_back(make(message_kind::letter_result, [](builder& b) { b.u8(0).u64(0); }));
    out.push_back(make(message_kind::election_info, [](builder& b) {
        // The closing 16-bit 1 announces the single candidate written on the next line.
        b.u64(3600).u64(600).u8(1).u8(0).u64(0).u16(1);
        b.u64(31).str("Gorm").str("Wolves").str("warrior").u16(17).u64(5).u32(12);
    }));
    out.push_back(make(message_kind::warchiefs, [](builder& b) {
        b.u8(1).str("humans").str("Ardo").str("Ravens").str("rogue").str("leather_vest").str("dagger").u8(2);
        b.str("buckler").u8(1).u8(1);
        b.u64(86400).u64(3600).u16(21).u8(1);
    }));
    out.push_back(make(message_kind::gm_bosses,
                       [](builder& b) { b.u16(1).str("dragon").str("Old Smoke").u16(40).str("the mountains"); }));
    return out;
}

} // namespace zorl::test
