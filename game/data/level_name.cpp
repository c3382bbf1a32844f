/*
 * Checks a name in one pass over its bytes. A single flag, true while the current segment has no
 * character yet, catches a leading "/", a doubled "/" and, after the loop, a trailing "/".
 */
#include "game/data/level_name.h"

namespace vessarine {

bool is_valid_level_name(std::string_view name)
{
    if (name.empty() || name.size() > max_level_name_length)
        return false;
    bool segment_empty = true;
    for (char c : name) {
        if (c == '/') {
            if (segment_empty)
                return false;
            segment_empty = true;
            continue;
        }
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok)
            return false;
        segment_empty = false;
    }
    return !segment_empty;
}

} // namespace vessarine
