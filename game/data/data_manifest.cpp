/*
 * Lists the game data in use as names with digests, and compares two such lists. data_manifest
 * holds the data mutex throughout and takes one of two ways: a loaded pack is hashed from memory,
 * while loose files go through data_file_digest and its cache. Both ways end in name order, so
 * equal data gives equal lists.
 */
#include "game/data/data_manifest.h"

#include "engine/sha256.h"
#include "game/data/asset_source.h"
#include "game/data/data_pack.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace fs = std::filesystem;

namespace vessarine {

namespace {

constexpr const char* fixed_documents[] = {
    "items/items.json", "skills/skills.json", "characters/looks.json", "skins/catalog.json", "quests/quests.json",
};

// What a file looked like when it was hashed; the digest is reused only while size and write time
// both still match.
struct cached_digest {
    uint64_t size = 0;
    fs::file_time_type written;
    std::string digest;
};

// Guarded by data_mutex(); grows for the process's life.
std::map<std::string, cached_digest>& digest_cache()
{
    static std::map<std::string, cached_digest> cache;
    return cache;
}

std::string hex_of(const std::string& bytes)
{
    zorl::sha256 hash;
    hash.reset();
    hash.update(bytes.data(), bytes.size());
    return hash.hex_digest();
}

} // namespace

std::optional<std::string> data_file_digest(const fs::path& path)
{
    std::error_code error;
    // Size and time are taken before the content is read. If the file is rewritten in between, the
    // digest is stored under the old stamp, and the next call normally misses and hashes again.
    const uint64_t size = fs::file_size(path, error);
    if (error)
        return std::nullopt;
    const fs::file_time_type written = fs::last_write_time(path, error);
    if (error)
        return std::nullopt;

    const std::string key = path.generic_string();
    auto& cache = digest_cache();
    if (auto hit = cache.find(key); hit != cache.end() && hit->second.size == size && hit->second.written == written) {
        return hit->second.digest;
    }
    const std::optional<std::string> bytes = read_asset_from_disk(path.string());
    if (!bytes)
        return std::nullopt;
    std::string digest = hex_of(*bytes);
    // Replaces a stale digest for the same path, so a changed file does not add a second entry.
    cache.insert_or_assign(key, cached_digest{size, written, digest});
    return digest;
}

data_digests data_manifest(const fs::path& data_folder, const fs::path& levels_folder)
{
    // data_file_digest relies on this lock and must not take it itself: the mutex is not
    // recursive. Holding it also keeps load_data_pak from swapping the contents during the walk.
    std::lock_guard lock(data_mutex());
    data_digests manifest;

    const data_pack_state& pack = pack_state();
    if (pack.from_pack) {
        // Already in name order; pack entries are hashed afresh, never cached.
        for (const auto& [name, content] : pack.contents)
            manifest.emplace_back(name, hex_of(content));
        return manifest;
    }

    for (const char* document : fixed_documents) {
        // A document that cannot be read is left out of the list rather than reported.
        if (auto digest = data_file_digest(data_folder / document)) {
            manifest.emplace_back(std::string("assets/") + document, std::move(*digest));
        }
    }

    std::error_code error;
    // Looks at the folder itself, not at sub-folders. A missing folder gives no levels, and an
    // error on the way ends the walk but keeps what was found.
    for (fs::directory_iterator walk(levels_folder, error), end; !error && walk != end; walk.increment(error)) {
        const fs::path& path = walk->path();
        if (path.extension() != ".json")
            continue;
        if (auto digest = data_file_digest(path)) {
            manifest.emplace_back("levels/" + path.filename().string(), std::move(*digest));
        }
    }

    // Directory order is unspecified and the fixed documents are not in name order.
    std::sort(manifest.begin(), manifest.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return manifest;
}

std::optional<std::string> first_manifest_difference(const data_digests& a, const data_digests& b)
{
    // An entry, not a structured binding: clang before 16 cannot capture bindings.
    for (const auto& entry : a) {
        // Searches all of b, so neither list has to be sorted. To notice names only b has, call
        // again with the arguments swapped.
        auto partner = std::find_if(b.begin(), b.end(), [&](const auto& pair) { return pair.first == entry.first; });
        if (partner == b.end() || partner->second != entry.second)
            return entry.first;
    }
    return std::nullopt;
}

} // namespace vessarine
