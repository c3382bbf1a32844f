/*
 * Maps one-byte codes to fixed texts. The two tables are indexed directly by the code, so the
 * order of their entries is part of the protocol: a new text goes at the end, and inserting or
 * removing one shifts the meaning of those after it. A code past a table's end gives "unknown".
 */
#include "game/net/protocol_texts.h"

#include <iterator>

namespace vessarine::net {

namespace {

// Codes 0 to 15. Code 11 is written as two adjacent literals that the compiler joins; a comma
// between them would shift 12 to 15 by one.
constexpr const char* refusals[] = {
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

// Codes 0 to 13. The first three report success, and 10 a letter only partly emptied.
constexpr const char* letter_results[] = {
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

} // namespace

// The bound comes from the table itself, so an appended text is reachable at once; today 15 is the
// last valid reason and 16 gives "unknown".
const char* refusal_text(std::uint8_t reason) { return reason < std::size(refusals) ? refusals[reason] : "unknown"; }

const char* letter_result_text(std::uint8_t code)
{
    return code < std::size(letter_results) ? letter_results[code] : "unknown";
}

const char* guild_rank_name(std::uint8_t rank)
{
    switch (rank) {
    case 1:
        return "officer";
    case 2:
        return "leader";
    // Covers rank 0 and also any value above 2, so an unexpected byte shows as the plain rank, not
    // a higher one.
    default:
        return "member";
    }
}

} // namespace vessarine::net
