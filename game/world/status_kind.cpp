#include "game/world/status_kind.h"

namespace vessarine {

namespace {

constexpr const char* names[] = {"ward",   "might",  "frailty",     "renewal", "affliction",
                                 "hobbled", "hastened", "stunned",  "hidden",  "seeing",
                                 "unfaltering", "evasive", "encased", "guarded", "taunted"};
constexpr std::uint8_t kind_count = sizeof(names) / sizeof(names[0]);

} // namespace

const char* status_kind_name(status_kind kind)
{
    const auto index = static_cast<std::uint8_t>(kind);
    return index < kind_count ? names[index] : names[0];
}

bool parse_status_kind(const std::string& text, status_kind& out)
{
    for (std::uint8_t index = 0; index < kind_count; ++index) {
        if (text == names[index]) {
            out = static_cast<status_kind>(index);
            return true;
        }
    }
    return false;
}

} // namespace vessarine
