/*
 * Checks the fixed texts that belong to numbers in the protocol: kind names, connection states,
 * refusals, letter results and guild ranks. Each test passes numbers to a lookup function and
 * compares the text, including numbers that have no text of their own. Most lookups then answer
 * "unknown", but guild ranks answer "member". Adding a number to one of these tables means
 * changing the matching list, loop limit or count here too.
 */
#include "game/net/connection_state.h"
#include "game/net/message_kind.h"
#include "game/net/protocol_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using vessarine::net::message_kind;

TEST(wire_kinds, every_value_has_its_name_or_unknown)
{
    struct named {
        std::uint8_t kind;
        const char* name;
    };
    // A sample from each range, with the neighbours of every gap.
    const named cases[] = {
        {1, "hello"},
        {3, "create account"},
        {4, "list characters"},
        {9, "ping"},
        {10, "report inventory"},
        {16, "cast"},
        {23, "respawn"},
        {29, "login token"},
        {37, "guild promote"},
        {39, "letter box"},
        {46, "election vote"},
        {64, "welcome"},
        {65, "refused"},
        {73, "pong"},
        {74, "inventory"},
        {85, "experience gained"},
        {89, "player statuses"},
        {99, "players moved"},
        {102, "chat"},
        {113, "letter result"},
        {115, "warchiefs"},
        {116, "gm bosses"},
    };
    for (const auto& c : cases) {
        // The number is cast to int for the message, because a std::uint8_t would be printed as a
        // character.
        EXPECT_STREQ(vessarine::net::message_kind_name(message_kind{c.kind}), c.name) << int(c.kind);
    }

    std::set<std::string> names;
    // The counter is an int so that it can reach 256 and end the loop. A std::uint8_t would wrap
    // from 255 to 0.
    for (int k = 0; k < 256; ++k) {
        const bool unnamed = k == 0 || (k >= 24 && k <= 28) || (k >= 47 && k <= 63) || (k >= 90 && k <= 98) || k > 116;
        // Held as a std::string, so the comparisons below look at the text and not at pointers.
        const std::string name = vessarine::net::message_kind_name(message_kind(k));
        if (unnamed) {
            EXPECT_EQ(name, "unknown") << k;
        } else {
            EXPECT_NE(name, "unknown") << k;
            // The insert reports false if the name is already there, which catches two kinds
            // sharing one name.
            EXPECT_TRUE(names.insert(name).second) << "two kinds named " << name;
        }
    }
    // Kinds 1 to 23 and 29 to 46 make 41 names, 64 to 89 make 26 and 99 to 116 make 18, so 85 in
    // all.
    EXPECT_EQ(names.size(), 41u + 26u + 18u);
}

TEST(wire_texts, fixed_texts_by_number)
{
    using vessarine::net::connection_state;
    EXPECT_STREQ(vessarine::net::connection_state_name(connection_state::offline), "offline");
    EXPECT_STREQ(vessarine::net::connection_state_name(connection_state::logged_in), "logged in");
    EXPECT_STREQ(vessarine::net::connection_state_name(connection_state::failed), "failed");
    // The casts give numbers outside the named states, one above and one below, and both must fall
    // back to "unknown".
    EXPECT_STREQ(vessarine::net::connection_state_name(connection_state(6)), "unknown");
    EXPECT_STREQ(vessarine::net::connection_state_name(connection_state(-1)), "unknown");

    // Written out a second time on purpose: the player reads these, so a slip in
    // either copy shows up here.
    const char* const refusals[] = {
        "no reason",
        "a new version is out -- start the game from the launcher, or Steam, to update",
        "wrong name or password",
        "that name is taken",
        "that account is banned",
        "no such thing",
        "not allowed",
        "already logged in",
        "the server went wrong",
        "the client sent nonsense",
        "sign in with your browser",
        "your game files do not match the world's -- repair them (in Steam: Properties, Installed Files, Verify "
        "integrity) or download the game again",
        "You signed in from another copy of the game.",
        "A name is 3 to 12 letters or numbers, nothing else.",
        "An account can have at most 20 heroes.",
        "Another account signed in from this computer.",
    };
    // The position in the list is the refusal's number. The text about game files is two literals
    // that the compiler joins, so it counts as one entry and the list has 16.
    for (std::uint8_t i = 0; i < 16; ++i)
        EXPECT_STREQ(vessarine::net::refusal_text(i), refusals[i]) << int(i);
    // The first number past the list and the largest a byte can hold. When a refusal is added, 16
    // stops being unknown.
    EXPECT_STREQ(vessarine::net::refusal_text(16), "unknown");
    EXPECT_STREQ(vessarine::net::refusal_text(255), "unknown");

    const char* const letters[] = {
        "Your letter is on its way.",
        "What it carried is in your bag.",
        "The letter is thrown away.",
        "Nobody is called that.",
        "A letter to yourself would not go far.",
        "Write something, or send something with it.",
        "Something in it is not yours to send: not in your bag, or bound to you.",
        "Their letterbox is full.",
        "Give the last letter a moment to leave.",
        "There is no room in your bag.",
        "Your bag is full: the rest is still in the letter.",
        "Take what it carries first.",
        "That letter is gone.",
        "The post went wrong. Try again.",
    };
    // Numbers 0 to 13 have texts here, and 14 is the first without one.
    for (std::uint8_t i = 0; i < 14; ++i)
        EXPECT_STREQ(vessarine::net::letter_result_text(i), letters[i]) << int(i);
    EXPECT_STREQ(vessarine::net::letter_result_text(14), "unknown");

    // Only 1 and 2 have names of their own. Any other rank tried here, even 255, reads as a plain
    // member.
    for (std::uint8_t rank : {0, 3, 255})
        EXPECT_STREQ(vessarine::net::guild_rank_name(rank), "member");
    EXPECT_STREQ(vessarine::net::guild_rank_name(1), "officer");
    EXPECT_STREQ(vessarine::net::guild_rank_name(2), "leader");
}

} // namespace
