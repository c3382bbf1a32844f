/*
 * Checks a name part by part between slashes, refusing a leading '/' or a part that is exactly
 * ".."; a part such as "a..b" passes.
 */
#include "game/data/detail/container_names.h"

namespace vessarine {

bool container_name_stays_inside(std::string_view name)
{
    if (!name.empty() && name.front() == '/')
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace vessarine
