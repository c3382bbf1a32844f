// The four attributes of a character (health, strength, dexterity, intelligence) and
// the small value set that holds them: a class's base attributes, what an item
// grants and what it requires of its wearer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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
    // A copy with each value at most 64.
    attributes capped() const;

    bool operator==(const attributes&) const = default;
};

} // namespace vessarine
