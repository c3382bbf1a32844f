#include "game/data/container_writer.h"

#include "game/data/data_pack.h"

namespace vessarine {

namespace {
void put_le(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(char(uint8_t(value >> (8 * i))));
}
} // namespace

std::string write_data_pack(const std::vector<container_entry>& entries)
{
    std::string out(pack_magic);
    put_le(out, entries.size(), 4);
    uint64_t offset = 0;
    for (const container_entry& entry : entries) {
        put_le(out, entry.name.size(), 2);
        out += entry.name;
        put_le(out, offset, 8);
        put_le(out, entry.content.size(), 8);
        offset += entry.content.size();
    }
    for (const container_entry& entry : entries) {
        std::string stored = entry.content;
        scramble_pack_entry(entry.name, stored.data(), stored.size());
        out += stored;
    }
    return out;
}

} // namespace vessarine
