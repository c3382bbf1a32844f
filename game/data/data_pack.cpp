#include "game/data/data_pack.h"

#include "engine/sha256.h"
#include "game/data/byte_reader.h"
#include "game/data/detail/container_names.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>
#include <vector>

namespace vessarine {

namespace {

// Overlapping entries are allowed, so a small file could name the same bytes many
// times over; the plain contents kept are bounded by this, beside the file's own size.
constexpr uint64_t pack_max_plain_bytes = 0x80000000;

struct pack_record {
    std::string_view name;
    uint64_t offset = 0;
    uint64_t size = 0;
};

std::optional<std::string> read_whole_file(const std::filesystem::path& path)
{
    // A folder opens as a stream on Linux and seeks to nonsense; it is not a pack.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::status(path, error)))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0)
        return std::nullopt;
    in.seekg(0, std::ios::beg);
    std::string bytes(size_t(length), '\0');
    if (!in.read(bytes.data(), length))
        return std::nullopt;
    return bytes;
}

} // namespace

std::mutex& data_mutex()
{
    static std::mutex mutex;
    return mutex;
}

data_pack_state& pack_state()
{
    static data_pack_state state;
    return state;
}

void scramble_pack_entry(std::string_view name, char* bytes, size_t size)
{
    scramble_pack_entry(name, bytes, size, zorl::sha256::fastest_lanes());
}

void scramble_pack_entry(std::string_view name, char* bytes, size_t size, zorl::sha256::lanes lanes)
{
    if (size == 0)
        return;
    std::string prefix(pack_key.begin(), pack_key.end());
    prefix.append(name);
    const zorl::sha256::counter_run run(prefix);
    // The keystream 128 blocks (4 KiB) at a time, each stretch XORed as it comes.
    constexpr size_t stretch = 128;
    uint8_t stream[stretch * 32];
    const size_t blocks = (size + 31) / 32;
    for (size_t block = 0; block < blocks; block += stretch) {
        const size_t count = std::min(stretch, blocks - block);
        run.digests(lanes, block, count, stream);
        char* at = bytes + block * 32;
        const size_t n = std::min(count * 32, size - block * 32);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) { // eight bytes at a time, in any alignment
            uint64_t word, key;
            std::memcpy(&word, at + i, 8);
            std::memcpy(&key, stream + i, 8);
            word ^= key;
            std::memcpy(at + i, &word, 8);
        }
        for (; i < n; ++i)
            at[i] ^= char(stream[i]);
    }
}

bool load_data_pak(const std::filesystem::path& path)
{
    try {
        const std::optional<std::string> file = read_whole_file(path);
        if (!file)
            return false;

        byte_reader in(*file);
        if (in.take(pack_magic.size()) != pack_magic)
            return false;
        const uint32_t count = in.u32();
        if (!in.ok() || count > pack_max_entries)
            return false;

        std::vector<pack_record> table;
        table.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            pack_record record;
            record.name = in.take(in.u16());
            record.offset = in.u64();
            record.size = in.u64();
            // Names are taken byte for byte: an entry is only ever found by its exact
            // key, never turned into a path.
            if (!in.ok())
                return false;
            table.push_back(record);
        }

        const uint64_t data_start = in.position();
        const uint64_t data_length = file->size() - data_start;
        uint64_t plain_bytes = 0;
        for (const pack_record& record : table) {
            if (record.offset > data_length || record.size > data_length - record.offset)
                return false;
            plain_bytes += record.size;
            if (plain_bytes > pack_max_plain_bytes)
                return false;
        }

        std::map<std::string, std::string> contents;
        for (const pack_record& record : table) {
            std::string content = file->substr(size_t(data_start + record.offset), size_t(record.size));
            scramble_pack_entry(record.name, content.data(), content.size());
            contents.insert_or_assign(std::string(record.name), std::move(content));
        }

        std::lock_guard lock(data_mutex());
        data_pack_state& state = pack_state();
        state.contents.swap(contents);
        state.from_pack = true;
        // The previous contents go here, inside the lock, as readers expect.
        contents.clear();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

} // namespace vessarine
