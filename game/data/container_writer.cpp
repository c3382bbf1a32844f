/*
 * Builds both container formats in memory and returns them as byte strings; failures are thrown.
 * For a bundle, write_asset_bundle seals each entry with seal_blob, notes where it landed, seals
 * that index as well and has frame_asset_bundle join the parts. For a pack, write_data_pack writes
 * a plain table of records and then the contents, each scrambled under its own name. gather_folder
 * produces the entry list either writer accepts.
 */
#include "game/data/container_writer.h"

#include "engine/sha256.h"
#include "game/data/asset_bundles.h"
#include "game/data/asset_source.h"
#include "game/data/data_pack.h"
#include "game/data/sealed_blob.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace vessarine {

namespace {

// Appends the low bytes first, whatever the host's byte order: 0x0102 in 2 bytes becomes 02 01.
// Higher bytes that do not fit are dropped, so callers check the range beforehand.
void put_le(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(uint8_t(value >> (8 * i))));
}

// A whole zlib stream (header, DEFLATE blocks, Adler-32), also for empty input: the
// reader's decoder needs at least the final block, which some compressors leave out
// when there is nothing to compress.
std::string zlib_compress(std::string_view plain)
{
    if (plain.size() >= 0x80000000)
        throw std::length_error("seal_blob: too large to compress");
    // compressBound gives the worst case, so the output buffer cannot be too small. compress2 then
    // overwrites length with the size really used, and the string is cut to it.
    uLongf length = compressBound(uLong(plain.size()));
    std::string packed(size_t(length), '\0');
    const int result = compress2(reinterpret_cast<Bytef*>(packed.data()), &length,
                                 reinterpret_cast<const Bytef*>(plain.data()), uLong(plain.size()), Z_BEST_COMPRESSION);
    if (result != Z_OK)
        throw std::runtime_error("seal_blob: compression failed");
    packed.resize(size_t(length));
    return packed;
}

} // namespace

// The nonce is the first 16 of the 32 digest bytes, taken over the text "nonce" followed by the
// plain content.
std::string seal_blob(std::string_view plain, bool compress)
{
    zorl::sha256 hash;
    hash.reset();
    hash.update("nonce", 5);
    hash.update(plain.data(), plain.size());
    const auto digest = hash.digest();
    std::array<uint8_t, 16> nonce;
    std::memcpy(nonce.data(), digest.data(), nonce.size());
    return seal_blob(plain, compress, nonce);
}

std::string seal_blob(std::string_view plain, bool compress, const std::array<uint8_t, 16>& nonce)
{
    // The reader refuses a longer stated length; a blob it cannot open is not written.
    if (plain.size() > sealed_max_plain)
        throw std::length_error("seal_blob: content over 0x80000000 bytes");
    // Compression has to come before the keystream, since scrambled bytes hardly shrink. The
    // keystream is applied in place and keeps the length.
    std::string payload = compress ? zlib_compress(plain) : std::string(plain);
    apply_blob_keystream(nonce, payload.data(), payload.size());

    std::string out(sealed_magic);
    out.push_back(char(compress ? sealed_compressed_flag : 0));
    // This is the length before compression, not that of the payload that follows.
    put_le(out, plain.size(), 8);
    out.append(reinterpret_cast<const char*>(nonce.data()), nonce.size());
    out += payload;
    return out;
}

std::string frame_asset_bundle(std::string_view index, std::string_view data_area)
{
    std::string out(bundle_magic);
    // The data area has no marker of its own; its start follows from this length.
    put_le(out, index.size(), 8);
    out += index;
    out += data_area;
    return out;
}

std::string write_asset_bundle(const std::vector<container_entry>& entries, bool compress)
{
    nlohmann::json files = nlohmann::json::array();
    std::string data_area;
    for (const container_entry& entry : entries) {
        const std::string blob = seal_blob(entry.content, compress);
        // The offset is read before the blob is appended and counts from the start of the data
        // area: blobs of 40 and 60 bytes get offsets 0 and 40. The index can therefore be sealed
        // last without shifting them.
        files.push_back({entry.name, data_area.size(), blob.size()});
        data_area += blob;
    }
    const std::string index = seal_blob(nlohmann::json{{"files", files}}.dump(), compress);
    if (index.size() > bundle_max_index)
        throw std::length_error("write_asset_bundle: index over 0x10000000 bytes");
    return frame_asset_bundle(index, data_area);
}

std::vector<container_entry> gather_folder(const std::filesystem::path& folder, const std::string& prefix)
{
    std::vector<container_entry> entries;
    for (const std::string& listed : list_files_on_disk(folder.string())) {
        // Cuts off the folder's text and one separator, so listed paths must start with the folder
        // exactly as given. The prefix brings its own slash: "assets/" and "items/a.json" join to
        // "assets/items/a.json".
        const std::string below = listed.substr(folder.string().size() + 1);
        auto content = read_asset_from_disk(listed);
        if (!content)
            throw std::runtime_error("cannot read " + listed);
        entries.push_back({prefix + below, std::move(*content)});
    }
    return entries;
}

std::string write_data_pack(const std::vector<container_entry>& entries)
{
    // Counts and name lengths the fields cannot hold would be cut silently.
    if (entries.size() > pack_max_entries)
        throw std::length_error("write_data_pack: more than 100000 entries");
    std::string out(pack_magic);
    put_le(out, entries.size(), 4);
    // Offsets are a running sum from the start of the data area: contents of 10 and 5 bytes get 0
    // and 10. The second loop must keep the same order, or the records point at the wrong bytes.
    uint64_t offset = 0;
    for (const container_entry& entry : entries) {
        if (entry.name.size() > 0xffff)
            throw std::length_error("write_data_pack: a name over 65535 bytes");
        put_le(out, entry.name.size(), 2);
        out += entry.name;
        put_le(out, offset, 8);
        put_le(out, entry.content.size(), 8);
        offset += entry.content.size();
    }
    for (const container_entry& entry : entries) {
        // Scrambling works in place, so it is done on a copy. It keeps the length, which is why
        // the plain size could already be recorded.
        std::string stored = entry.content;
        scramble_pack_entry(entry.name, stored.data(), stored.size());
        out += stored;
    }
    return out;
}

} // namespace vessarine
