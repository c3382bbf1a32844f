/*
 * Sends each request to the installed source or, when there is none, to the disk. The public calls
 * take their own reference through current_source and then work without the lock. read_data_file
 * looks in the data pack first, under the pack's mutex, and falls through to read_asset on a miss.
 */
#include "game/data/asset_source.h"

#include "engine/files.h"
#include "game/data/data_pack.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace vessarine {

namespace {
std::mutex asset_mutex;
std::shared_ptr<asset_source> installed_source;

std::shared_ptr<asset_source> current_source()
{
    std::lock_guard lock(asset_mutex);
    return installed_source;
}

// The pack's key form of a requested path: lexically normal, '/' separators, no
// leading "./".
std::string pack_key_of(const std::string& path)
{
    // Works on the text only: "assets/x/../items/a.json" becomes "assets/items/a.json" without
    // following links.
    std::string key = fs::path(path).lexically_normal().generic_string();
    while (key.size() >= 2 && key.compare(0, 2, "./") == 0)
        key.erase(0, 2);
    return key;
}
} // namespace

void set_asset_source(std::shared_ptr<asset_source> source)
{
    std::shared_ptr<asset_source> incoming = std::move(source);
    std::lock_guard lock(asset_mutex);
    // This assignment can run the old source's destructor with the lock held, so that destructor
    // must not call anything that takes asset_mutex, which is not recursive.
    installed_source = std::move(incoming);
}

std::optional<std::string> read_asset(const std::string& path)
{
    // The source's answer is final even when it has no value; a source that wants loose files must
    // look on the disk itself.
    if (auto source = current_source())
        return source->read(path);
    return read_asset_from_disk(path);
}

bool asset_exists(const std::string& path)
{
    if (auto source = current_source())
        return source->exists(path);
    std::error_code error;
    return fs::is_regular_file(fs::status(path, error));
}

std::vector<std::string> list_assets(const std::string& folder)
{
    if (auto source = current_source())
        return source->list(folder);
    return list_files_on_disk(folder);
}

std::optional<std::string> read_asset_from_disk(const std::string& path)
{
    // The engine's disk read: both layers agree on what a readable file is.
    return zorl::files::read_from_disk(path);
}

std::vector<std::string> list_files_on_disk(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    if (!fs::is_directory(fs::status(folder, error)))
        return found;

    const fs::path base(folder);
    fs::recursive_directory_iterator walk(base, error);
    for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
        // Kept apart from the walk's error, so an entry whose type cannot be read is skipped
        // without ending the loop.
        std::error_code type_error;
        if (!walk->is_regular_file(type_error))
            continue;
        // Relative by the walk's own spelling: resolving links (fs::relative) would
        // list a linked file under its target's path instead of its own.
        found.push_back(folder + "/" + walk->path().lexically_relative(base).generic_string());
    }
    // Directory order is unspecified; sorting gives the same listing for the same files.
    std::sort(found.begin(), found.end());
    return found;
}

std::optional<std::string> read_data_file(const std::string& path)
{
    {
        std::lock_guard lock(data_mutex());
        const data_pack_state& pack = pack_state();
        if (pack.from_pack) {
            auto hit = pack.contents.find(pack_key_of(path));
            // The returned string is copied before the guard is released.
            if (hit != pack.contents.end())
                return hit->second;
        }
    }
    return read_asset(path);
}

bool data_from_pak()
{
    std::lock_guard lock(data_mutex());
    return pack_state().from_pack;
}

} // namespace vessarine
