// Typed reading of the keys of a data document's JSON objects, shared by the data
// loaders (items, skills, quests). A missing key, or a text or number key holding
// another JSON type, gives the caller's default; numbers are converted without
// undefined behaviour for values outside the target type (they saturate).
// Internal to the loaders' .cpp files: it pulls in nlohmann/json.hpp.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace vessarine::json_keys {

// The member's value, or null when the value is not an object or has no such key.
inline const nlohmann::json* member(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

inline std::string text(const nlohmann::json& object, const char* key, const std::string& fallback)
{
    const nlohmann::json* value = member(object, key);
    return value && value->is_string() ? value->get<std::string>() : fallback;
}

// Any JSON number (integer or fraction) as a double; true and false are not numbers.
inline double number(const nlohmann::json& object, const char* key, double fallback)
{
    const nlohmann::json* value = member(object, key);
    return value && value->is_number() ? value->get<double>() : fallback;
}

inline float to_float(double value)
{
    constexpr double most = 3.4028234663852886e38;
    if (value > most)
        return static_cast<float>(most);
    if (value < -most)
        return static_cast<float>(-most);
    return static_cast<float>(value);
}

// A JSON number as a whole number: a fraction is cut toward zero; values outside the
// 64-bit range saturate.
inline std::int64_t whole_of(const nlohmann::json& value)
{
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const std::uint64_t raw = value.get<std::uint64_t>();
        return raw > std::uint64_t(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(raw);
    }
    const double raw = value.get<double>();
    if (raw >= 9.2233720368547758e18)
        return INT64_MAX;
    if (raw <= -9.2233720368547758e18)
        return INT64_MIN;
    return static_cast<std::int64_t>(raw);
}

inline std::int32_t to_int32(std::int64_t value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

} // namespace vessarine::json_keys
