/*
 * Judges a path by its text alone, without looking at the disk, and joins paths without judging
 * them, so the check has to come before the join.
 */
#include "game/data/asset_path.h"

#include <filesystem>

namespace vessarine {

bool is_safe_asset_path(std::string_view path)
{
    if (path.empty() || path.front() == '/')
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        // Whole segments are compared, so "a/../b" is refused while "a..b/c" passes.
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

std::string asset_file_path(const std::string& folder, const std::string& relative)
{
    return (std::filesystem::path(folder) / relative).generic_string();
}

} // namespace vessarine
