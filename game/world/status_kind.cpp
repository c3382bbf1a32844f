/*
 * Translates status kinds to and from their text names and sorts them into harmful and periodic,
 * the two classes that status_effects uses to choose between refreshing, dispelling and reporting.
 */
#include "game/world/status_kind.h"

#include "game/data/name_table.h"

namespace vessarine {

namespace {

// The position is the enum value, cast straight to an index and back, so a name out of order would
// mislabel kinds.
constexpr const char* status_names[] = {"ward",        "might",    "frailty", "renewal", "affliction",
                                        "hobbled",     "hastened", "stunned", "hidden",  "seeing",
                                        "unfaltering", "evasive",  "encased", "guarded", "taunted"};

} // namespace

const char* status_kind_name(status_kind kind)
{
    return name_table::name_of(status_names, static_cast<std::uint8_t>(kind));
}

bool is_harmful(status_kind kind)
{
    switch (kind) {
    case status_kind::frailty:
    case status_kind::affliction:
    case status_kind::hobbled:
    case status_kind::stunned:
    case status_kind::encased:
    case status_kind::taunted:
        return true;
    // A new harmful kind needs a case above, or add will not refresh it and dispel will count it
    // as a blessing.
    default:
        return false;
    }
}

bool is_periodic(status_kind kind) { return kind == status_kind::renewal || kind == status_kind::affliction; }

bool parse_status_kind(const std::string& text, status_kind& out)
{
    const auto index = name_table::find(status_names, text);
    if (!index)
        return false;
    out = static_cast<status_kind>(*index);
    return true;
}

} // namespace vessarine
