/*
 * Turns attribute sets into text and back, and does the clamped arithmetic and comparisons on
 * them. The enum value doubles as the index into both the value array and the name list, so those
 * two must keep the same order. parse_attributes splits the text into items, resolves each name
 * through parse_attribute, reads its number with read_int32 and stores it through set, while
 * format_attributes walks the same order back into text.
 */
#include "game/world/attributes.h"

#include "game/data/name_table.h"

#include <algorithm>

namespace vessarine {

namespace {

constexpr const char* attribute_names[] = {"health", "strength", "dexterity", "intelligence"};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A base-10 number as strtol reads one, and whether it read and fits 32 bits.
bool read_int32(std::string_view text, std::int32_t& out)
{
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t first_digit = i;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // The limit is one above INT32_MAX because the sign is applied later: 2147483648 must
        // survive to become -2147483648, and its positive reading is turned down by the range
        // check below.
        if (magnitude > std::int64_t(INT32_MAX) + 1)
            return false; // stop before it can overflow
    }
    // Blanks or a sign with no digit after them count as no number. Text after the digits is
    // ignored, so "12x" reads 12.
    if (i == first_digit)
        return false;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX || value < INT32_MIN)
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

} // namespace

const char* attribute_name(attribute which)
{
    return name_table::name_of(attribute_names, static_cast<std::uint8_t>(which));
}

attribute parse_attribute(const std::string& text, bool& ok)
{
    const auto index = name_table::find(attribute_names, text);
    ok = index.has_value();
    return static_cast<attribute>(index.value_or(0));
}

std::int32_t attributes::get(attribute which) const
{
    const auto index = static_cast<std::uint8_t>(which);
    return index < 4 ? values[index] : 0;
}

void attributes::set(attribute which, std::int32_t value)
{
    const auto index = static_cast<std::uint8_t>(which);
    if (index < 4)
        values[index] = value < 0 ? 0 : value;
}

// Sums saturate at the top: 2000000000 plus 2000000000 stores 2147483647.
attributes& attributes::add(const attributes& other)
{
    for (std::uint8_t index = 0; index < 4; ++index) {
        // Widened so that two large values cannot overflow before the store.
        const std::int64_t sum = std::int64_t(values[index]) + other.values[index];
        set(static_cast<attribute>(index), sum > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(sum));
    }
    return *this;
}

// Health counts here but not in first_short, so a set that is short of health alone fails this
// test while first_short still returns health.
bool attributes::meets(const attributes& requirement) const
{
    for (std::uint8_t index = 0; index < 4; ++index) {
        if (values[index] < requirement.values[index])
            return false;
    }
    return true;
}

bool attributes::none() const { return values == std::array<std::int32_t, 4>{}; }

attributes attributes::capped() const
{
    attributes out = *this;
    for (auto& value : out.values)
        value = std::min(value, 64);
    return out;
}

attribute attributes::first_short(const attributes& requirement) const
{
    for (auto which : {attribute::strength, attribute::dexterity, attribute::intelligence}) {
        if (get(which) < requirement.get(which))
            return which;
    }
    return attribute::health;
}

attributes attributes::operator+(const attributes& other) const
{
    attributes sum = *this;
    return sum.add(other);
}

attributes parse_attributes(std::string_view text)
{
    attributes out;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t comma = text.find(',', position);
        const std::string_view item =
            text.substr(position, comma == std::string_view::npos ? text.npos : comma - position);
        // Moves on before the skips below, so that a malformed item cannot hold the loop in place.
        position = comma == std::string_view::npos ? text.size() : comma + 1;

        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos || colon == 0)
            continue;
        bool known = false;
        const attribute which = parse_attribute(std::string(item.substr(0, colon)), known);
        std::int32_t value = 0;
        if (!known || !read_int32(item.substr(colon + 1), value))
            continue;
        // "strength:-5" reads as a number and set stores it as 0, which still replaces an earlier
        // strength item.
        out.set(which, value);
    }
    return out;
}

std::string format_attributes(const attributes& values)
{
    std::string out;
    for (std::uint8_t index = 0; index < 4; ++index) {
        // The values {0, 12, 0, 7} come out as "strength:12,intelligence:7".
        if (values.values[index] == 0)
            continue;
        if (!out.empty())
            out += ',';
        out += attribute_names[index];
        out += ':';
        out += std::to_string(values.values[index]);
    }
    return out;
}

} // namespace vessarine
