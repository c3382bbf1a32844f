#include "game/world/status_kind.h"

#include "game/data/name_table.h"

namespace vessarine {

namespace {

constexpr const char* names[] = {"ward",   "might",  "frailty",     "renewal", "affliction",
                                 "hobbled", "hastened", "stunned",  "hidden",  "seeing",
                                 "unfaltering", "evasive", "encased", "guarded", "taunted"};

} // namespace

const char* status_kind_name(status_kind kind)
{
    return name_table::name_of(names, static_cast<std::uint8_t>(kind));
}

bool parse_status_kind(const std::string& text, status_kind& out)
{
    const auto index = name_table::find(names, text);
    if (!index) return false;
    out = static_cast<status_kind>(*index);
    return true;
}

} // namespace vessarine
