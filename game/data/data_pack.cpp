#include "game/data/data_pack.h"

#include "engine/sha256.h"
#include "game/data/byte_reader.h"
#include "game/data/detail/container_names.h"
#include "game/data/pack_keystream.h"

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
    scramble_pack_entry(name, bytes, size, fastest_pack_keystream_path());
}

void scramble_pack_entry(std::string_view name, char* bytes, size_t size, pack_keystream_path path)
{
    if (size == 0)
        return;
    // Every block's input is key, name, counter: the whole 64-byte blocks of key and
    // name are compressed once, and each block finishes from that state with its own
    // tail (the rest of key and name, the counter, the padding and the bit length).
    std::string prefix(pack_key.begin(), pack_key.end());
    prefix.append(name);
    const size_t whole = prefix.size() / 64 * 64;
    pack_keystream_job job{};
    {
        zorl::sha256 initial;
        initial.reset();
        std::memcpy(job.start, initial.state, sizeof job.start);
    }
    zorl::sha256::transform(job.start, reinterpret_cast<const uint8_t*>(prefix.data()), whole / 64);

    const size_t rest = prefix.size() - whole;
    job.tail_blocks = rest + 8 + 9 <= 64 ? 1 : 2;
    job.counter_at = rest;
    std::memcpy(job.tail, prefix.data() + whole, rest);
    job.tail[rest + 8] = 0x80;
    const uint64_t bits = uint64_t(prefix.size() + 8) * 8;
    for (int i = 0; i < 8; ++i)
        job.tail[job.tail_blocks * 64 - 1 - size_t(i)] = uint8_t(bits >> (8 * i));
    apply_pack_keystream(path, job, bytes, size);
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
