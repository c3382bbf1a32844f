/*
 * Turns a kind byte into display text through a 256-entry table built at compile time, so a lookup
 * is a single index with no search. The table starts out null, the named kinds are filled in, and
 * message_kind_name turns a remaining null into "unknown". The indexes are plain numbers not tied
 * to the enumerators, so a kind that is added or renumbered needs its entry here changed by hand.
 */
#include "game/net/message_kind.h"

#include <array>

namespace vessarine::net {

namespace {

// Indexed by the kind byte; null where a kind has no name or the value is unused.
constexpr std::array<const char*, 256> kind_names = [] {
    // The empty braces null the whole array first. The lookup depends on that: an index skipped
    // below stays null instead of holding garbage.
    std::array<const char*, 256> t{};
    t[1] = "hello";
    t[2] = "login";
    t[3] = "create account";
    t[4] = "list characters";
    t[5] = "create character";
    t[6] = "enter world";
    t[7] = "move";
    t[8] = "leave world";
    t[9] = "ping";
    t[10] = "report inventory";
    t[11] = "market browse";
    t[12] = "market sell";
    t[13] = "market buy";
    t[14] = "market withdraw";
    t[15] = "travel";
    t[16] = "cast";
    t[17] = "take loot";
    t[18] = "party invite";
    t[19] = "party answer";
    t[20] = "party leave";
    t[21] = "spend point";
    t[22] = "set action bar";
    t[23] = "respawn";
    // The jump from 23 to 29 is deliberate, like the later one from 89 to 99: the kinds between
    // exist in the enumeration but carry no name.
    t[29] = "login token";
    t[30] = "token refresh";
    t[31] = "redeem boost";
    t[32] = "guild create";
    t[33] = "guild invite";
    t[34] = "guild answer";
    t[35] = "guild leave";
    t[36] = "guild kick";
    t[37] = "guild promote";
    t[38] = "wear skin";
    t[39] = "letter box";
    t[40] = "letter send";
    t[41] = "letter read";
    t[42] = "letter take";
    t[43] = "letter delete";
    t[44] = "election ask";
    t[45] = "election stand";
    t[46] = "election vote";
    t[64] = "welcome";
    t[65] = "refused";
    t[66] = "logged in";
    t[67] = "character list";
    t[68] = "entered world";
    t[69] = "player joined";
    t[70] = "player left";
    t[71] = "player moved";
    t[72] = "world event";
    t[73] = "pong";
    t[74] = "inventory";
    t[75] = "market page";
    t[76] = "market result";
    t[77] = "travelled";
    t[78] = "player geared";
    t[79] = "monster spawned";
    t[80] = "monster moved";
    t[81] = "monster hurt";
    t[82] = "monster died";
    t[83] = "loot dropped";
    t[84] = "loot taken";
    t[85] = "experience gained";
    t[86] = "party invited";
    t[87] = "party roster";
    t[88] = "player health";
    t[89] = "player statuses";
    t[99] = "players moved";
    t[100] = "monsters moved";
    t[101] = "skins owned";
    t[102] = "chat";
    t[103] = "level access";
    t[104] = "boosts owned";
    t[105] = "guild info";
    t[106] = "guild invited";
    t[107] = "guild news";
    t[108] = "skin worn";
    t[109] = "player guild";
    t[110] = "monster statuses";
    t[111] = "monster departed";
    t[112] = "letters";
    t[113] = "letter result";
    t[114] = "election info";
    t[115] = "warchiefs";
    t[116] = "gm bosses";
    return t;
}();

} // namespace

// The result is never null and points to a string literal, so callers may keep it and must not
// free it.
const char* message_kind_name(message_kind kind)
{
    // A uint8_t can only be 0 to 255, exactly the table's range, so no bounds check is needed even
    // for a byte without an enumerator: 200 finds null and gives "unknown".
    const char* name = kind_names[static_cast<std::uint8_t>(kind)];
    return name ? name : "unknown";
}

} // namespace vessarine::net
