#include "game/data/asset_bundles.h"

#include "engine/console.h"
#include "engine/files.h"
#include "game/data/asset_source.h"
#include "game/data/byte_reader.h"
#include "game/data/detail/container_names.h"
#include "game/data/lower_ascii.h"
#include "game/data/sealed_blob.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace vessarine {

namespace {

struct bundle_entry {
    std::string bundle;  // the bundle file's path as the folder walk gave it
    uint64_t offset = 0; // absolute in the bundle file
    uint64_t size = 0;
};

using indexed_entries = std::vector<std::pair<std::string, bundle_entry>>;

bool begins_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The size of an open stream's file, leaving the stream at its start.
std::optional<uint64_t> stream_size(std::ifstream& in)
{
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(0, std::ios::beg);
    if (!in || end < 0)
        return std::nullopt;
    return uint64_t(end);
}

// Exactly size bytes at offset, or no value when the file cannot be opened, does not
// hold them, or they cannot be held in memory. The range is checked against the file
// before the buffer is made.
std::optional<std::string> read_range(const std::string& path, uint64_t offset, uint64_t size)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::optional<uint64_t> length = stream_size(in);
    if (!length || offset > *length || size > *length - offset)
        return std::nullopt;
    try {
        std::string bytes(size_t(size), '\0');
        in.seekg(std::streamoff(offset));
        if (!in.read(bytes.data(), std::streamsize(size)))
            return std::nullopt;
        return bytes;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// An index number taken as unsigned 64-bit: a negative integer wraps, a fraction is
// cut. Such an entry is kept, and a read it sends past the file gives no value. A
// non-number, or a fraction that no u64 holds, is a fault of the index.
bool as_u64(const nlohmann::json& value, uint64_t& out)
{
    if (value.is_number_unsigned()) {
        out = value.get<uint64_t>();
        return true;
    }
    if (value.is_number_integer()) {
        out = uint64_t(value.get<int64_t>());
        return true;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!(number >= 0 && number < 18446744073709551616.0))
            return false;
        out = uint64_t(number);
        return true;
    }
    return false;
}

// One index entry [name, offset, size]; false for anything else. A name that could
// reach outside the game folder is left out with one red line, and the bundle's
// other entries stay.
bool take_index_entry(const nlohmann::json& item, const std::string& bundle, uint64_t data_start, indexed_entries& out)
{
    if (!item.is_array() || item.size() < 3 || !item[0].is_string())
        return false;
    bundle_entry entry{bundle, 0, 0};
    uint64_t offset = 0;
    if (!as_u64(item[1], offset) || !as_u64(item[2], entry.size))
        return false;
    // An offset so large that 16 + L + offset wraps would land in the bundle's own
    // header or index; it lies past the end instead, and reading it gives no value.
    entry.offset = offset > UINT64_MAX - data_start ? UINT64_MAX : data_start + offset;
    const std::string& name = item[0].get_ref<const std::string&>();
    if (!container_name_stays_inside(name)) {
        zorl::console_red({"assets: skipping", name, "in", bundle, "- a stored name must stay inside the game folder"});
        return true;
    }
    out.emplace_back(name, std::move(entry));
    return true;
}

// The entries of one bundle file, or no value when it is not a bundle this game can read.
std::optional<indexed_entries> read_bundle_index(const std::string& bundle)
{
    std::ifstream in(bundle, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::optional<uint64_t> length = stream_size(in);
    if (!length)
        return std::nullopt;

    std::string head(16, '\0');
    if (!in.read(head.data(), 16))
        return std::nullopt;
    byte_reader header(head);
    if (header.take(bundle_magic.size()) != bundle_magic)
        return std::nullopt;
    const uint64_t index_length = header.u64();
    if (index_length > bundle_max_index || index_length > *length - 16)
        return std::nullopt;

    std::string index(size_t(index_length), '\0');
    if (!in.read(index.data(), std::streamsize(index_length)))
        return std::nullopt;
    std::optional<std::string> text = unseal(std::move(index));
    if (!text)
        return std::nullopt;

    const nlohmann::json document = nlohmann::json::parse(*text, nullptr, false, false);
    if (!document.is_object() || !document.contains("files"))
        return std::nullopt;
    const nlohmann::json& files = document["files"];
    indexed_entries entries;
    const uint64_t data_start = 16 + index_length;
    if (files.is_array() || files.is_object()) {
        for (const nlohmann::json& item : files) {
            if (!take_index_entry(item, bundle, data_start, entries))
                return std::nullopt;
        }
    } else if (!files.is_null()) {
        return std::nullopt;
    }
    return entries;
}

class bundled_assets final : public asset_source, public zorl::files::source {
public:
    bool open(const std::string& assets_folder);

    std::optional<std::string> read(const std::string& path) override;
    bool exists(const std::string& path) override;
    std::vector<std::string> list(const std::string& folder) override;

private:
    static std::string normalise(const std::string& path);
    const bundle_entry* find(const std::string& path) const;
    // The key's part below root, or no value when the key lies outside the game folder.
    std::optional<std::string> below_root(const std::string& key) const;

    std::string root_;
    std::map<std::string, bundle_entry> index_;
    std::map<std::string, std::string> lower_case_; // folded name -> name in index_
};

std::string bundled_assets::normalise(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        return {};
    return absolute.lexically_normal().generic_string();
}

std::optional<std::string> bundled_assets::below_root(const std::string& key) const
{
    if (key.empty())
        return std::nullopt;
    const std::string prefix = root_.ends_with('/') ? root_ : root_ + "/";
    if (!begins_with(key, prefix))
        return std::nullopt;
    return key.substr(prefix.size());
}

bool bundled_assets::open(const std::string& assets_folder)
{
    std::string folder_key = normalise(assets_folder);
    // "assets/" names the same folder as "assets"; its parent is still the game folder.
    if (folder_key.size() > 1 && folder_key.ends_with('/'))
        folder_key.pop_back();
    root_ = fs::path(folder_key).parent_path().generic_string();

    std::error_code error;
    for (fs::directory_iterator walk(assets_folder, error), end; !error && walk != end; walk.increment(error)) {
        const fs::path& path = walk->path();
        if (path.extension() != ".vsa")
            continue;
        const std::string bundle = path.string();
        std::optional<indexed_entries> entries = read_bundle_index(bundle);
        if (!entries) {
            const std::string line = "assets: " + bundle + " is not a bundle this game can read\n";
            std::fputs(line.c_str(), stderr);
            continue;
        }
        for (auto& [name, entry] : *entries)
            index_.insert_or_assign(std::move(name), std::move(entry));
    }

    // Of several names that fold alike, the first byte-wise keeps the folded key.
    for (const auto& [name, entry] : index_)
        lower_case_.emplace(lower_ascii(name), name);
    return !index_.empty();
}

const bundle_entry* bundled_assets::find(const std::string& path) const
{
    const std::optional<std::string> rest = below_root(normalise(path));
    if (!rest)
        return nullptr;
    if (auto hit = index_.find(*rest); hit != index_.end())
        return &hit->second;
    if (auto folded = lower_case_.find(lower_ascii(*rest)); folded != lower_case_.end()) {
        return &index_.at(folded->second);
    }
    return nullptr;
}

std::optional<std::string> bundled_assets::read(const std::string& path)
{
    const bundle_entry* entry = find(path);
    if (!entry)
        return zorl::files::read_from_disk(path);
    std::optional<std::string> stored = read_range(entry->bundle, entry->offset, entry->size);
    if (!stored)
        return std::nullopt;
    return unseal(std::move(*stored));
}

bool bundled_assets::exists(const std::string& path)
{
    if (find(path))
        return true;
    std::error_code error;
    return fs::is_regular_file(fs::status(path, error));
}

std::vector<std::string> bundled_assets::list(const std::string& folder)
{
    std::vector<std::string> listed = list_files_on_disk(folder);
    std::string key = normalise(folder);
    if (key.size() > 1 && key.ends_with('/'))
        key.pop_back();

    std::string prefix;
    if (key != root_) {
        const std::optional<std::string> rest = below_root(key);
        if (!rest)
            return listed;
        prefix = *rest + "/";
    }
    for (auto it = index_.lower_bound(prefix); it != index_.end() && begins_with(it->first, prefix); ++it) {
        listed.push_back(folder + "/" + it->first.substr(prefix.size()));
    }
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    return listed;
}

} // namespace

bool open_asset_bundles(const std::string& assets_folder)
{
    auto bundles = std::make_shared<bundled_assets>();
    if (!bundles->open(assets_folder))
        return false;
    set_asset_source(bundles);
    zorl::files::set_source(std::move(bundles));
    return true;
}

void drop_asset_bundles()
{
    set_asset_source(nullptr);
    zorl::files::set_source(nullptr);
}

} // namespace vessarine
