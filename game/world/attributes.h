// The four attributes of a character (health, strength, dexterity, intelligence) and
// the small value set that holds them: a class's base attributes, what an item
// grants and what it requires of its wearer, and the player's own attributes in the
// server's text form ("strength:12,intelligence:7").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vessarine {

// Also the canonical order for walking the four.
enum class attribute : std::uint8_t { health = 0, strength = 1, dexterity = 2, intelligence = 3 };

// "health", "strength", "dexterity" or "intelligence"; any other value reads "health".
const char* attribute_name(attribute which);

// The attribute whose name equals the text exactly, with ok set; else health with
// ok cleared.
attribute parse_attribute(const std::string& text, bool& ok);

// Values written through set are never negative; there is no upper bound.
struct attributes {
    std::array<std::int32_t, 4> values{};

    // 0 for an attribute outside the four.
    std::int32_t get(attribute which) const;
    // A negative value is stored as 0; an attribute outside the four changes nothing.
    void set(attribute which, std::int32_t value);
    // Member by member, each sum stored through set.
    attributes& add(const attributes& other);
    // Each of the four is at least the requirement's.
    bool meets(const attributes& requirement) const;
    bool none() const;
    // Each value lowered to at most 64; nothing else changes.
    attributes capped() const;
    // The first of strength, dexterity and intelligence below the requirement's, or
    // health when none is (health itself is not compared).
    attribute first_short(const attributes& requirement) const;
    attributes operator+(const attributes& other) const;

    bool operator==(const attributes&) const = default;
};

// Items "name:number" joined by commas. Items without a colon, with nothing before it,
// with a name that is not exactly one of the four (no trimming), or whose number does
// not read or does not fit 32 bits are skipped; the number reads as strtol does in
// base 10 (leading blanks, one sign, digits up to the first non-digit). A later item
// for the same attribute wins. Never fails: a wholly malformed text gives all zeros.
attributes parse_attributes(std::string_view text);

// The non-zero values in canonical order as "name:value" joined by commas; all zeros
// give the empty text. parse_attributes reads it back to the same set.
std::string format_attributes(const attributes& values);

} // namespace vessarine
