#include "game/world/attributes.h"

#include "game/data/name_table.h"

namespace vessarine {

namespace {

constexpr const char* names[] = {"health", "strength", "dexterity", "intelligence"};

} // namespace

const char* attribute_name(attribute which)
{
    return name_table::name_of(names, static_cast<std::uint8_t>(which));
}

attribute parse_attribute(const std::string& text, bool& ok)
{
    const auto index = name_table::find(names, text);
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
    if (index < 4) values[index] = value < 0 ? 0 : value;
}

attributes& attributes::add(const attributes& other)
{
    for (std::uint8_t index = 0; index < 4; ++index) {
        // Widened so that two large values cannot overflow before the store.
        const std::int64_t sum = std::int64_t(values[index]) + other.values[index];
        set(static_cast<attribute>(index), sum > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(sum));
    }
    return *this;
}

bool attributes::meets(const attributes& requirement) const
{
    for (std::uint8_t index = 0; index < 4; ++index) {
        if (values[index] < requirement.values[index]) return false;
    }
    return true;
}

bool attributes::none() const
{
    return values == std::array<std::int32_t, 4>{};
}

attributes attributes::capped() const
{
    attributes result = *this;
    for (std::int32_t& value : result.values) value = value < 64 ? value : 64;
    return result;
}

} // namespace vessarine
